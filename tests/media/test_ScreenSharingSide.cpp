// The sharing side through the dispatcher: the access decision, passwords, the request window's
// answers with their states and system lines, the stops, and the keys a viewer holds.
#include "tests/media/ScreenFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/media/RemoteInput.h"
#include "client/media/ScreenCastShare.h"
#include "platform/PortalInput.h"
#include "platform/PipeWireStream.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"
#include "client/foundation/wire/Md5Hex.h"
#include "platform/TickCount.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"

using namespace screenwire;

namespace {

struct SharingSide : ScreenFixture {
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Online(QStringLiteral("ben"));
    }
    hvScreenStreamSend::sScreenRequestObject* Record(const QString& name = QStringLiteral("ben"))
    {
        return ScreenStreamSend.At(ScreenStreamSend.FindByName(name));
    }
    // The user presses an answer (a checkable button: a press of the pressed one raises it).
    void ClickView() { Record()->Window->btView->click(); }
    void ClickControl() { Record()->Window->btControl->click(); }
    // Ben asks; the record waits for the answer.
    void Request() { Screen(SubRequest, QStringLiteral("ben")); }
    void Password(const QByteArray& digest) { Screen(SubPassword, QStringLiteral("ben"), PackStringA8(digest)); }
    static QByteArray DigestOf(const QString& text) { return HexToBin16(MD5Hex(text)); }
    // A key the viewer presses or releases (input record, kind 10 or 11).
    void Key(int kind, int vk, int scan)
    {
        Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildKeyRecord(kind, vk, scan)));
    }
    // What the viewer holds, in the order pressed: "key 41/1e" (virtual key and scan code) or
    // "button 1" (1 left, 4 middle, 2 right).
    QStringList Held()
    {
        QStringList out;
        if (Record())
            for (const hvScreenStreamSend::sHeldInput& h : Record()->HeldInput)
                out << (h.Button ? Button(h.Code) : Entry(h.Code, h.Extra));
        return out;
    }
    static QString Entry(int code, int extra) { return QStringLiteral("key %1/%2").arg(code, 0, 16).arg(extra, 0, 16); }
    static QString Button(int code) { return QStringLiteral("button %1").arg(code); }
    static hvScreenStreamSend::sHeldInput KeyEntry(int vk, int scan)
    {
        hvScreenStreamSend::sHeldInput k;
        k.Code = vk;
        k.Extra = scan;
        return k;
    }
};

}  // namespace

TEST_F(SharingSide, EachAccessModeAnswersARequestItsOwnWay)
{
    struct Case {
        int mode;
        std::vector<int> states;
        bool record;
    } cases[] = {{0, {StateEnded}, false}, {1, {}, true}, {2, {StatePasswordRequired}, false}, {7, {}, false}};
    for (const Case& k : cases) {
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, k.mode);
        sent.clear();
        Request();
        EXPECT_EQ(StatesSent(), k.states) << "mode " << k.mode;
        EXPECT_EQ(ScreenStreamSend.FindByName(QStringLiteral("ben")) >= 0, k.record) << "mode " << k.mode;
        c.mediaLines().StopAllScreenSharing();
    }
}

TEST_F(SharingSide, ARequestWaitsInAHiddenWindowWithTheUsersName)
{
    Request();
    auto* r = Record();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Window->isVisible());
    EXPECT_EQ(r->Window->windowTitle(), QStringLiteral("ben"));
    EXPECT_EQ(r->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#11|%NAME%"));
    EXPECT_TRUE(r->Window->lbName->text().contains(QStringLiteral("<a href=\"ben\">ben</a>")));
    EXPECT_EQ(r->Window->btView->text(), QStringLiteral("ScreenStreaming#12|%NAME%"));
    EXPECT_EQ(r->Window->btControl->text(), QStringLiteral("ScreenStreaming#13|%NAME%"));
    EXPECT_FALSE(r->Streaming);
    EXPECT_TRUE(StatesSent().empty());
    // The notifier's click brings it up.
    c.mediaLines().ShowScreenRequestWindow(QStringLiteral("ben"));
    EXPECT_TRUE(r->Window->isVisible());
}

TEST_F(SharingSide, AnIgnoreRuleForScreenRequestsRefusesInEveryMode)
{
    hvIgnoreList::sIgnoreList rule;
    rule.IdentifyType = 0;
    rule.IdentifyValue = QStringLiteral("ben");
    rule.IgnoreValue = 0x1000;   // rule 14
    IgnoreList.SetItem(rule);
    for (int mode : {0, 1, 2}) {
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, mode);
        sent.clear();
        Request();
        EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded}) << "mode " << mode;
        EXPECT_EQ(ScreenStreamSend.Count(), 0);
    }
}

TEST_F(SharingSide, MessagesFromUsersWhoAreNotOnlineAreDropped)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 0);
    for (int sub : {SubRequest, SubAcknowledge, SubState, SubPassword})
        Screen(sub, QStringLiteral("eve"), ByteToBin(10));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SharingSide, PasswordsAreCheckedAgainstTheStoredDigest)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("right")));
    Password(DigestOf(QStringLiteral("wrong")));
    Password(DigestOf(QStringLiteral("Right")));
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateWrongPassword, StateWrongPassword}));
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
    sent.clear();
    Password(DigestOf(QStringLiteral("right")));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    ASSERT_NE(Record(), nullptr);
    EXPECT_TRUE(Record()->Window->btView->isChecked());
    EXPECT_TRUE(Record()->Streaming);
    EXPECT_FALSE(Record()->ControlOn);
}

TEST_F(SharingSide, APasswordWithControlGrantsControlBeforeTheStream)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPasswordAccessMode, 1);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateControlGranted, StateAccepted}));
    ASSERT_NE(Record(), nullptr);
    EXPECT_TRUE(Record()->Window->btControl->isChecked());
    EXPECT_TRUE(ScreenStreamSend.IsControlAllowed(QStringLiteral("ben")));
}

TEST_F(SharingSide, WithoutAStoredPasswordEveryPasswordIsWrongEvenAnEmptyOne)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    Password(QByteArray());
    Password(DigestOf(QString()));
    Password(QByteArray(16, '\0'));
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateWrongPassword, StateWrongPassword, StateWrongPassword}));
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
}

TEST_F(SharingSide, APasswordIsIgnoredUnreadOutsideThePasswordMode)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    for (int mode : {0, 1}) {
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, mode);
        Password(DigestOf(QStringLiteral("pw")));
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
}

TEST_F(SharingSide, RepeatedWrongPasswordsMakeTheNextTriesWaitLongerAndLonger)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    for (int i = 0; i < hvScreenStreamSend::kFreePasswordTries; ++i)
        Password(DigestOf(QStringLiteral("guess%1").arg(i)));
    sent.clear();
    // Within the wait even the right password is not looked at.
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateWrongPassword});
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
    // One step short of the wait it still waits; at its end the password is checked again.
    rig.Advance(999);
    sent.clear();
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateWrongPassword});
    rig.Advance(1);
    sent.clear();
    Password(DigestOf(QStringLiteral("another")));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateWrongPassword});
    // That wrong try doubled the wait.
    rig.Advance(1999);
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
    rig.Advance(1);
    sent.clear();
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    // Another viewer's tries are his own.
    Online(QStringLiteral("cid"));
    Screen(SubPassword, QStringLiteral("cid"), PackStringA8(DigestOf(QStringLiteral("pw"))));
    EXPECT_GE(ScreenStreamSend.FindByName(QStringLiteral("cid")), 0);
}

TEST_F(SharingSide, TheAnswerButtonsSendTheirStatesAndWriteTheirLines)
{
    Request();
    ClickView();
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    EXPECT_TRUE(Record()->Streaming);
    EXPECT_NE(Record()->SendingThread, nullptr);
    EXPECT_EQ(Record()->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#15|ben"));
    EXPECT_EQ(SystemLines(), QStringList{QStringLiteral("MainWindow#137|ben")});

    // Control while viewing: state 2, viewing ended and control started.
    sent.clear();
    ClickControl();
    EXPECT_EQ(StatesSent(), std::vector<int>{StateControlGranted});
    EXPECT_FALSE(Record()->Window->btView->isChecked());
    EXPECT_EQ(SystemLines().mid(1), (QStringList{QStringLiteral("MainWindow#138|ben"), QStringLiteral("MainWindow#139|ben")}));

    // Back to viewing only: state 3, held keys let go, control ended and viewing started.
    Key(InputKeyDown, 0x10, 0x2A);
    EXPECT_EQ(Held(), QStringList{Entry(0x10, 0x2A)});
    sent.clear();
    ClickView();
    EXPECT_EQ(StatesSent(), std::vector<int>{StateControlWithdrawn});
    EXPECT_TRUE(Held().isEmpty());
    EXPECT_EQ(SystemLines().mid(3), (QStringList{QStringLiteral("MainWindow#140|ben"), QStringLiteral("MainWindow#137|ben")}));

    // Raising the pressed button ends the stream and keeps the window.
    sent.clear();
    ClickView();
    EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded});
    EXPECT_FALSE(Record()->Streaming);
    EXPECT_EQ(Record()->SendingThread, nullptr);
    EXPECT_EQ(SystemLines().last(), QStringLiteral("MainWindow#138|ben"));
    EXPECT_EQ(Record()->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#11|%NAME%"));
    // ...and the user may accept again.
    sent.clear();
    ClickView();
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
}

TEST_F(SharingSide, AcceptingWithControlFromTheStartGrantsItBeforeTheStream)
{
    Request();
    ClickControl();
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateControlGranted, StateAccepted}));
    EXPECT_EQ(SystemLines(), QStringList{QStringLiteral("MainWindow#139|ben")});
}

TEST_F(SharingSide, TheViewerClosingDisablesTheAnswersUntilHeAsksAgain)
{
    Request();
    ClickControl();
    Key(InputKeyDown, 0x41, 0x1E);
    sent.clear();
    State(QStringLiteral("ben"), StateViewerClosed);
    auto* r = Record();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Streaming);
    EXPECT_FALSE(r->ControlOn);
    EXPECT_TRUE(r->HeldInput.empty());
    EXPECT_FALSE(r->Window->btView->isEnabled());
    EXPECT_FALSE(r->Window->btControl->isEnabled());
    EXPECT_FALSE(r->Window->btControl->isChecked());
    EXPECT_EQ(r->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#6|%NAME%"));
    EXPECT_EQ(SystemLines().last(), QStringLiteral("MainWindow#140|ben"));
    EXPECT_TRUE(StatesSent().empty());
    // A new request opens the answers again.
    Request();
    EXPECT_TRUE(r->Window->btView->isEnabled());
    EXPECT_EQ(r->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#11|%NAME%"));
}

TEST_F(SharingSide, InThePasswordModeAStopRemovesTheRecord)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    Password(DigestOf(QStringLiteral("pw")));
    ASSERT_EQ(ScreenStreamSend.Count(), 1);
    State(QStringLiteral("ben"), StateViewerClosed);
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
}

TEST_F(SharingSide, AUserGoingOfflineOrTheSessionEndingStopsTheSharing)
{
    Online(QStringLiteral("cid"));
    Request();
    Screen(SubRequest, QStringLiteral("cid"));
    ClickView();
    Record(QStringLiteral("cid"))->Window->btView->click();
    // Ben goes offline (command 22).
    QByteArray offline;
    AppendStringW8(offline, QStringLiteral("ben"));
    Dispatch(22, offline);
    ASSERT_NE(Record(QStringLiteral("ben")), nullptr);
    EXPECT_FALSE(Record(QStringLiteral("ben"))->Streaming);
    EXPECT_TRUE(Record(QStringLiteral("cid"))->Streaming);
    c.sessionPart().EndSession();
    EXPECT_FALSE(Record(QStringLiteral("cid"))->Streaming);
    EXPECT_EQ(Record(QStringLiteral("cid"))->SendingThread, nullptr);
}

TEST_F(SharingSide, ClosingAStreamingWindowAsksFirst)
{
    Request();
    ClickControl();
    Key(InputKeyDown, 0x10, 0x36);
    rig.questionAnswer = false;
    Record()->Window->close();
    EXPECT_EQ(rig.questions, 1);
    ASSERT_EQ(ScreenStreamSend.Count(), 1);
    EXPECT_TRUE(Record()->Streaming);
    sent.clear();
    rig.questionAnswer = true;
    Record()->Window->close();
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
    EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded});
    EXPECT_EQ(SystemLines().last(), QStringLiteral("MainWindow#140|ben"));
}

TEST_F(SharingSide, ClosingAWindowMovesTheLaterRecordsDown)
{
    for (const char* name : {"ann", "cid", "dan"}) {
        Online(QString::fromLatin1(name));
        Screen(SubRequest, QString::fromLatin1(name));
    }
    ASSERT_EQ(ScreenStreamSend.Count(), 3);
    ScreenStreamSend.At(0)->Window->close();
    ASSERT_EQ(ScreenStreamSend.Count(), 2);
    EXPECT_EQ(ScreenStreamSend.At(0)->ViewerName, QStringLiteral("cid"));
    EXPECT_EQ(ScreenStreamSend.At(1)->ViewerName, QStringLiteral("dan"));
    // The moved windows answer for their own record.
    ScreenStreamSend.At(1)->Window->btView->click();
    EXPECT_TRUE(ScreenStreamSend.IsStreaming(QStringLiteral("dan")));
    EXPECT_FALSE(ScreenStreamSend.IsStreaming(QStringLiteral("cid")));
}

TEST_F(SharingSide, AThirtyThirdRequestGetsNoRecordAndNoAnswer)
{
    for (int i = 0; i < hvScreenStreamSend::kMaxRequests; ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        Online(name);
        Screen(SubRequest, name);
    }
    ASSERT_EQ(ScreenStreamSend.Count(), hvScreenStreamSend::kMaxRequests);
    Online(QStringLiteral("late"));
    sent.clear();
    Screen(SubRequest, QStringLiteral("late"));
    EXPECT_EQ(ScreenStreamSend.Count(), hvScreenStreamSend::kMaxRequests);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SharingSide, HeldKeysCountEachPressAndAReleaseTakesOne)
{
    Request();
    ClickControl();
    Key(InputKeyDown, 0x41, 0x1E);
    Key(InputKeyDown, 0x41, 0x1E);
    Key(InputKeyDown, 0x10, 0x2A);
    EXPECT_EQ(Held(), (QStringList{Entry(0x41, 0x1E), Entry(0x41, 0x1E), Entry(0x10, 0x2A)}));
    Key(InputKeyUp, 0x41, 0x1E);
    EXPECT_EQ(Held(), (QStringList{Entry(0x41, 0x1E), Entry(0x10, 0x2A)}));
    // A key let go that was never pressed changes nothing.
    Key(InputKeyUp, 0x42, 0x30);
    EXPECT_EQ(Held(), (QStringList{Entry(0x41, 0x1E), Entry(0x10, 0x2A)}));
    // Buttons are entries of their own: left 1, middle 4, right 2.
    for (int button : {0, 1, 2})
        Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildButtonRecord(InputButtonDown, 0.5, 0.5, button)));
    EXPECT_EQ(Held().mid(2), (QStringList{Button(1), Button(4), Button(2)}));
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildButtonRecord(InputButtonUp, 0.5, 0.5, 1)));
    EXPECT_EQ(Held().mid(2), (QStringList{Button(1), Button(2)}));
}

TEST_F(SharingSide, AReleaseFindsTheLastHeldEntry)
{
    Request();
    ClickControl();
    Key(InputKeyDown, 0x43, 0x2E);
    Key(InputKeyUp, 0x43, 0x2E);
    EXPECT_TRUE(Held().isEmpty());
    Key(InputKeyDown, 0x41, 0x1E);
    Key(InputKeyDown, 0x10, 0x2A);
    Key(InputKeyUp, 0x10, 0x2A);
    EXPECT_EQ(Held(), QStringList{Entry(0x41, 0x1E)});
}

TEST_F(SharingSide, InputFromAViewerWithoutControlIsIgnored)
{
    Request();
    Key(InputKeyDown, 0x41, 0x1E);
    EXPECT_TRUE(Held().isEmpty());
    ClickView();
    Key(InputKeyDown, 0x41, 0x1E);
    EXPECT_TRUE(Held().isEmpty());
}

TEST_F(SharingSide, TheHeldListIsBoundedAndAHeldKeyMayStillRepeat)
{
    Request();
    ClickControl();
    for (int i = 0; i < hvScreenStreamSend::kMaxHeldInputs; ++i)
        Key(InputKeyDown, 0x41, 0x1E);
    const QStringList full = Held();
    EXPECT_EQ(full.size(), hvScreenStreamSend::kMaxHeldInputs);
    EXPECT_TRUE(ScreenStreamSend.TrackHeldInput(QStringLiteral("ben"), KeyEntry(0x41, 0x1E), true));
    EXPECT_FALSE(ScreenStreamSend.TrackHeldInput(QStringLiteral("ben"), KeyEntry(0x42, 0x30), true));
    Key(InputKeyDown, 0x42, 0x30);
    EXPECT_EQ(Held(), full);
    // One place frees: the next new key fits.
    Key(InputKeyUp, 0x41, 0x1E);
    EXPECT_TRUE(ScreenStreamSend.TrackHeldInput(QStringLiteral("ben"), KeyEntry(0x42, 0x30), true));
}

TEST_F(SharingSide, ARepeatedRequestStartsOverAndLetsGoOfWhatWasHeld)
{
    Request();
    ClickControl();
    Key(InputKeyDown, 0x11, 0x1D);
    sent.clear();
    Request();
    auto* r = Record();
    EXPECT_TRUE(r->HeldInput.empty());
    EXPECT_FALSE(r->Streaming);
    EXPECT_FALSE(r->ControlOn);
    EXPECT_EQ(r->SendingThread, nullptr);
    EXPECT_FALSE(r->Window->btControl->isChecked());
    EXPECT_TRUE(StatesSent().empty());
}

TEST_F(SharingSide, AcknowledgementsAndModesReachOnlyARecordWithAThread)
{
    Request();
    // No thread yet: nothing happens, nothing breaks.
    Screen(SubAcknowledge, QStringLiteral("ben"));
    Screen(SubMode, QStringLiteral("ben"), ByteToBin(3));
    ClickView();
    cScreenSendThread* t = Record()->SendingThread.get();
    ASSERT_NE(t, nullptr);
    Screen(SubMode, QStringLiteral("ben"), ByteToBin(3));
    EXPECT_EQ(t->RequestedMode, 3);
    // The thread works on its first record (nothing was handed back yet): the acknowledgement is
    // kept for its next record.
    ASSERT_FALSE(t->Waiting());
    Screen(SubAcknowledge, QStringLiteral("ben"));
    EXPECT_TRUE(t->AcknowledgedWhileBusy);
}

// While the question about a streaming window is open, messages are handled: here another
// viewer's request goes, and the records behind it move down. The answer Yes stops the viewer
// whose window was closed, not the one that moved into his place.
TEST_F(SharingSide, ClosingAWindowStopsItsOwnViewerWhenAnotherRecordWentDuringTheQuestion)
{
    for (const char* name : {"ann", "cid"})
        Online(QString::fromLatin1(name));
    Screen(SubRequest, QStringLiteral("ann"));
    Request();
    Screen(SubRequest, QStringLiteral("cid"));
    ClickView();
    Record(QStringLiteral("cid"))->Window->btView->click();
    ASSERT_EQ(Record()->Window->Tag, 1);
    SetMessageBoxHook([&](const sShownMessageBox&) {
        Record(QStringLiteral("ann"))->Window->close();
        return mbResultYes;
    });
    sent.clear();
    Record()->Window->close();
    EXPECT_EQ(Record(), nullptr);
    ASSERT_NE(Record(QStringLiteral("cid")), nullptr);
    EXPECT_TRUE(Record(QStringLiteral("cid"))->Streaming);
    EXPECT_NE(Record(QStringLiteral("cid"))->SendingThread, nullptr);
    std::vector<QString> ended;
    for (const Sent197& s : Sent(SubState))
        ended.push_back(s.name);
    EXPECT_EQ(ended, (std::vector<QString>{QStringLiteral("ann"), QStringLiteral("ben")}));
    EXPECT_EQ(SystemLines().last(), QStringLiteral("MainWindow#138|ben"));
}

// A desktop without a screen to copy (a Wayland session without XWayland): every request is
// refused at once with the reason, then the refusal every viewer knows; nothing waits.
TEST_F(SharingSide, WithoutAScreenToCopyEveryRequestIsRefusedWithTheReason)
{
    qunsetenv("DISPLAY");
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    for (int mode : {1, 2}) {
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, mode);
        sent.clear();
        Request();
        EXPECT_EQ(StatesSent(), (std::vector<int>{StateCaptureUnavailable, StateEnded})) << "mode " << mode;
        EXPECT_EQ(ScreenStreamSend.Count(), 0) << "mode " << mode;
    }
    // A right password (which no refused viewer is asked for) lets nobody in either.
    sent.clear();
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateCaptureUnavailable, StateEnded}));
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
}

// Every request record may stream: with the password all 32 viewers are let in at once, and a
// 33rd gets neither a record nor an answer. In the asking mode the user's answer lets a viewer in
// however many already watch.
TEST_F(SharingSide, EveryRequestRecordMayStreamAndA33rdPasswordGetsNoAnswer)
{
    constexpr int kMax = hvScreenStreamSend::kMaxRequests;
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    for (int i = 0; i <= kMax; ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        Online(name);
        sent.clear();
        Screen(SubPassword, name, PackStringA8(DigestOf(QStringLiteral("pw"))));
        const std::vector<int> want = i < kMax ? std::vector<int>{StateAccepted} : std::vector<int>{};
        EXPECT_EQ(StatesSent(), want) << name.toStdString();
    }
    EXPECT_EQ(ScreenStreamSend.Count(), kMax);
    EXPECT_EQ(ScreenStreamSend.StreamCount(), kMax);
    // A viewer streamed to who gives the password again starts over in his own record.
    sent.clear();
    Screen(SubPassword, QStringLiteral("v0"), PackStringA8(DigestOf(QStringLiteral("pw"))));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    EXPECT_EQ(ScreenStreamSend.StreamCount(), kMax);

    // Asking mode: one viewer leaves, ben asks and is let in beside the 31 who watch.
    State(QStringLiteral("v3"), StateViewerClosed);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 1);
    Request();
    sent.clear();
    ClickControl();
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateControlGranted, StateAccepted}));
    EXPECT_TRUE(Record()->Streaming);
    EXPECT_TRUE(Record()->ControlOn);
    EXPECT_EQ(ScreenStreamSend.StreamCount(), kMax);
}

// Guessing under ever new names: each name has its own free tries, and the sharing as a whole
// has some too. Once those are used, every try waits, even the right one from a new name.
TEST_F(SharingSide, WrongPasswordsUnderManyNamesMakeEveryTryWait)
{
    constexpr int kFree = hvScreenStreamSend::kFreePasswordTriesOverall;
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    struct Case {
        int wrongBefore;
        int answer;
    } cases[] = {{kFree - 1, StateAccepted}, {kFree, StateWrongPassword}};
    for (const Case& k : cases) {
        // Each case starts with no try made.
        ScreenStreamSend.Init();
        for (int i = 0; i < k.wrongBefore; ++i) {
            const QString name = QStringLiteral("g%1").arg(i);
            Online(name);
            sent.clear();
            Screen(SubPassword, name, PackStringA8(DigestOf(name)));
            EXPECT_EQ(StatesSent(), std::vector<int>{StateWrongPassword}) << name.toStdString();
        }
        sent.clear();
        Password(DigestOf(QStringLiteral("pw")));
        EXPECT_EQ(StatesSent(), std::vector<int>{k.answer}) << k.wrongBefore << " wrong before";
        c.mediaLines().StopAllScreenSharing();
    }
    // After the wait the right password is taken again.
    rig.Advance(1000);
    sent.clear();
    Password(DigestOf(QStringLiteral("pw")));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
}

// The sharing's wrong tries are forgotten after ten quiet minutes, and not a moment before.
TEST_F(SharingSide, TheSharingsWrongTriesAreForgottenAfterTenQuietMinutes)
{
    constexpr int kFree = hvScreenStreamSend::kFreePasswordTriesOverall;
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    Online(QStringLiteral("late"));
    struct Case {
        uint32_t quiet;
        int answer;
    } cases[] = {{10 * 60 * 1000 - 1, StateWrongPassword}, {10 * 60 * 1000, StateAccepted}};
    for (const Case& k : cases) {
        ScreenStreamSend.Init();
        for (int i = 0; i < kFree; ++i) {
            const QString name = QStringLiteral("q%1").arg(i);
            Online(name);
            Screen(SubPassword, name, PackStringA8(DigestOf(name)));
        }
        rig.Advance(k.quiet);
        // One more wrong try: counted on top of those before it, or the first of new ones.
        sent.clear();
        Screen(SubPassword, QStringLiteral("late"), PackStringA8(DigestOf(QStringLiteral("late"))));
        EXPECT_EQ(StatesSent(), std::vector<int>{StateWrongPassword});
        sent.clear();
        Password(DigestOf(QStringLiteral("pw")));
        EXPECT_EQ(StatesSent(), std::vector<int>{k.answer}) << k.quiet << " ms quiet";
        c.mediaLines().StopAllScreenSharing();
    }
}

// The answer in the password mode sends the acceptance, and that send ends the session (the
// send queue is past its limit): the end stops and removes every record. The answer then writes
// into no record and starts no stream.
TEST_F(SharingSide, AnAcceptanceWhoseSendEndsTheSessionStartsNothing)
{
    Online(QStringLiteral("ann"));
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPassword, DigestOf(QStringLiteral("pw")));
    Screen(SubPassword, QStringLiteral("ann"), PackStringA8(DigestOf(QStringLiteral("pw"))));
    ASSERT_TRUE(ScreenStreamSend.IsStreaming(QStringLiteral("ann")));
    const qsizetype lines = SystemLines().size();
    c.connectionPart().SendBuffer = QByteArray(ConnectionPart::MaxSendBuffer, '\0');
    Password(DigestOf(QStringLiteral("pw")));
    c.connectionPart().SendBuffer.clear();
    ASSERT_TRUE(c.sessionPart().OutOfSession);
    EXPECT_EQ(ScreenStreamSend.Count(), 0);
    EXPECT_EQ(ScreenStreamSend.StreamCount(), 0);
    EXPECT_FALSE(SystemLines().mid(lines).contains(QStringLiteral("MainWindow#137|ben")));
}

// ---- a Wayland session: the desktop's screen cast ----

namespace {

// The sharing side in a Wayland session, with the desktop portal a stand-in on a private bus.
struct WaylandSharingSide : SharingSide {
    FakeScreenSaver desktop;
    QByteArray waylandBefore, busBefore;
    bool hadWayland = false, hadBus = false;
    void SetUp() override
    {
        SharingSide::SetUp();
        if (IsSkipped())
            return;
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        waylandBefore = qgetenv("WAYLAND_DISPLAY");
        hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
        busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.Address().toUtf8());
        ScreenCastShare::Instance().SetBusAddress(desktop.Address());
        c.shellSettingsPart().MainSettingsStore().Change()->DesktopCastRestoreToken.clear();
        // Whether control can be offered is the same portal's answer, known before a request.
        RemotePortalInput().SetBusAddress(desktop.Address());
        CheckRemoteControlOffer();
        ASSERT_TRUE(testpeer::PumpUntil([] { return RemoteControlOffered() != RemoteControlOffer::Unknown; }, 5000));
    }
    void TearDown() override
    {
        if (ready) {
            c.mediaLines().StopAllScreenSharing();
            ScreenCastShare::Instance().Release();
            DetachPortalControl();
            RemotePortalInput().SetBusAddress(QString());
            QApplication::processEvents();
            hadWayland ? qputenv("WAYLAND_DISPLAY", waylandBefore) : qunsetenv("WAYLAND_DISPLAY");
            hadBus ? qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore) : qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        SharingSide::TearDown();
    }
    QString Token() { return c.shellSettingsPart().MainSettingsStore().Values().DesktopCastRestoreToken; }
    QString ControlToken() { return c.shellSettingsPart().MainSettingsStore().Values().DesktopControlRestoreToken; }
    // The profile's settings file as it is on disk now (UTF-16).
    QString SavedSettings()
    {
        QFile f(rig.dataFolder.path() + QStringLiteral("/Config/Main.ini"));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = f.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // The options of the nth call of that method ("SelectDevices" of the remote desktop...).
    QVariantMap CallOptions(const QString& method, int nth)
    {
        int seen = 0;
        for (const auto& call : desktop.portal.castCalls)
            if (call.method == method && seen++ == nth)
                return call.options;
        return {{QStringLiteral("missing"), true}};
    }
    // Waits until the states sent are these.
    bool StatesBecome(const std::vector<int>& states)
    {
        const bool became = testpeer::PumpUntil([&] { return StatesSent() == states; }, 5000);
        if (!became)
            ADD_FAILURE() << "the states sent stayed " << testing::PrintToString(StatesSent());
        return became;
    }
    // The owner's stop of the only share: the cast closes.
    bool StopAndCastCloses()
    {
        const int before = desktop.portal.closed.size();
        Record()->Window->btView->isChecked() ? ClickView() : ClickControl();
        return testpeer::PumpUntil([&] { return desktop.portal.closed.size() > before && !ScreenCastShare::Instance().Running(); }, 5000);
    }
    QString SelectedWithToken(int nth)
    {
        int seen = 0;
        for (const auto& call : desktop.portal.castCalls)
            if (call.method == QStringLiteral("SelectSources") && seen++ == nth)
                return call.options.value(QStringLiteral("restore_token")).toString();
        return QStringLiteral("(no such call)");
    }
};

}  // namespace

TEST_F(WaylandSharingSide, TheAcceptanceWaitsForTheDesktopsCastAndItsChoiceIsKeptForTheNextShare)
{
    Request();
    ClickView();
    // The desktop asks its user first: nothing is accepted yet.
    EXPECT_TRUE(StatesSent().empty());
    EXPECT_FALSE(Record()->Streaming);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !StatesSent().empty(); }, 5000));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    EXPECT_TRUE(Record()->Streaming);
    EXPECT_TRUE(ScreenCastShare::Instance().Running());
    // (The process's first request window may also have told of a missing picture.)
    EXPECT_EQ(SystemLines().filter(QStringLiteral("MainWindow#")), QStringList{QStringLiteral("MainWindow#137|ben")});
    EXPECT_EQ(SelectedWithToken(0), QString());
    EXPECT_EQ(Token(), QStringLiteral("token-1"));

    // The owner's stop ends the cast with the last stream.
    sent.clear();
    ClickView();
    EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded});
    const QString session = desktop.portal.sessions.value(0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.contains(session); }, 5000)) << "the cast stayed open";
    EXPECT_FALSE(ScreenCastShare::Instance().Running());

    // The next share brings the kept choice along.
    sent.clear();
    ClickView();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !StatesSent().empty(); }, 5000));
    EXPECT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    EXPECT_EQ(SelectedWithToken(1), QStringLiteral("token-1"));
}

// The user cancels the desktop's dialog: the viewer is refused as when the owner withdraws his
// answer, with or without control, and the answers are up again.
TEST_F(WaylandSharingSide, CancellingTheDesktopsDialogRefusesTheViewerAsTheOwnerWould)
{
    desktop.portal.cancelAt = QStringLiteral("Start");
    desktop.portal.castAnswer = 1;
    Request();
    for (bool control : {false, true}) {
        SCOPED_TRACE(control ? "control" : "view");
        sent.clear();
        control ? ClickControl() : ClickView();
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            const auto states = StatesSent();
            return !states.empty() && states.back() == StateEnded;
        }, 5000));
        // Nothing was granted before the desktop's user chose: the refusal alone goes.
        EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded});
        EXPECT_FALSE(Record()->Streaming);
        EXPECT_FALSE(Record()->ControlOn);
        EXPECT_FALSE(Record()->Window->btView->isChecked());
        EXPECT_FALSE(Record()->Window->btControl->isChecked());
        EXPECT_TRUE(Record()->Window->btView->isEnabled());
        EXPECT_EQ(Record()->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#11|%NAME%"));
        EXPECT_EQ(Record()->SendingThread, nullptr);
    }
    EXPECT_TRUE(Token().isEmpty());
}

TEST_F(WaylandSharingSide, ADesktopThatCannotCastTellsTheViewerWhy)
{
    desktop.portal.cancelAt = QStringLiteral("Start");
    desktop.portal.castAnswer = 2;
    Request();
    ClickView();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return StatesSent().size() >= 2; }, 5000));
    EXPECT_EQ(StatesSent(), (std::vector<int>{StateCaptureUnavailable, StateEnded}));
    EXPECT_FALSE(Record()->Streaming);
}

// The stream stops (PipeWire goes, the monitor is gone): every sharing ends as the owner's stop
// ends it, and the viewers are told.
TEST_F(WaylandSharingSide, ACastThatStopsDeliveringEndsTheSharingAsTheOwnersStop)
{
    if (!PipeWireStream::LibraryAvailable())
        GTEST_SKIP() << "no libpipewire";
    Request();
    ClickView();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !StatesSent().empty(); }, 5000));
    ASSERT_EQ(StatesSent(), std::vector<int>{StateAccepted});
    sent.clear();
    desktop.portal.DropPipeWireRemotes();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !StatesSent().empty(); }, 10000)) << "the sharing went on";
    EXPECT_EQ(StatesSent(), std::vector<int>{StateEnded});
    EXPECT_FALSE(Record()->Streaming);
    EXPECT_FALSE(Record()->Window->btView->isChecked());
    EXPECT_EQ(SystemLines().last(), QStringLiteral("MainWindow#138|ben"));
    EXPECT_FALSE(ScreenCastShare::Instance().Running());
}

// The owner withdraws his answer while the desktop's dialog is still open (his own raise, the
// viewer closing, the request window closed): the dialog goes with the portal's request and
// session, and nothing is cast for nobody.
TEST_F(WaylandSharingSide, AnAnswerWithdrawnWhileTheDesktopAsksTakesTheDialogDown)
{
    enum class Way { Raise, ViewerCloses, WindowCloses };
    for (Way way : {Way::Raise, Way::ViewerCloses, Way::WindowCloses}) {
        SCOPED_TRACE(int(way));
        desktop.portal.holdAt = QStringLiteral("Start");
        desktop.portal.requestsClosed.clear();
        if (!Record())
            Request();
        ClickView();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000)) << "the dialog never opened";
        const QString session = desktop.portal.sessions.last();
        switch (way) {
        case Way::Raise: ClickView(); break;
        case Way::ViewerCloses: State(QStringLiteral("ben"), StateViewerClosed); break;
        case Way::WindowCloses: Record()->Window->close(); break;
        }
        ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.contains(session); }, 5000)) << "the session stayed open";
        EXPECT_EQ(desktop.portal.requestsClosed.size(), 1) << "the dialog's request stayed open";
        EXPECT_FALSE(desktop.portal.Holding());
        EXPECT_FALSE(ScreenCastShare::Instance().Running());
        if (Record()) {
            EXPECT_FALSE(Record()->Streaming);
            if (way == Way::ViewerCloses) {
                // He asks again; the window takes answers again.
                Request();
            }
        }
    }
    // A new answer asks the desktop anew and is accepted once it answers.
    desktop.portal.holdAt.clear();
    if (!Record())
        Request();
    sent.clear();
    ClickView();
    EXPECT_TRUE(StatesBecome({StateAccepted}));
}

// On Wayland control is granted only once the desktop's user has chosen the screen: before,
// nothing is sent, the status still waits, and the viewer's clipboard text is not taken.
TEST_F(WaylandSharingSide, ControlIsGrantedOnlyOnceTheDesktopsCastHasStarted)
{
    desktop.portal.holdAt = QStringLiteral("Start");
    Request();
    ClickControl();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    EXPECT_TRUE(StatesSent().empty());
    EXPECT_FALSE(Record()->ControlOn);
    EXPECT_FALSE(ScreenStreamSend.IsControlAllowed(QStringLiteral("ben")));
    EXPECT_EQ(Record()->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#11|%NAME%"));
    EXPECT_TRUE(SystemLines().filter(QStringLiteral("MainWindow#139")).isEmpty());
    // The desktop's user chooses: control, then the acceptance.
    desktop.portal.AnswerHeld();
    ASSERT_TRUE(StatesBecome({StateControlGranted, StateAccepted}));
    EXPECT_TRUE(Record()->ControlOn);
    EXPECT_TRUE(Record()->Streaming);
    EXPECT_TRUE(ScreenCastShare::Instance().HasControl());
    EXPECT_EQ(Record()->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#16|ben"));
}

// Control asked on a cast that carries no keyboard and pointer (the desktop's user left them
// out, or the cast runs for another viewer who only watches): the answer is to watch, the viewer
// is told so, and the owner's control answer says why until that cast ends.
TEST_F(WaylandSharingSide, ControlOnACastWithoutKeyboardAndPointerIsOnlyWatchingAndSaysSo)
{
    // The desktop's user left the keyboard out.
    desktop.portal.grantedDevices = 2;
    Request();
    ClickControl();
    ASSERT_TRUE(StatesBecome({StateAccepted, StateControlUnavailable}));
    EXPECT_FALSE(Record()->ControlOn);
    EXPECT_TRUE(Record()->Window->btView->isChecked());
    EXPECT_FALSE(Record()->Window->btControl->isChecked());
    EXPECT_FALSE(Record()->Window->btControl->isEnabled());
    EXPECT_EQ(Record()->Window->btControl->text(), QStringLiteral("ScreenStreaming#26|%NAME%"));
    EXPECT_EQ(Record()->Window->lbStatus->text(), QStringLiteral("ScreenStreaming#15|ben"));

    // Another viewer asks while ben's watch-only cast runs; control for him is watching too.
    Online(QStringLiteral("cid"));
    Screen(SubRequest, QStringLiteral("cid"));
    auto* cid = Record(QStringLiteral("cid"));
    ASSERT_TRUE(cid);
    EXPECT_FALSE(cid->Window->btControl->isEnabled());
    // (The program's own controlling answer: a right password with control.)
    sent.clear();
    cid->Window->btControl->setChecked(true);
    ScreenStreamSend.AnswerRequest(ScreenStreamSend.FindByName(QStringLiteral("cid")));
    EXPECT_TRUE(StatesBecome({StateAccepted, StateControlUnavailable}));
    EXPECT_FALSE(Record(QStringLiteral("cid"))->ControlOn);

    // Both stop: the cast ends, and control can be offered again.
    Record(QStringLiteral("cid"))->Window->btView->click();
    ASSERT_TRUE(StopAndCastCloses());
    EXPECT_TRUE(testpeer::PumpUntil([&] { return Record()->Window->btControl->isEnabled(); }, 5000));
    EXPECT_EQ(Record()->Window->btControl->text(), QStringLiteral("ScreenStreaming#13|%NAME%"));
    // With keyboard and pointer granted, control is control.
    desktop.portal.grantedDevices = 3;
    sent.clear();
    ClickControl();
    EXPECT_TRUE(StatesBecome({StateControlGranted, StateAccepted}));
    EXPECT_TRUE(Record()->ControlOn);
}

// The desktop closes its session before the cast started (its dialog went, it gave up): the
// viewer is told the screen cannot be copied, and the next share asks the desktop anew.
TEST_F(WaylandSharingSide, ASessionTheDesktopClosesBeforeTheStartRefusesAndTheNextShareAsksAgain)
{
    desktop.portal.holdAt = QStringLiteral("Start");
    Request();
    ClickView();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    desktop.portal.CloseSession(desktop.portal.sessions.last());
    ASSERT_TRUE(StatesBecome({StateCaptureUnavailable, StateEnded}));
    EXPECT_FALSE(Record()->Window->btView->isChecked());
    EXPECT_FALSE(Record()->Streaming);
    desktop.portal.holdAt.clear();
    const int sessions = desktop.portal.sessions.size();
    sent.clear();
    ClickView();
    EXPECT_TRUE(StatesBecome({StateAccepted}));
    EXPECT_EQ(desktop.portal.sessions.size(), sessions + 1);
}

// Each kind of share brings its own kept token (the desktop keeps watch-only casts and remote
// desktop sessions apart), and each token is in the profile's file as soon as it is given: a
// token serves once, and a kill must not leave the spent one behind.
TEST_F(WaylandSharingSide, EachKindOfShareKeepsItsOwnTokenAndSavesItAtOnce)
{
    // The profile's folder of settings, as every profile has it.
    ASSERT_TRUE(QDir().mkpath(rig.dataFolder.path() + QStringLiteral("/Config")));
    Request();
    desktop.portal.nextRestoreToken = QStringLiteral("watch-1");
    ClickView();
    ASSERT_TRUE(StatesBecome({StateAccepted}));
    EXPECT_EQ(Token(), QStringLiteral("watch-1"));
    EXPECT_TRUE(SavedSettings().contains(QStringLiteral("CastRestoreToken=watch-1\r\n"))) << SavedSettings().toStdString();
    ASSERT_TRUE(StopAndCastCloses());

    desktop.portal.nextRestoreToken = QStringLiteral("control-1");
    sent.clear();
    ClickControl();
    ASSERT_TRUE(StatesBecome({StateControlGranted, StateAccepted}));
    // The first control share has no token of its kind: the desktop asks.
    EXPECT_FALSE(CallOptions(QStringLiteral("SelectDevices"), 0).contains(QStringLiteral("restore_token")));
    EXPECT_EQ(ControlToken(), QStringLiteral("control-1"));
    EXPECT_EQ(Token(), QStringLiteral("watch-1"));
    EXPECT_TRUE(SavedSettings().contains(QStringLiteral("ControlRestoreToken=control-1\r\n")));
    EXPECT_TRUE(SavedSettings().contains(QStringLiteral("CastRestoreToken=watch-1\r\n")));
    ASSERT_TRUE(StopAndCastCloses());

    // Alternating, each brings its own and keeps the next one given.
    desktop.portal.nextRestoreToken = QStringLiteral("watch-2");
    sent.clear();
    ClickView();
    ASSERT_TRUE(StatesBecome({StateAccepted}));
    // (The control share chose its screen on its own session: the second SelectSources.)
    EXPECT_EQ(CallOptions(QStringLiteral("SelectSources"), 2).value(QStringLiteral("restore_token")).toString(), QStringLiteral("watch-1"));
    EXPECT_TRUE(SavedSettings().contains(QStringLiteral("CastRestoreToken=watch-2\r\n")));
    ASSERT_TRUE(StopAndCastCloses());
    desktop.portal.nextRestoreToken = QStringLiteral("control-2");
    sent.clear();
    ClickControl();
    ASSERT_TRUE(StatesBecome({StateControlGranted, StateAccepted}));
    EXPECT_EQ(CallOptions(QStringLiteral("SelectDevices"), 1).value(QStringLiteral("restore_token")).toString(), QStringLiteral("control-1"));
    EXPECT_EQ(ControlToken(), QStringLiteral("control-2"));
    EXPECT_TRUE(SavedSettings().contains(QStringLiteral("ControlRestoreToken=control-2\r\n")));
}

// A cast the desktop starts after every answer that asked for it was withdrawn (the answer
// came in before the withdrawal was seen) is closed at once: nothing casts for nobody.
TEST_F(WaylandSharingSide, ACastThatStartsWithNoAnswerStandingIsClosedAtOnce)
{
    desktop.portal.holdAt = QStringLiteral("Start");
    bool stands = true;
    int called = 0;
    ScreenCastShare::Instance().Acquire(false, [&](ScreenCastShare::Outcome) { ++called; }, ScreenCastShare::Holder::Sharing,
                                        [&] { return stands; });
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    stands = false;
    desktop.portal.AnswerHeld();
    const QString session = desktop.portal.sessions.last();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.contains(session); }, 5000)) << "the cast stayed open";
    EXPECT_FALSE(ScreenCastShare::Instance().Running());
    EXPECT_EQ(called, 0);
    // Letting go keeps an ask that still stands, and drops a withdrawn one with the dialog.
    stands = true;
    ScreenCastShare::Instance().Acquire(false, [&](ScreenCastShare::Outcome) { ++called; }, ScreenCastShare::Holder::Sharing,
                                        [&] { return stands; });
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    ScreenCastShare::Instance().Release();
    EXPECT_TRUE(desktop.portal.Holding());
    stands = false;
    ScreenCastShare::Instance().Release();
    EXPECT_TRUE(testpeer::PumpUntil([&] { return !desktop.portal.Holding(); }, 5000)) << "the dialog stayed open";
    EXPECT_EQ(called, 0);
}
