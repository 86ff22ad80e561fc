// The call window's timers and the peer windows' place: the statistics lines from the counters
// of each second, the level gauge and the no-video picture after the peer fell silent, and the
// one remembered place all peer windows share.
#include "tests/media/CallFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "client/foundation/text/TextFormat.h"
#include "client/shell/WindowPositions.h"
#include "platform/TickCount.h"

namespace {

class CallWindowTest : public CallFixture {
protected:
    void SetUp() override
    {
        CallFixture::SetUp();
        savedPlace = WindowPlaces[wpVideoRemote];
        ResetWindowPlaceFlags(WindowPlaces);
        c.sMainSettings.RemoteUsersStatistics = true;
    }
    void TearDown() override
    {
        WindowPlaces[wpVideoRemote] = savedPlace;
        ResetWindowPlaceFlags(WindowPlaces);
        CallFixture::TearDown();
    }
    // An answered outgoing call to name, its peer at port.
    int Answered(const QString& name, quint16 port)
    {
        Online(name);
        EXPECT_TRUE(c.StartOutgoingCall(name, "MINE"));
        CallSignal(1, name, "KEY" + name.left(1).toLatin1(), Address(port));
        return video->FindCallPeerByName(name);
    }
    // One raw voice datagram of 10 ms from the peer in slot.
    void VoiceFrom(int slot)
    {
        const QByteArray pcm = callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0'));
        hvDataGet data;
        data.SetData(pcm);
        data.ReadBytes(5);
        video->ProcessCallMedia(data, slot);
    }
    static int VoiceBytes()
    {
        return int(callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0')).size()) - 6;
    }
    sWindowPlace savedPlace;
};

TEST_F(CallWindowTest, TheStatisticsLinesCountWhatArrivedInThePeriod)
{
    c.sMainSettings.Delay = 150;
    const int ben = Answered(QStringLiteral("ben"), 4000);
    ASSERT_EQ(ben, 0);
    video->tmStatisticsTimer();   // the first run counts as one second
    VoiceFrom(ben);
    VoiceFrom(ben);
    CallWaveIn.BytesProduced = 4000;
    rig.Advance(2000);
    video->tmStatisticsTimer();
    EXPECT_EQ(CallPeers[0].statisticsLabel->text(),
              QStringLiteral("No video, 10ms (") + FormatBitrate(VoiceBytes() * 2 / 2) + QLatin1Char(')'));
    EXPECT_EQ(video->lbLocalStatistics->text(), QStringLiteral("No video, 150ms (") + FormatBitrate(2000) + QLatin1Char(')'))
        << "one peer: no count in the bracket";
    EXPECT_EQ(CallWaveIn.BytesProduced, 0);
    EXPECT_EQ(CallPeers[0].audioBytesReceived, 0) << "the counters start again";

    // Nothing arrived in the next second; a second peer answered: the bracket counts two.
    Answered(QStringLiteral("cat"), 4001);
    video->AudioPaused = true;
    rig.Advance(1000);
    video->tmStatisticsTimer();
    EXPECT_EQ(CallPeers[0].statisticsLabel->text(), QStringLiteral("No video, no audio (") + FormatBitrate(0) + QLatin1Char(')'));
    EXPECT_EQ(video->lbLocalStatistics->text(),
              QStringLiteral("No video, no audio (") + FormatBitrate(0) + QStringLiteral(" x2)"));
}

TEST_F(CallWindowTest, APeerSilentForMoreThanOneAndAHalfSecondsLosesItsLevelGauge)
{
    const int ben = Answered(QStringLiteral("ben"), 4000);
    ASSERT_EQ(ben, 0);
    sVoiceVideoRemoteUsers& peer = CallPeers[0];
    VoiceFrom(ben);
    ASSERT_FALSE(peer.levelGauge->isHidden());
    rig.Advance(1500);
    video->tmNoSignalTimer();
    EXPECT_FALSE(peer.levelGauge->isHidden()) << "1500 ms is not more than 1500 ms";
    rig.Advance(1);
    video->tmNoSignalTimer();
    EXPECT_TRUE(peer.levelGauge->isHidden());

    // A tick from before the counter wrapped counts as now.
    VoiceFrom(ben);
    peer.lastAudioTick = GetTickCount() + 100000;
    video->tmNoSignalTimer();
    EXPECT_EQ(peer.lastAudioTick, GetTickCount());
    EXPECT_FALSE(peer.levelGauge->isHidden());
}

TEST_F(CallWindowTest, AfterMoreThanTwoAndAHalfSecondsWithoutFramesTheNoVideoPictureShows)
{
    const int ben = Answered(QStringLiteral("ben"), 4000);
    ASSERT_EQ(ben, 0);
    sVoiceVideoRemoteUsers& peer = CallPeers[0];
    peer.noSignalShown = false;
    peer.lastFrameTick = GetTickCount();
    peer.videoImage->clear();
    rig.Advance(2500);
    video->tmNoSignalTimer();
    EXPECT_FALSE(peer.noSignalShown);
    rig.Advance(1);
    video->tmNoSignalTimer();
    EXPECT_TRUE(peer.noSignalShown);
    EXPECT_FALSE(peer.videoImage->pixmap().isNull()) << "the no-video picture is painted";
}

TEST_F(CallWindowTest, TheNoSignalWatchRunsWhileTheCallWindowIsShown)
{
    EXPECT_FALSE(video->tmNoSignal.isActive());
    EXPECT_TRUE(video->tmStatistics.isActive()) << "statistics run shown or not";
    video->ShowCallWindow();
    EXPECT_TRUE(video->tmNoSignal.isActive());
    EXPECT_EQ(video->tmNoSignal.interval(), 500);
    video->close();
    EXPECT_FALSE(video->tmNoSignal.isActive());
}

TEST_F(CallWindowTest, PeerWindowsWithoutARememberedPlaceStandBesideTheCentre)
{
    const QRect area(0, 0, 1600, 900);
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, nullptr, 1.0), QRect(770, 210, 640, 480));
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, nullptr, 1.49), QRect(770, 210, 640, 480))
        << "below 150 % the size is not scaled";
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, nullptr, 1.5), QRect(640, 90, 960, 720)) << "scaled and shifted, then kept inside";
    // Too far right for the area: moved inside it.
    EXPECT_EQ(TfVideo::FirstRemotePlacement(QRect(0, 0, 1000, 700), nullptr, 1.0), QRect(360, 110, 640, 480));
    const QRect outside(5000, -300, 500, 400);
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, &outside, 1.0), QRect(1100, 0, 500, 400));
}

TEST_F(CallWindowTest, TwoIncomingCallsOpenAtTheOneRememberedPlaceAndAMoveIsRemembered)
{
    sWindowPlace& place = WindowPlaces[wpVideoRemote];
    place.Loaded = true;
    place.NoSavedPlace = false;
    place.Left = 30;
    place.Top = 40;
    place.Right = 30 + 500;
    place.Bottom = 40 + 380;
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", Address(4000));
    CallSignal(0, QStringLiteral("cat"), "KCAT", Address(4001));
    ASSERT_NE(CallPeers[0].window, nullptr);
    ASSERT_NE(CallPeers[1].window, nullptr);
    const QRect first = CallPeers[0].window->isMinimized() ? CallPeers[0].window->normalGeometry()
                                                           : CallPeers[0].window->geometry();
    const QRect second = CallPeers[1].window->isMinimized() ? CallPeers[1].window->normalGeometry()
                                                            : CallPeers[1].window->geometry();
    EXPECT_EQ(first.size(), QSize(500, 380));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(place.Placed);
    EXPECT_TRUE(video->tmSaveRemoteUserPos.isActive());

    CallPeers[0].window->showNormal();
    CallPeers[0].window->setGeometry(100, 120, 520, 400);
    video->tmSaveRemoteUserPosTimer();
    EXPECT_EQ(place.Left, CallPeers[0].window->geometry().left());
    EXPECT_EQ(place.Right - place.Left, 520);
    EXPECT_EQ(place.Bottom - place.Top, 400);

    // With no peer window left the timer stops.
    CallPeers[0].window->close();
    CallPeers[1].window->close();
    video->tmSaveRemoteUserPosTimer();
    EXPECT_FALSE(video->tmSaveRemoteUserPos.isActive());
}

TEST_F(CallWindowTest, WithNothingRememberedTheDefaultPlaceIsRememberedAndBeforeTheStoreIsReadNothingIsPlaced)
{
    sWindowPlace& place = WindowPlaces[wpVideoRemote];
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    EXPECT_FALSE(place.Placed) << "the store was not read yet";
    EXPECT_FALSE(video->tmSaveRemoteUserPos.isActive());
    CallPeers[0].window->close();

    place.Loaded = true;
    place.NoSavedPlace = true;
    ASSERT_TRUE(c.StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    QScreen* screen = CallPeers[0].window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect expected = TfVideo::FirstRemotePlacement(screen->availableGeometry(), nullptr, c.ScreenScale);
    EXPECT_EQ(CallPeers[0].window->geometry(), expected);
    EXPECT_FALSE(place.NoSavedPlace);
    EXPECT_EQ(place.Right - place.Left, expected.width());
}

}  // namespace
