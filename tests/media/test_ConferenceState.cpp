// The conference's protocol and state: the settings record and what follows from it, joining and
// leaving, the tribune (own clicks and the server's changes), the participants' messages, the
// notices, tribune management and the device controller's decisions.
#include "tests/media/ConferenceFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include "client/media/AudioPreprocess.h"
#include "client/media/CallPeers.h"
#include "client/media/CallMedia.h"
#include "client/media/TfVideo.h"
#include "client/media/hvWaveIn.h"
#include "tests/support/FakeScreenSaver.h"
#include "client/parts/ChatLines.h"
#include "client/media/MediaPart.h"
#include "client/protocol/SessionPart.h"

namespace {

ConferenceRecordFields fields(quint16 flags, const QStringList& channels = {QStringLiteral("main")})
{
    ConferenceRecordFields f;
    f.flags = flags;
    f.channels = channels;
    return f;
}

}  // namespace

TEST_F(ConferenceTest, SettingsRecordEndingAfterTheBufferSetsEverySwitchAndTheLegacySpeakMode)
{
    for (const int legacy : {0, 3}) {
        ConferenceRecordFields f;
        f.legacySpeakMode = quint8(legacy);
        ConferencePreprocess.Enabled = false;
        ConferencePreprocess.Wanted = {false, false, false, false, false};
        Settings(f);
        EXPECT_EQ(sVideoConfSettings.permissions & 0x3F, 0x3F);
        EXPECT_TRUE(ConferencePreprocess.Enabled);
        EXPECT_EQ(ConferencePreprocess.Wanted, (hvAudioPreprocess::Switches{true, true, true, true, true}));
        EXPECT_EQ(sVideoConfSettings.speakerMode, legacy ? 2 : 0) << legacy;
    }
}

// Each switch of the record reaches its own switch of the conference preprocessor.
TEST_F(ConferenceTest, PreprocessingSwitchesFollowTheRecordBitByBit)
{
    using P = hvAudioPreprocess;
    const struct {
        int bits;
        bool enabled;
        P::Switches wanted;
    } cases[] = {
        {0x00, false, {false, false, false, false, false}},
        {0x01, true, {false, false, false, false, false}},
        {0x02, false, {true, false, false, false, false}},
        {0x04, false, {false, true, false, false, false}},
        {0x08, false, {false, false, true, false, false}},
        {0x10, false, {false, false, false, true, false}},
        {0x20, false, {false, false, false, false, true}},
        {0x3F, true, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        ConferenceRecordFields f;
        f.preprocessSwitches = c.bits;
        f.speakMode = 1;
        Settings(f);
        EXPECT_EQ(ConferencePreprocess.Enabled, c.enabled) << c.bits;
        EXPECT_EQ(ConferencePreprocess.Wanted, c.wanted) << c.bits;
        EXPECT_EQ(sVideoConfSettings.speakerMode, 1);
    }
}

TEST_F(ConferenceTest, ChannelHasAConferenceWhenListedInAnyCaseAndSwitchedOn)
{
    Settings(fields(0x01, {QStringLiteral("Main"), QStringLiteral("other")}));
    EXPECT_TRUE(client->mediaPart().ChannelHasConference(QStringLiteral("main")));
    EXPECT_TRUE(client->mediaPart().ChannelHasConference(QStringLiteral("OTHER")));
    EXPECT_FALSE(client->mediaPart().ChannelHasConference(QStringLiteral("third")));
    Settings(fields(0x00, {QStringLiteral("main")}));
    EXPECT_FALSE(client->mediaPart().ChannelHasConference(QStringLiteral("main")));
}

TEST_F(ConferenceTest, JoiningSendsTheJoinAndShowsTheJoinedPanel)
{
    Join(QStringLiteral("main"), {QStringLiteral("me"), QStringLiteral("ann")});
    Settings(ConferenceRecordFields());
    EXPECT_FALSE(client->mediaPart().sbVideoConferenceSpeaker->isHidden());
    EXPECT_FALSE(client->mediaPart().btVideoConferenceConnect->isHidden());
    EXPECT_TRUE(client->mediaPart().btVideoConferenceDisconnect->isHidden());
    Channel().Speaker = QStringLiteral("stale");
    Channel().ConferenceSpeaking = true;
    client->mediaPart().btVideoConferenceConnectClick();
    ASSERT_EQ(SentConference(4).size(), 1u);
    EXPECT_EQ(SentConference(4)[0], confwire::BuildJoin(QStringLiteral("main"), true));
    EXPECT_EQ(SentConference(4)[0], QByteArray::fromHex("04" "04" "6d00610069006e00" "01"));
    EXPECT_TRUE(Channel().ConferenceJoined);
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    EXPECT_TRUE(Channel().Speaker.isEmpty());
    EXPECT_TRUE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    EXPECT_TRUE(client->mediaPart().btVideoConferenceConnect->isHidden());
    EXPECT_FALSE(client->mediaPart().btVideoConferenceDisconnect->isHidden());
}

TEST_F(ConferenceTest, ConnectClickOutsideAJoinedChannelDoesNothing)
{
    Settings(ConferenceRecordFields());
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().btVideoConferenceStartRecordClick();
    EXPECT_TRUE(SentConference(4).empty());
    EXPECT_TRUE(SentConference(3).empty());
}

TEST_F(ConferenceTest, LeavingTellsTheServerOnlyWhenAsked)
{
    JoinConference();
    client->mediaPart().LeaveConference(QStringLiteral("main"), false);
    EXPECT_FALSE(Channel().ConferenceJoined);
    EXPECT_EQ(SentConference(4).size(), 1u);
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().btVideoConferenceDisconnectClick();
    ASSERT_EQ(SentConference(4).size(), 3u);
    EXPECT_EQ(SentConference(4)[2], confwire::BuildJoin(QStringLiteral("main"), false));
    // Leaving twice sends nothing more.
    client->mediaPart().LeaveConference(QStringLiteral("main"), true);
    EXPECT_EQ(SentConference(4).size(), 3u);
}

// Closing a channel's tab leaves its conference, telling the server, before the channel goes.
TEST_F(ConferenceTest, ClosingTheChannelLeavesItsConference)
{
    JoinConference();
    sent.clear();
    client->chatLines().CloseChatWindow(QStringLiteral("main"), true);
    ASSERT_EQ(SentConference(4).size(), 1u);
    EXPECT_EQ(SentConference(4)[0], confwire::BuildJoin(QStringLiteral("main"), false));
    EXPECT_FALSE(client->mediaPart().AnyConferenceJoined());
}

TEST_F(ConferenceTest, SpeakButtonTakesAndGivesUpTheTribune)
{
    JoinConference();
    client->mediaPart().btVideoConferenceStartRecordClick();
    EXPECT_TRUE(Channel().ConferenceSpeaking);
    EXPECT_EQ(Channel().Speaker, QStringLiteral("me"));
    client->mediaPart().btVideoConferenceStartRecordClick();
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    EXPECT_TRUE(Channel().Speaker.isEmpty());
    ASSERT_EQ(SentConference(3).size(), 2u);
    EXPECT_EQ(SentConference(3)[0], QByteArray::fromHex("03" "04" "6d00610069006e00" "01"));
    EXPECT_EQ(SentConference(3)[1], QByteArray::fromHex("03" "04" "6d00610069006e00" "00"));
}

// Taking the tribune while another holds it shows the client as speaker at once; the server's
// later word that another user has it clears the own flag.
TEST_F(ConferenceTest, ServerPassingTheTribuneToAnotherClearsTheOwnFlag)
{
    JoinConference();
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    EXPECT_EQ(Channel().Speaker, QStringLiteral("ann"));
    client->mediaPart().btVideoConferenceStartRecordClick();
    EXPECT_EQ(Channel().Speaker, QStringLiteral("me"));
    EXPECT_TRUE(Channel().ConferenceSpeaking);
    Tribune(QStringLiteral("main"), QStringLiteral("ben"), 1);
    EXPECT_EQ(Channel().Speaker, QStringLiteral("ben"));
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    // Another user giving it up leaves the own flag alone and clears the speaker.
    Channel().ConferenceSpeaking = true;
    Tribune(QStringLiteral("main"), QStringLiteral("ben"), 0);
    EXPECT_TRUE(Channel().Speaker.isEmpty());
    EXPECT_TRUE(Channel().ConferenceSpeaking);
}

// The server's word about the own user sets the own flag, and the device controller runs at once:
// without open microphones (0x20) the microphone follows the tribune on the same call.
TEST_F(ConferenceTest, OwnTribuneFromTheServerOpensAndClosesTheMicrophoneAtOnce)
{
    JoinConference(fields(0x01 | 0x04));
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
    Tribune(QStringLiteral("main"), QStringLiteral("me"), 1);
    EXPECT_TRUE(Channel().ConferenceSpeaking);
    EXPECT_TRUE(VideoConfWaveIn.IsOpen());
    EXPECT_TRUE(client->mediaPart().IsConferenceAudioActive(QStringLiteral("me")));
    Tribune(QStringLiteral("main"), QStringLiteral("me"), 0);
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
}

TEST_F(ConferenceTest, TribuneChangeForAChannelNotJoinedChangesNothing)
{
    JoinConference();
    Tribune(QStringLiteral("elsewhere"), QStringLiteral("me"), 1);
    EXPECT_TRUE(Channel().Speaker.isEmpty());
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    EXPECT_FALSE(VideoConfWaveIn.IsOpen() && !(sVideoConfSettings.flags & 0x20));
}

// With 0x20 every joined participant's microphone opens unless muted; with 0x04 alone only the
// tribune holder's; with neither, nobody's.
TEST_F(ConferenceTest, MicrophoneRuleOfTheDeviceController)
{
    const struct {
        quint16 flags;
        bool speaking;
        bool muted;
        bool open;
    } cases[] = {
        {0x01 | 0x20, false, false, true},
        {0x01 | 0x20, false, true, false},
        {0x01 | 0x04, false, false, false},
        {0x01 | 0x04, true, false, true},
        {0x01 | 0x04, true, true, false},
        {0x01, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.speaking << " " << c.muted);
        JoinConference(fields(c.flags));
        Channel().ConferenceSpeaking = c.speaking;
        client->mediaPart().ConferenceMicMuted = c.muted;
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        EXPECT_EQ(VideoConfWaveIn.IsOpen(), c.open);
        client->mediaPart().ConferenceMicMuted = false;
        client->mediaPart().LeaveConference(QStringLiteral("main"), true);
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        EXPECT_FALSE(VideoConfWaveIn.IsOpen());
        EXPECT_FALSE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    }
}

// While the call window is shown the controller leaves everything; after the call the next tick
// opens the microphone again.
TEST_F(ConferenceTest, DeviceControllerYieldsToTheCallWindow)
{
    CallWaveIn.Backend = AudioBackend::Test;
    TfVideo video(hvLinks::OfMainForm());
    fVideo = &video;
    JoinConference(fields(0x01 | 0x20));
    client->mediaPart().PrepareCallWindow();
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
    video.hide();
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_TRUE(VideoConfWaveIn.IsOpen());
    client->mediaPart().StopConferenceMedia();
    CallWaveIn.Close();
    CallWaveIn.Backend = DefaultAudioBackend();
    fVideo = nullptr;
}

// Answering a call while the call window is hidden stops the conference's media first: the
// conference must not hear the private call, and its speakers must not play over it.
TEST_F(ConferenceTest, AnsweringACallStopsTheConferenceMediaBeforeTheCallWindowShows)
{
    CallWaveIn.Backend = AudioBackend::Test;
    CallSoundOut.SetBackend(AudioBackend::Test);
    TfVideo video(hvLinks::OfMainForm());
    fVideo = &video;
    client->foundationPart().OwnUserFlags = 0x10;
    client->connectionPart().LocalIpText = "127.0.0.1";
    client->connectionPart().ConnSettings.Client_UDP_port = 0;
    JoinConference(fields(0x01 | 0x20));
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    Conf(5, PackStringW8(QStringLiteral("ann")) + PackStringA24(confwire::BuildPcmRecord(QByteArray(6400, '\x10'))));
    ASSERT_TRUE(VideoConfWaveIn.IsOpen());
    ASSERT_GE(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), 0);

    // ben calls: the call rings, the conference goes on.
    Dispatch(74, ByteToBin(0) + PackStringW8(QStringLiteral("ben")) + PackStringA8("KBEN") +
                     PackStringA8(QByteArray("\x7F\x00\x00\x01\x10\x27", 6)));
    const int slot = video.FindCallPeerByName(QStringLiteral("ben"));
    ASSERT_GE(slot, 0);
    ASSERT_NE(CallPeers[size_t(slot)].acceptButton, nullptr);
    EXPECT_TRUE(VideoConfWaveIn.IsOpen()) << "a ringing call changes nothing yet";
    EXPECT_FALSE(video.isVisible());

    CallPeers[size_t(slot)].acceptButton->click();
    EXPECT_TRUE(CallPeers[size_t(slot)].accepted);
    EXPECT_TRUE(video.isVisible());
    EXPECT_FALSE(VideoConfWaveIn.IsOpen()) << "the conference hears nothing of the call";
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);

    video.EndAllCalls();
    video.close();
    client->connectionPart().CloseUdpSocket();
    fVideo = nullptr;
    CallWaveIn.Close();
    CallWaveIn.Backend = DefaultAudioBackend();
    CallSoundOut.SetBackend(DefaultAudioBackend());
}

// Participant pictures (0x10) keep a capture worker; with the camera off and no desktop, the
// controller's tick drives it and participant pictures go out empty at the tile rate.
TEST_F(ConferenceTest, WithoutACameraEmptyParticipantPicturesGoOutAtTheTileRate)
{
    ConferenceRecordFields f = fields(0x01 | 0x10);
    f.tileRate = 2;  // every third source tick
    JoinConference(f);
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_TRUE(client->mediaPart().ConferenceCameraOff);
    EXPECT_TRUE(VideoConfCapture.HasThread());
    const QDeadlineTimer deadline(10000);
    int ticks = 1;
    while (SentConference(1).size() < 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        ++ticks;
    }
    ASSERT_EQ(SentConference(1).size(), 3u) << "no participant pictures within 10 s";
    for (const QByteArray& p : SentConference(1))
        EXPECT_EQ(p, QByteArray::fromHex("01" "000000"));
    // The first at once, then one per three ticks that found the worker free.
    EXPECT_GE(ticks, 7);
}

// A participant who leaves gets his user-icon placeholder back and a picture of his still being
// decoded is discarded.
TEST_F(ConferenceTest, ParticipantLeavingResetsHisTileAndDropsHisPictureInFlight)
{
    JoinConference();
    client->mediaPart().QueueTileFrame(QStringLiteral("ann"), QByteArray("jpeg"));
    const QByteArray marker = confwire::TileMarker(QStringLiteral("ann"));
    ASSERT_GE(PendingConferenceFrames.IndexOf(marker), 0);
    QImage red(sVideoConfSettings.tileWidth, sVideoConfSettings.tileHeight, QImage::Format_RGB32);
    red.fill(Qt::red);
    UserListVideo.DrawFrame(QStringLiteral("ann"), red);
    const int tile = UserListVideo.FindByName(QStringLiteral("ann"));
    Conf(4, PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("ann")) + ByteToBin(1));
    EXPECT_GE(PendingConferenceFrames.IndexOf(marker), 0) << "a join changes nothing";
    Conf(4, PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("ann")) + ByteToBin(0));
    EXPECT_EQ(PendingConferenceFrames.IndexOf(marker), -1);
    EXPECT_EQ(UserListVideo.Tiles[size_t(tile)]->picture->Picture().pixelColor(UserListVideo.TileWidth / 2, 5),
              UserListVideo.UserIconPicture.pixelColor(UserListVideo.TileWidth / 2, 5));
    client->mediaPart().ShowDecodedConferenceFrame(red, marker, 0, QByteArray());
    EXPECT_NE(UserListVideo.Tiles[size_t(tile)]->picture->Picture().pixelColor(UserListVideo.TileWidth / 2, 5), QColor(Qt::red));
}

TEST_F(ConferenceTest, RemovedByTheServerLeavesWithoutAWordAndWarnsAfterTheHandler)
{
    JoinConference();
    sent.clear();
    Conf(6, PackStringW8(QStringLiteral("main")));
    EXPECT_FALSE(Channel().ConferenceJoined);
    EXPECT_TRUE(SentConference(4).empty());
    EXPECT_TRUE(boxes.isEmpty()) << "no box inside the server command's handler";
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("MainWindow#129")));
    EXPECT_EQ(boxIcons[0], mbIconWarning);
}

TEST_F(ConferenceTest, NoticeNamesTheUser)
{
    Conf(7, PackStringW8(QStringLiteral("ann")));
    EXPECT_TRUE(boxes.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("System#65|ann|%VER%"));
    EXPECT_EQ(boxIcons[0], mbIconInformation);
}

// Releasing or inviting a user whose client is older than 5.92 (version 594) shows a box and sends
// nothing; from 594 on the packet goes.
TEST_F(ConferenceTest, TribuneManagementFollowsTheTargetsVersion)
{
    AddOnline(QStringLiteral("old"), 593);
    AddOnline(QStringLiteral("new"), 594);
    Join(QStringLiteral("main"), {QStringLiteral("me"), QStringLiteral("old"), QStringLiteral("new")});
    ConferenceRecordFields f;
    f.preprocessSwitches = 0x3F;
    f.speakMode = 1;
    Settings(f);
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().InviteNames = {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("gone")};
    client->mediaPart().InviteItemClick(0);
    EXPECT_TRUE(SentConference(3).empty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("System#50|%NAME%|5.92"));
    client->mediaPart().InviteItemClick(1);
    client->mediaPart().InviteItemClick(2);  // not online: nothing
    client->mediaPart().InviteItemClick(3);  // past the list: nothing
    ASSERT_EQ(SentConference(3).size(), 1u);
    EXPECT_EQ(SentConference(3)[0], confwire::BuildTribuneManagement(QStringLiteral("main"), true, QStringLiteral("new")));
    Tribune(QStringLiteral("main"), QStringLiteral("new"), 1);
    client->mediaPart().miSpeakerClearClick();
    ASSERT_EQ(SentConference(3).size(), 2u);
    EXPECT_EQ(SentConference(3)[1], QByteArray::fromHex("03" "04" "6d00610069006e00" "00" "03" "6e0065007700"));
    Tribune(QStringLiteral("main"), QStringLiteral("new"), 0);
    client->mediaPart().miSpeakerClearClick();
    EXPECT_EQ(SentConference(3).size(), 2u) << "no speaker: nothing to release";
}

// ---- Settings changes ----

// A record with 0x01 clear hides the panel and the tiles and stops every device, but the joined
// flags stay; a later record that lists the channel again resumes its devices.
TEST_F(ConferenceTest, ConferencesSwitchedOffStopDevicesButKeepTheJoinedFlag)
{
    JoinConference(fields(0x01 | 0x10 | 0x20));
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_TRUE(VideoConfWaveIn.IsOpen());
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown());
    Settings(fields(0x00 | 0x10 | 0x20));
    EXPECT_TRUE(Channel().ConferenceJoined);
    EXPECT_TRUE(client->mediaPart().sbVideoConferenceSpeaker->isHidden());
    EXPECT_FALSE(client->mediaPart().ConferenceTileAreaShown());
    EXPECT_EQ(UserListVideo.Count(), 0);
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
    EXPECT_FALSE(VideoConfCapture.HasThread());
    EXPECT_FALSE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    Settings(fields(0x01 | 0x10 | 0x20));
    EXPECT_TRUE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    EXPECT_FALSE(client->mediaPart().sbVideoConferenceSpeaker->isHidden());
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown());
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_TRUE(VideoConfWaveIn.IsOpen());
}

// The tiles cover the user list whenever the current channel's conference shows participant
// pictures, whether this user has joined it or not: before joining, each tile shows its user-icon
// picture; joined, the pictures that come; after leaving, each its user-icon picture again.
TEST_F(ConferenceTest, TilesCoverTheUserListWheneverTheChannelsConferenceShowsPictures)
{
    Join(QStringLiteral("main"), {QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("ben")});
    Settings(fields(0x01 | 0x10));
    ASSERT_TRUE(client->mediaPart().ConferenceTileAreaShown()) << "before joining";
    ASSERT_EQ(UserListVideo.Count(), 3);
    const int ann = UserListVideo.FindByName(QStringLiteral("ann"));
    const QPoint middle(UserListVideo.TileWidth / 2, UserListVideo.PictureAreaHeight() / 2);
    auto annShows = [&] { return UserListVideo.Tiles[size_t(ann)]->picture->Picture().pixelColor(middle); };
    const QColor userIcon = UserListVideo.UserIconPicture.pixelColor(middle);
    EXPECT_EQ(annShows(), userIcon);
    // Pictures are shown only to a participant.
    QImage red(sVideoConfSettings.tileWidth, sVideoConfSettings.tileHeight, QImage::Format_RGB32);
    red.fill(Qt::red);
    client->mediaPart().QueueTileFrame(QStringLiteral("ann"), QByteArray("jpeg"));
    EXPECT_EQ(PendingConferenceFrames.IndexOf(confwire::TileMarker(QStringLiteral("ann"))), -1);

    client->mediaPart().btVideoConferenceConnectClick();
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown()) << "joined";
    EXPECT_EQ(UserListVideo.Count(), 3);
    PendingConferenceFrames.Add(confwire::TileMarker(QStringLiteral("ann")));
    client->mediaPart().ShowDecodedConferenceFrame(red, confwire::TileMarker(QStringLiteral("ann")), 0, QByteArray());
    ASSERT_EQ(annShows(), QColor(Qt::red));

    client->mediaPart().btVideoConferenceDisconnectClick();
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown()) << "after leaving";
    ASSERT_EQ(UserListVideo.Count(), 3);
    EXPECT_EQ(annShows(), userIcon) << "each tile shows its user-icon picture again";

    Settings(fields(0x01));
    EXPECT_FALSE(client->mediaPart().ConferenceTileAreaShown()) << "participant pictures off";
    EXPECT_EQ(UserListVideo.Count(), 0);
    Settings(fields(0x01 | 0x10));
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown()) << "on again, not joined";
    client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    EXPECT_FALSE(client->mediaPart().ConferenceTileAreaShown()) << "a window without a conference";
    client->chatLines().SwitchChatWindow(QStringLiteral("main"), false);
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown()) << "back to the channel, not joined";
    EXPECT_EQ(UserListVideo.Count(), 3);
    client->mediaPart().btVideoConferenceConnectClick();
    client->mediaPart().ConferenceSessionEnded();
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown()) << "the session's end leaves the conference, not the tiles";
    EXPECT_EQ(UserListVideo.Count(), 3);
}

// A record with 0x01 that no longer lists the channel drops its joined state and restores the list.
TEST_F(ConferenceTest, RecordThatDropsTheChannelLeavesItsConference)
{
    JoinConference(fields(0x01 | 0x10));
    Channel().ConferenceSpeaking = true;
    Channel().Speaker = QStringLiteral("me");
    Settings(fields(0x01 | 0x10, {QStringLiteral("other")}));
    EXPECT_FALSE(Channel().ConferenceJoined);
    EXPECT_FALSE(Channel().ConferenceSpeaking);
    EXPECT_TRUE(Channel().Speaker.isEmpty());
    EXPECT_FALSE(client->mediaPart().ConferenceTileAreaShown());
    EXPECT_TRUE(client->mediaPart().sbVideoConferenceSpeaker->isHidden());
    EXPECT_FALSE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
}

// Pictures in flight are forgotten when the sizes or the speaker bits change, not otherwise.
TEST_F(ConferenceTest, PendingPicturesClearOnlyWhenTheirSizesChange)
{
    JoinConference();
    const struct {
        const char* what;
        std::function<void(ConferenceRecordFields&)> change;
        bool cleared;
    } cases[] = {
        {"same record", [](ConferenceRecordFields&) {}, false},
        {"tile height", [](ConferenceRecordFields& f) { f.tileHeight += 1; }, true},
        {"speaker width", [](ConferenceRecordFields& f) { f.speakerWidth += 1; }, true},
        {"speaker place", [](ConferenceRecordFields& f) { f.flags &= ~0x04; }, true},
        {"speaker picture", [](ConferenceRecordFields& f) { f.flags &= ~0x08; }, true},
        {"audio buffer", [](ConferenceRecordFields& f) { f.audioBufferMs = 100; }, false},
    };
    for (const auto& c : cases) {
        ConferenceRecordFields f;
        Settings(f);
        PendingConferenceFrames.Clear();
        PendingConferenceFrames.Add(confwire::TileMarker(QStringLiteral("ann")));
        c.change(f);
        Settings(f);
        EXPECT_EQ(PendingConferenceFrames.count() == 0, c.cleared) << c.what;
    }
}

// The sizes a record gives the tiles and the speaker picture are held to the largest side a
// picture may have: each tile and the speaker image get a bitmap of theirs.
TEST_F(ConferenceTest, RecordSizesAreHeldToTheLargestPictureSide)
{
    constexpr int kSide = confwire::kMaxPictureSide;
    const struct {
        QSize tile, speaker, heldTile, heldSpeaker;
    } cases[] = {
        {{65535, 65535}, {65535, 65535}, {kSide, kSide}, {kSide, kSide}},
        {{kSide + 1, kSide}, {kSide, kSide + 1}, {kSide, kSide}, {kSide, kSide}},
        {{kSide, 1}, {65535, 1}, {kSide, 1}, {kSide, 1}},
        {{160, 120}, {320, 240}, {160, 120}, {320, 240}},
    };
    Join(QStringLiteral("main"), {QStringLiteral("me")});
    for (const auto& c : cases) {
        // Conferences on, but nothing built with the sizes yet.
        ConferenceRecordFields f = fields(0x01);
        f.tileWidth = c.tile.width();
        f.tileHeight = c.tile.height();
        f.speakerWidth = c.speaker.width();
        f.speakerHeight = c.speaker.height();
        Settings(f);
        ASSERT_EQ(QSize(sVideoConfSettings.tileWidth, sVideoConfSettings.tileHeight), c.heldTile) << c.tile.width();
        ASSERT_EQ(QSize(sVideoConfSettings.speakerWidth, sVideoConfSettings.speakerHeight), c.heldSpeaker) << c.speaker.width();
    }
    // Built with the largest: one tile of the largest side and its caption.
    ConferenceRecordFields f = fields(0x01 | 0x04 | 0x08 | 0x10);
    f.tileWidth = f.tileHeight = f.speakerWidth = f.speakerHeight = 65535;
    Settings(f);
    client->mediaPart().btVideoConferenceConnectClick();
    ASSERT_EQ(UserListVideo.Count(), 1);
    // The tile itself is what its area can show of it (the record's square kept square).
    const QSize tile = UserListVideo.Tiles[0]->picture->Picture().size();
    EXPECT_EQ(tile.width(), UserListVideo.TileArea->contentsRect().width());
    EXPECT_EQ(tile.width() - 2, tile.height() - UserListVideo.CaptionHeight() - 2);
    // The speaker's image is as wide as the chat window shows it at most.
    const int chatShows = client->shellSkinPart().pChatWindow->width() - 16;
    EXPECT_LE(client->mediaPart().imSpeakerFrame->width(), chatShows);
    // A speaker picture far wider than high, and one of the largest sides but not as high as the
    // panel: the image the panel makes for each is held too.
    f.flags = 0x01 | 0x04 | 0x08;
    f.speakerHeight = 1;
    Settings(f);
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->width(), chatShows);
    EXPECT_LE(client->mediaPart().imSpeakerFrame->Picture().width(), chatShows);
    f.speakerWidth = kSide;
    f.speakerHeight = 300;
    Settings(f);
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->width(), chatShows);
    EXPECT_LE(client->mediaPart().imSpeakerFrame->Picture().width(), chatShows);
}

// Two identical records: the second keeps the panel's layout, the pending pictures, the camera
// worker and the tiles.
TEST_F(ConferenceTest, RepeatedRecordKeepsLayoutAndWorker)
{
    JoinConference();
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    ASSERT_TRUE(VideoConfCapture.HasThread());
    const QRect image = client->mediaPart().imSpeakerFrame->geometry();
    const int tilesBefore = UserListVideo.Count();
    MediaPicture* firstTile = UserListVideo.Tiles[0]->picture;
    Settings(ConferenceRecordFields());
    EXPECT_TRUE(VideoConfCapture.HasThread());
    EXPECT_EQ(client->mediaPart().imSpeakerFrame->geometry(), image);
    EXPECT_EQ(UserListVideo.Count(), tilesBefore);
    EXPECT_EQ(UserListVideo.Tiles[0]->picture, firstTile) << "the tiles are not built anew";
}

// The session's end leaves every conference without a packet and closes its devices.
TEST_F(ConferenceTest, SessionEndLeavesEveryConference)
{
    JoinConference(fields(0x01 | 0x20 | 0x10));
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    Conf(5, PackStringW8(QStringLiteral("ann")) + PackStringA24(confwire::BuildPcmRecord(QByteArray(6400, '\x10'))));
    ASSERT_TRUE(VideoConfWaveIn.IsOpen());
    ASSERT_GE(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), 0);
    sent.clear();
    client->sessionPart().EndSession();
    EXPECT_FALSE(Channel().ConferenceJoined);
    EXPECT_TRUE(SentConference(4).empty());
    EXPECT_FALSE(VideoConfWaveIn.IsOpen());
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
    EXPECT_FALSE(VideoConfCapture.HasThread());
    EXPECT_FALSE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    EXPECT_FALSE(client->mediaPart().btVideoConferenceConnect->isEnabled());
}

// A user who goes offline no longer holds any tribune and loses his tile.
TEST_F(ConferenceTest, SpeakerGoingOfflineIsCleared)
{
    JoinConference();
    Tribune(QStringLiteral("main"), QStringLiteral("ann"), 1);
    ASSERT_GE(UserListVideo.FindByName(QStringLiteral("ann")), 0);
    Dispatch(22, PackStringW8(QStringLiteral("ann")));
    EXPECT_TRUE(Channel().Speaker.isEmpty());
    EXPECT_EQ(UserListVideo.FindByName(QStringLiteral("ann")), -1);
}

// Users joining and leaving the current channel come and go as tiles; a leaver who spoke leaves
// the tribune empty.
TEST_F(ConferenceTest, ChannelMembersComeAndGoAsTiles)
{
    AddOnline(QStringLiteral("dan"));
    JoinConference();
    EXPECT_EQ(UserListVideo.FindByName(QStringLiteral("dan")), -1);
    Dispatch(23, PackStringW8(QStringLiteral("dan")) + PackStringW8(QStringLiteral("main")));
    EXPECT_GE(UserListVideo.FindByName(QStringLiteral("dan")), 0);
    Tribune(QStringLiteral("main"), QStringLiteral("dan"), 1);
    Dispatch(24, PackStringW8(QStringLiteral("dan")) + PackStringW8(QStringLiteral("main")));
    EXPECT_EQ(UserListVideo.FindByName(QStringLiteral("dan")), -1);
    EXPECT_TRUE(Channel().Speaker.isEmpty());
}

// Switching to another chat window hides the panel and the tiles and closes the full-screen view;
// switching back shows them again.
TEST_F(ConferenceTest, ChatWindowSwitchFollowsTheCurrentChannel)
{
    JoinConference();
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    fullScreen->show();
    client->chatLines().SwitchChatWindow(QStringLiteral("&ann"), false);
    EXPECT_FALSE(fullScreen->isVisible());
    EXPECT_TRUE(client->mediaPart().sbVideoConferenceSpeaker->isHidden());
    EXPECT_FALSE(client->mediaPart().ConferenceTileAreaShown());
    EXPECT_EQ(UserListVideo.Count(), 0);
    client->chatLines().SwitchChatWindow(QStringLiteral("main"), false);
    EXPECT_FALSE(client->mediaPart().sbVideoConferenceSpeaker->isHidden());
    EXPECT_TRUE(client->mediaPart().ConferenceTileAreaShown());
    EXPECT_EQ(UserListVideo.Count(), 4);
}

// The display stays awake while a conference is joined: from the join until the last conference
// is left, while conferences are switched off by the server no longer, and not past the session.
TEST_F(ConferenceTest, TheDisplayStaysAwakeWhileAConferenceIsJoined)
{
    FakeScreenSaver desktop;
    if (!desktop.Start())
        GTEST_SKIP() << "no dbus-daemon";
    client->mediaPart().KeepAwake.SetBusAddress(desktop.Address());
    Join(QStringLiteral("main"), {QStringLiteral("me"), QStringLiteral("ann")});
    Settings(ConferenceRecordFields());
    EXPECT_FALSE(client->mediaPart().KeepAwake.Inhibited()) << "a conference offered is not one joined";
    client->mediaPart().btVideoConferenceConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->mediaPart().KeepAwake.Held(); }, 5000)) << "a joined conference lets the display sleep";
    client->mediaPart().btVideoConferenceDisconnectClick();
    EXPECT_FALSE(client->mediaPart().KeepAwake.Inhibited());
    client->mediaPart().btVideoConferenceConnectClick();
    EXPECT_TRUE(client->mediaPart().KeepAwake.Inhibited());
    ConferenceRecordFields off;
    off.flags = 0x20;
    Settings(off);
    EXPECT_TRUE(Channel().ConferenceJoined);
    EXPECT_FALSE(client->mediaPart().KeepAwake.Inhibited()) << "conferences switched off count as none joined";
    Settings(ConferenceRecordFields());
    EXPECT_TRUE(client->mediaPart().KeepAwake.Inhibited());
    client->sessionPart().EndSession();
    EXPECT_FALSE(client->mediaPart().KeepAwake.Inhibited());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.service.granted.isEmpty(); }, 5000)) << "still held";
    client->mediaPart().KeepAwake.SetBusAddress(QString());
}
