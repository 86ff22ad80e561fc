// The call settings dialog: the bandwidth estimate and the quality track bar's figures, the
// device lists and what a choice in them does to the devices and to a running call, the server's
// locks.
#include "tests/media/VideoFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest/QTest>

#include <functional>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/EnforcedSettings.h"
#include "platform/IniFile.h"
#include "tests/support/SessionBodies.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// The tests change a control of the dialog and then look at three places: the stored setting, the
// device objects and the frames a running call sends. NextJpegs drops old traffic and gathers
// fresh frames, SentJpegs picks the pictures out of the datagrams, and SizeOf tells which size was
// really encoded.
class VideoFormatTest : public VideoFixture {
protected:
    void TearDown() override
    {
        // A hook may capture a test's local variable by reference, as the camera test's does, so
        // it must not stay installed after the test. The device names below belong to objects
        // shared between tests; left set, they would decide which device the next test opens.
        SetMessageBoxHook(nullptr);
        CallSoundOut.DeviceName.clear();
        CallWaveIn.DeviceId.clear();
        VideoFixture::TearDown();
    }
    // The sizes of the whole frames that reached the remote peer.
    QList<QByteArray> SentJpegs()
    {
        QList<QByteArray> out;
        // Datagrams of other kinds are passed over, so callers that wait for a number of entries
        // wait for that number of pictures.
        for (const QByteArray& d : RemoteDatagrams()) {
            const callmedia::Datagram parsed = callmedia::Parse(d);
            if (parsed.kind == callmedia::kKindVideo)
                out << parsed.body.toByteArray();
        }
        return out;
    }
    // Frames made before a change may still be on their way, so it lets 150 ms pass and throws
    // away what arrived by then. After that it collects until n frames are there or 5 seconds are
    // over. The result can hold more than n, since each poll adds whatever came, or fewer after a
    // timeout, which is why callers check the size before using last().
    QList<QByteArray> NextJpegs(int n)
    {
        testpeer::PumpFor(150);
        RemoteDatagrams();
        QList<QByteArray> got;
        testpeer::PumpUntil(
            [&] {
                got += SentJpegs();
                return got.size() >= n;
            },
            5000);
        return got;
    }
    // Bytes that do not decode give an invalid QSize, which isEmpty() reports as empty and which
    // equals no real picture size.
    static QSize SizeOf(const QByteArray& jpeg)
    {
        QImage image;
        return DecodeImageToBitmap(jpeg, image, false) ? image.size() : QSize();
    }
};

}  // namespace

TEST_F(VideoFormatTest, TheBandwidthEstimateAddsVideoAndVoice)
{
    // The position is the track bar's 0 to 100, not the stored quality of 10 to 80. In the third
    // row video is off, so 1500 is the voice share alone and its size and position do not count.
    const struct {
        int width, height, position, fps;
        bool video;
        int compression;
        int64_t bytes;
    } cases[] = {
        {640, 480, 100, 0, true, 1, 1131000},
        {320, 240, 0, 1, true, 0, 98375},
        {640, 480, 50, 0, false, 3, 1500},
        {640, 480, 0, 2, true, 2, 61333},
        {1280, 720, 43, 0, true, 1, 1696875},
        {640, 480, 0, 0, true, -1, 250000},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TfVideoFormat::EstimateBandwidth(k.width, k.height, k.position, k.fps, k.video, k.compression), k.bytes)
            << k.width << "x" << k.height << " q" << k.position << " fps entry " << k.fps;

    // The dialog shows it in its language text.
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoWidth, 640);
    // The stored values are set before show() because the dialog reads them when it appears. They
    // repeat the first row of the table: 640x480, compression 1, and quality 80, which the track
    // bar shows as position 100.
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoHeight, 480);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Compression, 1);
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Quality, 80);
    format->show();
    EXPECT_EQ(format->cbResolution->currentText(), QStringLiteral("640x480"));
    EXPECT_EQ(format->tbQuality->value(), 100);
    // The expected text is the language key followed by the formatted figure, so the check does
    // not depend on any translated wording.
    EXPECT_EQ(format->pNewtorkBandwidth->text(), QStringLiteral("Voice#39|%NAME%|") + FormatBitrate(1131000));
    // Entry 0 is "No video". With compression 3 this gives the table's 1500 again, although the
    // track bar stood at 100 here and the row has 50.
    format->cbVideoSourceDeviceList->setCurrentIndex(0);
    format->cbCompression->setCurrentIndex(3);
    EXPECT_EQ(format->pNewtorkBandwidth->text(), QStringLiteral("Voice#39|%NAME%|") + FormatBitrate(1500));
}

TEST_F(VideoFormatTest, TheQualityTrackBarAndTheSettingFollowEachOther)
{
    // The stored range 10 to 80 is spread over 0 to 100 and rounded to the nearest step: 40 gives
    // (40 - 10) * 100 / 70 = 42.86, so 43, and 79 gives 98.57, so 99. Cutting off the fraction
    // would give 42 and 98.
    const struct {
        int quality, position;
    } stored[] = {{40, 43}, {10, 0}, {80, 100}, {11, 1}, {79, 99}};
    for (const auto& k : stored)
        EXPECT_EQ(TfVideoFormat::QualityPosition(k.quality), k.position) << k.quality;
    // The way back is 10 + position * 0.7, rounded too: 43 gives 40.1, so 40, and 1 gives 10.7, so
    // 11. The rows mirror the table above, so a stored quality survives being shown and stored
    // again.
    const struct {
        int position, quality;
    } moved[] = {{100, 80}, {0, 10}, {43, 40}, {99, 79}, {1, 11}};
    for (const auto& k : moved)
        EXPECT_EQ(TfVideoFormat::QualityOfPosition(k.position), k.quality) << k.position;

    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Quality, 40);
    // The folder has to exist before the dialog closes and writes into it. It also gives the check
    // for a missing Main.ini its meaning: the file is absent because nothing wrote it, not because
    // there was no place for it.
    ASSERT_TRUE(QDir(c.foundationPart().DataFolder).mkpath(QStringLiteral("Config")));
    format->show();
    EXPECT_EQ(format->tbQuality->value(), 43);
    EXPECT_EQ(format->seQuality->value(), 43);
    // The track bar is moved first and the number box second, so the link between them is tested
    // in both directions. Each move must also store the converted quality, 80 for position 100 and
    // 10 for position 0.
    format->tbQuality->setValue(100);
    EXPECT_EQ(format->seQuality->value(), 100);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Quality, 80);
    format->seQuality->setValue(0);
    EXPECT_EQ(format->tbQuality->value(), 0);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Quality, 10);
    EXPECT_FALSE(QFile::exists(c.foundationPart().DataFolder + QStringLiteral("Config/Main.ini"))) << "not written while the dialog is open";
    // Closing writes it.
    format->close();
    // The file is read with a separate reader, so the value comes from disk and not from the
    // settings in memory. The default of -1 is no valid quality, so a missing file or key fails
    // the check.
    TMemIniFile ini(c.foundationPart().DataFolder + QStringLiteral("Config/Main.ini"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("VideoStream"), QStringLiteral("Quality"), -1), 10);
}

TEST_F(VideoFormatTest, TheChosenMicrophoneIsTheOneTheCallOpens)
{
    // The setting holds a device id, not a list position: id -1 is entry 0 and goes with an empty
    // DeviceId, while id 0 is entry 1. The stored 5 matches no id, so the last entry is taken and
    // the setting itself is rewritten to 0.
    const struct {
        int stored;
        int entry;
        int storedAfter;
        QByteArray device;
    } cases[] = {
        {-1, 0, -1, QByteArray()},
        {0, 1, 0, kTestAudioInputId},
        {5, 1, 0, kTestAudioInputId},  // gone: the last one listed takes its place
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DeviceIn, k.stored);
        format->FillWaveInList();
        EXPECT_TRUE(format->cbWaveInDevice->isEnabled());
        // WaveInIds runs parallel to the entries of the combo box; the id at the chosen index is
        // what gets stored.
        EXPECT_EQ(format->WaveInIds, (QList<int>{-1, 0}));
        EXPECT_EQ(format->cbWaveInDevice->currentIndex(), k.entry);
        EXPECT_EQ(c.shellSettingsPart().MainSettings().DeviceIn, k.storedAfter);
        EXPECT_EQ(CallWaveIn.DeviceId, k.device);
    }
    // Choosing in the list stores it and gives it to the microphone.
    format->show();
    // The loop above ended on entry 1, so going to 0 and then back to 1 makes two real changes. A
    // combo box sends no change signal when it is set to the index it already has.
    format->cbWaveInDevice->setCurrentIndex(0);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().DeviceIn, -1);
    EXPECT_TRUE(CallWaveIn.DeviceId.isEmpty());
    format->cbWaveInDevice->setCurrentIndex(1);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().DeviceIn, 0);
    EXPECT_EQ(CallWaveIn.DeviceId, QByteArray(kTestAudioInputId));
    format->close();

    // No microphone at all: the list is off and the call opens none.
    CallWaveIn.Backend = AudioBackend::TestNoDevice;
    format->FillWaveInList();
    EXPECT_FALSE(format->cbWaveInDevice->isEnabled());
    EXPECT_EQ(format->cbWaveInDevice->count(), 0);
    // The list was refilled without a device first, and the call is started afterwards, so this
    // shows that a call begun in that state comes up without opening a microphone.
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    EXPECT_FALSE(CallWaveIn.IsOpen());
}

TEST_F(VideoFormatTest, TheChosenSpeakersAreTheOnesTheCallPlaysOn)
{
    format->show();
    ASSERT_EQ(format->SoundOutputDevices.size(), 2);
    EXPECT_TRUE(format->SoundOutputDevices[0].module.isEmpty()) << "the system's default device first";
    EXPECT_EQ(format->cbWaveOutDevice->currentIndex(), 0);
    // A peer's voice is playing on the default device.
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    // Opens a playing slot for ben by hand, so that there is something for the change of device to
    // close.
    CallSoundOut.PrepareSlot(ben, 32000, 0, 640, 16);
    ASSERT_TRUE(CallSoundOut.AnySlotOpen());
    format->cbWaveOutDevice->setCurrentIndex(1);
    EXPECT_EQ(CallSoundOut.DeviceName, QByteArray(kTestAudioOutputId));
    EXPECT_EQ(c.shellSettingsPart().MainSettings().DeviceOut, QLatin1String(kTestAudioOutputId));
    EXPECT_FALSE(CallSoundOut.AnySlotOpen()) << "the next voice opens the new device";
    // Choosing a device stores its name and closes the open slots but opens nothing itself. The
    // new name takes effect at the next PrepareSlot, so OpenedDevice can be compared only after
    // this call.
    CallSoundOut.PrepareSlot(ben, 32000, 0, 640, 16);
    EXPECT_EQ(CallSoundOut.OpenedDevice(), QByteArray(kTestAudioOutputId));
    format->close();
    format->show();
    EXPECT_EQ(format->cbWaveOutDevice->currentIndex(), 1) << "the dialog shows the device in use";
    // A program started with a stored choice plays on it from the start.
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DeviceOut, QStringLiteral("speakers-from-last-run"));
    // Constructing the dialog is enough to hand the stored name to the sound output; it is never
    // shown here. The setting must therefore be loaded before the dialog is created. The name is
    // passed on although it is not one of the devices listed above.
    TfVideoFormat another;
    EXPECT_EQ(CallSoundOut.DeviceName, QByteArray("speakers-from-last-run"));
}

TEST_F(VideoFormatTest, VoiceSettingsAreStoredAndReachTheMicrophone)
{
    format->show();
    format->cbCompression->setCurrentIndex(3);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Compression, 3);
    EXPECT_EQ(CallWaveIn.Compression, 3);
    // The track bar counts steps while the setting holds milliseconds. Both positions tested fit
    // (position + 1) * 50: 4 gives 250 and 0 gives 50, so the lowest step is still a delay and not
    // zero.
    format->tbDelay->setValue(4);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Delay, 250);
    EXPECT_EQ(CallWaveIn.Delay, 250);
    EXPECT_EQ(format->lbDelay->text(), QStringLiteral("250ms"));
    format->tbDelay->setValue(0);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Delay, 50);
    EXPECT_EQ(format->lbDelay->text(), QStringLiteral("50ms"));
    // The state is read first because click() toggles the box; the test then holds whichever way
    // the setting starts.
    const bool before = c.shellSettingsPart().MainSettings().AudioPreprocessEnabled;
    format->cbPreprocess->click();
    EXPECT_EQ(c.shellSettingsPart().MainSettings().AudioPreprocessEnabled, !before);
    EXPECT_EQ(CallPreprocess.Enabled, !before);
    format->close();
    // Shown again: the stored values.
    format->show();
    EXPECT_EQ(format->tbDelay->value(), 0);
    EXPECT_EQ(format->cbCompression->currentIndex(), 3);
}

TEST_F(VideoFormatTest, ChoosingACameraResetsItsColourSpaceAndNoVideoSwitchesVideoOff)
{
    // The camera source is set before show(), which fills the list from it. Two cameras and the
    // leading "No video" make the three entries, so index 2 is the second camera.
    format->Cameras = CameraBackend::TestTwoCameras;
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ColorRange, CameraSubtypeRgb32());
    format->show();
    EXPECT_EQ(format->cbVideoSourceDeviceList->count(), 3);
    EXPECT_EQ(format->cbVideoSourceDeviceList->itemText(0), QStringLiteral("No video"));
    EXPECT_EQ(format->cbColorRange->currentText(), QStringLiteral("RGB32")) << "the stored colour space";
    EXPECT_TRUE(format->btSettings->isEnabled()) << "the chosen camera's own settings";
    format->cbVideoSourceDeviceList->setCurrentIndex(2);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().VideoStreamDevice, QStringLiteral("Test camera 2"));
    // The setting now means any colour space, while the list shows the YUY2 that the camera offers
    // by itself. What is displayed and what is stored differ until the user picks an entry.
    EXPECT_TRUE(IsAnyCameraSubtype(c.shellSettingsPart().MainSettings().ColorRange));
    EXPECT_EQ(format->cbColorRange->currentText(), QStringLiteral("YUY2")) << "the camera's own";
    EXPECT_TRUE(format->cbResolution->isEnabled());
    // Entry 0 is already the current one, so choosing it directly would change nothing. Going to
    // entry 1 first makes the return to 0 a real choice, which must store YUY2 itself and not
    // leave "any" in place.
    format->cbColorRange->setCurrentIndex(1);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().ColorRange, CameraSubtypeRgb32());
    format->cbColorRange->setCurrentIndex(0);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().ColorRange, CameraSubtypeYuy2()) << "the first colour space is a choice too";
    format->cbVideoSourceDeviceList->setCurrentIndex(0);
    EXPECT_FALSE(c.shellSettingsPart().MainSettings().VideoStreamEnabled);
    EXPECT_EQ(format->cbColorRange->count(), 0);
    EXPECT_EQ(format->cbResolution->count(), 0);
    EXPECT_FALSE(format->cbResolution->isEnabled());
    EXPECT_FALSE(format->tbQuality->isEnabled());
    // The number box is made read-only where the track bar is disabled, so isEnabled() would not
    // tell the state of both.
    EXPECT_TRUE(format->seQuality->isReadOnly());
    format->close();
    format->show();
    EXPECT_EQ(format->cbVideoSourceDeviceList->currentIndex(), 0) << "video stays off";

    sShownMessageBox shown;
    SetMessageBoxHook([&](const sShownMessageBox& box) {
        shown = box;
        return mbResultOK;
    });
    // Index -1 means that no entry is chosen at all, not even "No video". The click handler is
    // called directly because a disabled button would ignore a click; with no camera to open it
    // must answer with the error box.
    format->cbVideoSourceDeviceList->setCurrentIndex(-1);
    format->btSettingsClick();
    EXPECT_EQ(shown.text, QStringLiteral("Error 625"));
}

TEST_F(VideoFormatTest, TheDialogsChoicesChangeWhatARunningCallSends)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    format->show();
    QList<QByteArray> jpegs = NextJpegs(2);
    ASSERT_GE(jpegs.size(), 2);
    EXPECT_EQ(SizeOf(jpegs.last()), QSize(320, 240));

    // A size is looked up by its text, since its place in the list depends on what the camera
    // offers. If it were missing, findText would give -1 and the check of the stored width would
    // fail.
    format->cbResolution->setCurrentIndex(format->cbResolution->findText(QStringLiteral("160x120")));
    EXPECT_EQ(c.shellSettingsPart().MainSettings().VideoWidth, 160);
    EXPECT_TRUE(video->GraphRunning()) << "the camera was started again";
    jpegs = NextJpegs(2);
    ASSERT_GE(jpegs.size(), 2);
    EXPECT_EQ(SizeOf(jpegs.last()), QSize(160, 120));

    format->cbColorRange->setCurrentIndex(format->cbColorRange->findText(QStringLiteral("RGB32")));
    // A received picture does not tell which colour space the camera delivered, so the capture
    // graph is asked for its current format.
    EXPECT_EQ(video->CaptureGraph()->CurrentFormat().subtype, CameraSubtypeRgb32());

    // The quality: the next frames are encoded with it.
    auto meanSize = [&](int n) {
        const QList<QByteArray> got = NextJpegs(n);
        qint64 total = 0;
        for (const QByteArray& j : got)
            total += j.size();
        return got.isEmpty() ? 0 : total / got.size();
    };
    // Positions 100 and 0 stand for qualities 80 and 10. One frame is waited for after each move
    // before the mean of at least three is taken, so that pictures encoded with the former quality
    // do not enter it. Only the ratio is checked, as exact sizes depend on the picture and the
    // encoder.
    format->tbQuality->setValue(100);
    NextJpegs(1);
    const qint64 best = meanSize(3);
    format->tbQuality->setValue(0);
    NextJpegs(1);
    const qint64 worst = meanSize(3);
    EXPECT_GT(best, 2 * worst) << best << " bytes at quality 80, " << worst << " at 10";

    format->cbFPS->setCurrentIndex(2);
    EXPECT_EQ(c.shellSettingsPart().MainSettings().FPSIndx, 2);
    jpegs = NextJpegs(2);
    EXPECT_GE(jpegs.size(), 2);
}

TEST_F(VideoFormatTest, TheServersSettingsLockTheirControlsAndReachARunningCall)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    format->show();
    // The control must be free beforehand, or finding it disabled later would prove nothing about
    // the command.
    ASSERT_TRUE(format->cbResolution->isEnabled());
    // Each entry carries an id, a number and a text. Judging by the effects below, 10320 uses the
    // text for the picture size and 10300 the number for the compression. The 0 at the end is the
    // exit byte, which makes the command whole.
    Dispatch(92, Command92({{10320, 0, QStringLiteral("640x480")}, {10300, 3, {}}}, 0));
    EXPECT_EQ(c.shellSettingsPart().MainSettings().VideoWidth, 640);
    EXPECT_TRUE(format->ResolutionLocked);
    EXPECT_FALSE(format->cbResolution->isEnabled());
    EXPECT_FALSE(format->cbCompression->isEnabled());
    EXPECT_EQ(CallWaveIn.Compression, 3) << "the microphone takes the imposed compression";
    const QList<QByteArray> jpegs = NextJpegs(2);
    ASSERT_GE(jpegs.size(), 2);
    EXPECT_EQ(SizeOf(jpegs.last()), QSize(640, 480)) << "the call sends the imposed size at once";
    // Another camera does not free the locked control.
    format->Cameras = CameraBackend::TestTwoCameras;
    // The list is filled again while the dialog stays open. Choosing a camera normally enables the
    // size list, so the lock has to be honoured there as well; the frame rate was not named in the
    // command and stays free.
    format->FillCameraList();
    format->cbVideoSourceDeviceList->setCurrentIndex(2);
    EXPECT_FALSE(format->cbResolution->isEnabled());
    EXPECT_TRUE(format->cbFPS->isEnabled());
    // The next command frees them.
    Dispatch(92, Command92({}, 0));
    // A command replaces the former set of locks and does not add to it, so one without entries
    // releases both controls.
    EXPECT_FALSE(format->ResolutionLocked);
    EXPECT_TRUE(format->cbResolution->isEnabled());
    EXPECT_TRUE(format->cbCompression->isEnabled());
}

// A command whose body ends before its exit byte changes the settings and locks the controls, but
// a running call's picture is not made again for them.
TEST_F(VideoFormatTest, ACommandWithoutItsExitByteDoesNotRemakeARunningCallsPicture)
{
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    format->show();
    const QSize before = SizeOf(NextJpegs(1).value(0));
    ASSERT_FALSE(before.isEmpty());
    // The imposed size must differ from the one being sent, or an unchanged picture would look the
    // same as a remade one. A call sending 320x240 gets 640x480 imposed, and one sending 640 wide
    // gets 320x240.
    const QString imposed = before.width() == 640 ? QStringLiteral("320x240") : QStringLiteral("640x480");
    Dispatch(92, Command92({{10320, 0, imposed}}));
    EXPECT_EQ(QStringLiteral("%1x%2").arg(c.shellSettingsPart().MainSettings().VideoWidth).arg(c.shellSettingsPart().MainSettings().VideoHeight),
              imposed);
    EXPECT_FALSE(format->cbResolution->isEnabled());
    const QList<QByteArray> jpegs = NextJpegs(2);
    ASSERT_GE(jpegs.size(), 2);
    EXPECT_EQ(SizeOf(jpegs.last()), before) << "the picture is made again only after a whole command";
}

// The button for the camera's own settings is enabled exactly while a camera is chosen: after
// another camera, "No video", the server's locks coming and going and the language applied.
TEST_F(VideoFormatTest, TheCameraSettingsButtonIsEnabledWhileACameraIsChosen)
{
    format->Cameras = CameraBackend::TestTwoCameras;
    Answered(QStringLiteral("ben"), remote.localPort());
    video->ShowCallWindow();
    format->show();
    // The steps run in order on one dialog and one call, each starting from the state the last one
    // left: "a camera again" needs the "no video" before it, and the lock must be set before it
    // can be freed.
    const struct {
        const char* what;
        std::function<void()> step;
        bool cameraControls;
    } steps[] = {
        {"the first camera", [&] { format->cbVideoSourceDeviceList->setCurrentIndex(1); }, true},
        {"the second camera", [&] { format->cbVideoSourceDeviceList->setCurrentIndex(2); }, true},
        {"no video", [&] { format->cbVideoSourceDeviceList->setCurrentIndex(0); }, false},
        {"a camera again", [&] { format->cbVideoSourceDeviceList->setCurrentIndex(1); }, true},
        {"the server locks the size", [&] { Dispatch(92, Command92({{10320, 0, QStringLiteral("640x480")}}, 0)); }, true},
        {"and frees it", [&] { Dispatch(92, Command92({}, 0)); }, true},
        {"the language", [&] { format->ApplyLanguage(); }, true},
        {"the lists again", [&] { format->FillCameraList(); }, true},
        {"shown again", [&] { format->close(); format->show(); }, true},
        {"no video, shown again", [&] { format->cbVideoSourceDeviceList->setCurrentIndex(0); format->close(); format->show(); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        // The colour list goes with the button here. A lock on the size touches neither, so both
        // stay enabled through that step.
        EXPECT_EQ(format->cbColorRange->isEnabled(), s.cameraControls);
        EXPECT_EQ(format->btSettings->isEnabled(), s.cameraControls);
    }
}
