// Call signalling and the call-peer table: requests, answers, hang-ups, the ways a call ends, the
// relay modes and the dispatcher's checks, with packets as the client sends them.
#include "tests/media/CallFixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <memory>

#include "client/contacts/ContactStores.h"
#include "client/shell/EventSound.h"
#include "client/shell/SoundPlayback.h"
#include "tests/support/FakeScreenSaver.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/media/MediaPart.h"
#include "client/foundation/dialogs/OnDemandForm.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSoundPart.h"
#include "platform/TaskbarFlash.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using SignallingTest = CallFixture;

QByteArray w8a8(int sub, const QString& name, const QByteArray& key)
{
    return ByteToBin(sub) + PackStringW8(name) + PackStringA8(key);
}

}  // namespace

TEST_F(SignallingTest, AnIncomingCallRingsIsAnsweredWithAFreshKeyAndEndsWithAHangUp)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    const int slot = video->FindCallPeerByName(QStringLiteral("ben"));
    ASSERT_EQ(slot, 0);
    const sVoiceVideoRemoteUsers& peer = CallPeers[0];
    EXPECT_TRUE(peer.ringing);
    EXPECT_FALSE(peer.accepted);
    EXPECT_EQ(peer.peerKey, QByteArray("KBEN"));
    ASSERT_EQ(peer.ownKey.size(), 4);
    for (char b : peer.ownKey)
        EXPECT_NE(quint8(b), 255) << "call key bytes are 0..254";
    ASSERT_NE(peer.window, nullptr);
    EXPECT_TRUE(peer.window->isVisible());
    ASSERT_NE(peer.acceptButton, nullptr);
    EXPECT_FALSE(peer.acceptButton->isHidden());
    EXPECT_TRUE(peer.videoImage->isHidden()) << "the answer button stands where the picture will be";
    EXPECT_EQ(peer.window->windowTitle(), QStringLiteral("ben"));
    QLabel* caption = peer.window->findChild<QLabel*>(QStringLiteral("lbIncoming"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Voice#4|ben"));
    EXPECT_TRUE(video->tmRingin.isActive());
    EXPECT_TRUE(c.mediaPart().CallActive());
    EXPECT_TRUE(SentWith(214, 1).empty()) << "nothing is answered before the user does";

    QToolButton* accept = peer.acceptButton;
    accept->click();
    EXPECT_TRUE(accept->isHidden());
    EXPECT_TRUE(caption->isHidden());
    EXPECT_FALSE(peer.videoImage->isHidden());
    EXPECT_FALSE(peer.ringing);
    EXPECT_TRUE(peer.accepted);
    EXPECT_EQ(peer.acceptButton, nullptr);
    EXPECT_NE(c.connectionPart().UdpSocket, 0u) << "answering opens the media socket";
    EXPECT_TRUE(video->isVisible()) << "answering shows the call window";
    ASSERT_EQ(SentWith(214, 1).size(), 1u);
    EXPECT_EQ(SentWith(214, 1)[0], w8a8(1, QStringLiteral("ben"), peer.ownKey));

    // The same caller again (he restarted): the slot is reused and the answer repeats at once.
    CallSignal(0, QStringLiteral("ben"), "KBN2", RemoteAddress());
    EXPECT_EQ(video->FindCallPeerByName(QStringLiteral("ben")), 0);
    EXPECT_EQ(CallPeers[1].inUse, false);
    EXPECT_EQ(peer.peerKey, QByteArray("KBN2"));
    EXPECT_EQ(SentWith(214, 1).size(), 2u);

    peer.window->close();
    EXPECT_FALSE(peer.inUse);
    EXPECT_EQ(c.connectionPart().UdpSocket, 0u) << "the last call closes the media socket";
    ASSERT_EQ(SentWith(214, 2).size(), 1u);
    EXPECT_EQ(SentWith(214, 2)[0], ByteToBin(2) + PackStringW8(QStringLiteral("ben")));
    EXPECT_FALSE(c.mediaPart().CallActive());
}

// A caller who asks again before the user answered takes his ringing slot again with his new
// key; nothing is answered for the user, however often he asks.
TEST_F(SignallingTest, ARequestRepeatedBeforeTheAnswerIsNotAnswered)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    CallSignal(0, QStringLiteral("ben"), "KBN2", RemoteAddress());
    CallSignal(0, QStringLiteral("ben"), "KBN3", RemoteAddress());
    ASSERT_EQ(video->FindCallPeerByName(QStringLiteral("ben")), 0);
    EXPECT_FALSE(CallPeers[1].inUse) << "one slot for the one caller";
    const sVoiceVideoRemoteUsers& peer = CallPeers[0];
    EXPECT_EQ(peer.peerKey, QByteArray("KBN3"));
    EXPECT_TRUE(peer.ringing);
    EXPECT_FALSE(peer.accepted);
    EXPECT_NE(peer.acceptButton, nullptr) << "the call still waits for the user";
    EXPECT_TRUE(SentWith(214, 1).empty()) << "no answer goes out without the user's click";
    EXPECT_EQ(c.connectionPart().UdpSocket, 0u) << "nor is the media socket opened";
    EXPECT_FALSE(video->isVisible());
}

TEST_F(SignallingTest, AnOutgoingCallWaitsForTheAnswerBeforeAnyMediaGo)
{
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    c.mediaPart().PrepareCallWindow();
    EXPECT_TRUE(video->isVisible());
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    EXPECT_FALSE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "AGIN")) << "one slot per user";
    const sVoiceVideoRemoteUsers& peer = CallPeers[0];
    EXPECT_TRUE(peer.accepted);
    EXPECT_FALSE(peer.ringing);
    EXPECT_TRUE(peer.address.isEmpty());
    EXPECT_EQ(peer.acceptButton, nullptr);
    EXPECT_EQ(c.mediaPart().FindCallPeerByName(QStringLiteral("ben")), 0);

    // Media sent before the answer reach nobody: no address and no key yet.
    QByteArray datagram = callmedia::BuildPcmVoice(QByteArray(4, '\0'), 32000, 16, 10, QByteArray(640, '\1'));
    video->SendToCallPeers(datagram, callmedia::kKindPcm);
    testpeer::PumpFor(30);
    EXPECT_TRUE(RemoteDatagrams().isEmpty());

    CallSignal(1, QStringLiteral("ben"), "KBEN", RemoteAddress());
    EXPECT_EQ(peer.address, RemoteAddress());
    EXPECT_EQ(peer.peerKey, QByteArray("KBEN"));
    video->SendToCallPeers(datagram, callmedia::kKindPcm);
    QList<QByteArray> got;
    ASSERT_TRUE(testpeer::PumpUntil([&] { got += RemoteDatagrams(); return !got.isEmpty(); }));
    EXPECT_EQ(got[0].mid(1, 4), QByteArray("KBEN")) << "each datagram carries the receiver's key";

    // The peer hangs up: the window closes and nothing is sent back.
    HangUpFrom(QStringLiteral("ben"));
    EXPECT_FALSE(peer.inUse);
    EXPECT_TRUE(SentWith(214, 2).empty());
}

TEST_F(SignallingTest, RefusingARingingCallClosesItsWindowWithAHangUpAndTheCallerSeesTheEnd)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    ASSERT_TRUE(CallPeers[0].inUse);
    // Esc in the ringing window refuses the call.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(CallPeers[0].window, &esc);
    EXPECT_FALSE(CallPeers[0].inUse);
    ASSERT_EQ(SentWith(214, 2).size(), 1u);
    EXPECT_TRUE(SentWith(214, 1).empty());
    EXPECT_FALSE(video->tmRingin.isActive()) << "nothing rings any more";
}

TEST_F(SignallingTest, AnUnansweredCallWaitsUntilTheCalleeGoesOffline)
{
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    rig.Advance(120000);
    testpeer::PumpFor(20);
    EXPECT_TRUE(CallPeers[0].inUse) << "no answer: the call stays until it is ended";
    QByteArray offline;
    AppendStringW8(offline, QStringLiteral("ben"));
    Dispatch(22, offline);
    EXPECT_FALSE(CallPeers[0].inUse);
    EXPECT_TRUE(SentWith(214, 2).empty()) << "a user who went offline gets no hang-up";
}

TEST_F(SignallingTest, ACalleeWithEveryPlaceTakenGivesNoSlotAndNoAnswer)
{
    // 32 calls at once; the 33rd caller gets no slot, no window and no answer: he keeps waiting.
    for (int i = 0; i < kCallPeerCount; ++i)
        ASSERT_TRUE(video->HandleCallRequest(QStringLiteral("u%1").arg(i), Address(quint16(2000 + i)), "KEYS"));
    EXPECT_FALSE(video->HandleCallRequest(QStringLiteral("late"), Address(3000), "KEYS"));
    EXPECT_EQ(video->FindCallPeerByName(QStringLiteral("late")), -1);
    EXPECT_FALSE(video->StartOutgoingCall(QStringLiteral("late"), "MINE"));
    EXPECT_TRUE(SentWith(214, 1).empty());
    video->EndAllCalls();
    EXPECT_FALSE(video->HasActiveCall());
    EXPECT_TRUE(SentWith(214, 2).empty()) << "the end of the session sends no hang-ups";
}

TEST_F(SignallingTest, TheEndOfTheSessionEndsEveryCallWithoutHangUps)
{
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    Online(QStringLiteral("dan"));
    for (const char* n : {"ben", "cat", "dan"})
        ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QString::fromLatin1(n), "MINE"));
    c.sessionPart().EndSession();
    EXPECT_FALSE(c.mediaPart().CallActive());
    EXPECT_TRUE(SentWith(214, 2).empty());
}

TEST_F(SignallingTest, TheDispatcherDropsSignalsItMustNotActOn)
{
    // Not online, other voice/video bits, blocked by an ignore rule for calls, too short.
    CallSignal(0, QStringLiteral("ghost"), "KEYS", RemoteAddress());
    Online(QStringLiteral("old"), 595, 0x01);
    CallSignal(0, QStringLiteral("old"), "KEYS", RemoteAddress());
    Dispatch(74, ByteToBin(0));
    EXPECT_FALSE(video->HasActiveCall());
    // An answer or a hang-up for which no slot has that name does nothing.
    Online(QStringLiteral("ben"));
    CallSignal(1, QStringLiteral("ben"), "KEYS", RemoteAddress());
    HangUpFrom(QStringLiteral("ben"));
    EXPECT_FALSE(video->HasActiveCall());
    EXPECT_TRUE(SentWith(214, 1).empty());
    EXPECT_TRUE(SentWith(214, 2).empty());
    // Flags that differ only outside bits 4 and 5 are the same kind of client.
    Online(QStringLiteral("new"), 595, 0x1F);
    CallSignal(0, QStringLiteral("new"), "KEYS", RemoteAddress());
    EXPECT_EQ(video->FindCallPeerByName(QStringLiteral("new")), 0);
}

TEST_F(SignallingTest, RelayModeTwoRelaysOnlyToPeersNewerThan510)
{
    sServerOptions.VideoRelayMode = 2;
    Online(QStringLiteral("old"), 510);
    Online(QStringLiteral("new"), 511);
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("old"), "MIN1"));
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("new"), "MIN2"));
    CallSignal(1, QStringLiteral("old"), "KOLD", Address(4000));
    CallSignal(1, QStringLiteral("new"), "KNEW", Address(4001));
    EXPECT_FALSE(CallPeers[size_t(video->FindCallPeerByName(QStringLiteral("old")))].relay);
    EXPECT_TRUE(CallPeers[size_t(video->FindCallPeerByName(QStringLiteral("new")))].relay);
}

TEST_F(SignallingTest, RelayModeOneTurnsToTheServerJustAfter3500msWithoutMedia)
{
    sServerOptions.VideoRelayMode = 1;
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    Online(QStringLiteral("old"), 510);
    for (const char* n : {"ben", "cat", "old"})
        ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QString::fromLatin1(n), "MINE"));
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(4000));
    CallSignal(1, QStringLiteral("cat"), "KCAT", Address(4001));
    CallSignal(1, QStringLiteral("old"), "KOLD", Address(4002));
    EXPECT_TRUE(video->tmTurnToTransmittionOverServer.isActive());
    sVoiceVideoRemoteUsers& ben = CallPeers[0];
    sVoiceVideoRemoteUsers& cat = CallPeers[1];
    sVoiceVideoRemoteUsers& old = CallPeers[2];
    // Media from cat arrive directly within the time: cat stays direct.
    rig.Advance(3000);
    QByteArray pcm = callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0'));
    hvDataGet data;
    data.SetData(pcm);
    data.ReadBytes(5);
    video->ProcessCallMedia(data.View(), 1);
    EXPECT_EQ(cat.acceptTick, 0u);
    rig.Advance(500);  // exactly 3500 ms after the answer
    video->tmTurnToTransmittionOverServerTimer();
    EXPECT_FALSE(ben.relay) << "3500 ms is not yet more than 3500 ms";
    EXPECT_TRUE(video->tmTurnToTransmittionOverServer.isActive());
    rig.Advance(1);
    video->tmTurnToTransmittionOverServerTimer();
    EXPECT_TRUE(ben.relay);
    EXPECT_FALSE(cat.relay);
    EXPECT_FALSE(old.relay) << "a peer of version 510 is always reached directly";
    EXPECT_EQ(ben.acceptTick, 0u);
    video->tmTurnToTransmittionOverServerTimer();
    EXPECT_FALSE(video->tmTurnToTransmittionOverServer.isActive()) << "nothing waits any more";
}

// Relayed voice cut short at every byte: nothing is read past the cut, and the voice is taken
// only once its whole head (up to the duration) arrived.
TEST_F(SignallingTest, RelayedMediaCutAtAnyByteIsReadWithinItsBytes)
{
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(4000));
    sVoiceVideoRemoteUsers& ben = CallPeers[0];
    QByteArray head;
    AppendByte(head, 10);
    AppendStringW8(head, QStringLiteral("ben"));
    AppendStringA8(head, QByteArray("\x7F\x00\x00\x01", 4));
    const QByteArray voice = callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0'));
    // marker, key, kind, rate, bits, duration
    constexpr int kVoiceHead = 1 + 4 + 1 + 4 + 1 + 4;
    for (int cut = 0; cut <= int(voice.size()); ++cut) {
        SCOPED_TRACE(cut);
        ben.audioBytesReceived = 0;
        Dispatch(74, head + voice.left(cut));
        EXPECT_EQ(ben.audioBytesReceived > 0, cut >= kVoiceHead);
        if (cut >= kVoiceHead)
            EXPECT_EQ(ben.audioBytesReceived, cut - 6);
    }
}

// The peer gave up on the direct path first and his media come through the server: that says
// nothing of the path this side sends on, which turns to the server as well once 3500 ms passed
// without media straight from him. Taking his relayed media for direct ones left this side
// sending into the dead path for the whole call, and the peer heard nothing.
TEST_F(SignallingTest, MediaThePeerRelaysLeaveTheFallbackWaiting)
{
    sServerOptions.VideoRelayMode = 1;
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(4000));
    sVoiceVideoRemoteUsers& ben = CallPeers[0];
    const quint32 answered = ben.acceptTick;
    ASSERT_NE(answered, 0u);
    rig.Advance(3000);
    QByteArray relayed;
    AppendByte(relayed, 10);
    AppendStringW8(relayed, QStringLiteral("ben"));
    AppendStringA8(relayed, QByteArray("\x7F\x00\x00\x01", 4));
    relayed += callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0'));
    Dispatch(74, relayed);
    EXPECT_GT(ben.audioBytesReceived, 0) << "the relayed voice was taken";
    EXPECT_EQ(ben.acceptTick, answered) << "relayed media do not end the wait for direct ones";
    rig.Advance(501);
    video->tmTurnToTransmittionOverServerTimer();
    EXPECT_TRUE(ben.relay);
    EXPECT_EQ(ben.acceptTick, 0u);
}

TEST_F(SignallingTest, ATickThatWrappedLeavesTheFallbackWaiting)
{
    sServerOptions.VideoRelayMode = 1;
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(4000));
    // At the answer's own tick the fallback is still pending and keeps its timer.
    video->tmTurnToTransmittionOverServerTimer();
    EXPECT_TRUE(video->tmTurnToTransmittionOverServer.isActive());
    EXPECT_NE(CallPeers[0].acceptTick, 0u);
    rig.now -= 10;  // the counter lies before the answer's tick
    video->tmTurnToTransmittionOverServerTimer();
    EXPECT_FALSE(CallPeers[0].relay);
    EXPECT_NE(CallPeers[0].acceptTick, 0u);
    EXPECT_FALSE(video->tmTurnToTransmittionOverServer.isActive());
}

TEST_F(SignallingTest, ARenamedUserKeepsHisCall)
{
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    QByteArray switched;
    AppendStringW8(switched, QStringLiteral("ben"));
    AppendStringW8(switched, QStringLiteral("benjamin"));
    AppendByte(switched, 0);
    AppendStringA8(switched, QByteArray("\x7F\x00\x00\x01", 4));
    Dispatch(37, switched);
    EXPECT_EQ(video->FindCallPeerByName(QStringLiteral("benjamin")), 0);
    EXPECT_EQ(CallPeers[0].window->windowTitle(), QStringLiteral("benjamin"));
}

TEST_F(SignallingTest, TheUserMenuCallsOneUserOrSeveralWithOneRequest)
{
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    Online(QStringLiteral("dan"));
    // The command's list: a count, then per user the name and his address.
    auto entry = [](const char* name) { return PackStringW8(QString::fromLatin1(name)) + PackStringA8(QByteArray()); };
    c.contactsPart().QueueUserListCommand(4, U24ToBin(1) + entry("ben"));
    c.contactsPart().tULExecTimer();
    ASSERT_EQ(SentWith(214, 0).size(), 1u);
    const int slot = video->FindCallPeerByName(QStringLiteral("ben"));
    ASSERT_GE(slot, 0);
    EXPECT_EQ(SentWith(214, 0)[0], w8a8(0, QStringLiteral("ben"), CallPeers[size_t(slot)].ownKey));
    EXPECT_TRUE(video->isVisible());

    // Three chosen, one already in a call: the group request lists the other two.
    c.contactsPart().QueueUserListCommand(4, U24ToBin(3) + entry("ben") + entry("cat") + entry("dan"));
    c.contactsPart().tULExecTimer();
    ASSERT_EQ(SentWith(214, 3).size(), 1u);
    hvDataGet group;
    const QByteArray body = SentWith(214, 3)[0];
    group.SetData(body);
    group.ReadByte();
    ASSERT_EQ(group.ReadByte(), 2);
    EXPECT_EQ(group.ReadStringW8(), QStringLiteral("cat"));
    EXPECT_EQ(group.ReadStringA8(), CallPeers[size_t(video->FindCallPeerByName(QStringLiteral("cat")))].ownKey);
    EXPECT_EQ(group.ReadStringW8(), QStringLiteral("dan"));
}

TEST_F(SignallingTest, SlotNumbersOutsideTheTableAreLeftAlone)
{
    Online(QStringLiteral("ben"));
    for (int i = 0; i < kCallPeerCount; ++i)
        ASSERT_TRUE(video->HandleCallRequest(QStringLiteral("u%1").arg(i), Address(quint16(2000 + i)), "KEYS"));
    QByteArray pcm = callmedia::BuildPcmVoice("KEYS", 32000, 16, 10, QByteArray(640, '\0'));
    for (int slot : {-1, kCallPeerCount}) {
        video->AcceptCallClick(slot);
        video->RemoteWindowActivate(slot);
        video->RemoteWindowClose(slot);
        hvDataGet data;
        data.SetData(pcm);
        data.ReadBytes(5);
        video->ProcessCallMedia(data.View(), slot);
    }
    EXPECT_TRUE(SentWith(214, 1).empty());
    EXPECT_TRUE(SentWith(214, 2).empty());
    for (const sVoiceVideoRemoteUsers& peer : CallPeers) {
        EXPECT_TRUE(peer.inUse);
        EXPECT_TRUE(peer.ringing);
    }
}

// The media port is taken (another client on this machine kept the default one): answering says
// so and the call keeps ringing, unanswered and without a hang-up; once the port is free the
// same button answers it.
TEST_F(SignallingTest, AnAnswerWhoseMediaPortIsTakenLeavesTheCallRingingUntilItCanBeAnswered)
{
    auto other = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(other->bind(QHostAddress::LocalHost, 0));
    c.connectionPart().ConnSettings.Client_UDP_port = other->localPort();
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    ASSERT_TRUE(CallPeers[0].inUse);
    CallPeers[0].acceptButton->click();
    EXPECT_EQ(c.connectionPart().UdpSocket, 0u);
    ASSERT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_EQ(rig.messageBoxes[0], QStringLiteral("System#12|%NAME%")) << "the port is in use";
    const sVoiceVideoRemoteUsers& peer = CallPeers[0];
    EXPECT_TRUE(peer.inUse) << "the call goes on";
    EXPECT_TRUE(peer.ringing);
    EXPECT_FALSE(peer.accepted);
    ASSERT_NE(peer.window, nullptr);
    EXPECT_TRUE(peer.window->isVisible());
    ASSERT_NE(peer.acceptButton, nullptr) << "the answer button stays for another try";
    EXPECT_FALSE(peer.acceptButton->isHidden());
    EXPECT_TRUE(video->tmRingin.isActive());
    EXPECT_TRUE(c.mediaPart().CallActive());
    EXPECT_FALSE(video->isVisible()) << "the call window waits for an answer";
    EXPECT_TRUE(SentWith(214, 1).empty()) << "nothing was answered";
    EXPECT_TRUE(SentWith(214, 2).empty()) << "nor hung up";

    // The other program let the port go: the same button answers now.
    other.reset();
    testpeer::PumpFor(10);
    CallPeers[0].acceptButton->click();
    EXPECT_NE(c.connectionPart().UdpSocket, 0u);
    EXPECT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_TRUE(peer.accepted);
    EXPECT_FALSE(peer.ringing);
    ASSERT_EQ(SentWith(214, 1).size(), 1u);
    EXPECT_EQ(SentWith(214, 1)[0], w8a8(1, QStringLiteral("ben"), peer.ownKey));
    EXPECT_TRUE(SentWith(214, 2).empty());
}

// The ring sounds while any other sound file plays: only the caller's own ring waits for his MP3
// ring of the tick before.
TEST_F(SignallingTest, TheRingSoundsWhileAnotherSoundFilePlays)
{
    QList<std::pair<soundplayback::Request, QString>> played;
    soundplayback::SetHook([&](soundplayback::Request r, const QString& path) { played.append({r, path}); });
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    ASSERT_TRUE(CallPeers[0].ringing);
    const bool stateSounds = Accounts.StateSounds;
    Accounts.StateSounds = true;
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    c.shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::RingIn)] = true;
    c.foundationPart().EventSoundPaths.clear();
    for (int i = 0; i < 11; ++i)
        c.foundationPart().EventSoundPaths << QStringLiteral("/sounds/%1.wav").arg(i);
    c.shellSoundPart().Mp3Playing = true;  // some user's MP3 sound plays on
    played.clear();
    video->tmRinginTimer();
    soundplayback::SetHook({});
    Accounts.StateSounds = stateSounds;
    c.shellSoundPart().Mp3Playing = false;
    ASSERT_EQ(played.size(), 1) << "no ring while an MP3 plays";
    EXPECT_EQ(played[0].first, soundplayback::Request::Wav);
    EXPECT_EQ(played[0].second, c.foundationPart().EventSoundPaths.value(int(EventSound::RingIn)));
}

// Without RequestOnTop an incoming call never takes the screen or the keyboard: whether the user
// is at the program, the program is down or a question waits for him, the peer window comes up
// minimised, not activated, and its taskbar button flashes.
TEST_F(SignallingTest, WithoutRequestOnTopAnIncomingCallWaitsMinimisedAndFlashes)
{
    QList<QWidget*> flashed;
    testseams::SetTaskbarFlashSeam([&](QWidget* w) { flashed << w; });
    struct Unhook {
        ~Unhook() { testseams::SetTaskbarFlashSeam({}); }
    } unhook;
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RequestOnTop, false);
    const struct {
        const char* how;
        const char* caller;
        bool minimised, question;
    } cases[] = {
        {"the user is at the program", "ben", false, false},
        {"the program is down", "cat", true, false},
        {"a question waits", "dan", false, true},
    };
    quint16 port = 4100;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        flashed.clear();
        c.showNormal();
        c.activateWindow();
        if (k.minimised)
            c.showMinimized();
        QDialog question;
        question.setModal(true);
        if (k.question)
            question.show();
        const QString name = QString::fromLatin1(k.caller);
        Online(name);
        CallSignal(0, name, "KEYS", Address(port++));
        const int slot = video->FindCallPeerByName(name);
        ASSERT_GE(slot, 0);
        QWidget* w = CallPeers[size_t(slot)].window;
        ASSERT_NE(w, nullptr);
        // The offscreen display activates every window it shows, whatever the program asked,
        // once its events run: what the program asked for is checked before they do (the
        // end-to-end call test sees the window on an X display).
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isMinimized());
        EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating)) << "shown without activating it";
        EXPECT_FALSE(w->isActiveWindow());
        EXPECT_TRUE(CallPeers[size_t(slot)].ringing) << "nothing took it as noticed";
        ASSERT_EQ(flashed.size(), 1);
        EXPECT_EQ(flashed[0], w) << "its taskbar button flashes";
        testpeer::PumpFor(20);
        EXPECT_TRUE(w->isMinimized());
        EXPECT_EQ(flashed.size(), 1);
        question.hide();
    }
    c.hide();
}

// Video pieces that go on and on without a last one are one frame being put together, and a
// frame travels in pieces only up to two of them: past that size the frame is dropped, and the
// next first piece starts clean.
TEST_F(SignallingTest, AFrameUnderWayNeverGrowsPastTheLargestFrameSentInPieces)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    sVoiceVideoRemoteUsers& peer = CallPeers[0];
    auto piece = [&](uint8_t flags, int32_t offset, int bytes) {
        const QByteArray d = callmedia::BuildVideo(peer.ownKey, flags, 5, offset, QByteArray(bytes, 'j'));
        hvDataGet data;
        data.SetData(d);
        data.ReadBytes(5);
        video->ProcessCallMedia(data.View(), 0);
    };
    // {pieces after the first (bytes each), whether the last one completes the frame}
    struct Case {
        const char* name;
        int first, second;
        bool completes;
    };
    const Case cases[] = {
        {"two pieces of the largest frame", 65000, callmedia::kLargestPiecedFrame - 65000, true},
        {"one byte more", 65000, callmedia::kLargestPiecedFrame - 65000 + 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        peer.framesReceived = 0;
        piece(0, 0, k.first);
        piece(callmedia::kLastPiece, k.first, k.second);
        EXPECT_EQ(peer.framesReceived, k.completes ? 1 : 0);
        EXPECT_TRUE(peer.frameBuffer.isEmpty());
        EXPECT_EQ(peer.frameNumber, -1);
    }
    // Endless pieces without a last one: what is kept stays within the bound.
    piece(0, 0, 60000);
    for (int i = 1; i < 200; ++i) {
        piece(0, i * 60000, 60000);
        ASSERT_LE(peer.frameBuffer.size(), callmedia::kLargestPiecedFrame);
    }
    EXPECT_TRUE(peer.frameBuffer.isEmpty());
    // A new frame comes through whole afterwards.
    piece(0, 0, 1000);
    piece(callmedia::kLastPiece, 1000, 1000);
    EXPECT_EQ(peer.framesReceived, 1);
}

// The display stays awake from the first call until the last one ends, through the desktop's
// screen-saver inhibit service: one request for two calls, given back when both are over.
TEST_F(SignallingTest, TheDisplayStaysAwakeWhileACallRuns)
{
    FakeScreenSaver desktop;
    if (!desktop.Start())
        GTEST_SKIP() << "no dbus-daemon";
    c.mediaPart().KeepAwake.SetBusAddress(desktop.Address());
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return c.mediaPart().KeepAwake.Held(); }, 5000)) << "a ringing call lets the display sleep";
    ASSERT_TRUE(c.mediaPart().StartOutgoingCall(QStringLiteral("cat"), "MINE"));
    CallPeers[0].window->close();
    EXPECT_TRUE(c.mediaPart().KeepAwake.Inhibited()) << "one call still runs";
    const int cat = video->FindCallPeerByName(QStringLiteral("cat"));
    ASSERT_GE(cat, 0);
    CallPeers[size_t(cat)].window->close();
    EXPECT_FALSE(c.mediaPart().KeepAwake.Inhibited());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.service.granted.isEmpty(); }, 5000)) << "still held";
    EXPECT_EQ(desktop.service.requests.size(), 1);
    c.mediaPart().KeepAwake.SetBusAddress(QString());
}

TEST_F(SignallingTest, SignalsForCallsThatCannotExistDoNotBuildTheCallWindowButARingingCallDoes)
{
    // The windows are built on first use here, as in the program: no window put in place.
    delete video;
    video = nullptr;
    fVideo = nullptr;
    FormsOnDemand::Begin(nullptr);
    Online(QStringLiteral("ben"));

    // An answer, a hang-up and relayed media name calls only the call window's table could hold.
    CallSignal(1, QStringLiteral("ben"), "KBEN", RemoteAddress());
    HangUpFrom(QStringLiteral("ben"));
    QByteArray media;
    AppendByte(media, 10);
    AppendStringW8(media, QStringLiteral("ben"));
    AppendStringA8(media, QByteArray("\x7F\x00\x00\x01", 4));
    media += QByteArray(1, callmedia::kMediaMarker) + QByteArray("KBEN");
    Dispatch(74, media);
    // ... and so does a request of someone who is not online.
    CallSignal(0, QStringLiteral("nobody"), "KNOB", RemoteAddress());
    EXPECT_EQ(fVideo.Made(), nullptr);
    EXPECT_TRUE(FormsOnDemand::Made().isEmpty());

    // A call that rings here needs the window: the user sees it ring as before.
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    TfVideo* built = fVideo.Made();
    ASSERT_NE(built, nullptr);
    const int slot = built->FindCallPeerByName(QStringLiteral("ben"));
    ASSERT_EQ(slot, 0);
    ASSERT_NE(CallPeers[0].window, nullptr);
    EXPECT_TRUE(CallPeers[0].window->isVisible());
    EXPECT_TRUE(CallPeers[0].ringing);

    // Answers and hang-ups reach the window now that it holds the call.
    HangUpFrom(QStringLiteral("ben"));
    EXPECT_FALSE(CallPeers[0].inUse);
    FormsOnDemand::End();
    EXPECT_EQ(fVideo.Made(), nullptr);
}
