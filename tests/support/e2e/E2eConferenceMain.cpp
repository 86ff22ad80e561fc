// One real client, started through the program's own entry with its own profile folder, run by
// a script for the end-to-end test of a conference of three clients in the channel "main" of the
// test server (the server's settings: a tribune, open microphones and participant pictures):
//
//     halvenor-e2e-conference <server address> <own name> <profile folder>/ <role> <Hz> <level>
//                             <first's name> <second's name> [Hz...]
//
// Each client's microphone is the test backend's tone of that frequency and level. Roles:
//   first    joins the conference with the panel's connect button and takes the tribune with the
//            speak button ("speaking"); waits until the tribune went to the second and then to the
//            listener ("speaker: <name>" each time); leaves with the leave button ("left"), joins
//            again ("joined again") and listens until the second's voice is played again ("heard
//            <name> again");
//   second   joins, waits until the first speaks and is heard, takes the tribune ("took the
//            tribune"), then waits until the first left and came back ("<name> left", "<name>
//            came back"); meanwhile, while the listener holds the tribune, prints the colour near
//            the top left corner of the listener's picture in the speaker panel each time it
//            changes ("speaker picture of <name>: #rrggbb");
//   listen   joins with the microphone muted by a click on the level image, waits until the
//            second holds the tribune ("speaker: <name>"), listens until both others are played, prints what each speaker's slot played ("heard <name>: <Hz>
//            <rms>") and which share of the two slots mixed lies at each frequency given after the
//            level ("mixed <Hz>: <share>"),
//            the tiles it shows ("tile <name>: audio <0|1>"), the test camera's code in the second's
//            picture in the speaker panel ("speaker picture: camera <n>") and that it moves on
//            ("speaker picture moves"), then takes the tribune itself and waits until the first
//            left and came back;
//   listen-desktop  the same, but once it holds the tribune it makes the desktop its picture
//            with the panel's desktop button ("sending the desktop"); it has no camera, so the
//            desktop goes out on the desktop timer.
// With HALVENOR_E2E_SHOTS naming a folder, the listener keeps a picture of its main window showing
// the second's camera (conference_camera_speaker.png) and the second one each time the
// listener's picture changed (conference_listener_speaker_<n>.png).
// Each line the test looks at is printed; a step that does not happen in time is printed ("step
// failed: ...") and the program ends with 1.
#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/media/MediaPicture.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/media/hvVideoConfWaveIn.h"
#include "platform/DirectSoundOut.h"
#include "platform/TestCameraPattern.h"
#include "tests/support/TestPeer.h"
#include "tests/support/ToneAnalysis.h"
#include "tests/support/e2e/E2eScript.h"
#include "client/parts/ChatLines.h"
#include "client/media/MediaPart.h"

namespace {

struct Options {
    QString server, me, profile, role;
    double hz = 0;
    int level = 0;
    QString first, second;  // who speaks first and who takes the tribune second
    QList<double> probes;   // the listener's: frequencies to look for in the mixture
};
Options opt;
using namespace e2e;

const QString kMain = QStringLiteral("main");

void say(const QString& line)
{
    std::printf("%s: %s\n", qPrintable(opt.me), qPrintable(line));
    std::fflush(stdout);
}

TfChatClient& c() { return *fChatClient; }

const hvChannels::sChans* mainChannel()
{
    const int i = Channels.FindByName(kMain);
    return i >= 0 ? Channels.Items[size_t(i)].get() : nullptr;
}

QString speaker() { return mainChannel() ? mainChannel()->Speaker : QString(); }

// The sound a speaker's playback slot played so far, cut into whole halves that carried sound.
QList<QByteArray> heardFrom(const QString& name)
{
    const int slot = VideoConfAudioOut.FindSpeaker(name);
    if (slot < 0)
        return {};
    const int half = ConferenceSoundOut.SlotHalfBytes(slot);
    return half > 0 ? tone::SoundBlocks(ConferenceSoundOut.TestPlayed(slot), half) : QList<QByteArray>();
}

// The share of a mixture's power at one frequency (a Goertzel filter over the whole stretch).
double powerAt(const std::vector<double>& samples, double hz, int rate)
{
    const double w = 2 * std::numbers::pi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double x : samples) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (samples.size() * samples.size());
}

// The test camera's code in the speaker panel's picture: the speaker's picture is fitted into the
// panel and centred there.
bool speakerPictureCode(uint32_t& counter, int& camera)
{
    const QImage& shown = c().mediaPart().imSpeakerFrame->Picture();
    const QSize size = FitPictureSize(sVideoConfSettings.speakerWidth, sVideoConfSettings.speakerHeight, 0, shown.width(),
                                      shown.height());
    if (size.width() < 1 || size.height() < 1)
        return false;
    const QRect rect(QPoint((shown.width() - size.width()) / 2, (shown.height() - size.height()) / 2), size);
    return ReadTestCameraFrame(shown.copy(rect), counter, camera);
}

// The colour of the speaker panel's picture a tenth of the way in from its top left corner (clear
// of the pointer drawn on a desktop and of the name in the lower right corner).
bool speakerPictureColour(QColor& colour)
{
    const QImage& shown = c().mediaPart().imSpeakerFrame->Picture();
    const QSize size = FitPictureSize(sVideoConfSettings.speakerWidth, sVideoConfSettings.speakerHeight, 0, shown.width(),
                                      shown.height());
    if (size.width() < 10 || size.height() < 10)
        return false;
    const QPoint corner((shown.width() - size.width()) / 2, (shown.height() - size.height()) / 2);
    colour = shown.pixelColor(corner + QPoint(size.width() / 10, size.height() / 10));
    return true;
}

// Keeps a picture of the main window in the folder the test names, if any.
void keepShot(const QString& file)
{
    const QString folder = qEnvironmentVariable("HALVENOR_E2E_SHOTS");
    if (!folder.isEmpty())
        c().grab().toImage().save(folder + QLatin1Char('/') + file);
}

void joinConference()
{
    VideoConfWaveIn.TestToneFrequency = opt.hz;
    VideoConfWaveIn.TestToneAmplitude = opt.level;
    step("the conference is offered", [] {
        return c().chatLines().CurrentChatWindowName() == kMain && c().mediaPart().ChannelHasConference(kMain) && c().mediaPart().btVideoConferenceConnect &&
               !c().mediaPart().btVideoConferenceConnect->isHidden() && c().mediaPart().btVideoConferenceConnect->isEnabled();
    });
    if (exitCode != 0)
        return;
    QTest::mouseClick(c().mediaPart().btVideoConferenceConnect, Qt::LeftButton);
    step("the conference is joined", [] { return mainChannel() && mainChannel()->ConferenceJoined; });
}

void takeTribune()
{
    step("the speak button is ready", [] { return c().mediaPart().SpeakButtonReady(); });
    if (exitCode != 0)
        return;
    QTest::mouseClick(c().mediaPart().btVideoConferenceStartRecord, Qt::LeftButton);
    step("the server gave the tribune", [] { return mainChannel()->ConferenceSpeaking && speaker() == opt.me; });
}

// Whether the user's tile shows the user-icon placeholder, that is no picture of his since it was
// last reset: a participant's tile is reset when the server says that he left the conference.
bool tileShowsPlaceholder(const QString& name)
{
    const int i = UserListVideo.FindByName(name);
    const QImage& icon = UserListVideo.UserIconPicture;
    if (i < 0 || icon.width() < 1 || icon.height() < 2)
        return false;
    // The icon's last row lies under the caption strip's border.
    const QRect area(0, 0, icon.width(), icon.height() - 1);
    const QImage shown = UserListVideo.Tiles[size_t(i)]->picture->Picture();
    return shown.copy(area).convertToFormat(QImage::Format_RGB32) == icon.copy(area).convertToFormat(QImage::Format_RGB32);
}

// Waits until the first left the conference and came back; watch runs on every look meanwhile.
// Her voice stopping alone does not tell that she left: a client busy for longer than twice the
// audio buffer drops a speaker whose sound waits unread, and plays him again a moment later. So
// she counts as gone once the listener holds the tribune (she leaves only after that), the
// server's word of her leaving reset her tile and her voice stopped; after that nothing of hers
// comes until she joined again.
void waitLeftAndBack(const QString& name, const std::function<void()>& watch = [] {})
{
    // As long a wait for the listener's turn as hers for him.
    step("the listener holds the tribune", [&] {
        watch();
        const QString s = speaker();
        return !s.isEmpty() && s != opt.first && s != opt.second;
    }, 180000);
    step("the first left", [&] {
        watch();
        return tileShowsPlaceholder(name) && VideoConfAudioOut.FindSpeaker(name) < 0;
    });
    if (exitCode != 0) {
        say(QStringLiteral("tile of %1: %2, slot %3")
                .arg(name)
                .arg(UserListVideo.FindByName(name) < 0 ? QStringLiteral("none")
                     : tileShowsPlaceholder(name)        ? QStringLiteral("placeholder")
                                                         : QStringLiteral("a picture"))
                .arg(VideoConfAudioOut.FindSpeaker(name)));
        return;
    }
    say(name + QStringLiteral(" left"));
    step("the first came back", [&] {
        watch();
        return heardFrom(name).size() >= 2;
    });
    if (exitCode == 0) {
        say(name + QStringLiteral(" came back"));
    } else {
        const int slot = VideoConfAudioOut.FindSpeaker(name);
        say(QStringLiteral("slot of %1: %2, played %3 bytes").arg(name).arg(slot).arg(slot >= 0 ? ConferenceSoundOut.TestPlayed(slot).size() : -1));
    }
}

void firstScript()
{
    joinConference();
    takeTribune();
    if (exitCode == 0)
        say(QStringLiteral("speaking"));
    // The tribune goes to the second, then to the listener.
    QString listener;
    step("the second takes the tribune", [] { return speaker() == opt.second; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("speaker: ") + opt.second);
    // The listener takes it only after hearing both speakers and seeing the second's picture move,
    // which on a loaded machine under the sanitizers takes longer than one step usually may.
    step("the listener takes the tribune", [&] {
        if (!speaker().isEmpty() && speaker() != opt.me && speaker() != opt.second)
            listener = speaker();
        return !listener.isEmpty();
    }, 180000);
    if (exitCode != 0)
        return;
    say(QStringLiteral("speaker: ") + listener);
    QTest::mouseClick(c().mediaPart().btVideoConferenceDisconnect, Qt::LeftButton);
    step("the conference is left", [] { return !mainChannel()->ConferenceJoined && !VideoConfWaveIn.IsOpen(); });
    if (exitCode != 0)
        return;
    say(QStringLiteral("left"));
    // Long enough for the others to drop the silent speaker (twice the buffer and 50 ms).
    testpeer::PumpFor(1500);
    QTest::mouseClick(c().mediaPart().btVideoConferenceConnect, Qt::LeftButton);
    step("the conference is joined again", [] { return mainChannel()->ConferenceJoined && VideoConfWaveIn.IsOpen(); });
    if (exitCode != 0)
        return;
    say(QStringLiteral("joined again"));
    step("the second is heard again", [] { return heardFrom(opt.second).size() >= 3; });
    if (exitCode == 0)
        say(QStringLiteral("heard %1 again").arg(opt.second));
}

void secondScript()
{
    joinConference();
    step("the first speaks and is heard", [] { return speaker() == opt.first && heardFrom(opt.first).size() >= 2; });
    if (exitCode != 0)
        return;
    takeTribune();
    if (exitCode == 0)
        say(QStringLiteral("took the tribune"));
    // The listener takes the tribune meanwhile: what his pictures show here, each change once
    // (JPEG's small differences between pictures of one scene aside).
    QColor last;
    int shots = 0;
    const auto watchListener = [&] {
        const QString s = speaker();
        if (s.isEmpty() || s == opt.me || s == opt.first || c().mediaPart().ShownSpeaker != s)
            return;
        QColor now;
        if (!speakerPictureColour(now))
            return;
        if (last.isValid() && std::abs(now.red() - last.red()) <= 24 && std::abs(now.green() - last.green()) <= 24 &&
            std::abs(now.blue() - last.blue()) <= 24)
            return;
        last = now;
        say(QStringLiteral("speaker picture of %1: %2").arg(s, now.name()));
        keepShot(QStringLiteral("conference_listener_speaker_%1.png").arg(++shots));
    };
    waitLeftAndBack(opt.first, watchListener);
    // The first listens for this voice after coming back.
    testpeer::PumpFor(1500);
}

void listenScript()
{
    joinConference();
    if (exitCode != 0)
        return;
    QTest::mouseClick(c().mediaPart().imSoundLevel, Qt::LeftButton);
    step("the microphone is muted", [] { return c().mediaPart().ConferenceMicMuted && !VideoConfWaveIn.IsOpen(); });
    // The first speaks from the start; the second takes the tribune once he heard her, and both
    // microphones stay open.
    const QString first = opt.first, second = opt.second;
    step("the second holds the tribune", [] { return speaker() == opt.second; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("speaker: ") + second);
    // About a second and a half of each. The first blocks are left out: what was on its way when
    // this client joined is the middle of a stream its decoders did not start with; the speakers
    // begin new streams as soon as they hear of the join.
    constexpr int kSkipped = 3;
    QList<QByteArray> a, b;
    step("both speakers are played", [&] {
        a = heardFrom(first);
        b = heardFrom(second);
        return a.size() >= kSkipped + 9 && b.size() >= kSkipped + 9;
    });
    if (exitCode != 0) {
        for (const QString& name : {first, second}) {
            const int slot = VideoConfAudioOut.FindSpeaker(name);
            say(QStringLiteral("slot of %1: %2, played %3 bytes in %4 blocks")
                    .arg(name)
                    .arg(slot)
                    .arg(slot >= 0 ? ConferenceSoundOut.TestPlayed(slot).size() : -1)
                    .arg(heardFrom(name).size()));
        }
        return;
    }
    const int rate = ConferenceSoundOut.SlotSampleRate(VideoConfAudioOut.FindSpeaker(first));
    for (const auto& [name, blocks] : {std::pair{first, a}, std::pair{second, b}})
        for (qsizetype i = kSkipped; i < blocks.size(); ++i)
            say(QStringLiteral("heard %1: %2 %3")
                    .arg(name)
                    .arg(tone::Frequency(blocks[i], rate), 0, 'f', 1)
                    .arg(tone::Rms(blocks[i]), 0, 'f', 1));
    // The two slots as the sound system mixes them: sample by sample added.
    std::vector<double> mixed;
    for (qsizetype i = kSkipped; i < std::min(a.size(), b.size()); ++i) {
        const std::vector<int16_t> sa = tone::Samples(a[i]), sb = tone::Samples(b[i]);
        for (size_t k = 0; k < std::min(sa.size(), sb.size()); ++k)
            mixed.push_back(double(sa[k]) + double(sb[k]));
    }
    for (const double hz : opt.probes) {
        double total = 0;
        for (double x : mixed)
            total += x * x;
        total /= std::max<size_t>(1, mixed.size());
        say(QStringLiteral("mixed %1: %2").arg(hz, 0, 'f', 0).arg(2 * powerAt(mixed, hz, rate) / std::max(1.0, total), 0, 'f', 3));
    }
    for (const QString& name : {first, second, opt.me}) {
        const int i = UserListVideo.FindByName(name);
        say(QStringLiteral("tile %1: %2").arg(name, i < 0 ? QStringLiteral("none")
                                                          : QStringLiteral("audio %1").arg(UserListVideo.Tiles[size_t(i)]->audioActive ? 1 : 0)));
    }
    uint32_t counter = 0, later = 0;
    int camera = -1;
    step("the speaker's camera picture is shown", [&] { return speakerPictureCode(counter, camera); });
    if (exitCode != 0)
        return;
    say(QStringLiteral("speaker picture: camera %1").arg(camera));
    step("the speaker's picture moves on", [&] { return speakerPictureCode(later, camera) && later != counter; });
    if (exitCode != 0)
        return;
    say(QStringLiteral("speaker picture moves"));
    keepShot(QStringLiteral("conference_camera_speaker.png"));
    takeTribune();
    if (exitCode == 0)
        say(QStringLiteral("took the tribune"));
    if (exitCode == 0 && opt.role == QLatin1String("listen-desktop")) {
        step("the desktop button is offered", [] { return !c().mediaPart().btVideoConferenceSendDesktop->isHidden(); });
        if (exitCode != 0)
            return;
        QTest::mouseClick(c().mediaPart().btVideoConferenceSendDesktop, Qt::LeftButton);
        step("the desktop is the source", [] { return c().mediaPart().DesktopSourceChecked(); });
        if (exitCode == 0)
            say(QStringLiteral("sending the desktop"));
    }
    waitLeftAndBack(first);
}

void script()
{
    if (opt.role == QLatin1String("first"))
        firstScript();
    else if (opt.role == QLatin1String("second"))
        secondScript();
    else if (opt.role == QLatin1String("listen") || opt.role == QLatin1String("listen-desktop"))
        listenScript();
    else
        fail("a known role");
    // The others may still be waiting for what this client sent last.
    testpeer::PumpFor(500);
    if (exitCode == 0)
        say(QStringLiteral("all steps done"));
    quitProgram();
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 9) {
        std::fprintf(stderr, "usage: halvenor-e2e-conference address name profile/ role Hz level first second [Hz...]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args[5].toDouble(), args[6].toInt(), args[7], args[8], {}};
    for (const QString& probe : args.mid(9))
        opt.probes << probe.toDouble();
    e2e::server = opt.server;
    e2e::me = opt.me;
    return runScripted(opt.profile, startedAtMs, script, 200000);
}
