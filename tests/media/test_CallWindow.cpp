// The call window's timers and the peer windows' place: the statistics lines from the counters
// of each second, the level gauge and the no-video picture after the peer fell silent, and the
// one remembered place all peer windows share.
#include "tests/media/CallFixture.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "client/mainform/hvApplication.h"

#include "client/foundation/text/TextFormat.h"
#include "client/shell/WindowPositions.h"
#include "platform/TickCount.h"
#include "client/mainform/FoundationPart.h"
#include "client/parts/MediaLines.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Each test gets the call window and peer slots from CallFixture. Handlers such as
// tmStatisticsTimer and tmNoSignalTimer are called by hand after rig.Advance has moved the clock,
// so exact limits like 1500 against 1501 ms can be checked. The peer windows' place lies in the
// global WindowPlaces table, which outlives a test, so the fixture saves and restores it around
// each one.
class CallWindowTest : public CallFixture {
protected:
    void SetUp() override
    {
        CallFixture::SetUp();
        // The copy must be taken before a test writes to the entry. The flags are reset
        // afterwards, so that a test starts as if no place had been read from the store, and sets
        // Loaded itself where it needs one.
        savedPlace = WindowPlaces[wpVideoRemote];
        ResetWindowPlaceFlags(WindowPlaces);
        // The statistics switch is on by default here because the first test reads the peer's
        // line; the panel tests set it again for themselves.
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, true);
    }
    void TearDown() override
    {
        // The whole record goes back, coordinates included, because tests overwrite Left to Bottom
        // and closing peer windows does not undo that.
        WindowPlaces[wpVideoRemote] = savedPlace;
        ResetWindowPlaceFlags(WindowPlaces);
        CallFixture::TearDown();
    }
    // An answered outgoing call to name, its peer at port.
    int Answered(const QString& name, quint16 port)
    {
        Online(name);
        // EXPECT and not ASSERT: a fatal gtest assertion can only stand in a function returning
        // void, and this one returns the slot.
        EXPECT_TRUE(c.mediaLines().StartOutgoingCall(name, "MINE"));
        // Signal 1 answers the call that was just started; the tests for incoming calls send 0
        // instead. The key is made from the first letter, so ben gets KEYb and cat KEYc, and the
        // port keeps the peers' addresses apart.
        CallSignal(1, name, "KEY" + name.left(1).toLatin1(), Address(port));
        // The result is -1 when no slot carries the name, so callers check it before they index
        // CallPeers.
        return video->FindCallPeerByName(name);
    }
    // One raw voice datagram of 10 ms from the peer in slot.
    void VoiceFrom(int slot)
    {
        // 32000 samples a second for 10 ms are 320 samples, at 16 bits each 640 bytes of silence.
        const QByteArray pcm = callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0'));
        hvDataGet data;
        data.SetData(pcm);
        // The reader is moved five bytes into the datagram before its view is passed on, and the
        // call goes straight to ProcessCallMedia without any socket.
        data.ReadBytes(5);
        video->ProcessCallMedia(data.View(), slot);
    }
    static int VoiceBytes()
    {
        // The expected count is the datagram's size less six bytes, not its full size. It is built
        // with the same arguments as in VoiceFrom; a change to one must be made in the other, or
        // the bitrate expected below no longer fits.
        return int(callmedia::BuildPcmVoice("MINE", 32000, 16, 10, QByteArray(640, '\0')).size()) - 6;
    }
    sWindowPlace savedPlace;
};

// Both lines are built by one run of the statistics timer, which divides the bytes counted since
// its last run by the time that passed and then sets the counters to zero.
TEST_F(CallWindowTest, TheStatisticsLinesCountWhatArrivedInThePeriod)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Delay, 150);
    const int ben = Answered(QStringLiteral("ben"), 4000);
    ASSERT_EQ(ben, 0);
    video->tmStatisticsTimer();   // the first run counts as one second
    VoiceFrom(ben);
    VoiceFrom(ben);
    // 4000 bytes over the 2000 ms that follow make the 2000 bytes a second expected in the local
    // line. The 150ms in that line is the Delay setting from above, while the peer's 10ms is the
    // length of its datagrams.
    CallWaveIn.BytesProduced = 4000;
    rig.Advance(2000);
    video->tmStatisticsTimer();
    // Two datagrams in two seconds: the factor 2 is their number and the divisor 2 the seconds, so
    // the rate equals the bytes of one datagram.
    EXPECT_EQ(CallPeers[0].statisticsLabel->text(),
              QStringLiteral("No video, 10ms (") + FormatBitrate(VoiceBytes() * 2 / 2) + QLatin1Char(')'));
    EXPECT_EQ(video->lbLocalStatistics->text(), QStringLiteral("No video, 150ms (") + FormatBitrate(2000) + QLatin1Char(')'))
        << "one peer: no count in the bracket";
    EXPECT_EQ(CallWaveIn.BytesProduced, 0);
    EXPECT_EQ(CallPeers[0].audioBytesReceived, 0) << "the counters start again";

    // Nothing arrived in the next second; a second peer answered: the bracket counts two.
    Answered(QStringLiteral("cat"), 4001);
    // With the audio paused the local line says no audio in place of the delay; the peer's line
    // says the same because nothing came from it in this period.
    video->AudioPaused = true;
    rig.Advance(1000);
    video->tmStatisticsTimer();
    EXPECT_EQ(CallPeers[0].statisticsLabel->text(), QStringLiteral("No video, no audio (") + FormatBitrate(0) + QLatin1Char(')'));
    EXPECT_EQ(video->lbLocalStatistics->text(),
              QStringLiteral("No video, no audio (") + FormatBitrate(0) + QStringLiteral(" x2)"));
}

// The user's own voice counts as muted while the running call's audio is paused by its button,
// not before a call runs nor after it ends.
TEST_F(CallWindowTest, PausingTheCallsAudioMutesTheOwnVoice)
{
    // The flag is set directly here, since the point is that the flag alone mutes nothing without
    // an active call. Further down the button is clicked, so that its handler is covered too.
    video->AudioPaused = true;
    EXPECT_FALSE(c.mediaLines().OwnVoiceMuted()) << "no call runs";
    video->AudioPaused = false;
    ASSERT_EQ(Answered(QStringLiteral("ben"), 4000), 0);
    ASSERT_TRUE(video->HasActiveCall());
    EXPECT_FALSE(c.mediaLines().OwnVoiceMuted());
    video->btAudioPause->click();
    ASSERT_TRUE(video->AudioPaused);
    EXPECT_TRUE(c.mediaLines().OwnVoiceMuted());
    HangUpFrom(QStringLiteral("ben"));
    ASSERT_FALSE(video->HasActiveCall());
    EXPECT_FALSE(c.mediaLines().OwnVoiceMuted());
}

// The limit is strict: a gap of exactly 1500 ms keeps the gauge and 1501 ms hides it. The gauge is
// only hidden when the watch runs, so each advance is followed by a call of its handler.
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
    // A tick 100000 ms ahead stands for one taken before the counter started again at zero.
    // Subtracted as unsigned 32-bit numbers, now minus that tick would be 4294867296 ms, and the
    // gauge would vanish at once although voice has just arrived. The handler therefore moves the
    // tick to now.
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
    // These three lines put the slot in the state of a peer whose video was running a moment ago.
    // The picture is emptied on purpose, so that a non-null picture at the end can only have been
    // painted by the watch.
    peer.noSignalShown = false;
    peer.lastFrameTick = GetTickCount();
    peer.videoImage->SetPicture(QImage());
    rig.Advance(2500);
    video->tmNoSignalTimer();
    EXPECT_FALSE(peer.noSignalShown);
    rig.Advance(1);
    video->tmNoSignalTimer();
    EXPECT_TRUE(peer.noSignalShown);
    EXPECT_FALSE(peer.videoImage->Picture().isNull()) << "the no-video picture is painted";
}

// Showing and closing the window start and stop the 500 ms watch, which only has something to do
// for a call. The statistics timer does not depend on the window being shown.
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

// FirstRemotePlacement takes the area, a remembered rectangle or null, and the scale, so it can be
// checked with plain numbers. Centred in 1600 by 900, a 640 by 480 window would start at 480, 210;
// the expected left edge of 770 is 290 further right.
TEST_F(CallWindowTest, PeerWindowsWithoutARememberedPlaceStandBesideTheCentre)
{
    const QRect area(0, 0, 1600, 900);
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, nullptr, 1.0), QRect(770, 210, 640, 480));
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, nullptr, 1.49), QRect(770, 210, 640, 480))
        << "below 150 % the size is not scaled";
    // At 1.5 the window is 960 by 720 and its centred left edge 320. A fixed shift of 290 would
    // give 610, which still fits, so the shift must grow with the scale too; the result is then
    // held at the last position that fits, 1600 - 960 = 640.
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, nullptr, 1.5), QRect(640, 90, 960, 720)) << "scaled and shifted, then kept inside";
    // Too far right for the area: moved inside it.
    EXPECT_EQ(TfVideo::FirstRemotePlacement(QRect(0, 0, 1000, 700), nullptr, 1.0), QRect(360, 110, 640, 480));
    // A remembered rectangle keeps its size and is neither shifted nor scaled, only moved inside:
    // left 5000 becomes 1600 - 500 = 1100 and top -300 becomes 0.
    const QRect outside(5000, -300, 500, 400);
    EXPECT_EQ(TfVideo::FirstRemotePlacement(area, &outside, 1.0), QRect(1100, 0, 500, 400));
}

// All peer windows share one entry, so the second call opens exactly over the first. From then on
// the save timer's handler copies a moved window's rectangle back into the entry.
TEST_F(CallWindowTest, TwoIncomingCallsOpenAtTheOneRememberedPlaceAndAMoveIsRemembered)
{
    sWindowPlace& place = WindowPlaces[wpVideoRemote];
    // Loaded with NoSavedPlace cleared means the store was read and held a place. Right and Bottom
    // are left plus width and top plus height, unlike QRect::right(), which is one less.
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
    // A peer window may come up minimised; its own geometry then says nothing about where it will
    // be restored, so normalGeometry is compared instead.
    const QRect first = CallPeers[0].window->isMinimized() ? CallPeers[0].window->normalGeometry()
                                                           : CallPeers[0].window->geometry();
    const QRect second = CallPeers[1].window->isMinimized() ? CallPeers[1].window->normalGeometry()
                                                            : CallPeers[1].window->geometry();
    EXPECT_EQ(first.size(), QSize(500, 380));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(place.Placed);
    EXPECT_TRUE(video->tmSaveRemoteUserPos.isActive());

    // The window has to be in its normal state first, so that the new rectangle is the one
    // geometry() reports and the handler remembers.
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

// Three states of the entry matter: not loaded, where windows are neither placed nor remembered;
// loaded without a saved place, where the default is used and stored; and loaded with one, which
// the previous test covers.
TEST_F(CallWindowTest, WithNothingRememberedTheDefaultPlaceIsRememberedAndBeforeTheStoreIsReadNothingIsPlaced)
{
    sWindowPlace& place = WindowPlaces[wpVideoRemote];
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    EXPECT_FALSE(place.Placed) << "the store was not read yet";
    EXPECT_FALSE(video->tmSaveRemoteUserPos.isActive());
    // Closing the window ends this call, so ben can be called again and the second call takes slot
    // 0 once more.
    CallPeers[0].window->close();

    place.Loaded = true;
    place.NoSavedPlace = true;
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    QScreen* screen = CallPeers[0].window->screen();
    ASSERT_NE(screen, nullptr);
    // The expected place is computed from the screen the window really stands on and the current
    // scale, so the test holds on any screen size.
    const QRect expected = TfVideo::FirstRemotePlacement(screen->availableGeometry(), nullptr, c.foundationPart().ScreenScale);
    EXPECT_EQ(CallPeers[0].window->geometry(), expected);
    EXPECT_FALSE(place.NoSavedPlace);
    EXPECT_EQ(place.Right - place.Left, expected.width());
}

}  // namespace

// The panels under a peer's picture follow the two switches: the level panel and the volume bar
// 7 pixels apart, the statistics line centred under them, the picture taking the rest. The level
// panel, the gaps and the room below the panels follow the screen's scale (whole pixels, the
// fraction dropped); the volume bar and the window's smallest size do not.
TEST_F(CallWindowTest, ThePanelsUnderAPeersPictureFollowTheSwitchesAndTheScreenScale)
{
    // Every combination of the two switches runs at both scales. 1.5 is chosen because it makes
    // fractions: a gap of 7 becomes 10.5 and is cut to 10.
    const struct {
        double scale;
        bool volume;
        bool statistics;
    } cases[] = {{1.0, false, false}, {1.0, true, false}, {1.0, false, true}, {1.0, true, true},
                 {1.5, false, false}, {1.5, true, false}, {1.5, false, true}, {1.5, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << k.scale << ", volume " << k.volume << ", statistics " << k.statistics);
        // Scale and switches are set before the call, so the peer window is already opened with
        // them.
        c.foundationPart().ScreenScale = k.scale;
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersVolume, k.volume);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, k.statistics);
        const int slot = Answered(QStringLiteral("ben"), 4000);
        ASSERT_GE(slot, 0);
        sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
        QWidget* w = peer.window;
        // Shown before it is resized: Qt holds back the resize event of a hidden widget until it
        // is shown, and the layout is checked right after the resize.
        w->show();
        w->resize(500, 400);
        const auto scaled = [&](int pixels) { return int(pixels * k.scale); };
        const int label = peer.statisticsLabel->height();
        // The label's height comes from the font, so it is measured and not written down. With a
        // height of 0 the sums below would prove nothing about the label's room.
        ASSERT_GT(label, 0);
        const int level = scaled(14);
        const int gap = scaled(7);
        // The gaps are scaled as one sum, not one by one. At 1.5 with both switches on they take
        // int(28 * 1.5) = 42 pixels, while four single gaps of 10 would be 40. With the volume
        // alone the height is 21 + 35 + 31 = 87. With both off there is no panel and the picture
        // fills the window.
        const int p = k.volume && k.statistics ? level + 35 + label + scaled(28)
                      : k.volume               ? level + 35 + scaled(21)
                      : k.statistics           ? label + scaled(14)
                                               : 0;
        EXPECT_EQ(video->RemotePanelsHeight(slot), p);
        EXPECT_EQ(w->size(), QSize(500, 400));
        EXPECT_EQ(peer.videoImage->geometry(), QRect(0, 0, 500, 400 - p));
        EXPECT_EQ(peer.levelPanel->isVisibleTo(w), k.volume);
        EXPECT_EQ(peer.volumeBar->isVisibleTo(w), k.volume);
        EXPECT_EQ(peer.statisticsLabel->isVisibleTo(w), k.statistics);
        // y starts at the picture's lower edge and is moved down past the volume group, if there
        // is one, before the statistics line is placed.
        int y = 400 - p;
        if (k.volume) {
            EXPECT_EQ(peer.levelPanel->geometry(), QRect(gap, y + gap, 500 - scaled(14), level));
            EXPECT_EQ(peer.volumeBar->geometry(), QRect(gap, y + gap + level + gap, 500 - scaled(14), 35));
            // The group ends with its own gap and the label adds another, so at scale 1 the label
            // starts 77 pixels below the picture with the volume bar and 7 without it.
            y += gap + level + gap + 35 + gap;
        }
        if (k.statistics) {
            EXPECT_EQ(peer.statisticsLabel->y(), y + gap);
            // Twice the left edge plus the width is compared with the window's width to avoid
            // halves. A label 101 wide cannot stand exactly in the middle of 500: at x = 199 the
            // sum is 499, one off, which is allowed.
            EXPECT_LE(qAbs(peer.statisticsLabel->x() * 2 + peer.statisticsLabel->width() - 500), 1) << "centred";
        }
        EXPECT_EQ(w->minimumSize(), QSize(320, p + 134));
        // Closing frees the slot, so the next case can call the same name again and gets a window
        // built with its own settings.
        w->close();
        EXPECT_EQ(video->FindCallPeerByName(QStringLiteral("ben")), -1);
    }
    c.foundationPart().ScreenScale = 1.0;
}

// Resizing: the picture takes the new width and what the panels leave; a peer window cannot get
// narrower than 320 pixels or lower than the panels plus 134.
TEST_F(CallWindowTest, AResizedPeerWindowKeepsAPictureOfAtLeast320By134)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersVolume, true);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, false);
    const int slot = Answered(QStringLiteral("ben"), 4000);
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    QWidget* w = peer.window;
    w->show();
    const int p = video->RemotePanelsHeight(slot);
    // At scale 1 this is 14 for the level panel, 35 for the volume bar and 21 for three gaps. The
    // smallest height in the cases follows from it: 70 + 134 = 204.
    ASSERT_EQ(p, 70);
    const struct {
        QSize asked;
        QSize got;
    } cases[] = {{{321, 205}, {321, 205}}, {{320, 204}, {320, 204}}, {{319, 203}, {320, 204}}, {{700, 500}, {700, 500}}};
    // The cases go one pixel above the limit, onto it and one below, where 319 by 203 is raised to
    // 320 by 204; the last is a plain enlargement after the limit was hit.
    for (const auto& k : cases) {
        w->resize(k.asked);
        EXPECT_EQ(w->size(), k.got) << k.asked.width() << "x" << k.asked.height();
        EXPECT_EQ(peer.videoImage->size(), QSize(k.got.width(), k.got.height() - p));
        EXPECT_EQ(peer.levelPanel->width(), k.got.width() - 14);
    }
}

// Switching a panel on keeps the picture and makes the window higher by the panel.
TEST_F(CallWindowTest, SwitchingThePanelsKeepsThePictureAndChangesTheWindowsHeight)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersVolume, false);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, false);
    const int slot = Answered(QStringLiteral("ben"), 4000);
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    QWidget* w = peer.window;
    w->show();
    // With both switches off the picture has the whole window, so 480 by 360 is the picture size
    // that both switches below must keep.
    w->resize(480, 360);
    ASSERT_EQ(peer.videoImage->size(), QSize(480, 360));
    // The menu's handler sets the check marks from the settings. It runs before each trigger
    // because triggering turns the mark over, and a stale mark would switch the panel the wrong
    // way.
    video->pmRemoteVideoPopup();
    EXPECT_FALSE(video->miVideoRemoteUsersShowVolume->isChecked());
    video->miVideoRemoteUsersShowVolume->trigger();
    EXPECT_TRUE(c.shellSettingsPart().MainSettings().RemoteUsersVolume);
    EXPECT_EQ(peer.videoImage->size(), QSize(480, 360));
    EXPECT_EQ(w->height(), 360 + 70);
    EXPECT_TRUE(peer.volumeBar->isVisibleTo(w));
    video->pmRemoteVideoPopup();
    EXPECT_TRUE(video->miVideoRemoteUsersShowVolume->isChecked());
    video->miVideoRemoteUsersShowVolume->trigger();
    EXPECT_FALSE(c.shellSettingsPart().MainSettings().RemoteUsersVolume);
    EXPECT_EQ(w->height(), 360);
    EXPECT_FALSE(peer.volumeBar->isVisibleTo(w));
}

// While one modal window waits for an answer, a peer window that comes up stays minimised.
TEST_F(CallWindowTest, APeerWindowStaysMinimisedWhileOneModalWindowIsOpen)
{
    const int slot = Answered(QStringLiteral("ben"), 4000);
    QWidget* w = CallPeers[size_t(slot)].window;
    w->show();
    QDialog question;
    question.setModal(true);
    // show() and not exec(): the dialog becomes modal but the call returns at once, so the test
    // can go on while the question is open.
    question.show();
    QEvent activate(QEvent::WindowActivate);
    // The event is sent straight to the window, so the check does not depend on a window system
    // granting the focus.
    QCoreApplication::sendEvent(w, &activate);
    EXPECT_TRUE(w->isMinimized()) << "an activation puts it back down";
    // Clearing the minimised bit is what a restore does; the window reacts to the state change by
    // going down again.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    EXPECT_TRUE(w->isMinimized()) << "a restore is refused";
    // Two modal levels: the rule holds only for exactly one.
    QDialog second;
    second.setModal(true);
    second.show();
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(w->isMinimized());
    second.hide();
    question.hide();
    // The window was restored in the step before, so this shows that an activation alone does not
    // minimise it.
    QCoreApplication::sendEvent(w, &activate);
    EXPECT_FALSE(w->isMinimized()) << "with no modal window an activation is just an activation";
}

// With RequestOnTop an incoming call brings a minimised program back and shows its window;
// without it the program stays down and the window waits minimised.
TEST_F(CallWindowTest, RequestOnTopRestoresTheMinimisedProgramForAnIncomingCall)
{
    c.show();
    c.showMinimized();
    ASSERT_TRUE(Application.Minimized());
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RequestOnTop, true);
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", Address(4000));
    const int ben = video->FindCallPeerByName(QStringLiteral("ben"));
    ASSERT_GE(ben, 0);
    EXPECT_FALSE(Application.Minimized());
    EXPECT_TRUE(CallPeers[size_t(ben)].window->isVisible());
    EXPECT_FALSE(CallPeers[size_t(ben)].window->isMinimized());

    // The first call brought the program back, so it has to be minimised again before the case
    // without the setting. A second name is used because ben's call is still there.
    c.showMinimized();
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RequestOnTop, false);
    Online(QStringLiteral("cat"));
    CallSignal(0, QStringLiteral("cat"), "KCAT", Address(4001));
    const int cat = video->FindCallPeerByName(QStringLiteral("cat"));
    ASSERT_GE(cat, 0);
    EXPECT_TRUE(Application.Minimized());
    EXPECT_TRUE(CallPeers[size_t(cat)].window->isMinimized());
    c.hide();
}

// The local statistics line's font follows the room the buttons leave it; with 30 pixels or
// less the line goes.
TEST_F(CallWindowTest, TheLocalStatisticsFontFollowsTheRoomLeftOfTheButtons)
{
    const int right = video->pButtonsRight->width();
    ASSERT_GT(right, 0);
    // Free room above 80 gives 8 points, above 70 gives 7, above 60 gives 6 and above 30 gives 5.
    // The values sit on both sides of each step, and 200 after 30 shows that a hidden line comes
    // back.
    const struct {
        int free;
        int points;
        bool shown;
    } cases[] = {{81, 8, true}, {80, 7, true}, {71, 7, true}, {70, 6, true}, {61, 6, true},
                 {60, 5, true}, {31, 5, true}, {30, 5, false}, {200, 8, true}};
    for (const auto& k : cases) {
        video->pButtons->resize(right + k.free, video->pButtons->height());
        // The rule is called by hand because the window is not shown yet, and Qt does not deliver
        // resize events to hidden widgets at once.
        video->pLocalStatisticsResize();
        EXPECT_EQ(video->lbLocalStatistics->font().pointSize(), k.points) << k.free;
        EXPECT_EQ(!video->pLocalStatistics->isHidden(), k.shown) << k.free;
    }
    // On screen the window's own resize runs the rule.
    video->show();
    video->resize(600, 400);
    EXPECT_EQ(video->lbLocalStatistics->font().pointSize(), 8);
    EXPECT_TRUE(video->pLocalStatistics->isVisible());
    // QRect::right() is left plus width less one, hence the added 1.
    EXPECT_EQ(video->pButtonsRight->geometry().right() + 1, video->pButtons->width()) << "the buttons stay on the right";
    video->close();
}
