// The conference's own pictures: the camera (chosen by its name, run in the format nearest the
// wanted size) feeding participant and speaker pictures that carry the test camera's frame
// counter, the camera list of the device menu, and the desktop copied from a real (virtual)
// screen, scaled, with the pointer's place, and white while the full-screen view is in front.
#include "tests/media/ConferenceFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QThread>

#include <functional>
#include <QtTest/QTest>

#include "client/foundation/pictures/PictureCodec.h"
#include "platform/TestCameraPattern.h"
#include "tests/support/VirtualDisplay.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/media/ScreenCastShare.h"
#include "tests/support/FakeScreenSaver.h"

namespace {

struct SpeakerPicture {
    QString channel;
    QByteArray jpeg, cursor;
    int desktop = -1;
};

SpeakerPicture parseSpeaker(const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    SpeakerPicture p;
    d.ReadByte();
    p.channel = d.ReadStringW8();
    p.jpeg = d.ReadStringA24();
    p.cursor = d.ReadStringA8();
    p.desktop = d.ReadByte();
    return p;
}

QByteArray participantJpeg(const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    d.ReadByte();
    return d.ReadStringA24();
}

QImage decode(const QByteArray& jpeg)
{
    QImage image;
    if (!DecodeJpegWithin(jpeg, 4096, 4096, image))
        return QImage();
    return image;
}

// The test camera's number and counter in a picture; camera -1 when it carries no code.
struct Code {
    int camera = -1;
    uint32_t counter = 0;
};
Code readCode(const QByteArray& jpeg)
{
    Code c;
    const QImage image = decode(jpeg);
    if (image.isNull() || !ReadTestCameraFrame(image, c.counter, c.camera))
        c.camera = -1;
    return c;
}

CameraFormat format(int w, int h) { return CameraFormat{w, h, CameraSubtypeRgb32(), 30}; }

}  // namespace

TEST(ConferenceCameraFormat, ExactSizeThenWidthThenNearestPixelCount)
{
    const struct {
        QList<CameraFormat> formats;
        QSize wanted;
        int chosen;
    } cases[] = {
        {{format(640, 480), format(320, 180), format(320, 240)}, {320, 240}, 2},  // exact beats an earlier width match
        {{format(640, 480), format(320, 180), format(320, 200)}, {320, 240}, 1},  // first of the width
        {{format(320, 180), format(320, 200)}, {320, 240}, 0},                    // ... also when it is the first
        {{format(320, 100), format(300, 250)}, {320, 240}, 0},                    // the width beats a nearer count
        {{format(640, 480), format(352, 288), format(176, 144)}, {320, 240}, 1},  // nearest pixel count
        {{format(300, 200), format(200, 300)}, {320, 240}, 0},                    // a tie keeps the first
        // Only a format nearer than the wanted pixel count itself: 20000 is as far from 10000 as 0.
        {{format(200, 100)}, {100, 100}, -1},
        {{format(199, 100)}, {100, 100}, 0},
        {{}, {320, 240}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvVideoConfCapture::ChooseCameraFormat(c.formats, c.wanted), c.chosen) << c.wanted.width() << "x"
                                                                                        << c.wanted.height();
}

// The camera is asked for the top rate of the format it runs in (its own first format when none
// was chosen): every frame it can make is offered, and the rate counters keep the server's share.
TEST(ConferenceCameraFormat, TheCameraRunsAtItsTopRate)
{
    const auto rated = [](int w, int h, double fps) { return CameraFormat{w, h, CameraSubtypeRgb32(), fps}; };
    const QList<CameraFormat> formats{rated(640, 480, 15), rated(320, 240, 60), rated(160, 120, 29.97), rated(1280, 720, 0)};
    const struct {
        int chosen;
        int rate;
    } cases[] = {{0, 15}, {1, 60}, {2, 30}, {3, 30}, {-1, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(hvVideoConfCapture::CameraRate(formats, c.chosen), c.rate) << c.chosen;
    EXPECT_EQ(hvVideoConfCapture::CameraRate({}, -1), 30);
    EXPECT_EQ(hvVideoConfCapture::CameraRate({rated(320, 240, 90)}, -1), 90);
}

TEST(ConferenceCameraFormat, TheSpeakerSizeWhenItIsAtLeastAsWideAsTheTile)
{
    const quint16 speaker = ConfFlagSpeakerPlace | ConfFlagSpeakerPicture;
    const struct {
        quint16 flags;
        QSize speaker, tile, wanted;
    } cases[] = {
        {speaker | ConfFlagTilePictures, {320, 240}, {160, 120}, {320, 240}},
        {speaker | ConfFlagTilePictures, {320, 240}, {320, 180}, {320, 240}},  // as wide: the speaker's
        {speaker | ConfFlagTilePictures, {319, 240}, {320, 180}, {320, 180}},
        {ConfFlagSpeakerPlace | ConfFlagTilePictures, {320, 240}, {160, 120}, {160, 120}},  // no speaker pictures
        {ConfFlagSpeakerPicture | ConfFlagTilePictures, {320, 240}, {160, 120}, {160, 120}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvVideoConfCapture::WantedCameraSize(c.flags, c.speaker.width(), c.speaker.height(), c.tile.width(),
                                                       c.tile.height()),
                  c.wanted)
            << "flags " << c.flags << " speaker " << c.speaker.width() << " tile " << c.tile.width() << "x" << c.tile.height();
}

TEST(ConferenceDesktopSize, FullHdOrTheSpeakerSizeKeepingProportions)
{
    const struct {
        QSize desktop;
        quint16 flags;
        QSize sent;
        QSize speaker = {320, 240};
    } cases[] = {
        {{2560, 1440}, 0x40, {1920, 1080}},
        {{1920, 1200}, 0x40, {1920, 1200}},  // up to 1920 x 1200 is sent as it is
        {{1921, 1200}, 0x40, {1729, 1080}},
        {{1920, 1201}, 0x40, {1727, 1080}},
        {{1920, 1080}, 0x00, {320, 180}},    // the height's factor would be too wide: the width's
        {{800, 600}, 0x00, {320, 240}},
        {{320, 240}, 0x00, {320, 240}},
        {{321, 240}, 0x00, {320, 239}},
        {{320, 241}, 0x00, {319, 240}},
        {{0, 0}, 0x00, {}},
        // A speaker size taller than wide: the height's factor gives exactly the width, and stays
        // (the width's factor would make the picture a line taller than the speaker size).
        {{241, 322}, 0x00, {240, 320}, {240, 320}},
        {{800, 600}, 0x00, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvVideoConfCapture::DesktopPictureSize(c.desktop, c.flags, c.speaker.width(), c.speaker.height()), c.sent)
            << c.desktop.width() << "x" << c.desktop.height() << " flags " << c.flags;
}

class ConferenceCapture : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        VideoConfCapture.Backend = CameraBackend::Test;
    }
    // Pumps the event loop (the device controller's timer runs meanwhile) until done() holds.
    bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }
    std::vector<SpeakerPicture> Speaker(int desktop) const
    {
        std::vector<SpeakerPicture> out;
        for (const QByteArray& p : SentConference(2)) {
            SpeakerPicture s = parseSpeaker(p);
            if (s.desktop == desktop)
                out.push_back(s);
        }
        return out;
    }
    // The camera number in the newest participant picture once three more have gone out.
    int CameraOfTheNextPictures()
    {
        sent.clear();
        if (!PumpUntil([&] { return SentConference(1).size() >= 3; }))
            return -2;
        return readCode(participantJpeg(SentConference(1).back())).camera;
    }
};

TEST_F(ConferenceCapture, TheTestCamerasFramesGoOutAsParticipantAndSpeakerPictures)
{
    JoinConference();
    client->mediaPart().btVideoConferenceStartRecordClick();
    ASSERT_TRUE(Channel().ConferenceSpeaking);
    EXPECT_FALSE(client->mediaPart().ConferenceCameraOff);
    EXPECT_TRUE(VideoConfCapture.Running);
    // The test camera's 320 x 240 format tops at 30 frames a second.
    EXPECT_EQ(VideoConfCapture.RequestedRate, 30);
    ASSERT_TRUE(PumpUntil([&] { return SentConference(1).size() >= 4 && Speaker(0).size() >= 4; }))
        << "camera pictures within 15 s: " << SentConference(1).size() << " participant, " << Speaker(0).size() << " speaker";
    uint32_t last = 0;
    bool first = true;
    for (const QByteArray& p : SentConference(1)) {
        const QByteArray jpeg = participantJpeg(p);
        EXPECT_EQ(decode(jpeg).size(), QSize(160, 120));
        const Code code = readCode(jpeg);
        ASSERT_EQ(code.camera, 0) << "the picture carries the test camera's code";
        if (!first) {
            EXPECT_GT(code.counter, last) << "later pictures show later frames";
        }
        last = code.counter;
        first = false;
    }
    for (const SpeakerPicture& s : Speaker(0)) {
        EXPECT_EQ(s.channel, QStringLiteral("main"));
        EXPECT_TRUE(s.cursor.isEmpty()) << "a camera picture has no cursor";
        EXPECT_EQ(decode(s.jpeg).size(), QSize(320, 240));
        EXPECT_EQ(readCode(s.jpeg).camera, 0);
    }
    // Giving the tribune back ends the speaker pictures at once (a picture still being made goes
    // out only to a channel where the user speaks); participant pictures go on.
    client->mediaPart().btVideoConferenceStartRecordClick();
    ASSERT_FALSE(Channel().ConferenceSpeaking);
    sent.clear();
    ASSERT_TRUE(PumpUntil([&] { return SentConference(1).size() >= 3; }));
    EXPECT_TRUE(SentConference(2).empty());
}

TEST_F(ConferenceCapture, TheConfiguredCameraByNameInAnyCaseOrElseTheFirst)
{
    VideoConfCapture.Backend = CameraBackend::TestTwoCameras;
    JoinConference();
    const struct {
        const char* setting;
        int camera;
    } cases[] = {{"", 0}, {"Test camera 2", 1}, {"TEST CAMERA 2", 1}, {"Test camera 1", 0}, {"Gone camera", 0}};
    for (const auto& c : cases) {
        VideoConfCapture.Stop();
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ConferenceVideoDevice, QString::fromLatin1(c.setting));
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        ASSERT_TRUE(VideoConfCapture.Running) << c.setting;
        EXPECT_EQ(CameraOfTheNextPictures(), c.camera) << c.setting;
        EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceVideoDevice, QString::fromLatin1(c.setting)) << "the setting is kept";
    }
}

TEST_F(ConferenceCapture, NoCameraCountsAsOffAndNoVideoNeedsNone)
{
    VideoConfCapture.Backend = CameraBackend::TestNoDevice;
    JoinConference();
    VideoConfCapture.Stop();
    client->mediaPart().ConferenceCameraOff = false;
    EXPECT_EQ(VideoConfCapture.Start(), 6);
    EXPECT_TRUE(client->mediaPart().ConferenceCameraOff);
    EXPECT_FALSE(VideoConfCapture.Running);
    EXPECT_TRUE(VideoConfCapture.DeviceList.isEmpty());
    // Settings that want no picture at all: nothing is built and the camera is not switched off.
    VideoConfCapture.Backend = CameraBackend::Test;
    client->mediaPart().ConferenceCameraOff = false;
    sVideoConfSettings.flags = ConfFlagSpeakerPlace | ConfFlagEveryoneSound;
    EXPECT_EQ(VideoConfCapture.Start(), 0);
    EXPECT_FALSE(VideoConfCapture.Running);
    EXPECT_FALSE(client->mediaPart().ConferenceCameraOff);
    sVideoConfSettings.flags = ConfFlagTilePictures;
    EXPECT_EQ(VideoConfCapture.Start(), 0);
    EXPECT_TRUE(VideoConfCapture.Running);
}

TEST_F(ConferenceCapture, TheMenuListsTheCamerasAndAClickSwitchesTheRunningOne)
{
    VideoConfCapture.Backend = CameraBackend::TestTwoCameras;
    JoinConference();
    const struct {
        const char* setting;
        int checked;
    } cases[] = {{"Test camera 2", 3}, {"Test camera 1", 2}, {"Gone camera", 2}};
    for (const auto& c : cases) {
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ConferenceVideoDevice, QString::fromLatin1(c.setting));
        client->mediaPart().pmVideoConferencePopup();
        const QList<QAction*> items = client->mediaPart().miVCVideoSourceList->actions();
        ASSERT_EQ(items.size(), 4);
        EXPECT_TRUE(items[1]->isSeparator());
        EXPECT_EQ(items[2]->text(), QStringLiteral("Test camera 1"));
        EXPECT_EQ(items[3]->text(), QStringLiteral("Test camera 2"));
        for (int i = 2; i < 4; ++i)
            EXPECT_EQ(items[i]->isChecked(), i == c.checked) << c.setting << " item " << i;
    }
    client->shellSettingsPart().MainSettingsStore().Change()->ConferenceVideoDevice.clear();
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    ASSERT_TRUE(VideoConfCapture.Running);
    ASSERT_EQ(CameraOfTheNextPictures(), 0);
    client->mediaPart().pmVideoConferencePopup();
    client->mediaPart().VideoSourceItemClick(3);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceVideoDevice, QStringLiteral("Test camera 2"));
    EXPECT_TRUE(VideoConfCapture.Running);
    EXPECT_EQ(CameraOfTheNextPictures(), 1) << "the running camera was swapped";
    client->mediaPart().VideoSourceItemClick(4);  // no device there: nothing
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ConferenceVideoDevice, QStringLiteral("Test camera 2"));
}

// Without a camera the desktop timer drives the pictures while the device controller, on its own
// faster timer, keeps asking for it: both run for real here, and the desktop timer must still
// fire. No screen is needed: without one the desktop pictures go out empty, but they go out.
TEST_F(ConferenceCapture, WithoutACameraTheDesktopTimerKeepsTicksBesideTheDeviceController)
{
    ConferenceRecordFields f;
    f.desktopRate = 5;  // a desktop picture on every tick
    VideoConfCapture.Backend = CameraBackend::TestNoDevice;
    JoinConference(f);
    client->mediaPart().btVideoConferenceStartRecordClick();
    ASSERT_TRUE(client->mediaPart().ConferenceCameraOff);
    ASSERT_TRUE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    client->mediaPart().btVideoConferenceSendDesktopClick();
    ASSERT_TRUE(client->mediaPart().tmVideoConferenceOnlySendDesktop->isActive());
    ASSERT_TRUE(PumpUntil([&] { return Speaker(1).size() >= 5; }, 10000))
        << "desktop pictures within 10 s: " << Speaker(1).size();
    EXPECT_TRUE(client->mediaPart().tmVideoConferenceDeviceController->isActive());
    EXPECT_TRUE(Speaker(0).empty()) << "no camera pictures while the desktop is the source";
    // The desktop no longer the source: the device controller's empty frames make (empty) speaker
    // pictures instead. One made before the switch may still be under way; the pictures are made
    // one at a time, in order, so once a picture of the camera's kind has gone out every later one
    // is of that kind.
    client->mediaPart().btVideoConferenceSendDesktopClick();
    ASSERT_TRUE(PumpUntil([&] { return !Speaker(0).empty(); }, 10000)) << "no speaker pictures after the switch";
    sent.clear();
    ASSERT_TRUE(PumpUntil([&] { return Speaker(0).size() >= 2; }, 10000)) << "no speaker pictures after the switch";
    EXPECT_TRUE(Speaker(1).empty()) << "a desktop picture after the desktop stopped being the source";
    // And the desktop timer, which has nothing left to do, ends at its next tick.
    EXPECT_TRUE(PumpUntil([&] { return !client->mediaPart().tmVideoConferenceOnlySendDesktop->isActive(); }, 5000))
        << "the desktop timer still runs without the desktop as the source";
}

TEST_F(ConferenceCapture, TheDesktopGoesOutScaledWithThePointerAndWhiteBehindTheFullScreenView)
{
    testx11::VirtualDisplay display;
    if (!display.Start(QSize(800, 600)))
        GTEST_SKIP() << "no Xvfb";
    testx11::ThisProcessOnDisplay scope(display);
    // The worker's screen connection goes before the display does, whatever the test's end.
    struct StopFirst {
        TfChatClient* client;
        ~StopFirst() { client->mediaPart().StopConferenceMedia(); }
    } stopFirst{client.get()};
    display.SetBackground(qRgb(200, 40, 40));
    const unsigned long green = display.ShowColourWindow(QRect(0, 0, 400, 600), qRgb(40, 200, 40));
    display.MovePointer(QPoint(600, 150));
    VideoConfCapture.Backend = CameraBackend::TestNoDevice;
    JoinConference();
    client->mediaPart().btVideoConferenceStartRecordClick();
    ASSERT_TRUE(client->mediaPart().ConferenceCameraOff);
    client->mediaPart().btVideoConferenceSendDesktopClick();
    ASSERT_TRUE(client->mediaPart().DesktopSourceChecked());
    ASSERT_TRUE(PumpUntil([&] { return Speaker(1).size() >= 2; })) << "no desktop picture within 15 s";
    const SpeakerPicture p = Speaker(1).back();
    const QImage picture = decode(p.jpeg);
    ASSERT_EQ(picture.size(), QSize(320, 240)) << "800 x 600 scaled to the speaker size";
    const QColor left = picture.pixelColor(80, 120), right = picture.pixelColor(240, 120);
    EXPECT_GT(left.green(), 150);
    EXPECT_LT(left.red(), 90);
    EXPECT_GT(right.red(), 150);
    EXPECT_LT(right.green(), 90);
    ASSERT_EQ(p.cursor.size(), 16);
    hvDataGet cursor;
    cursor.SetData(p.cursor);
    EXPECT_DOUBLE_EQ(cursor.ReadDouble(), 0.75);
    EXPECT_DOUBLE_EQ(cursor.ReadDouble(), 0.25);

    // The full-screen view in front: the speaker's own picture would come back to him.
    fullScreen->show();
    fullScreen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen)) << "the view did not become active";
    sent.clear();
    ASSERT_TRUE(PumpUntil([&] { return Speaker(1).size() >= 2; }));
    const QImage white = decode(Speaker(1).back().jpeg);
    ASSERT_EQ(white.size(), QSize(320, 240));
    for (const QPoint at : {QPoint(80, 120), QPoint(240, 120)})
        EXPECT_EQ(white.pixelColor(at).lightness(), 255) << at.x();
    fullScreen->hide();

    // A speaker size of one pixel still gets its one-pixel desktop picture.
    sVideoConfSettings.speakerWidth = sVideoConfSettings.speakerHeight = 1;
    sent.clear();
    ASSERT_TRUE(PumpUntil([&] { return Speaker(1).size() >= 2; }));
    EXPECT_EQ(decode(Speaker(1).back().jpeg).size(), QSize(1, 1));
    display.DestroyWindow(green);
}

// A new settings record stops the running camera (to be built again for other sizes) only when
// the sizes it is built for changed: the speaker size counts while speaker pictures are on, and
// speaker pictures (0x08) are on only with the tribune (0x04); the tile size counts while they
// are off.
TEST_F(ConferenceCapture, ARecordStopsTheCameraOnlyForTheSizesItIsBuiltFor)
{
    const struct {
        const char* what;
        quint16 flags;
        QSize speaker, tile;
        bool stopped;
    } cases[] = {
        {"speaker pictures without a tribune, another speaker size", 0x01 | 0x08 | 0x10, {640, 480}, {160, 120}, false},
        {"speaker pictures with a tribune, another speaker size", 0x01 | 0x04 | 0x08 | 0x10, {640, 480}, {160, 120}, true},
        {"speaker pictures without a tribune, another tile size", 0x01 | 0x08 | 0x10, {320, 240}, {176, 144}, true},
        {"speaker pictures with a tribune, another tile size", 0x01 | 0x04 | 0x08 | 0x10, {320, 240}, {176, 144}, false},
        {"the same sizes", 0x01 | 0x08 | 0x10, {320, 240}, {160, 120}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConferenceRecordFields f;
        f.flags = c.flags;
        JoinConference(f);
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        ASSERT_TRUE(VideoConfCapture.Running);
        f.speakerWidth = c.speaker.width();
        f.speakerHeight = c.speaker.height();
        f.tileWidth = c.tile.width();
        f.tileHeight = c.tile.height();
        Settings(f);
        EXPECT_EQ(!VideoConfCapture.Running, c.stopped);
        client->mediaPart().LeaveConference(QStringLiteral("main"), true);
        client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        EXPECT_FALSE(VideoConfCapture.Running);
        Settings(ConferenceRecordFields());
    }
}

// ---- a Wayland session: the desktop source is the desktop's screen cast ----

namespace {

// The conference in a Wayland session, with the desktop portal a stand-in on a private bus.
class WaylandConferenceDesktop : public ConferenceCapture {
protected:
    FakeScreenSaver desktop;
    QByteArray waylandBefore;
    bool hadWayland = false, ready = false;
    void SetUp() override
    {
        ConferenceCapture::SetUp();
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        waylandBefore = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        ScreenCastShare::Instance().SetBusAddress(desktop.Address());
        client->shellSettingsPart().MainSettingsStore().Change()->DesktopCastRestoreToken.clear();
        ready = true;
        JoinConference();
        client->mediaPart().btVideoConferenceStartRecordClick();
    }
    void TearDown() override
    {
        if (ready) {
            client->mediaPart().StopConferenceMedia();
            ScreenCastShare::Instance().Release(ScreenCastShare::Holder::Conference);
            ScreenCastShare::Instance().Release(ScreenCastShare::Holder::Sharing);
            ScreenCastShare::Instance().SetBusAddress(QString());
            QCoreApplication::processEvents();
            hadWayland ? qputenv("WAYLAND_DISPLAY", waylandBefore) : qunsetenv("WAYLAND_DISPLAY");
        }
        ConferenceCapture::TearDown();
    }
    void ClickDesktop() { client->mediaPart().btVideoConferenceSendDesktopClick(); }
    QStringList CastMethods() const
    {
        QStringList out;
        for (const auto& call : desktop.portal.castCalls)
            out.append(call.method);
        return out;
    }
    bool Closed(int nth) const
    {
        const QString session = desktop.portal.sessions.value(nth);
        return !session.isEmpty() && desktop.portal.closed.contains(session);
    }
};

}  // namespace

// Turning the desktop on asks the desktop for its screen (the same cast a share uses, so the two
// share one); the cast runs while the conference or a share holds it, in either order.
TEST_F(WaylandConferenceDesktop, TheDesktopSourceHoldsTheDesktopsCastBesideASharing)
{
    using Holder = ScreenCastShare::Holder;
    ScreenCastShare& cast = ScreenCastShare::Instance();
    for (const bool conferenceFirst : {true, false}) {
        SCOPED_TRACE(conferenceFirst ? "the conference first" : "the sharing first");
        const int nth = desktop.portal.sessions.size();
        const auto shareAcquired = [&] {
            bool started = false;
            cast.Acquire(false, [&](ScreenCastShare::Outcome o) { started = o == ScreenCastShare::Outcome::Started; });
            return PumpUntil([&] { return started; }, 5000);
        };
        if (conferenceFirst) {
            ClickDesktop();
            ASSERT_TRUE(client->mediaPart().DesktopSourceChecked());
            ASSERT_TRUE(PumpUntil([&] { return cast.Running(); }, 5000)) << "no cast for the desktop source";
            ASSERT_TRUE(shareAcquired());
        } else {
            ASSERT_TRUE(shareAcquired());
            ClickDesktop();
            ASSERT_TRUE(cast.Running());
        }
        EXPECT_EQ(desktop.portal.sessions.size(), nth + 1) << "one cast for both";
        EXPECT_EQ(CastMethods().filter(QStringLiteral("Start")).size(), nth + 1);
        // The first to let go leaves the cast to the other.
        conferenceFirst ? ClickDesktop() : cast.Release(Holder::Sharing);
        QCoreApplication::processEvents();
        EXPECT_TRUE(cast.Running());
        EXPECT_FALSE(Closed(nth));
        conferenceFirst ? cast.Release(Holder::Sharing) : ClickDesktop();
        EXPECT_FALSE(client->mediaPart().DesktopSourceChecked());
        EXPECT_FALSE(cast.Running());
        ASSERT_TRUE(PumpUntil([&] { return Closed(nth); }, 5000)) << "the cast stayed open";
    }
    // The desktop's choice is kept for the next time, a share's or the conference's.
    EXPECT_EQ(client->shellSettingsPart().MainSettingsStore().Values().DesktopCastRestoreToken, QStringLiteral("token-1"));
}

// The desktop's dialog cancelled (or a desktop that cannot cast): the desktop is no source, as
// before the click; the next click asks again.
TEST_F(WaylandConferenceDesktop, ACancelledDialogTurnsTheDesktopSourceOffAgain)
{
    desktop.portal.cancelAt = QStringLiteral("Start");
    for (const uint answer : {1u, 2u}) {
        SCOPED_TRACE(answer);
        desktop.portal.castAnswer = answer;
        const int starts = CastMethods().filter(QStringLiteral("Start")).size();
        ClickDesktop();
        ASSERT_TRUE(client->mediaPart().DesktopSourceChecked());
        ASSERT_TRUE(PumpUntil([&] { return !client->mediaPart().DesktopSourceChecked(); }, 5000))
            << "the desktop stayed the source";
        EXPECT_EQ(CastMethods().filter(QStringLiteral("Start")).size(), starts + 1);
        EXPECT_EQ(client->mediaPart().btVideoConferenceSendDesktop->property("picture").toInt(), 1);
        EXPECT_FALSE(ScreenCastShare::Instance().Running());
        EXPECT_FALSE(ScreenCastShare::Instance().Holds(ScreenCastShare::Holder::Conference));
    }
}

// The desktop ends the cast (its indicator's stop, the monitor gone): the desktop stops being the
// source, as if its button had been pressed.
TEST_F(WaylandConferenceDesktop, TheDesktopEndingTheCastTurnsTheDesktopSourceOff)
{
    ClickDesktop();
    ASSERT_TRUE(PumpUntil([&] { return ScreenCastShare::Instance().Running(); }, 5000));
    desktop.portal.CloseSession(desktop.portal.sessions.value(0));
    ASSERT_TRUE(PumpUntil([&] { return !client->mediaPart().DesktopSourceChecked(); }, 5000))
        << "the desktop stayed the source";
    EXPECT_EQ(client->mediaPart().btVideoConferenceSendDesktop->property("picture").toInt(), 1);
    EXPECT_FALSE(ScreenCastShare::Instance().Running());
    // Turned on again, it asks the desktop again.
    ClickDesktop();
    ASSERT_TRUE(PumpUntil([&] { return ScreenCastShare::Instance().Running(); }, 5000));
    EXPECT_EQ(desktop.portal.sessions.size(), 2);
}

// The desktop turned off again while the desktop still asks: the cast, once it starts, ends at
// once instead of running on with nobody reading it (and the desktop's indicator on).
TEST_F(WaylandConferenceDesktop, TurnedOffWhileTheDesktopAsksTheDialogIsTakenDown)
{
    // The desktop's dialog stays open until the test answers it.
    desktop.portal.holdAt = QStringLiteral("Start");
    ClickDesktop();
    ASSERT_TRUE(PumpUntil([&] { return desktop.portal.Holding(); }, 5000)) << CastMethods().join(QLatin1Char(' ')).toStdString();
    ClickDesktop();
    ASSERT_FALSE(client->mediaPart().DesktopSourceChecked());
    // Nobody wants the cast any more: the dialog's request and the session are closed, nothing
    // is cast.
    ASSERT_TRUE(PumpUntil([&] { return Closed(0) && !desktop.portal.Holding(); }, 5000)) << "the dialog stayed open";
    EXPECT_EQ(desktop.portal.requestsClosed.size(), 1);
    EXPECT_FALSE(CastMethods().contains(QStringLiteral("OpenPipeWireRemote")));
    EXPECT_FALSE(ScreenCastShare::Instance().Running());
    EXPECT_FALSE(client->mediaPart().DesktopSourceChecked());
}

// A share refused at the desktop's dialog holds nothing: the conference's desktop, turned on and
// off afterwards, ends the cast it started.
TEST_F(WaylandConferenceDesktop, ARefusedShareLeavesNoHoldOnTheNextCast)
{
    desktop.portal.cancelAt = QStringLiteral("Start");
    desktop.portal.castAnswer = 1;
    bool refused = false;
    ScreenCastShare::Instance().Acquire(false, [&](ScreenCastShare::Outcome o) { refused = o == ScreenCastShare::Outcome::Refused; });
    ASSERT_TRUE(PumpUntil([&] { return refused; }, 5000));
    desktop.portal.castAnswer = 0;
    ClickDesktop();
    ASSERT_TRUE(PumpUntil([&] { return ScreenCastShare::Instance().Running(); }, 5000));
    ClickDesktop();
    EXPECT_FALSE(ScreenCastShare::Instance().Running()) << "the refused share still held the cast";
    EXPECT_TRUE(PumpUntil([&] { return Closed(1); }, 5000));
}
