// Remote input on a Wayland desktop through the portal's RemoteDesktop interface, against a
// stand-in portal on a private bus that notes every call with its arguments: the evdev codes of the
// wire's keys, stream pixels from absolute units, button states, the wheel, what the desktop
// offers, and that nothing stays held once the session is let go.
#include <gtest/gtest.h>

#include "platform/PortalInput.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QSignalSpy>

namespace {

// The remote-desktop session as the screen-cast side opens it: CreateSession, SelectDevices with
// the devices asked, Start; each answered through its request's Response.
QDBusObjectPath StartRemoteSession(const QString& address, uint devices)
{
    // The name only keys Qt's registry of connections. It has to be let go at the end, because
    // connectToBus hands back the existing connection for a name it still knows, even when the
    // address is that of a later test's bus.
    const QString name = QStringLiteral("remote-session-opener");
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString remote = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
    const auto call = [&](const QString& method, const QList<QVariant>& arguments) {
        QDBusMessage m = QDBusMessage::createMethodCall(portal, path, remote, method);
        m.setArguments(arguments);
        // Asked without blocking: the stand-in answers on this very thread.
        QDBusPendingCall pending = bus.asyncCall(m, 5000);
        // The wait is a second longer than the call's own timeout, so a call without an answer has
        // already ended as an error reply when it is read, and the type checks below report it.
        testpeer::PumpUntil([&] { return pending.isFinished(); }, 6000);
        return pending.reply();
    };
    QVariantMap options{{QStringLiteral("handle_token"), QStringLiteral("t1")},
                        {QStringLiteral("session_handle_token"), QStringLiteral("s1")}};
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, which a function
    // returning an object path cannot do.
    EXPECT_EQ(call(QStringLiteral("CreateSession"), {options}).type(), QDBusMessage::ReplyMessage);
    // The session's path is worked out here, not read from an answer. A bus name of :1.5 loses its
    // colon and has its dot replaced, which gives /org/freedesktop/portal/desktop/session/1_5/s1;
    // the last part must equal the session_handle_token sent above.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QDBusObjectPath session(path + QStringLiteral("/session/") + sender + QStringLiteral("/s1"));
    EXPECT_EQ(call(QStringLiteral("SelectDevices"),
                   {QVariant::fromValue(session), QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("t2")},
                                                              {QStringLiteral("types"), devices}}})
                  .type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(QStringLiteral("Start"), {QVariant::fromValue(session), QString(),
                                             QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("t3")}}})
                  .type(),
              QDBusMessage::ReplyMessage);
    // This only drops the name. The connection itself closes when the last QDBusConnection on it
    // goes, here the local one at the return.
    QDBusConnection::disconnectFromBus(name);
    return session;
}

struct PortalInputTest : ::testing::Test {
    FakeScreenSaver desktop;
    PortalInput input;
    QDBusObjectPath session;
    static constexpr quint32 kNode = 57;

    void SetUp() override
    {
        desktop.portal.remoteDesktop = true;
        // The portal is served only once the bus runs. A skip or a failed ASSERT in SetUp keeps
        // the test's body from running, so the tests can rely on a started session.
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        input.SetBusAddress(desktop.Address());
        session = StartRemoteSession(desktop.Address(), PortalInput::kDeviceKeyboard | PortalInput::kDevicePointer);
        ASSERT_EQ(desktop.portal.remoteSessions.size(), 1);
        ASSERT_TRUE(desktop.portal.remoteSessions[0].started);
    }
    // Waits until the portal has noted that many calls in all.
    bool Noted(int count)
    {
        // The count runs from the start of the test, not from the last wait, and more calls than
        // asked also satisfy it. Where an exact number matters, NothingMoreThan is the check.
        return testpeer::PumpUntil([&] { return desktop.portal.notified.size() >= count; }, 5000);
    }
    // After the calls expected, nothing more comes: a marker call goes last and must be next.
    bool NothingMoreThan(int count)
    {
        // The marker is the release of key code 1, which goes out although that key was not
        // pressed. It needs an attached input, and it stays in the list: after NothingMoreThan(10)
        // eleven calls are noted, and later counts must include it.
        input.SetKeyCode(1, false);
        if (!Noted(count + 1))
            return false;
        const auto& last = desktop.portal.notified.last();
        return desktop.portal.notified.size() == count + 1 && last.method == QStringLiteral("NotifyKeyboardKeycode") &&
               last.arguments == QList<QVariant>{1, 0u};
    }
};

}  // namespace

TEST(PortalInputKeys, TheWiresKeysMapToEvdevCodes)
{
    // The rows pin down which of the two numbers decides. Letters, digits and punctuation go by
    // scan code, since evdev numbers the main block alike: 0x1E is 30. Keys such as arrows, keypad
    // and modifiers go by virtual key, because they share scan codes: 0x4B is both Left (105) and
    // keypad 4 (75). Each number is the fallback when the other gives nothing, and 0 means no
    // code.
    const struct {
        int vk, scan, evdev;
        const char* what;
    } table[] = {
        {0x41, 0x1E, 30, "A"},
        {0x5A, 0x2C, 44, "Z on a US keyboard"},
        {0x5A, 0x15, 21, "Z of a German keyboard: the key in that place"},
        {0x59, 0x2C, 44, "Y of a German keyboard"},
        {0x31, 0x02, 2, "1"},
        {0xBD, 0x0C, 12, "minus"},
        {0xE2, 0x56, 86, "the key beside the left Shift"},
        // The edges of the keys taken by their place: another place than the key's own shows it.
        {0x30, 0x02, 2, "0 where 1 is"},
        {0x39, 0x02, 2, "9 where 1 is"},
        {0x41, 0x02, 2, "A where 1 is"},
        {0x5A, 0x02, 2, "Z where 1 is"},
        {0xBA, 0x02, 2, "semicolon where 1 is"},
        {0xC0, 0x02, 2, "grave where 1 is"},
        {0xDB, 0x02, 2, "left bracket where 1 is"},
        {0xDE, 0x02, 2, "apostrophe where 1 is"},
        {0xE2, 0x02, 2, "the key beside the left Shift where 1 is"},
        {0x2E, 0x02, 111, "Delete goes by its key whatever the scan code"},
        {0x5B, 0x02, 125, "the Windows key goes by its key"},
        {0xBB, 0x0D, 13, "equals"},
        {0x41, 0x00, 30, "A without a scan code: by the virtual key"},
        {0x41, 0x59, 30, "a scan code one past the main block: by the virtual key"},
        {0x41, 0x58, 0x58, "the last scan code of the main block: by place"},
        {0x10, 0x2A, 42, "left Shift"},
        {0x10, 0x36, 54, "right Shift by its scan code"},
        {0xA1, 0x36, 54, "right Shift by its own virtual key"},
        {0x11, 0x1D, 29, "Ctrl"},
        {0xA3, 0x1D, 97, "right Ctrl"},
        {0x12, 0x38, 56, "Alt"},
        {0xA5, 0x38, 100, "right Alt"},
        {0x0D, 0x1C, 28, "Enter"},
        {0x1B, 0x01, 1, "Escape"},
        {0x25, 0x4B, 105, "Left arrow, not keypad 4 of the same scan code"},
        {0x64, 0x4B, 75, "keypad 4"},
        {0x26, 0x48, 103, "Up"},
        {0x28, 0x50, 108, "Down"},
        {0x27, 0x4D, 106, "Right"},
        {0x24, 0x47, 102, "Home"},
        {0x23, 0x4F, 107, "End"},
        {0x21, 0x49, 104, "Page Up"},
        {0x22, 0x51, 109, "Page Down"},
        {0x2D, 0x52, 110, "Insert"},
        {0x2E, 0x53, 111, "Delete, not the keypad's decimal"},
        {0x6E, 0x53, 83, "keypad decimal"},
        {0x6F, 0x35, 98, "keypad slash, not the slash key"},
        {0xBF, 0x35, 53, "slash"},
        {0x6A, 0x37, 55, "keypad asterisk"},
        {0x2C, 0x37, 99, "Print"},
        {0x5B, 0x5B, 125, "left Windows key"},
        {0x5C, 0x5C, 126, "right Windows key"},
        {0x5D, 0x5D, 127, "menu key"},
        {0x90, 0x45, 69, "Num Lock"},
        {0x13, 0x45, 119, "Pause"},
        {0x70, 0x3B, 59, "F1"},
        {0x7B, 0x58, 88, "F12"},
        {0x7C, 0x00, 183, "F13"},
        {0x87, 0x00, 194, "F24"},
        {0x88, 0x00, 0, "one past F24"},
        {0xAD, 0x00, 113, "mute"},
        {0xAF, 0x00, 115, "volume up"},
        {0xB3, 0x00, 164, "play/pause"},
        {0x01, 0x01, 1, "a virtual key the table lacks: its scan code's place"},
        {0x00, 0x00, 0, "nothing"},
        {0x141, 0x11E, 30, "only the low bytes count"},
    };
    // The mapping is a static function, so these rows need no bus and run where the fixture's
    // tests are skipped.
    for (const auto& row : table)
        EXPECT_EQ(PortalInput::EvdevKeyCode(row.vk, row.scan), row.evdev) << row.what;
}

TEST_F(PortalInputTest, PositionsGoAsStreamPixelsOfTheAttachedStream)
{
    input.Attach(session, kNode, QSize(1920, 1080));
    // 1920 / 65536 of a pixel per unit: unit 34 is still pixel 0, 35 is pixel 1; on 1080 rows unit
    // 60 is row 0 and 61 row 1; the last unit is the last pixel.
    const struct {
        // The pixels are doubles but whole, cut down and not rounded: 32767 * 1920 / 65536 is
        // 959.98 and gives 959. Rounding would turn unit 65535 into 1920, one pixel past the right
        // edge.
        int x, y;
        double px, py;
    } moves[] = {{0, 0, 0, 0}, {34, 60, 0, 0}, {35, 61, 1, 1}, {32767, 32767, 959, 539}, {65535, 65535, 1919, 1079}};
    for (const auto& m : moves)
        input.MoveAbsolute(m.x, m.y);
    ASSERT_TRUE(Noted(5));
    const auto noted = desktop.portal.NotifiedOf(QStringLiteral("NotifyPointerMotionAbsolute"));
    // Fatal, because the loop below indexes five entries.
    ASSERT_EQ(noted.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(noted[i].session, session.path());
        EXPECT_EQ(noted[i].arguments, (QList<QVariant>{kNode, moves[i].px, moves[i].py})) << i;
    }
    // Another size of stream is another grid.
    input.Attach(session, kNode + 1, QSize(100, 50));
    // 65535 * 100 / 65536 is 99.998, so pixel 99. The new node number must go along with the new
    // size, or the position would be meant for the earlier stream.
    input.MoveAbsolute(65535, 0);
    ASSERT_TRUE(Noted(6));
    EXPECT_EQ(desktop.portal.notified.last().arguments, (QList<QVariant>{kNode + 1, 99.0, 0.0}));
}

TEST_F(PortalInputTest, ButtonsGoAsEvdevButtonsWithTheirState)
{
    input.Attach(session, kNode, QSize(640, 480));
    input.SetButton(InputInjector::Left, true);
    input.SetButton(InputInjector::Left, false);
    input.SetButton(InputInjector::Right, true);
    input.SetButton(InputInjector::Right, false);
    input.SetButton(InputInjector::Middle, true);
    input.SetButton(InputInjector::Middle, false);
    ASSERT_TRUE(Noted(6));
    // evdev numbers the buttons left 0x110, right 0x111, middle 0x112; the second argument is 1
    // for down and 0 for up.
    const QList<QList<QVariant>> expected{{0x110, 1u}, {0x110, 0u}, {0x111, 1u}, {0x111, 0u}, {0x112, 1u}, {0x112, 0u}};
    const auto noted = desktop.portal.NotifiedOf(QStringLiteral("NotifyPointerButton"));
    ASSERT_EQ(noted.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(noted[i].arguments, expected[i]) << i;
}

TEST_F(PortalInputTest, WholeNotchesGoAsStepsAndFineTurnsAsSmoothScrolls)
{
    input.Attach(session, kNode, QSize(640, 480));
    input.TurnWheel(120);      // one notch away from the user: up
    input.TurnWheel(-240);     // two towards
    input.TurnWheel(60);       // half a notch away
    input.TurnWheel(-119);     // one unit short of a notch towards
    input.TurnWheel(121);      // one unit past a notch
    input.TurnWheel(1000000);  // wild: held to a hundred notches
    input.TurnWheel(0);        // nothing
    // Seven turns but six calls: the turn by 0 must send nothing, which only the marker can show.
    ASSERT_TRUE(NothingMoreThan(6));
    const auto& n = desktop.portal.notified;
    EXPECT_EQ(n[0].method, QStringLiteral("NotifyPointerAxisDiscrete"));
    // The sign flips on the way, as the portal counts downwards: 120 becomes one step of -1 and
    // -240 becomes 2. The first argument is the axis, 0 for the vertical one.
    EXPECT_EQ(n[0].arguments, (QList<QVariant>{0u, -1}));
    EXPECT_EQ(n[1].arguments, (QList<QVariant>{0u, 2}));
    EXPECT_EQ(n[2].method, QStringLiteral("NotifyPointerAxis"));
    // A smooth scroll carries dx and dy, with 10 to a notch: 60 * 10 / 120 is 5, negative for up.
    EXPECT_EQ(n[2].arguments, (QList<QVariant>{0.0, -5.0}));
    EXPECT_EQ(n[3].method, QStringLiteral("NotifyPointerAxis"));
    EXPECT_EQ(n[3].arguments, (QList<QVariant>{0.0, 119 * 10.0 / 120}));
    EXPECT_EQ(n[4].method, QStringLiteral("NotifyPointerAxis"));
    // More than a notch is still smooth when it is no multiple of 120; 121 is not split into a
    // step and a rest.
    EXPECT_EQ(n[4].arguments, (QList<QVariant>{0.0, -121 * 10.0 / 120}));
    EXPECT_EQ(n[5].method, QStringLiteral("NotifyPointerAxisDiscrete"));
    // The limit comes before the choice of call. 1000000 is no multiple of 120 and would go as a
    // smooth scroll, but held to 12000 it is exactly 100 steps.
    EXPECT_EQ(n[5].arguments, (QList<QVariant>{0u, -100}));
}

TEST_F(PortalInputTest, KeysGoAsEvdevCodesAndEverythingHeldIsLetGoWhenDetached)
{
    input.Attach(session, kNode, QSize(640, 480));
    EXPECT_TRUE(input.SetKey(0x10, 0x36, true));    // right Shift
    EXPECT_TRUE(input.SetKey(0x41, 0x1E, true));    // A
    EXPECT_TRUE(input.SetKey(0x41, 0x1E, false));
    EXPECT_FALSE(input.SetKey(0x88, 0x00, true)) << "a key without a code is not sent";
    // The highest evdev code is taken, one past it is not.
    EXPECT_TRUE(input.SetKeyCode(0x2FF, true));
    EXPECT_TRUE(input.SetKeyCode(0x2FF, false));
    EXPECT_FALSE(input.SetKeyCode(0x300, true));
    input.SetButton(InputInjector::Right, true);
    input.SetButton(InputInjector::Left, true);
    input.SetButton(InputInjector::Left, false);
    // Three key calls, two by raw code and three button calls make eight; the two refused keys add
    // none.
    ASSERT_TRUE(Noted(8));
    input.Detach();
    EXPECT_FALSE(input.Attached());
    // Right Shift and the right button were still down.
    ASSERT_TRUE(Noted(10));
    const auto& n = desktop.portal.notified;
    EXPECT_EQ(n[0].arguments, (QList<QVariant>{54, 1u}));
    EXPECT_EQ(n[1].arguments, (QList<QVariant>{30, 1u}));
    EXPECT_EQ(n[2].arguments, (QList<QVariant>{30, 0u}));
    EXPECT_EQ(n[3].arguments, (QList<QVariant>{0x2FF, 1u}));
    EXPECT_EQ(n[4].arguments, (QList<QVariant>{0x2FF, 0u}));
    // Entries 5 to 7 are the button calls made before detaching. The releases follow from 8 on,
    // keys first and then buttons, and only for what was still down: neither A nor the left button
    // is released twice.
    EXPECT_EQ(n[8].method, QStringLiteral("NotifyKeyboardKeycode"));
    EXPECT_EQ(n[8].arguments, (QList<QVariant>{54, 0u}));
    EXPECT_EQ(n[9].method, QStringLiteral("NotifyPointerButton"));
    EXPECT_EQ(n[9].arguments, (QList<QVariant>{0x111, 0u}));
    // Detached, nothing goes anywhere.
    input.MoveAbsolute(1, 1);
    input.SetButton(InputInjector::Left, true);
    input.TurnWheel(120);
    EXPECT_FALSE(input.SetKey(0x41, 0x1E, true));
    input.Attach(session, kNode, QSize(640, 480));
    // Attached again first, so that the marker can go out. The count still at ten shows that the
    // calls made while detached were dropped and not kept for the next session.
    ASSERT_TRUE(NothingMoreThan(10));
    // Let go once, a key is not let go again.
    input.SetKey(0x41, 0x1E, true);
    input.SetKey(0x41, 0x1E, false);
    input.ReleaseAll();
    // Ten calls, the earlier marker, and the press and release of A make thirteen; ReleaseAll must
    // add nothing.
    EXPECT_TRUE(NothingMoreThan(13));
}

TEST_F(PortalInputTest, AttachingAnotherSessionLetsGoOfWhatTheOldOneHeld)
{
    input.Attach(session, kNode, QSize(640, 480));
    input.SetKey(0x12, 0x38, true);   // Alt
    input.Attach(QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other")), kNode, QSize(640, 480));
    ASSERT_TRUE(Noted(2));
    // Entry 0 is the press of Alt, entry 1 its release. The release must carry the old session's
    // path: sent after the switch it would go to the new session, and Alt would stay down in the
    // old one.
    EXPECT_EQ(desktop.portal.notified[1].session, session.path());
    EXPECT_EQ(desktop.portal.notified[1].arguments, (QList<QVariant>{56, 0u}));
}

TEST(PortalInputOffer, KeyboardAndPointerBothMakeTheOffer)
{
    // The types are bits: 1 keyboard, 2 pointer, 4 touchscreen. So 3 and 7 contain both needed
    // bits, while 1, 2 and 4 each lack at least one.
    const struct {
        bool portal;
        bool remoteDesktop;
        uint types;
        PortalInput::Offer expected;
    } cases[] = {
        {true, true, 3, PortalInput::Offer::Offered},
        {true, true, 7, PortalInput::Offer::Offered},
        {true, true, 2, PortalInput::Offer::NotOffered},
        {true, true, 1, PortalInput::Offer::NotOffered},
        {true, true, 4, PortalInput::Offer::NotOffered},
        {true, false, 3, PortalInput::Offer::NotOffered},   // a portal without RemoteDesktop
        {false, false, 3, PortalInput::Offer::NotOffered},  // no portal at all
    };
    for (const auto& c : cases) {
        // A new desktop and input for each case, because an input keeps its last answer and has to
        // start from Unknown.
        FakeScreenSaver desktop;
        desktop.portal.remoteDesktop = c.remoteDesktop;
        desktop.portal.remoteDesktopOffered = c.remoteDesktop;
        desktop.portal.availableDeviceTypes = c.types;
        if (!desktop.Start(false))
            GTEST_SKIP() << "no dbus-daemon";
        if (c.portal)
            ASSERT_TRUE(desktop.ServePortal());
        PortalInput input;
        input.SetBusAddress(desktop.Address());
        // The spy is set up before the question, so that the one change from Unknown is counted.
        QSignalSpy changed(&input, &PortalInput::OfferChanged);
        EXPECT_EQ(input.offer(), PortalInput::Offer::Unknown);
        input.CheckOffer();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return input.offer() != PortalInput::Offer::Unknown; }, 5000))
            << c.types;
        EXPECT_EQ(input.offer(), c.expected) << c.portal << c.remoteDesktop << " types " << c.types;
        EXPECT_EQ(changed.size(), 1);
        // The same answer again tells nothing new.
        input.CheckOffer();
        // That a signal does not come can only be shown by letting the time run out, so each case
        // takes these 200 ms.
        EXPECT_FALSE(testpeer::PumpUntil([&] { return changed.size() > 1; }, 200));
    }
}
