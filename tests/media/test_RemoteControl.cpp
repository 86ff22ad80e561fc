// Remote control between the two sides of one main form: the viewer's mouse, keys and wheel as
// input records, the pointer updates, and clipboard text in both directions without echo.
#include "tests/media/ScreenFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/ClipboardWatch.h"
#include "platform/PipeWireStream.h"
#include "platform/PortalInput.h"
#include "tests/support/FakeScreenSaver.h"
#include "client/mainform/FoundationPart.h"
#include "client/media/MediaPart.h"
#include "client/media/ScreenCastShare.h"
#include "client/protocol/ConnectionPart.h"

using namespace screenwire;

namespace {

// The X keysyms of the keys these tests look at on the display.
constexpr unsigned long kShiftKeysym = 0xffe1;    // Shift_L
constexpr unsigned long kEscapeKeysym = 0xff1b;   // Escape

struct RemoteControl : ScreenFixture {
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The information box about remote control was silenced by the user before.
        QDir().mkpath(c.foundationPart().DataFolder + QStringLiteral("Config"));
        QFile dialogs(c.foundationPart().DataFolder + QStringLiteral("Config/Dialogs.ini"));
        ASSERT_TRUE(dialogs.open(QIODevice::WriteOnly));
        dialogs.write("[RemoteControlInformation]\r\nHide=1\r\n");
        dialogs.close();
        QGuiApplication::clipboard()->clear();
        Online(QStringLiteral("ann"));
        Online(QStringLiteral("ben"));
    }
    // ann shares her screen with this user and gives him control; the window is active.
    hvScreenStreamReceive::sScreenReceiveObject* Controlling()
    {
        c.mediaPart().OpenScreenViewer(QStringLiteral("ann"));
        auto* r = ScreenStreamReceive.At(ScreenStreamReceive.FindByName(QStringLiteral("ann")));
        r->Window->setWindowState(Qt::WindowNoState);
        r->Window->resize(400, 200);
        State(QStringLiteral("ann"), StateAccepted);
        State(QStringLiteral("ann"), StateControlGranted);
        r->ScreenImage->resize(400, 200);
        r->ScreenImage->move(0, 0);
        r->Window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(r->Window));
        QApplication::processEvents();
        return r;
    }
    // ben watches this user's screen with control.
    void BenControls()
    {
        Screen(SubRequest, QStringLiteral("ben"));
        auto* r = ScreenStreamSend.At(ScreenStreamSend.FindByName(QStringLiteral("ben")));
        r->Window->btControl->click();
    }
    std::vector<sInputRecord> Inputs() const
    {
        std::vector<sInputRecord> out;
        for (const Sent197& s : Sent(SubInput)) {
            hvDataGet d;
            d.SetData(s.fields);
            out.push_back(ParseInputRecord(d.ReadStringA8()));
        }
        return out;
    }
    // The clipboard texts sent, as (to whom, text).
    std::vector<std::pair<QString, QString>> Clipboards() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const Sent197& s : Sent(SubClipboard)) {
            hvDataGet d;
            d.SetData(s.fields);
            QString text;
            EXPECT_TRUE(UnpackClipboardText(d.ReadStringA24(), text));
            out.emplace_back(s.name, text);
        }
        return out;
    }
    void ClipboardFrom(const QString& who, const QString& text)
    {
        QByteArray packed;
        ASSERT_TRUE(PackClipboardText(text, packed));
        Screen(SubClipboard, who, PackStringA24(packed));
    }
    static QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
};

}  // namespace

TEST_F(RemoteControl, ButtonsGoOutAtOnceWithTheirPlaceOnTheImage)
{
    auto* r = Controlling();
    sent.clear();
    QTest::mousePress(r->ScreenImage, Qt::RightButton, {}, QPoint(200, 100));
    QTest::mouseRelease(r->ScreenImage, Qt::RightButton, {}, QPoint(200, 100));
    QTest::mousePress(r->ScreenImage, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseRelease(r->ScreenImage, Qt::MiddleButton, {}, QPoint(300, 150));
    const auto in = Inputs();
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[0].Kind, InputButtonDown);
    EXPECT_EQ(in[0].Button, 2);
    EXPECT_EQ(in[0].X, 0.5);
    EXPECT_EQ(in[0].Y, 0.5);
    EXPECT_EQ(in[1].Kind, InputButtonUp);
    EXPECT_EQ(in[2].Button, 0);
    EXPECT_EQ(in[2].X, 0.25);
    EXPECT_EQ(in[2].Y, 0.25);
    EXPECT_EQ(in[3].Button, 1);
    EXPECT_EQ(in[3].X, 0.75);
    // Withdrawn: the image is only a picture again.
    State(QStringLiteral("ann"), StateControlWithdrawn);
    sent.clear();
    QTest::mouseClick(r->ScreenImage, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(Inputs().empty());
}

TEST_F(RemoteControl, PointerMovesGoOutEvery75MillisecondsOnlyWhenTheyChanged)
{
    auto* r = Controlling();
    sent.clear();
    // A move to where the pointer already is (a window placed as an earlier test's) is no move:
    // it goes somewhere else first.
    QTest::mouseMove(r->ScreenImage, QPoint(3, 3));
    QTest::mouseMove(r->ScreenImage, QPoint(40, 20));
    EXPECT_TRUE(Inputs().empty()) << "moves wait for the timer";
    EXPECT_TRUE(c.mediaPart().RemoteMouseCursorRunning());
    c.mediaPart().tmRemoteCotrolMouseCursorTimer();
    ASSERT_EQ(Inputs().size(), 1u);
    EXPECT_EQ(Inputs()[0].Kind, InputMove);
    EXPECT_EQ(Inputs()[0].X, 0.1);
    EXPECT_EQ(Inputs()[0].Y, 0.1);
    c.mediaPart().tmRemoteCotrolMouseCursorTimer();
    EXPECT_EQ(Inputs().size(), 1u);
    // The timer stops once no active window has control.
    State(QStringLiteral("ann"), StateControlWithdrawn);
    c.mediaPart().tmRemoteCotrolMouseCursorTimer();
    EXPECT_FALSE(c.mediaPart().RemoteMouseCursorRunning());
}

TEST_F(RemoteControl, KeysOfTheActiveControlledWindowGoToTheSharerOnly)
{
    auto* r = Controlling();
    // The password box would take the keys if they reached the window.
    r->PasswordPanel->show();
    r->PasswordEdit->setFocus();
    sent.clear();
    // Shift+A: Shift down, A down and up, Shift up.
    QTest::keyClick(r->PasswordEdit, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(r->PasswordEdit, Qt::Key_Escape);
    const auto in = Inputs();
    ASSERT_EQ(in.size(), 6u);
    const int kinds[] = {InputKeyDown, InputKeyDown, InputKeyUp, InputKeyUp, InputKeyDown, InputKeyUp};
    const int keys[] = {0x10, 0x41, 0x41, 0x10, 0x1B, 0x1B};
    const int scans[] = {0x2A, 0x1E, 0x1E, 0x2A, 0x01, 0x01};
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].Kind, kinds[i]) << i;
        EXPECT_EQ(in[i].VirtualKey, keys[i]) << i;
        EXPECT_EQ(in[i].ScanCode, scans[i]) << i;
    }
    EXPECT_TRUE(r->PasswordEdit->text().isEmpty());
    EXPECT_EQ(ScreenStreamReceive.Count(), 1) << "Esc went to the sharer, not to the window";
    // Without control the keys are the window's own again.
    State(QStringLiteral("ann"), StateControlWithdrawn);
    sent.clear();
    QTest::keyClick(r->PasswordEdit, Qt::Key_B);
    EXPECT_TRUE(Inputs().empty());
    EXPECT_EQ(r->PasswordEdit->text(), QStringLiteral("b"));
}

TEST_F(RemoteControl, ANotchOfTheWheelTowardsTheUserIsMinus120AtThePointer)
{
    auto* r = Controlling();
    QTest::mouseMove(r->ScreenImage, QPoint(3, 3));
    QTest::mouseMove(r->ScreenImage, QPoint(100, 100));
    sent.clear();
    QWheelEvent wheel(QPointF(100, 100), r->ScreenImage->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r->ScreenImage, &wheel);
    const auto in = Inputs();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].Kind, InputWheel);
    EXPECT_EQ(in[0].Delta, -120);
    EXPECT_EQ(in[0].X, 0.25);
    EXPECT_EQ(in[0].Y, 0.5);
}

TEST_F(RemoteControl, GrantedControlSendsTheViewersClipboardOnce)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("from the viewer"));
    Controlling();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !Clipboards().empty(); }, 5000));
    QApplication::processEvents();
    ASSERT_EQ(Clipboards().size(), 1u);
    EXPECT_EQ(Clipboards()[0], std::make_pair(QStringLiteral("ann"), QStringLiteral("from the viewer")));
}

TEST_F(RemoteControl, GrantedControlWithAPictureOnTheClipboardSendsTheEmptyText)
{
    auto* data = new QMimeData;
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(data);
    Controlling();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !Clipboards().empty(); }, 5000));
    EXPECT_EQ(Clipboards()[0].second, QString());
}

TEST_F(RemoteControl, AnOldServerCarriesNoClipboard)
{
    c.connectionPart().NoteServerVersion(590);
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    Controlling();
    QTest::qWait(50);
    BenControls();
    QGuiApplication::clipboard()->setText(QStringLiteral("y"));
    QApplication::processEvents();
    EXPECT_TRUE(Clipboards().empty());
    // Received text is taken whatever the version.
    ClipboardFrom(QStringLiteral("ann"), QStringLiteral("z"));
    EXPECT_EQ(ClipboardText(), QStringLiteral("z"));
}

TEST_F(RemoteControl, AReceivedTextIsTakenOnlyWhileControlIsOnAndIsNotSentBack)
{
    BenControls();
    c.mediaPart().OpenScreenViewer(QStringLiteral("ann"));
    State(QStringLiteral("ann"), StateAccepted);
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    sent.clear();
    // ann lets this user only watch: her text is not taken.
    ClipboardFrom(QStringLiteral("ann"), QStringLiteral("ann's"));
    EXPECT_EQ(ClipboardText(), QStringLiteral("mine"));
    // ben controls this computer: his text is taken, and not echoed to him.
    ClipboardFrom(QStringLiteral("ben"), QStringLiteral("ben's"));
    QApplication::processEvents();
    EXPECT_EQ(ClipboardText(), QStringLiteral("ben's"));
    EXPECT_TRUE(Clipboards().empty());
    // The same text again leaves the clipboard alone; an empty one empties it.
    ClipboardFrom(QStringLiteral("ben"), QStringLiteral("ben's"));
    EXPECT_TRUE(Clipboards().empty());
    ClipboardFrom(QStringLiteral("ben"), QString());
    EXPECT_EQ(ClipboardText(), QString());
    QApplication::processEvents();
    EXPECT_TRUE(Clipboards().empty());
    // The user's own copy goes to ben.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied here"));
    QApplication::processEvents();
    ASSERT_EQ(Clipboards().size(), 1u);
    EXPECT_EQ(Clipboards()[0], std::make_pair(QStringLiteral("ben"), QStringLiteral("copied here")));
}

// On a desktop that lets only the focused program set the clipboard, a controlling peer's text
// waits for the focus. Control ending meanwhile (the owner withdraws it, or the viewer loses it)
// drops it: it is not put in once control is over; with control still on it goes in.
TEST_F(RemoteControl, AWaitingTextOfAPeerWhoseControlEndedIsNotPutInAtTheFocus)
{
    ClipboardWatch& watch = c.mediaPart().RemoteClipboard();
    const ClipboardWatch::Access before = watch.access();
    watch.SetAccess(ClipboardWatch::Access::WhileFocused);
    struct Restore {
        ClipboardWatch& watch;
        ClipboardWatch::Access access;
        ~Restore() { watch.SetAccess(access); }
    } restore{watch, before};
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "control ends" : "control stays");
        ScreenStreamSend.CloseAll();
        BenControls();
        ASSERT_TRUE(ScreenStreamSend.IsControlAllowed(QStringLiteral("ben")));
        QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
        // No window of the program has the focus: the one that takes it last goes away.
        {
            QWindow last;
            last.resize(100, 50);
            last.show();
            last.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&last, 5000));
        }
        ASSERT_TRUE(testpeer::PumpUntil([] { return QGuiApplication::focusWindow() == nullptr; }, 5000));
        ClipboardFrom(QStringLiteral("ben"), QStringLiteral("ben's"));
        ASSERT_TRUE(watch.PeerTextWaiting());
        if (ends)
            ScreenStreamSend.At(0)->Window->btView->click();   // the owner lets ben only watch
        EXPECT_EQ(ScreenStreamSend.IsControlAllowed(QStringLiteral("ben")), !ends);
        QWindow focus;
        focus.resize(100, 50);
        focus.show();
        focus.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&focus, 5000));
        QApplication::processEvents();
        EXPECT_EQ(ClipboardText(), ends ? QStringLiteral("mine") : QStringLiteral("ben's"));
        EXPECT_FALSE(watch.PeerTextWaiting());
    }
}

TEST_F(RemoteControl, ACopyOnTheSharerGoesToEveryControllingViewerAndAViewersOnlyToHisSharers)
{
    BenControls();
    Online(QStringLiteral("cid"));
    Screen(SubRequest, QStringLiteral("cid"));
    ScreenStreamSend.At(ScreenStreamSend.FindByName(QStringLiteral("cid")))->Window->btControl->click();
    Online(QStringLiteral("dan"));
    Screen(SubRequest, QStringLiteral("dan"));
    ScreenStreamSend.At(ScreenStreamSend.FindByName(QStringLiteral("dan")))->Window->btView->click();
    QTest::qWait(20);
    sent.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("to both"));
    QApplication::processEvents();
    auto got = Clipboards();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_pair(QStringLiteral("ben"), QStringLiteral("to both")));
    EXPECT_EQ(got[1], std::make_pair(QStringLiteral("cid"), QStringLiteral("to both")));
    // A text of 65,000 units goes nowhere.
    sent.clear();
    QGuiApplication::clipboard()->setText(QString(ClipboardTextLimit, QChar(u'q')));
    QApplication::processEvents();
    EXPECT_TRUE(Clipboards().empty());
}

TEST_F(RemoteControl, WithdrawingControlWhileShiftIsHeldLetsGoOfShift)
{
    BenControls();
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildKeyRecord(InputKeyDown, 0x10, 0x2A)));
    EXPECT_TRUE(display->KeyHeld(kShiftKeysym));
    auto* r = ScreenStreamSend.At(0);
    ASSERT_EQ(r->HeldInput.size(), 1u);
    EXPECT_EQ(r->HeldInput[0].Code, 0x10);
    EXPECT_EQ(r->HeldInput[0].Extra, 0x2A);
    r->Window->btView->click();
    EXPECT_TRUE(r->HeldInput.empty());
    EXPECT_FALSE(r->ControlOn);
    EXPECT_FALSE(display->KeyHeld(kShiftKeysym)) << "Shift stays held on this desktop";
}

// Every button the viewer holds goes up, as itself, when control ends: nothing stays held after
// the viewer goes back to watching.
TEST_F(RemoteControl, EachHeldButtonIsLetGoAsItselfWhenControlEnds)
{
    BenControls();
    auto* r = ScreenStreamSend.At(0);
    struct Case {
        int button;   // on the wire: 0 left, 1 middle, 2 right
        int held;     // on the display: 1 left, 2 middle, 4 right
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}}) {
        Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildButtonRecord(InputButtonDown, 0.5, 0.5, c.button)));
        ASSERT_EQ(display->ButtonsHeld(), c.held) << c.button;
        r->Window->btView->click();
        EXPECT_EQ(display->ButtonsHeld(), 0) << "button " << c.button << " stays held";
        EXPECT_TRUE(r->HeldInput.empty());
        r->Window->btControl->click();
        ASSERT_TRUE(r->ControlOn);
    }
}

// A key whose virtual-key code is one of the mouse buttons' (1 left, 2 right, 4 middle) with the
// scan code 1 presses Escape. However it was numbered, it is a key: when control ends the key
// goes up, and no button is touched for it; a button the viewer holds goes up as the button.
TEST_F(RemoteControl, KeysNumberedLikeButtonsAreLetGoAsTheKeysTheyPressed)
{
    BenControls();
    auto* r = ScreenStreamSend.At(0);
    for (int vk : {1, 2, 4}) {
        for (bool withButton : {false, true}) {
            Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildKeyRecord(InputKeyDown, vk, 0x01)));
            ASSERT_TRUE(display->KeyHeld(kEscapeKeysym)) << vk;
            if (withButton)
                Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildButtonRecord(InputButtonDown, 0.5, 0.5, 0)));
            EXPECT_EQ(display->ButtonsHeld(), withButton ? 1 : 0) << vk;
            // Control ends: the user lets ben only watch.
            r->Window->btView->click();
            EXPECT_FALSE(display->KeyHeld(kEscapeKeysym)) << "Escape stays held after key " << vk;
            EXPECT_EQ(display->ButtonsHeld(), 0) << vk;
            EXPECT_TRUE(r->HeldInput.empty());
            r->Window->btControl->click();
            ASSERT_TRUE(r->ControlOn);
        }
    }
    // The viewer's own release of such a key lets go of that key, and of nothing else.
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildButtonRecord(InputButtonDown, 0.5, 0.5, 0)));
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildKeyRecord(InputKeyDown, 1, 0x01)));
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildKeyRecord(InputKeyUp, 1, 0x01)));
    EXPECT_FALSE(display->KeyHeld(kEscapeKeysym));
    EXPECT_EQ(display->ButtonsHeld(), 1);
    ASSERT_EQ(r->HeldInput.size(), 1u);
    EXPECT_TRUE(r->HeldInput[0].Button);
}

// ---- a Wayland desktop: input through the desktop portal's RemoteDesktop, on a stand-in portal ----

namespace {

constexpr unsigned long kShiftRKeysym = 0xffe2;   // Shift_R

// This user's desktop is a Wayland session whose portal is a stand-in on a private bus: with
// RemoteDesktop offering keyboard and pointer unless the test says otherwise.
struct RemoteControlOnWayland : RemoteControl {
    FakeScreenSaver desktop;
    bool hadWayland = false;
    QByteArray waylandBefore;
    bool portalUp = false;
    bool envSet = false;

    void SetUp() override
    {
        RemoteControl::SetUp();
        if (IsSkipped())
            return;
        hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        waylandBefore = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-halvenor-test");
        envSet = true;
        desktop.portal.remoteDesktop = true;
        desktop.portal.streamNode = 44;
        desktop.portal.streamSize = QSize(320, 240);
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        portalUp = true;
        RemotePortalInput().SetBusAddress(desktop.Address());
        // On Wayland a share starts with the desktop's cast, on the same stand-in portal.
        ScreenCastShare::Instance().SetBusAddress(desktop.Address());
    }
    void TearDown() override
    {
        RemoteControl::TearDown();
        ScreenCastShare::Instance().Release();
        ScreenCastShare::Instance().SetBusAddress(QString());
        DetachPortalControl();
        RemotePortalInput().SetBusAddress(QString());
        if (!envSet)
            return;
        if (hadWayland)
            qputenv("WAYLAND_DISPLAY", waylandBefore);
        else
            qunsetenv("WAYLAND_DISPLAY");
    }
    void Input(const QByteArray& record) { Screen(SubInput, QStringLiteral("ben"), PackStringA8(record)); }
    // Waits for that many Notify calls in all.
    bool Noted(int count)
    {
        return testpeer::PumpUntil([&] { return desktop.portal.notified.size() >= count; }, 5000);
    }
    // The portal has answered what it offers.
    bool OfferKnown()
    {
        return testpeer::PumpUntil([] { return RemoteControlOffered() != RemoteControlOffer::Unknown; }, 5000);
    }
    // ben watches with control, given once the portal said it offers control.
    void BenControlsHere()
    {
        Screen(SubRequest, QStringLiteral("ben"));
        ASSERT_TRUE(OfferKnown());
        ScreenStreamSend.At(ScreenStreamSend.FindByName(QStringLiteral("ben")))->Window->btControl->click();
        // Control is given once the desktop's cast (with keyboard and pointer) has started.
        ASSERT_TRUE(testpeer::PumpUntil([] { return ScreenStreamSend.Count() > 0 && ScreenStreamSend.At(0)->ControlOn; }, 5000));
    }
    // The answers sent come once the desktop's cast has started: waits until they are these.
    bool StatesBecome(const std::vector<int>& states)
    {
        const bool became = testpeer::PumpUntil([&] { return StatesSent() == states; }, 5000);
        if (!became)
            ADD_FAILURE() << "the answers sent stayed " << testing::PrintToString(StatesSent());
        return became;
    }
    QList<QVariant> Args(int i) const { return desktop.portal.notified.value(i).arguments; }
    QString Method(int i) const { return desktop.portal.notified.value(i).method; }
};

}  // namespace

TEST_F(RemoteControlOnWayland, TheViewersInputGoesToThePortalSessionAndNothingToTheXServer)
{
    BenControlsHere();
    auto* r = ScreenStreamSend.At(0);
    ASSERT_TRUE(r->ControlOn);
    // The cast's own remote-desktop session, started with keyboard and pointer, takes the input.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ScreenCastShare::Instance().Running(); }, 5000));
    ASSERT_EQ(desktop.portal.remoteSessions.size(), 1);
    ASSERT_TRUE(desktop.portal.remoteSessions[0].started);
    const QString session = desktop.portal.remoteSessions[0].path;
    Input(BuildKeyRecord(InputKeyDown, 0x10, 0x36));                 // right Shift
    Input(BuildButtonRecord(InputButtonDown, 0.5, 0.25, 2));         // right button
    Input(BuildWheelRecord(1.0, 1.0, -120));                         // a notch towards the user
    Input(BuildKeyRecord(InputKeyDown, 0x41, 0x1E));
    Input(BuildKeyRecord(InputKeyUp, 0x41, 0x1E));
    ASSERT_TRUE(Noted(7));
    EXPECT_EQ(Method(0), QStringLiteral("NotifyKeyboardKeycode"));
    EXPECT_EQ(Args(0), (QList<QVariant>{54, 1u}));
    // 0.5 is 32767 units, pixel 159 of 320; 0.25 is 16383 units, row 59 of 240.
    EXPECT_EQ(Method(1), QStringLiteral("NotifyPointerMotionAbsolute"));
    EXPECT_EQ(Args(1), (QList<QVariant>{44u, 159.0, 59.0}));
    EXPECT_EQ(Method(2), QStringLiteral("NotifyPointerButton"));
    EXPECT_EQ(Args(2), (QList<QVariant>{0x111, 1u}));
    EXPECT_EQ(Args(3), (QList<QVariant>{44u, 319.0, 239.0}));
    EXPECT_EQ(Method(4), QStringLiteral("NotifyPointerAxisDiscrete"));
    EXPECT_EQ(Args(4), (QList<QVariant>{0u, 1}));
    EXPECT_EQ(Args(5), (QList<QVariant>{30, 1u}));
    EXPECT_EQ(Args(6), (QList<QVariant>{30, 0u}));
    for (const auto& n : desktop.portal.notified)
        EXPECT_EQ(n.session, session);
    EXPECT_FALSE(display->KeyHeld(kShiftRKeysym)) << "input went into the X server";
    EXPECT_EQ(display->ButtonsHeld(), 0);

    // Control ends while Shift and the button are held: both go up on the portal, in the order
    // they went down.
    r->Window->btView->click();
    ASSERT_TRUE(Noted(9));
    EXPECT_EQ(Method(7), QStringLiteral("NotifyKeyboardKeycode"));
    EXPECT_EQ(Args(7), (QList<QVariant>{54, 0u}));
    EXPECT_EQ(Method(8), QStringLiteral("NotifyPointerButton"));
    EXPECT_EQ(Args(8), (QList<QVariant>{0x111, 0u}));
    EXPECT_TRUE(r->HeldInput.empty());
}

TEST_F(RemoteControlOnWayland, TheSessionsEndLetsGoOfWhatIsStillHeld)
{
    BenControlsHere();
    AttachPortalControl(QDBusObjectPath(desktop.portal.StartedSession(3)), 1, QSize(320, 240));
    Input(BuildKeyRecord(InputKeyDown, 0x11, 0x1D));
    Input(BuildButtonRecord(InputButtonDown, 0.0, 0.0, 0));
    ASSERT_TRUE(Noted(3));
    DetachPortalControl();
    ASSERT_TRUE(Noted(5));
    EXPECT_EQ(Args(3), (QList<QVariant>{29, 0u}));
    EXPECT_EQ(Args(4), (QList<QVariant>{0x110, 0u}));
    // Detached, the viewer's input goes nowhere.
    Input(BuildKeyRecord(InputKeyDown, 0x41, 0x1E));
    EXPECT_FALSE(testpeer::PumpUntil([&] { return desktop.portal.notified.size() > 5; }, 300));
}

// What is held goes up in the order it went down (not in the order of the key codes): the A key
// (30) before Ctrl (29), then the button.
TEST_F(RemoteControlOnWayland, TheSessionsEndLetsGoInTheOrderPressed)
{
    BenControlsHere();
    AttachPortalControl(QDBusObjectPath(desktop.portal.StartedSession(3)), 1, QSize(320, 240));
    Input(BuildKeyRecord(InputKeyDown, 0x41, 0x1E));
    Input(BuildButtonRecord(InputButtonDown, 0.0, 0.0, 0));
    Input(BuildKeyRecord(InputKeyDown, 0x11, 0x1D));
    ASSERT_TRUE(Noted(4));
    DetachPortalControl();
    ASSERT_TRUE(Noted(7));
    EXPECT_EQ(Args(4), (QList<QVariant>{30, 0u}));
    EXPECT_EQ(Method(5), QStringLiteral("NotifyPointerButton"));
    EXPECT_EQ(Args(5), (QList<QVariant>{0x110, 0u}));
    EXPECT_EQ(Args(6), (QList<QVariant>{29, 0u}));
}

// The cast stops delivering while the controlling viewer holds keys and a button: the sharing
// ends as the owner's stop ends it, and what the viewer held goes up through the portal in the
// order pressed, once each.
TEST_F(RemoteControlOnWayland, ALostCastLetsGoOfWhatTheViewerHeldInTheOrderPressed)
{
    if (!PipeWireStream::LibraryAvailable())
        GTEST_SKIP() << "no libpipewire";
    BenControlsHere();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ScreenCastShare::Instance().Running(); }, 5000));
    Input(BuildKeyRecord(InputKeyDown, 0x41, 0x1E));
    Input(BuildKeyRecord(InputKeyDown, 0x11, 0x1D));
    Input(BuildButtonRecord(InputButtonDown, 0.0, 0.0, 0));
    ASSERT_TRUE(Noted(4));
    sent.clear();
    desktop.portal.DropPipeWireRemotes();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !ScreenCastShare::Instance().Running(); }, 10000)) << "the cast went on";
    ASSERT_TRUE(Noted(7));
    EXPECT_EQ(Args(4), (QList<QVariant>{30, 0u}));
    EXPECT_EQ(Args(5), (QList<QVariant>{29, 0u}));
    EXPECT_EQ(Method(6), QStringLiteral("NotifyPointerButton"));
    EXPECT_EQ(Args(6), (QList<QVariant>{0x110, 0u}));
    EXPECT_FALSE(testpeer::PumpUntil([&] { return desktop.portal.notified.size() > 7; }, 200)) << "let go twice";
    EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded});
    EXPECT_FALSE(ScreenStreamSend.At(0)->ControlOn);
}

namespace {

// What the portal offers, and how a request is answered there.
struct OfferCase {
    bool remoteDesktop;
    uint types;
    bool offered;
};

}  // namespace

TEST_F(RemoteControlOnWayland, ADesktopWithoutKeyboardAndPointerInputOffersOnlyViewing)
{
    const OfferCase cases[] = {{false, 3, false}, {true, 2, false}, {true, 1, false}, {true, 3, true}};
    for (const OfferCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "RemoteDesktop " << k.remoteDesktop << " types " << k.types);
        ScreenStreamSend.CloseAll();
        RemotePortalInput().SetBusAddress(QString());
        FakeScreenSaver other;
        other.portal.remoteDesktop = k.remoteDesktop;
        other.portal.remoteDesktopOffered = k.remoteDesktop;
        other.portal.availableDeviceTypes = k.types;
        ASSERT_TRUE(other.Start(false) && other.ServePortal());
        RemotePortalInput().SetBusAddress(other.Address());
        sent.clear();
        Screen(SubRequest, QStringLiteral("ben"));
        ASSERT_TRUE(OfferKnown());
        auto* r = ScreenStreamSend.At(ScreenStreamSend.FindByName(QStringLiteral("ben")));
        ASSERT_TRUE(r);
        // The owner's window says it in the control answer's place, which cannot be pressed.
        EXPECT_EQ(r->Window->btControl->isEnabled(), k.offered);
        EXPECT_EQ(r->Window->btControl->text(),
                  k.offered ? QStringLiteral("ScreenStreaming#13|%NAME%") : QStringLiteral("ScreenStreaming#26|%NAME%"));
        EXPECT_TRUE(r->Window->btView->isEnabled());
        r->Window->btView->click();
        // The answer is the plain view-only one; the note of why follows it.
        EXPECT_TRUE(StatesBecome(k.offered ? std::vector<int>{StateAccepted}
                                           : std::vector<int>{StateAccepted, StateControlUnavailable}));
        EXPECT_FALSE(r->ControlOn);
        // A controlling answer the program gives itself (a right password with control) is also
        // only viewing.
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPasswordAccessMode, 1);
        sent.clear();
        ScreenStreamSend.HandleRequest(QStringLiteral("ben"), true);
        EXPECT_TRUE(StatesBecome(k.offered ? std::vector<int>{StateControlGranted, StateAccepted}
                                           : std::vector<int>{StateAccepted, StateControlUnavailable}));
        EXPECT_EQ(r->ControlOn, k.offered);
        EXPECT_EQ(r->Window->btControl->isChecked(), k.offered);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPasswordAccessMode, 0);
        // The viewer's input finds no control.
        if (!k.offered) {
            Input(BuildKeyRecord(InputKeyDown, 0x41, 0x1E));
            EXPECT_TRUE(r->HeldInput.empty());
        }
    }
}

TEST_F(RemoteControlOnWayland, ARequestBeforeThePortalAnsweredOffersNoControlUntilItDoes)
{
    Screen(SubRequest, QStringLiteral("ben"));
    auto* r = ScreenStreamSend.At(0);
    ASSERT_TRUE(r);
    // The portal's answer comes through the event loop, which has not run yet.
    ASSERT_EQ(RemoteControlOffered(), RemoteControlOffer::Unknown);
    EXPECT_FALSE(r->Window->btControl->isEnabled());
    EXPECT_EQ(r->Window->btControl->text(), QStringLiteral("ScreenStreaming#13|%NAME%"));
    // Asked to control meanwhile, the answer is to watch, without a note: nothing is known yet.
    r->Window->btControl->setChecked(true);
    ScreenStreamSend.AnswerRequest(0);
    EXPECT_TRUE(StatesBecome({StateAccepted}));
    EXPECT_FALSE(r->ControlOn);
    EXPECT_TRUE(r->Window->btView->isChecked());
    ASSERT_TRUE(OfferKnown());
    EXPECT_TRUE(r->Window->btControl->isEnabled());
    // A viewer that stopped keeps both answers disabled whatever the portal says.
    ScreenStreamSend.StopSharing(QStringLiteral("ben"));
    ScreenStreamSend.ApplyControlOffer();
    EXPECT_FALSE(r->Window->btControl->isEnabled());
}

TEST_F(RemoteControl, TheViewerSaysInItsStatusLineWhenTheSharersDesktopCannotBeControlled)
{
    c.mediaPart().OpenScreenViewer(QStringLiteral("ann"));
    auto* r = ScreenStreamReceive.At(ScreenStreamReceive.FindByName(QStringLiteral("ann")));
    // Before the view runs the note means nothing.
    State(QStringLiteral("ann"), StateControlUnavailable);
    EXPECT_FALSE(r->StatusHint->isVisible());
    State(QStringLiteral("ann"), StateAccepted);
    State(QStringLiteral("ann"), StateControlUnavailable);
    EXPECT_TRUE(r->StatusHint->isVisible());
    EXPECT_EQ(r->StatusHint->text(), QStringLiteral("ScreenStreaming#27|ann"));
    EXPECT_FALSE(r->ControlGranted);
    EXPECT_TRUE(r->Streaming);
}
