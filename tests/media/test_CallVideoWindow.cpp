// The call window's video side with the test cameras: frames from the camera reach the peer
// (read back from what was sent) and the local picture; pausing stops them; the desktop goes as
// video with its flag; the frame-rate divisor; the buttons and their bar; the statistics line;
// the quality preview; the window's size rule; a double press on a picture.
#include "tests/media/VideoFixture.h"

#include <optional>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "client/foundation/text/TextFormat.h"
#include "client/shell/WindowPositions.h"
#include "platform/TickCount.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/media/ScreenCastShare.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/FakeScreenSaver.h"

namespace {

class CallVideoWindowTest : public VideoFixture {
protected:
    struct SentFrame {
        uint8_t flags = 0;
        int32_t number = 0;
        QSize size;
        int64_t counter = -1;
        int camera = -1;
    };
    // Whole video frames that reached the remote peer, read back.
    QList<SentFrame> Frames()
    {
        QList<SentFrame> out;
        for (const QByteArray& d : RemoteDatagrams()) {
            const callmedia::Datagram parsed = callmedia::Parse(d);
            if (parsed.kind != callmedia::kKindVideo)
                continue;
            SentFrame f;
            f.flags = parsed.flags;
            f.number = parsed.frameNumber;
            QImage image;
            if (DecodeImageToBitmap(parsed.body.toByteArray(), image, false)) {
                f.size = image.size();
                uint32_t counter = 0;
                if (ReadTestCameraFrame(image, counter, f.camera))
                    f.counter = counter;
            }
            out << f;
        }
        return out;
    }
    QList<SentFrame> WaitForFrames(int n, int timeoutMs = 5000)
    {
        QList<SentFrame> got;
        testpeer::PumpUntil(
            [&] {
                got += Frames();
                return got.size() >= n;
            },
            timeoutMs);
        return got;
    }
    int ImageOf(QToolButton* b) const { return b->property("ImageIndex").toInt(); }
};

}  // namespace

TEST_F(CallVideoWindowTest, TheCamerasFramesReachThePeerAndTheLocalPictureUntilVideoIsPaused)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    ASSERT_GE(ben, 0);
    video->ShowCallWindow();
    EXPECT_EQ(format->cbVideoSourceDeviceList->currentIndex(), 1) << "the first camera is chosen";
    EXPECT_TRUE(video->GraphRunning());
    EXPECT_FALSE(video->NoLocalVideo);
    EXPECT_EQ(ImageOf(video->btVideoPause), 5);
    const QList<SentFrame> frames = WaitForFrames(5);
    ASSERT_GE(frames.size(), 5);
    for (int i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].flags, 0x03);
        EXPECT_EQ(frames[i].number, i + 1) << "frames are numbered from 1 on";
        EXPECT_EQ(frames[i].size, QSize(320, 240));
        EXPECT_EQ(frames[i].camera, 0);
        if (i > 0) {
            EXPECT_GT(frames[i].counter, frames[i - 1].counter) << "the pictures move on";
        }
    }
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CounterShown(video->LocalImage->Picture()) >= 0; }, 5000))
        << "the local picture shows the camera";

    // The statistics line tells the size and rate of what is sent.
    video->tmStatisticsTimer();
    EXPECT_TRUE(video->lbLocalStatistics->text().startsWith(QStringLiteral("320x240@"))) << qPrintable(video->lbLocalStatistics->text());

    video->btVideoPause->click();
    EXPECT_TRUE(video->VideoPaused);
    EXPECT_TRUE(video->NoLocalVideo);
    EXPECT_FALSE(video->GraphRunning());
    EXPECT_EQ(ImageOf(video->btVideoPause), 6);
    testpeer::PumpFor(200);
    RemoteDatagrams();
    testpeer::PumpFor(400);
    EXPECT_TRUE(Frames().isEmpty()) << "no frame after the pause";
    video->tmStatisticsTimer();
    video->tmStatisticsTimer();
    EXPECT_TRUE(video->lbLocalStatistics->text().startsWith(QStringLiteral("No video"))) << qPrintable(video->lbLocalStatistics->text());

    video->btVideoPause->click();
    EXPECT_FALSE(WaitForFrames(1).isEmpty()) << "frames again";
}

TEST_F(CallVideoWindowTest, WithDefaultAudioOnlyTheWindowOpensWithVideoPaused)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultAudioOnly, true);
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    EXPECT_TRUE(video->VideoPaused);
    EXPECT_TRUE(video->NoLocalVideo);
    EXPECT_FALSE(video->GraphRunning());
    EXPECT_EQ(CounterShown(video->LocalImage->Picture()), -1);
    EXPECT_FALSE(video->LocalImage->Picture().isNull()) << "the no-video picture";
    testpeer::PumpFor(300);
    EXPECT_TRUE(Frames().isEmpty());
    video->btVideoPause->click();
    EXPECT_TRUE(video->GraphRunning());
    EXPECT_FALSE(WaitForFrames(1).isEmpty());
}

TEST_F(CallVideoWindowTest, TheDesktopGoesAsVideoWithItsFlagInsteadOfTheCamera)
{
    // The desktop's picture fits in one piece when every pixel of it is this test's own. Windows
    // other tests left shown are hidden; and the test platform's screen is made of its windows
    // alone, so where none lies its picture shows memory nobody painted, which an earlier test
    // may have filled with noise: a backdrop over the whole screen paints every pixel.
    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    backdrop.setAutoFillBackground(true);
    QPalette flat = backdrop.palette();
    flat.setColor(QPalette::Window, QColor(40, 90, 140));
    backdrop.setPalette(flat);
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    struct sHidden {
        QList<QPointer<QWidget>> widgets;
        ~sHidden()
        {
            for (const QPointer<QWidget>& w : widgets)
                if (w)
                    w->show();
        }
    } hidden;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != video) {
            hidden.widgets << w;
            w->hide();
        }
    backdrop.show();
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    video->btSendDesktop->click();
    EXPECT_TRUE(video->SendingDesktop);
    EXPECT_FALSE(video->GraphRunning()) << "the camera stops";
    EXPECT_TRUE(video->tmDesktopStreaming.isActive());
    EXPECT_EQ(video->tmDesktopStreaming.interval(), 333);
    EXPECT_EQ(ImageOf(video->btSendDesktop), 1);
    testpeer::PumpFor(200);
    RemoteDatagrams();
    video->tmDesktopStreamingTimer();
    const QList<SentFrame> frames = WaitForFrames(1);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames[0].flags, 0x07);
    EXPECT_EQ(frames[0].size, TfVideo::GrabDesktop().size());
    EXPECT_FALSE(ScreenCastShare::Instance().Holds(ScreenCastShare::Holder::Call)) << "X11 copies the screen itself";
    video->btSendDesktop->click();
    EXPECT_FALSE(video->tmDesktopStreaming.isActive());
    EXPECT_TRUE(video->GraphRunning());
    EXPECT_EQ(ImageOf(video->btSendDesktop), 0);
}

TEST_F(CallVideoWindowTest, TheFrameRateDivisorTakesEverySecondOrFourthCameraFrame)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    for (int divisor : {1, 2}) {
        SCOPED_TRACE(divisor);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::FPSIndx, divisor);
        video->ShowCallWindow();
        const QList<SentFrame> frames = WaitForFrames(4, 8000);
        ASSERT_GE(frames.size(), 4);
        // A frame is taken after `step - 1` skipped ones, or after more when the encoder was
        // busy; the camera's counter tells which were taken.
        const int step = divisor == 1 ? 2 : 4;
        for (int i = 1; i < frames.size(); ++i)
            EXPECT_EQ((frames[i].counter - frames[i - 1].counter) % step, 0)
                << frames[i - 1].counter << " then " << frames[i].counter;
        video->close();
        testpeer::PumpFor(100);
        RemoteDatagrams();
    }
}

TEST_F(CallVideoWindowTest, ASecondCameraIsOfferedAndTheSwitchSendsItsPictures)
{
    format->Cameras = CameraBackend::TestTwoCameras;
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    EXPECT_TRUE(video->btChangeCamera->isVisibleTo(video));
    EXPECT_TRUE(video->miChangeCamera->isVisible());
    QList<SentFrame> frames = WaitForFrames(1);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last().camera, 0);
    video->btChangeCamera->click();
    EXPECT_EQ(format->cbVideoSourceDeviceList->currentIndex(), 2);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().VideoStreamDevice, QStringLiteral("Test camera 2"));
    testpeer::PumpFor(200);
    RemoteDatagrams();
    frames = WaitForFrames(2);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last().camera, 1) << "the second camera's pictures go out";
    // From the last camera the switch goes back to the first.
    video->btChangeCamera->click();
    EXPECT_EQ(format->cbVideoSourceDeviceList->currentIndex(), 1);
    // Paused video or the desktop: the switch does nothing.
    video->btVideoPause->click();
    video->btChangeCamera->click();
    EXPECT_EQ(format->cbVideoSourceDeviceList->currentIndex(), 1);
}

TEST_F(CallVideoWindowTest, TheButtonsStandSevenPixelsApartAndOnlyWhereTheyHaveWork)
{
    const struct {
        CameraBackend cameras;
        bool pause, change;
    } cases[] = {
        {CameraBackend::TestNoDevice, false, false},
        {CameraBackend::Test, true, false},
        {CameraBackend::TestTwoCameras, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.cameras));
        format->Cameras = k.cameras;
        video->ShowCallWindow();
        const int b = video->btAudioPause->width();
        int x = 7;
        EXPECT_EQ(video->btVideoPause->isVisibleTo(video), k.pause);
        EXPECT_EQ(video->miVideoPause->isVisible(), k.pause);
        if (k.pause) {
            EXPECT_EQ(video->btVideoPause->x(), x);
            x += b + 7;
        }
        EXPECT_EQ(video->btAudioPause->x(), x);
        x += b + 7;
        EXPECT_EQ(video->Bevel1->x(), x);
        x += video->Bevel1->width() + 7;
        EXPECT_EQ(video->btConfigure->x(), x);
        x += b + 7;
        EXPECT_EQ(video->Bevel2->x(), x);
        x += video->Bevel2->width() + 7;
        EXPECT_EQ(video->btSendDesktop->x(), x);
        x += b + 7;
        EXPECT_EQ(video->btChangeCamera->isVisibleTo(video), k.change);
        if (k.change) {
            EXPECT_EQ(video->btChangeCamera->x(), x);
            x += b + 7;
        }
        EXPECT_EQ(video->btFullScreen->x(), x);
        EXPECT_EQ(video->pButtonsRight->width(), x + b) << "the bar ends at the full-screen button";
        EXPECT_EQ(video->ButtonBarHeight(), b + 32);
        video->close();
    }
}

TEST_F(CallVideoWindowTest, TheStatisticsBracketCountsTheConnectedPeers)
{
    Answered(QStringLiteral("ben"), 4000);
    Answered(QStringLiteral("cat"), 4001, "KCAT");
    Answered(QStringLiteral("dan"), 4002, "KDAN");
    video->AudioPaused = true;
    video->tmStatisticsTimer();
    EXPECT_TRUE(video->lbLocalStatistics->text().endsWith(QStringLiteral(" x3)"))) << qPrintable(video->lbLocalStatistics->text());
}

TEST_F(CallVideoWindowTest, AQualityChangeShowsTheEncodedFramesForThreeSeconds)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    ASSERT_FALSE(WaitForFrames(1).isEmpty());
    // The local picture has taken the frames' shape and shows them.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CounterShown(video->LocalImage->Picture()) >= 0; }, 5000))
        << "the local picture shows no frame";
    format->tbQuality->setValue(100);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Quality, 80);
    EXPECT_TRUE(video->PreviewMode);
    EXPECT_TRUE(video->tmPreview.isActive());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return video->lbPreview->isVisible(); }, 5000)) << "the next frame shows the preview";
    EXPECT_GE(CounterShown(video->LocalImage->Picture()), 0) << "the frame decoded again";
    rig.Advance(3000);
    video->tmPreviewTimer();
    EXPECT_TRUE(video->PreviewMode) << "3000 ms is not more than 3000 ms";
    rig.Advance(1);
    video->tmPreviewTimer();
    EXPECT_FALSE(video->PreviewMode);
    EXPECT_FALSE(video->lbPreview->isVisible());
    EXPECT_FALSE(video->tmPreview.isActive());
}

TEST_F(CallVideoWindowTest, ThePictureAreaKeepsItsShapeWhileAnEdgeIsDragged)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    ASSERT_FALSE(video->NoLocalVideo);
    // 320 x 240 frames, no frame known to the encoder yet: the settings' 4:3.
    video->LocalFrameProcessThread->frameWidth = 0;
    const int bar = video->ButtonBarHeight();
    const QSize f = video->frameGeometry().size() - video->size();
    const int minWidth = f.width() + 337 + 18;
    const struct {
        bool widthDriven;
        QSize asked, got;
    } cases[] = {
        {true, {600, 999}, {600, f.height() + bar + int((600 - f.width() - 18) * 3 / 4.0 + 0.5)}},
        {false, {999, 400}, {f.width() + int((400 - f.height() - bar) * 4 / 3.0 + 0.5) + 18, 400}},
        {false, {999, 200}, {minWidth, f.height() + bar + int((minWidth - f.width() - 18) * 3 / 4.0 + 0.5)}},
        {true, {100, 999}, {minWidth, f.height() + bar + int((minWidth - f.width() - 18) * 3 / 4.0 + 0.5)}},
    };
    for (const auto& k : cases) {
        video->WidthDriven = k.widthDriven;
        EXPECT_EQ(video->FormCanResize(k.asked), k.got) << k.asked.width() << "x" << k.asked.height();
    }
    // Without a local picture only the smallest size counts.
    video->btVideoPause->click();
    EXPECT_EQ(video->FormCanResize({100, 50}), QSize(minWidth, f.height() + 100));
    EXPECT_EQ(video->FormCanResize({700, 300}), QSize(700, 300));
    video->btVideoPause->click();

    // Dragging the right edge: the height follows.
    video->resize(600, video->height());
    EXPECT_TRUE(video->WidthDriven);
    EXPECT_EQ(video->height(), bar + int((600 - 18) * 3 / 4.0 + 0.5));
    // Dragging the bottom edge: the width follows.
    video->resize(video->width(), 400);
    EXPECT_FALSE(video->WidthDriven);
    EXPECT_EQ(video->width(), int((400 - bar) * 4 / 3.0 + 0.5) + 18);
}

TEST_F(CallVideoWindowTest, TheLocalPictureTakesTheShapeOfTheFrames)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    const int width = video->LocalImage->width();
    ASSERT_GT(width, 0);
    video->FitLocalImageToAspect(16, 9);
    EXPECT_EQ(video->LocalImage->height(), int(width * 9 / 16.0 + 0.5));
    EXPECT_EQ(video->height(), video->LocalImage->height() + video->ButtonBarHeight());
    EXPECT_EQ(video->LocalFrameScaleThread->Target(), video->LocalImage->size()) << "frames are scaled to it";
    video->FitLocalImageToAspect(0, 9);
    EXPECT_EQ(video->LocalImage->height(), int(width * 9 / 16.0 + 0.5)) << "an unknown size changes nothing";
}

// The desktop button gives the picture another shape than the camera's (a 16:9 camera, the test
// screen's own shape for the desktop): the window changes its height above the picture, and the
// button bar stays where it was, under the pointer that pressed the button. Only where the window
// has no room above does it grow downwards, its top at the top of the screen's work area.
TEST_F(CallVideoWindowTest, TheButtonBarStaysUnderThePointerWhenThePictureChangesItsShape)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoWidth, 1280);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoHeight, 720);
    const QSize screen = TfVideo::GrabDesktop().size();
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_LT(screen.width() * 9, screen.height() * 16) << "the test needs a screen higher than the camera's pictures";
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    const auto heightFor = [&](QSize frame) { return int(video->LocalImage->width() / (double(frame.width()) / frame.height()) + 0.5); };
    const auto shapedAs = [&](QSize frame) {
        return testpeer::PumpUntil([&] { return video->LocalImage->height() == heightFor(frame); }, 5000);
    };
    ASSERT_TRUE(shapedAs({1280, 720})) << "the camera's pictures shape the picture";
    const int grows = heightFor(screen) - video->LocalImage->height();
    const int areaTop = video->screen()->availableGeometry().top() + video->geometry().top() - video->frameGeometry().top();
    const struct {
        const char* what;
        int top;
        int lower;  // how much lower the bar stands afterwards
    } cases[] = {
        {"room above", areaTop + grows + 40, 0},
        {"just the room above", areaTop + grows, 0},
        {"one pixel short of it", areaTop + grows - 1, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        video->setGeometry(QRect(QPoint(video->geometry().left(), k.top), video->size()));
        const QPoint button = video->btSendDesktop->mapToGlobal(QPoint(0, 0));
        const QRect before = video->geometry();
        video->btSendDesktop->click();
        ASSERT_TRUE(shapedAs(screen)) << "the desktop's pictures shape it now";
        EXPECT_EQ(video->btSendDesktop->mapToGlobal(QPoint(0, 0)), button + QPoint(0, k.lower));
        EXPECT_EQ(video->geometry().bottom(), before.bottom() + k.lower);
        EXPECT_EQ(video->geometry().top(), std::max(areaTop, before.bottom() + 1 - video->height()));
        EXPECT_EQ(video->geometry().left(), before.left());
        EXPECT_EQ(video->width(), before.width());
        EXPECT_EQ(video->height(), video->LocalImage->height() + video->ButtonBarHeight());
        // Back to the camera: the bar stays again.
        video->btSendDesktop->click();
        ASSERT_TRUE(shapedAs({1280, 720}));
        EXPECT_EQ(video->btSendDesktop->mapToGlobal(QPoint(0, 0)), button + QPoint(0, k.lower));
        EXPECT_EQ(video->geometry().bottom(), before.bottom() + k.lower);
    }
}

TEST_F(CallVideoWindowTest, ASecondPressOnThePictureWithin700msOpensTheFullScreenView)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    TVideoImage* image = CallPeers[size_t(ben)].videoImage;
    auto press = [&](QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(at), button, button, Qt::NoModifier);
        video->VideoImageMouseDown(image, &e);
    };
    const struct {
        uint32_t gap;
        QPoint second;
        Qt::MouseButton button;
        bool opens;
    } cases[] = {
        {700, {10, 10}, Qt::LeftButton, true},
        {701, {10, 10}, Qt::LeftButton, false},
        {100, {11, 10}, Qt::LeftButton, false},
        {100, {10, 10}, Qt::RightButton, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.gap << " ms");
        press({10, 10});
        rig.Advance(k.gap);
        press(k.second, k.button);
        EXPECT_EQ(view->isVisible(), k.opens);
        view->close();
        rig.Advance(1000);
    }
}

TEST_F(CallVideoWindowTest, TheCallWindowOpensBesideTheCentreOrWhereItWasAndRemembersAMove)
{
    sWindowPlace& place = WindowPlaces[wpVideo];
    const sWindowPlace saved = place;
    place = sWindowPlace();
    place.Loaded = true;
    place.NoSavedPlace = true;
    video->ShowCallWindow();
    const QRect area = video->screen()->availableGeometry();
    // Like every remembered window's, the place is that of the window's client area.
    const QSize size(498, video->ButtonBarHeight() + 360);
    // Centred, then 290 pixels to the left, and kept inside the work area.
    const int left = qMax(area.left(), area.left() + (area.width() - size.width()) / 2 - 290);
    const int top = area.top() + (area.height() - size.height()) / 2;
    EXPECT_EQ(video->geometry(), QRect(QPoint(left, top), size));
    EXPECT_TRUE(place.Placed);
    video->setGeometry(QRect(QPoint(left + 40, top + 30), video->size()));
    EXPECT_EQ(place.Left, left + 40) << "a move is remembered";
    EXPECT_EQ(place.Top, top + 30);
    EXPECT_EQ(place.Right - place.Left, size.width());
    video->close();

    // Remembered: it opens there (once per run it is placed; a fresh window is placed again).
    delete video;
    video = new TfVideo(hvLinks::OfMainForm());
    fVideo = video;
    place.Placed = false;
    place.NoSavedPlace = false;
    place.Left = area.left() + 10;
    place.Top = area.top() + 20;
    place.Right = place.Left + 520;
    place.Bottom = place.Top + 450;
    video->ShowCallWindow();
    EXPECT_EQ(video->geometry().topLeft(), QPoint(area.left() + 10, area.top() + 20));
    video->close();
    place = saved;
}

TEST_F(CallVideoWindowTest, AnsweringWithoutVideoPausesItOnlyInAWindowAlreadyShown)
{
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cat"));
    // The window is hidden: showing it takes the pause from the settings, not from the answer.
    CallSignal(0, QStringLiteral("ben"), "KBEN", Address(remote.localPort()));
    video->miAcceptCallForbidVideo->setChecked(true);
    video->AcceptCallClick(video->FindCallPeerByName(QStringLiteral("ben")));
    ASSERT_TRUE(video->isVisible());
    EXPECT_FALSE(video->VideoPaused);
    EXPECT_TRUE(video->GraphRunning());
    // Shown already: the second answer without video pauses it at once.
    CallSignal(0, QStringLiteral("cat"), "KCAT", Address(4001));
    video->miAcceptCallForbidVideo->setChecked(true);
    video->AcceptCallClick(video->FindCallPeerByName(QStringLiteral("cat")));
    EXPECT_TRUE(video->VideoPaused);
    EXPECT_TRUE(video->NoLocalVideo);
    EXPECT_FALSE(video->GraphRunning());
    // Esc closes the call window; the calls stay.
    QTest::keyClick(video, Qt::Key_Escape);
    EXPECT_FALSE(video->isVisible());
    EXPECT_TRUE(video->HasActiveCall());
    EXPECT_FALSE(video->VideoPaused) << "closing clears the pauses";
}

TEST_F(CallVideoWindowTest, APeersPictureTakesTheShapeOfItsFrames)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, false);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersVolume, false);
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    peer.window->resize(640, 480);
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 1, 0, Jpeg({1280, 720}, 5)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn > 0; }, 5000));
    EXPECT_EQ(peer.videoImage->size(), QSize(640, 360));
    EXPECT_EQ(peer.window->height(), 360) << "the window's height follows";
    EXPECT_DOUBLE_EQ(c.shellSettingsPart().MainSettings().RemoteUsersAspectRatio, 1.7777777777777777);
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 5);

    // The size rule with frames showing: the edge dragged decides which side follows.
    const QSize f = peer.window->frameGeometry().size() - peer.window->size();
    const struct {
        bool widthDriven;
        QSize asked, got;
    } cases[] = {
        {true, {800, 100}, {f.width() + 800, f.height() + int(800 * 9 / 16.0 + 0.5)}},
        {false, {100, 300}, {f.width() + int(300 * 16 / 9.0 + 0.5), f.height() + 300}},
        {false, {900, 150}, {f.width() + 320, f.height() + int(320 * 9 / 16.0 + 0.5)}},
        {true, {319, 999}, {f.width() + 320, f.height() + int(320 * 9 / 16.0 + 0.5)}},
    };
    for (const auto& k : cases) {
        video->WidthDriven = k.widthDriven;
        EXPECT_EQ(video->RemoteWindowCanResize(ben, k.asked + f), k.got) << k.asked.width() << "x" << k.asked.height();
    }
    // Dragging the right edge: the picture keeps 16:9.
    peer.window->resize(480, peer.window->height());
    EXPECT_EQ(peer.window->size(), QSize(480, 270));
    EXPECT_EQ(peer.videoImage->size(), QSize(480, 270));
    // Without frames (the no-video picture) only the smallest size counts.
    peer.noSignalShown = true;
    EXPECT_EQ(video->RemoteWindowCanResize(ben, QSize(700, 100) + f), QSize(700, 134) + f);
}

// Before a peer's first frame is known (and with no no-video picture up), the window keeps the
// shape of the last frames seen of any peer.
TEST_F(CallVideoWindowTest, BeforeItsFirstFrameAPeersWindowKeepsTheLastSeenShape)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, false);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersVolume, false);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersAspectRatio, 16.0 / 9.0);
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    peer.noSignalShown = false;
    ASSERT_EQ(peer.frameWidth, 0);
    video->WidthDriven = true;
    peer.window->resize(800, 600);
    EXPECT_EQ(peer.window->size(), QSize(800, 450));
    EXPECT_EQ(peer.videoImage->size(), QSize(800, 450));
}

// Each way a call ends: the own call window stays open, the last call's end included, with its
// picture going on; nothing more goes to the peer. Only closing the window itself stops its
// camera, encoder and microphone.
TEST_F(CallVideoWindowTest, TheCallWindowStaysOpenAfterTheLastCallEndsWithItsCameraAndMicrophoneStopped)
{
    const struct {
        const char* how;
        std::function<void(const QString&)> end;
    } ways[] = {
        {"the user closes the peer's window",
         [this](const QString& name) { CallPeers[size_t(video->FindCallPeerByName(name))].window->close(); }},
        {"the peer hangs up", [this](const QString& name) { HangUpFrom(name); }},
        {"the peer goes offline", [this](const QString& name) { video->HandleCallEnded(name); }},
        {"the session ends", [this](const QString&) { video->EndAllCalls(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Answered(QStringLiteral("ben"), remote.localPort());
        video->ShowCallWindow();
        ASSERT_TRUE(video->isVisible());
        ASSERT_TRUE(video->GraphRunning());
        ASSERT_TRUE(CallWaveIn.IsOpen());
        if (std::string(way.how) != "the session ends") {
            // A second call: the first one's end leaves the window as it is.
            Answered(QStringLiteral("cat"), remote.localPort(), "KCAT");
            way.end(QStringLiteral("cat"));
            EXPECT_TRUE(video->isVisible());
            EXPECT_TRUE(video->GraphRunning());
        }
        way.end(QStringLiteral("ben"));
        EXPECT_FALSE(video->HasActiveCall());
        EXPECT_TRUE(video->isVisible()) << "the call window stays open after the last call";
        EXPECT_FALSE(video->GraphRunning()) << "no call needs the camera";
        EXPECT_FALSE(CallWaveIn.IsOpen()) << "nor the microphone";
        EXPECT_TRUE(video->NoLocalVideo) << "the window shows the no-video picture";
        testpeer::PumpFor(100);
        RemoteDatagrams();
        testpeer::PumpFor(300);
        EXPECT_TRUE(RemoteDatagrams().isEmpty()) << "nothing is sent after the call";

        // The next call in the open window takes them again.
        Answered(QStringLiteral("ben"), remote.localPort());
        EXPECT_TRUE(video->GraphRunning()) << "a new call starts the camera";
        EXPECT_TRUE(CallWaveIn.IsOpen()) << "and the microphone";
        way.end(QStringLiteral("ben"));
        EXPECT_FALSE(video->GraphRunning());

        video->close();
        EXPECT_FALSE(video->isVisible());
        EXPECT_FALSE(video->GraphRunning()) << "the camera stops";
        EXPECT_FALSE(video->LocalFrameProcessThread) << "the encoder stops";
        EXPECT_FALSE(CallWaveIn.IsOpen()) << "the microphone stops";
    }
}

// The statistics line is never cut off: what does not fit the room the buttons leave goes on to
// a second line of the bar, at the window's first size and at its narrowest.
TEST_F(CallVideoWindowTest, TheLocalStatisticsLineShowsWhollyAtTheWindowsFirstAndNarrowestSize)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    Answered(QStringLiteral("cat"), remote.localPort(), "KCAT");
    sWindowPlace& place = WindowPlaces[wpVideo];
    const sWindowPlace saved = place;
    place = sWindowPlace();
    place.Loaded = true;
    place.NoSavedPlace = true;
    video->ShowCallWindow();
    ASSERT_GE(WaitForFrames(3).size(), 3);
    // The camera's frames for a second: the line tells their size and rate, the delay, and the
    // rate of what goes out to the two peers. (The test runs the statistics itself.)
    video->tmStatistics.stop();
    video->tmStatisticsTimer();
    testpeer::PumpFor(1000);
    rig.Advance(1000);
    video->tmStatisticsTimer();
    const QString text = video->lbLocalStatistics->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("320x240@"))) << qPrintable(text);
    ASSERT_TRUE(text.endsWith(QStringLiteral(" x2)"))) << qPrintable(text);
    // The first size, then the narrowest the window lets itself be dragged to.
    for (const int asked : {video->width(), 1}) {
        video->resize(asked, video->height());
        QCoreApplication::processEvents();
        SCOPED_TRACE(video->width());
        QLabel* line = video->lbLocalStatistics;
        ASSERT_TRUE(line->isVisible());
        const QRect room = line->contentsRect();
        const int flags = int(line->alignment()) | (line->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        const QRect needed = QFontMetrics(line->font()).boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
        EXPECT_LE(needed.width(), room.width()) << qPrintable(text);
        EXPECT_LE(needed.height(), room.height()) << qPrintable(text);
        EXPECT_GE(line->mapTo(video, QPoint(0, 0)).x(), 0);
        EXPECT_LE(line->mapTo(video, QPoint(line->width(), 0)).x(), video->pButtonsRight->mapTo(video, QPoint(0, 0)).x())
            << "it ends where the buttons begin";
    }
    video->close();
    place = saved;
}

// Two peers whose frames have different shapes: the shape remembered for the next call is
// written once for each change of a peer's shape, not at every frame that differs from the one
// last written.
TEST_F(CallVideoWindowTest, TwoPeersOfDifferentShapesWriteTheSettingsOncePerChangeOfShape)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    const int cat = Answered(QStringLiteral("cat"), remote.localPort(), "KCAT");
    ASSERT_GE(ben, 0);
    ASSERT_GE(cat, 0);
    ASSERT_TRUE(QDir().mkpath(c.foundationPart().DataFolder + QStringLiteral("Config")));
    const QString settings = c.foundationPart().DataFolder + QStringLiteral("Config/Main.ini");
    const QByteArray marker = "written by the test\r\n";
    auto writeMarker = [&] {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(marker);
    };
    auto settingsWritten = [&] {
        QFile f(settings);
        return !f.open(QIODevice::ReadOnly) || f.readAll() != marker;
    };
    uint32_t counter = 1;
    auto frameFrom = [&](int slot, QSize size) {
        const int drawn = CallPeers[size_t(slot)].videoImage->FramesDrawn;
        Feed(slot, callmedia::BuildVideo("MINE", 0x03, int32_t(counter), 0, Jpeg(size, counter)));
        ++counter;
        ASSERT_TRUE(testpeer::PumpUntil([&] { return CallPeers[size_t(slot)].videoImage->FramesDrawn > drawn; }, 5000));
    };
    // The first frames: ben's 16:9 is a new shape, cat's 4:3 too.
    frameFrom(ben, {320, 180});
    frameFrom(cat, {320, 240});
    EXPECT_DOUBLE_EQ(c.shellSettingsPart().MainSettings().RemoteUsersAspectRatio, 4.0 / 3.0);
    writeMarker();
    for (int i = 0; i < 4; ++i) {
        frameFrom(ben, {320, 180});
        frameFrom(cat, {320, 240});
    }
    EXPECT_FALSE(settingsWritten()) << "frames of unchanged shapes write nothing";
    // Ben's frames change to the shape remembered already: nothing to write.
    frameFrom(ben, {320, 240});
    frameFrom(cat, {320, 240});
    EXPECT_FALSE(settingsWritten());
    // And back to 16:9: written once, then the two shapes side by side again write nothing.
    frameFrom(ben, {320, 180});
    EXPECT_DOUBLE_EQ(c.shellSettingsPart().MainSettings().RemoteUsersAspectRatio, 16.0 / 9.0);
    EXPECT_TRUE(settingsWritten());
    writeMarker();
    for (int i = 0; i < 3; ++i) {
        frameFrom(cat, {320, 240});
        frameFrom(ben, {320, 180});
    }
    EXPECT_FALSE(settingsWritten());
}

// A peer's frames of a shape no camera or screen has (1 x 4096 made the picture 320 x 1,310,720
// and was remembered for the next call) are shown at the nearest bound, half as wide as high or
// three times as wide, and their shape is never remembered: only a shape within the bounds is.
TEST_F(CallVideoWindowTest, APeersFramesOfImpossibleShapesAreShownBoundedAndNotRemembered)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersStatistics, false);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersVolume, false);
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    ASSERT_GE(ben, 0);
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    peer.window->resize(640, 480);
    ASSERT_TRUE(QDir().mkpath(c.foundationPart().DataFolder + QStringLiteral("Config")));
    const QString settings = c.foundationPart().DataFolder + QStringLiteral("Config/Main.ini");
    const struct {
        QSize frame;
        int pictureHeight;
        double remembered;
    } cases[] = {
        {{1, 4096}, 1280, 4.0 / 3.0},
        {{4096, 1}, 213, 4.0 / 3.0},
        {{320, 641}, 1280, 4.0 / 3.0},
        {{320, 640}, 1280, 0.5},
        {{961, 320}, 213, 0.5},
        {{960, 320}, 213, 3.0},
    };
    int32_t counter = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.frame.width() << "x" << k.frame.height());
        peer.window->resize(640, peer.window->height());
        QFile::remove(settings);
        const double before = c.shellSettingsPart().MainSettings().RemoteUsersAspectRatio;
        const int drawn = peer.videoImage->FramesDrawn;
        Feed(ben, callmedia::BuildVideo("MINE", 0x03, counter, 0, Jpeg(k.frame, uint32_t(counter))));
        ++counter;
        ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn > drawn; }, 5000));
        EXPECT_EQ(peer.videoImage->size(), QSize(640, k.pictureHeight));
        EXPECT_EQ(peer.window->height(), k.pictureHeight);
        EXPECT_DOUBLE_EQ(c.shellSettingsPart().MainSettings().RemoteUsersAspectRatio, k.remembered);
        EXPECT_EQ(QFile::exists(settings), k.remembered != before) << "written only for a shape remembered";
        // Resizing the window keeps to the bounded shape too.
        const QSize f = peer.window->frameGeometry().size() - peer.window->size();
        video->WidthDriven = true;
        EXPECT_EQ(video->RemoteWindowCanResize(ben, QSize(640, 100) + f), QSize(640, k.pictureHeight) + f);
        peer.window->resize(960, peer.window->height());
        EXPECT_EQ(peer.videoImage->size(), QSize(960, k.pictureHeight > 640 ? 1920 : 320));
    }
}

// The shape a peer's picture takes: the frames' own within the bounds, the nearest bound outside
// them, and the fallback (bounded too) while a side of the frame is unknown.
TEST(ShownFrameAspect, FramesWithinTheBoundsKeepTheirShapeAndUnknownSidesTakeTheFallback)
{
    EXPECT_DOUBLE_EQ(ShownFrameAspect(16, 9, 2.0), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(ShownFrameAspect(1, 4096, 2.0), kNarrowestPeerAspect);
    EXPECT_DOUBLE_EQ(ShownFrameAspect(4096, 1, 2.0), kWidestPeerAspect);
    EXPECT_DOUBLE_EQ(ShownFrameAspect(0, 9, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(ShownFrameAspect(16, 0, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(ShownFrameAspect(0, 0, 10.0), kWidestPeerAspect);
}

// ---- a Wayland session: the desktop sent is the desktop's screen cast ----

namespace {

// The call window in a Wayland session, with the desktop portal a stand-in on a private bus.
class WaylandCallDesktop : public CallVideoWindowTest {
protected:
    FakeScreenSaver desktop;
    std::optional<ScopedEnv> wayland;
    bool ready = false;
    void SetUp() override
    {
        CallVideoWindowTest::SetUp();
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        wayland.emplace("WAYLAND_DISPLAY", "wayland-test");
        ScreenCastShare::Instance().SetBusAddress(desktop.Address());
        c.shellSettingsPart().MainSettingsStore().Change()->DesktopCastRestoreToken.clear();
        ready = true;
        Answered(QStringLiteral("ben"), remote.localPort());
        video->ShowCallWindow();
    }
    void TearDown() override
    {
        if (ready) {
            if (video)
                video->close();
            for (auto who : {ScreenCastShare::Holder::Call, ScreenCastShare::Holder::Conference, ScreenCastShare::Holder::Sharing})
                ScreenCastShare::Instance().Release(who);
            ScreenCastShare::Instance().SetBusAddress(QString());
            QCoreApplication::processEvents();
            wayland.reset();
        }
        CallVideoWindowTest::TearDown();
    }
    void ClickDesktop() { video->btSendDesktop->click(); }
    ScreenCastShare& Cast() { return ScreenCastShare::Instance(); }
    bool CallHolds() { return Cast().Holds(ScreenCastShare::Holder::Call); }
    QStringList CastMethods() const { return desktop.portal.CastMethods(); }
    int Starts() const { return CastMethods().filter(QStringLiteral("Start")).size(); }
    bool Closed(int nth) const
    {
        const QString session = desktop.portal.sessions.value(nth);
        return !session.isEmpty() && desktop.portal.closed.contains(session);
    }
    QString SelectedWithToken(int nth) const
    {
        int seen = 0;
        for (const auto& call : desktop.portal.castCalls)
            if (call.method == QStringLiteral("SelectSources") && seen++ == nth)
                return call.options.value(QStringLiteral("restore_token")).toString();
        return QStringLiteral("(no such call)");
    }
    // The desktop's video is off again and the camera's picture back, as before the click.
    void ExpectTheCameraBack()
    {
        EXPECT_FALSE(video->SendingDesktop);
        EXPECT_EQ(ImageOf(video->btSendDesktop), 0);
        EXPECT_FALSE(video->tmDesktopStreaming.isActive());
        EXPECT_TRUE(video->GraphRunning()) << "the camera's picture returns";
        EXPECT_FALSE(CallHolds());
    }
};

}  // namespace

// Turning the desktop on asks the desktop for its screen: the same cast a share and the
// conference use, so they share one; it runs while any of them holds it, and the desktop's choice
// is remembered for the next time.
TEST_F(WaylandCallDesktop, TheDesktopVideoHoldsTheDesktopsCastBesideTheOtherHolders)
{
    using Holder = ScreenCastShare::Holder;
    for (const Holder other : {Holder::Sharing, Holder::Conference}) {
        for (const bool callFirst : {true, false}) {
            SCOPED_TRACE(std::string(other == Holder::Sharing ? "a share" : "the conference") +
                         (callFirst ? ", the call first" : ", the call second"));
            const int nth = desktop.portal.sessions.size();
            const auto otherAcquired = [&] {
                bool started = false;
                Cast().Acquire(false, [&](ScreenCastShare::Outcome o) { started = o == ScreenCastShare::Outcome::Started; }, other);
                return testpeer::PumpUntil([&] { return started; }, 5000);
            };
            if (callFirst) {
                ClickDesktop();
                ASSERT_TRUE(video->SendingDesktop);
                EXPECT_FALSE(video->GraphRunning()) << "the camera stops";
                ASSERT_TRUE(testpeer::PumpUntil([&] { return Cast().Running(); }, 5000)) << "no cast for the call's desktop";
                ASSERT_TRUE(otherAcquired());
            } else {
                ASSERT_TRUE(otherAcquired());
                ClickDesktop();
                ASSERT_TRUE(Cast().Running());
            }
            EXPECT_TRUE(CallHolds());
            EXPECT_EQ(desktop.portal.sessions.size(), nth + 1) << "one cast for both";
            EXPECT_EQ(Starts(), nth + 1);
            // The desktop's choice is used from the second cast on.
            EXPECT_EQ(SelectedWithToken(nth), nth == 0 ? QString() : QStringLiteral("token-1"));
            // The first to let go leaves the cast to the other.
            callFirst ? ClickDesktop() : Cast().Release(other);
            QCoreApplication::processEvents();
            EXPECT_TRUE(Cast().Running());
            EXPECT_FALSE(Closed(nth));
            callFirst ? Cast().Release(other) : ClickDesktop();
            EXPECT_FALSE(video->SendingDesktop);
            EXPECT_TRUE(video->GraphRunning()) << "the camera's picture returns";
            EXPECT_FALSE(Cast().Running());
            ASSERT_TRUE(testpeer::PumpUntil([&] { return Closed(nth); }, 5000)) << "the cast stayed open";
        }
    }
    EXPECT_EQ(c.shellSettingsPart().MainSettingsStore().Values().DesktopCastRestoreToken, QStringLiteral("token-1"));
}

// The desktop's dialog cancelled, or a desktop that cannot cast: the desktop is not sent, the
// camera's picture is, as before the click; the next click asks again.
TEST_F(WaylandCallDesktop, ACancelledDialogOrAFailedCastTurnsTheDesktopVideoOffAgain)
{
    desktop.portal.cancelAt = QStringLiteral("Start");
    for (const uint answer : {1u, 2u}) {
        SCOPED_TRACE(answer);
        desktop.portal.castAnswer = answer;
        const int starts = Starts();
        ClickDesktop();
        ASSERT_TRUE(video->SendingDesktop);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !video->SendingDesktop; }, 5000)) << "the desktop stayed on";
        EXPECT_EQ(Starts(), starts + 1);
        ExpectTheCameraBack();
        EXPECT_FALSE(Cast().Running());
    }
}

// The desktop ends the cast (its indicator's stop, the monitor gone): the desktop's video goes
// off as if its button had been pressed; turned on again, it asks the desktop again.
TEST_F(WaylandCallDesktop, TheDesktopEndingTheCastTurnsTheDesktopVideoOff)
{
    ClickDesktop();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Cast().Running(); }, 5000));
    desktop.portal.CloseSession(desktop.portal.sessions.value(0));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !video->SendingDesktop; }, 5000)) << "the desktop stayed on";
    ExpectTheCameraBack();
    EXPECT_FALSE(Cast().Running());
    ClickDesktop();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Cast().Running(); }, 5000));
    EXPECT_EQ(desktop.portal.sessions.size(), 2);
    EXPECT_TRUE(CallHolds());
}

// Whatever stops the desktop's video lets go of the cast: its button, the window closing, the
// last call ending (the window stays open without a call, the desktop still chosen for the next).
TEST_F(WaylandCallDesktop, TurningItOffClosingTheWindowOrEndingTheLastCallLetsGoOfTheCast)
{
    const struct {
        const char* how;
        std::function<void()> stop;
    } ways[] = {
        {"the button", [this] { ClickDesktop(); }},
        {"the window closes", [this] { video->close(); }},
        {"the peer hangs up", [this] { HangUpFrom(QStringLiteral("ben")); }},
        {"the session ends", [this] { video->EndAllCalls(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        if (!video->CallNeedsLocalMedia())
            Answered(QStringLiteral("ben"), remote.localPort());
        video->ShowCallWindow();
        const int nth = desktop.portal.sessions.size();
        // After the last call ended the desktop stays chosen: the next call holds the cast again.
        if (!video->SendingDesktop)
            ClickDesktop();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return Cast().Running(); }, 5000));
        ASSERT_TRUE(CallHolds());
        way.stop();
        EXPECT_FALSE(CallHolds());
        EXPECT_FALSE(Cast().Running());
        EXPECT_FALSE(video->tmDesktopStreaming.isActive());
        EXPECT_TRUE(testpeer::PumpUntil([&] { return Closed(nth); }, 5000)) << "the cast stayed open";
    }
}

// The desktop turned off again while the desktop still asks: the desktop's dialog is taken down
// and nothing is cast; the camera's picture is back.
TEST_F(WaylandCallDesktop, TurnedOffWhileTheDesktopAsksTheDialogIsTakenDown)
{
    // The desktop's dialog stays open until the test answers it.
    desktop.portal.holdAt = QStringLiteral("Start");
    ClickDesktop();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000))
        << CastMethods().join(QLatin1Char(' ')).toStdString();
    ClickDesktop();
    ASSERT_FALSE(video->SendingDesktop);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Closed(0) && !desktop.portal.Holding(); }, 5000)) << "the dialog stayed open";
    EXPECT_EQ(desktop.portal.requestsClosed.size(), 1);
    EXPECT_FALSE(CastMethods().contains(QStringLiteral("OpenPipeWireRemote")));
    EXPECT_FALSE(Cast().Running());
    EXPECT_FALSE(CallHolds());
    EXPECT_TRUE(video->GraphRunning());
}

// Turned off and on again while the desktop still asks: the first asking is given up, the
// second one's cast runs and is the call's.
TEST_F(WaylandCallDesktop, TurnedOffAndOnAgainWhileTheDesktopAsksTheNewAskingServes)
{
    desktop.portal.holdAt = QStringLiteral("Start");
    ClickDesktop();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    ClickDesktop();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Closed(0) && !desktop.portal.Holding(); }, 5000));
    desktop.portal.holdAt.clear();
    ClickDesktop();
    ASSERT_TRUE(video->SendingDesktop);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Cast().Running(); }, 5000));
    testpeer::PumpFor(100);
    EXPECT_TRUE(Cast().Running()) << "the cast ended though the call holds it";
    EXPECT_TRUE(video->SendingDesktop);
    EXPECT_TRUE(CallHolds());
    EXPECT_EQ(desktop.portal.sessions.size(), 2);
    EXPECT_FALSE(Closed(1));
}

// No program may copy a Wayland desktop's screen: the desktop sent is the cast's frames only,
// never the toolkit's copy (nothing before the cast's first frame).
TEST_F(WaylandCallDesktop, OnlyTheCastsFramesAreSent)
{
    ClickDesktop();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Cast().Running(); }, 5000));
    ASSERT_TRUE(video->LocalFrameProcessThread);
    testpeer::PumpFor(200);
    ASSERT_FALSE(video->LocalFrameProcessThread->Busy());
    RemoteDatagrams();
    // The stand-in's stream sends no frame.
    for (int i = 0; i < 3; ++i)
        video->tmDesktopStreamingTimer();
    testpeer::PumpFor(400);
    EXPECT_TRUE(Frames().isEmpty()) << "a copy of the screen went out";
}
