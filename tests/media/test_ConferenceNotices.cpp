// The boxes the server's conference messages raise (removed from a conference, a notice naming a
// user): never inside the server command's handler, never one inside another, and one of a kind
// at a time, what comes meanwhile folded into it or written to the system window.
#include "tests/media/ConferenceFixture.h"

#include <QCoreApplication>

#include <functional>

#include "tests/support/SystemLinesHeard.h"
#include "client/chat/hvChanVis.h"
#include "richview/RichView.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LanguagePart.h"
#include "client/mainform/TfChatClient.h"
#include "client/media/MediaPart.h"
#include "client/parts/ChatLines.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"

namespace {

// The fields of 99 sub-kind 7 and sub-kind 6.
QByteArray notice(const QString& name) { return PackStringW8(name); }
QByteArray removed(const QString& channel) { return PackStringW8(channel); }

// A box as the user has it: while it is open its own loop runs, and with it whatever the server
// sends meanwhile (what happens on screen runs in `open`). Boxes opened while another is open are
// recorded, not run again, so a fault shows as a depth, not a stack overflow.
struct BoxWatch {
    QStringList shown;
    int depth = 0;
    int deepest = 0;
    std::function<void()> whileOpen;

    MessageBoxHookFn Hook()
    {
        return [this](const sShownMessageBox& box) {
            shown.append(box.text);
            ++depth;
            deepest = std::max(deepest, depth);
            if (depth == 1) {
                std::function<void()> open = std::move(whileOpen);
                whileOpen = nullptr;
                if (open)
                    open();
                QCoreApplication::processEvents();
            }
            --depth;
            return mbResultOK;
        };
    }
};

}  // namespace

class ConferenceNotices : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        SetMessageBoxHook(watch.Hook());
        testpeer::SystemLines().Clear();
    }
    QStringList SystemLines() const { return testpeer::SystemLines().Texts(QStringLiteral(";sys")); }
    static QString Text(const QString& name) { return QStringLiteral("System#65|%1|%VER%").arg(name); }

    BoxWatch watch;
};

// What comes while a notice's box is on its way or open: the same text is folded into the box, a
// repeated other text is written once, and only after the box closed does a new box open.
TEST_F(ConferenceNotices, OneNoticeBoxAtATimeTheRestFoldedOrWritten)
{
    Conf(7, notice(QStringLiteral("ann")));
    Conf(7, notice(QStringLiteral("ann")));
    Conf(7, notice(QStringLiteral("ben")));
    EXPECT_TRUE(watch.shown.isEmpty()) << "no box inside the server command's handler";
    watch.whileOpen = [this] {
        Conf(7, notice(QStringLiteral("cid")));
        Conf(7, notice(QStringLiteral("cid")));
        Conf(7, notice(QStringLiteral("ann")));
        Conf(7, notice(QStringLiteral("ben")));
    };
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.shown, QStringList{Text(QStringLiteral("ann"))});
    EXPECT_EQ(watch.deepest, 1);
    EXPECT_EQ(SystemLines(), (QStringList{Text(QStringLiteral("ben")), Text(QStringLiteral("cid")), Text(QStringLiteral("ben"))}));
    // The box was closed: the next notice has a box of its own, the one after waits for it.
    Conf(7, notice(QStringLiteral("cid")));
    Conf(7, notice(QStringLiteral("dan")));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.shown, (QStringList{Text(QStringLiteral("ann")), Text(QStringLiteral("cid"))}));
    EXPECT_EQ(SystemLines().last(), Text(QStringLiteral("dan")));
}

// Removals from several conferences, some while the warning is open: every conference is left at
// once, and one warning says it (its text names no channel).
TEST_F(ConferenceNotices, RemovalsShareOneWarning)
{
    const ConferenceRecordFields both{.channels = {QStringLiteral("main"), QStringLiteral("side")}};
    JoinConference(both);
    Join(QStringLiteral("side"), {QStringLiteral("me"), QStringLiteral("ann")});
    client->mediaPart().btVideoConferenceConnectClick();
    client->chatLines().SwitchChatWindow(QStringLiteral("main"), false);
    ASSERT_TRUE(Channel(QStringLiteral("side")).ConferenceJoined);
    ASSERT_TRUE(Channel().ConferenceJoined);
    Conf(6, removed(QStringLiteral("side")));
    EXPECT_FALSE(Channel(QStringLiteral("side")).ConferenceJoined);
    watch.whileOpen = [this] {
        Conf(6, removed(QStringLiteral("main")));
        EXPECT_FALSE(Channel().ConferenceJoined) << "left while the warning is open";
    };
    QCoreApplication::processEvents();
    ASSERT_EQ(watch.shown.size(), 1);
    EXPECT_TRUE(watch.shown[0].startsWith(QStringLiteral("MainWindow#129")));
    EXPECT_EQ(watch.deepest, 1);
    EXPECT_TRUE(SystemLines().isEmpty());
    // Later, another removal warns again.
    client->mediaPart().btVideoConferenceConnectClick();
    Conf(6, removed(QStringLiteral("main")));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.shown.size(), 2);
}

// A warning and a notice are boxes of two kinds: each comes, one after the other, never one inside
// the other, also when the second comes while the first is open.
TEST_F(ConferenceNotices, TwoKindsComeOneAfterTheOther)
{
    JoinConference();
    Conf(6, removed(QStringLiteral("main")));
    Conf(7, notice(QStringLiteral("ann")));
    QCoreApplication::processEvents();
    ASSERT_EQ(watch.shown.size(), 2);
    EXPECT_TRUE(watch.shown[0].startsWith(QStringLiteral("MainWindow#129")));
    EXPECT_EQ(watch.shown[1], Text(QStringLiteral("ann")));
    EXPECT_EQ(watch.deepest, 1);
    // A notice while the warning is open waits for it.
    client->mediaPart().btVideoConferenceConnectClick();
    Conf(6, removed(QStringLiteral("main")));
    watch.whileOpen = [this] { Conf(7, notice(QStringLiteral("ben"))); };
    QCoreApplication::processEvents();
    ASSERT_EQ(watch.shown.size(), 4);
    EXPECT_TRUE(watch.shown[2].startsWith(QStringLiteral("MainWindow#129")));
    EXPECT_EQ(watch.shown[3], Text(QStringLiteral("ben")));
    EXPECT_EQ(watch.deepest, 1);
    EXPECT_TRUE(SystemLines().isEmpty());
}

// 6,000 notices in one burst of about 90 KB from a server over a real connection: one box, never
// another inside it, and every notice after the first in the system window (as many as it keeps).
TEST(ConferenceNoticeBurst, SixThousandNoticesOpenOneBox)
{
    ConnectionRig rig;
    TestPeer peer;
    TfChatClient& c = *rig.client;
    struct MainForm {
        TfChatClient* before = fChatClient;
        explicit MainForm(TfChatClient* form) { fChatClient = form; }
        ~MainForm() { fChatClient = before; }
    } mainForm(rig.client.get());
    QByteArray lng;
    for (const char* section : {"MainWindow", "System"}) {
        lng += QByteArray(30, '=') + section + "=====\r\n";
        for (int i = 0; i < 130; ++i)
            lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%NAME%\r\n";
    }
    c.languagePart().LanguageFile.LoadFromBytes(lng);
    c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    ASSERT_TRUE(peer.Listen());
    rig.ConnectTo(peer);
    ASSERT_TRUE(peer.TakePacket(244));
    ASSERT_TRUE(rig.WaitForMode(1));
    testpeer::SystemLines().Clear();

    constexpr int kNotices = 6000;
    const auto name = [](int i) { return QStringLiteral("u%1").arg(i); };
    const int before = rig.bodies.size();
    BoxWatch watch;
    bool allArrivedWhileOpen = false;
    watch.whileOpen = [&] {
        // The user reads the box while the rest of the burst comes in.
        allArrivedWhileOpen = rig.WaitForBodies(before + kNotices);
        QCoreApplication::processEvents();
    };
    SetMessageBoxHook(watch.Hook());
    for (int i = 0; i < kNotices; ++i)
        peer.SendCommand(99, ByteToBin(7) + notice(name(i)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !watch.shown.isEmpty() && watch.depth == 0; }));
    EXPECT_TRUE(allArrivedWhileOpen);
    testpeer::PumpFor(100);
    EXPECT_EQ(watch.deepest, 1) << "a box opened inside another";
    EXPECT_EQ(watch.shown, QStringList{QStringLiteral("System#65|") + name(0)});
    // Every later notice was written, in order; the window shows the newest last.
    const QStringList lines = testpeer::SystemLines().Texts(QStringLiteral(";sys"));
    ASSERT_EQ(lines.size(), kNotices - 1);
    EXPECT_EQ(lines.last(), QStringLiteral("System#65|") + name(kNotices - 1));
    EXPECT_EQ(lines.first(), QStringLiteral("System#65|") + name(1));
    const RichView* sys = ChanVis.ViewOf(QStringLiteral(";sys"));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->GetItemText(sys->ItemCount() - 1).endsWith(QStringLiteral(" System#65|") + name(kNotices - 1)));
    EXPECT_TRUE(c.connectionPart().Connected);
    c.connectionPart().CloseServerSocket();
}
