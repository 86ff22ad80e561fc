// A conference of three real clients, each its own process with its own profile and the test sound
// devices, in the channel "main" of the test server: ann joins and speaks with a 500 Hz tone, ben
// joins with 1300 Hz and takes the tribune once he heard her, cid joins muted and listens: each
// speaker's playback is the speaker's tone, the two mixed hold both tones and nothing else, his
// tiles show both speakers' audio marks and his speaker panel ben's test camera; then cid takes the
// tribune and, having no camera, sends his desktop (a virtual screen of one colour) instead, which
// ben's speaker panel shows; ann leaves and joins again, and ben and cid hear her come back while
// she hears ben again.
#include <gtest/gtest.h>

#include <QColor>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerConference.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

namespace {

constexpr double kAnnHz = 500.0;
constexpr double kBenHz = 1300.0;
constexpr int kLevel = 6000;
// cid's desktop, and the fill of a speaker picture without a camera (0x292A2B as a colour value).
const QColor kCidDesktop(30, 140, 220);
const QColor kNoCameraFill(0x2B, 0x2A, 0x29);

// Within what JPEG and scaling change of a flat colour.
bool nearColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 && std::abs(a.blue() - b.blue()) <= 16;
}

// The lines of a run that begin with the prefix, without it.
QStringList linesAfter(const ClientRun& run, const QString& prefix)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n')))
        if (line.startsWith(run.name + QStringLiteral(": ") + prefix))
            out << line.mid(run.name.size() + 2 + prefix.size()).trimmed();
    return out;
}

QString all(const ClientRun& a, const ClientRun& b, const ClientRun& c)
{
    return QString::fromUtf8(a.output + "\n---\n" + b.output + "\n---\n" + c.output);
}

}  // namespace

TEST(ConferencesBetweenClients, SpeakersAreHeardMixedTheTribuneMovesAndAParticipantComesBack)
{
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben, cid;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(server.Listen());
    ConferenceRecordFields f;
    // A tribune with speaker pictures, participant pictures and open microphones.
    f.flags = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;
    f.audioQuality = 1;
    f.audioBufferMs = 150;
    // No speech preprocessing: its noise suppression takes a steady tone for noise.
    f.preprocessSwitches = 0;
    f.speakMode = 0;
    // A desktop picture on every tick of the desktop timer.
    f.desktopRate = 5;
    Conference(server).SettingsRecord = ConferenceSettingsRecord(f);
    for (auto [run, name] : {std::pair{&ann, "ann"}, {&ben, "ben"}, {&cid, "cid"}})
        ASSERT_TRUE(e2emedia::PrepareClient(*run, dir.path(), QString::fromLatin1(name)));
    // The speakers have the test camera; the listener none, so no picture he shows is his own.
    ann.environment.insert(QStringLiteral("HALVENOR_CAMERA"), QStringLiteral("test"));
    ben.environment.insert(QStringLiteral("HALVENOR_CAMERA"), QStringLiteral("test"));
    cid.environment.insert(QStringLiteral("HALVENOR_CAMERA"), QStringLiteral("test-nodevice"));
    // cid's desktop is a virtual screen of one colour (his own windows stay offscreen, off it);
    // without Xvfb he speaks without a picture.
    testx11::VirtualDisplay cidScreen;
    const bool desktop = cidScreen.Start(QSize(800, 600));
    if (desktop) {
        cidScreen.SetBackground(kCidDesktop.rgb());
        cid.environment.insert(QStringLiteral("DISPLAY"), cidScreen.Name());
    }
    const QString program = QStringLiteral("halvenor-e2e-conference");
    const QStringList order{ann.name, ben.name};
    e2emedia::StartProgram(ann, program,
                           QStringList{server.Address(), ann.name, ann.profile, QStringLiteral("first"), QString::number(kAnnHz),
                                       QString::number(kLevel)} + order);
    e2emedia::StartProgram(ben, program,
                           QStringList{server.Address(), ben.name, ben.profile, QStringLiteral("second"), QString::number(kBenHz),
                                       QString::number(kLevel)} + order);
    e2emedia::StartProgram(cid, program,
                           QStringList{server.Address(), cid.name, cid.profile,
                                       desktop ? QStringLiteral("listen-desktop") : QStringLiteral("listen"), QStringLiteral("700"),
                                       QString::number(kLevel)} + order +
                               QStringList{QString::number(kAnnHz), QString::number(kBenHz), QStringLiteral("900")});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben, &cid}, 240000)) << all(ann, ben, cid).toStdString();
    ASSERT_TRUE(e2emedia::EndedClean(ann)) << all(ann, ben, cid).toStdString();
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << all(ann, ben, cid).toStdString();
    ASSERT_TRUE(e2emedia::EndedClean(cid)) << all(ann, ben, cid).toStdString();

    // The tribune went from ann to ben to cid, as every client saw it.
    EXPECT_EQ(linesAfter(ann, QStringLiteral("speaker: ")), (QStringList{QStringLiteral("ben"), QStringLiteral("cid")}));
    EXPECT_EQ(linesAfter(cid, QStringLiteral("speaker: ")), QStringList{QStringLiteral("ben")});
    EXPECT_TRUE(ben.output.contains("ben: took the tribune"));

    // Every stretch cid played of a speaker has that speaker's tone and level (a stretch where a
    // speaker began a new stream comes out a little rough: a few tens of Hz off at 1300 Hz).
    const double rms = kLevel / std::sqrt(2.0);
    SCOPED_TRACE(cid.output.toStdString());
    for (const auto& [speaker, hz] : {std::pair{QStringLiteral("ann"), kAnnHz}, std::pair{QStringLiteral("ben"), kBenHz}}) {
        const QStringList heard = linesAfter(cid, QStringLiteral("heard %1: ").arg(speaker));
        ASSERT_GE(heard.size(), 9) << speaker.toStdString() << "\n" << cid.output.toStdString();
        for (const QString& h : heard) {
            EXPECT_NEAR(h.section(QLatin1Char(' '), 0, 0).toDouble(), hz, 40.0) << speaker.toStdString();
            EXPECT_NEAR(h.section(QLatin1Char(' '), 1, 1).toDouble(), rms, rms * 0.3) << speaker.toStdString();
        }
    }
    // Mixed, the two tones share the sound about equally and nothing lies between them.
    const double annShare = linesAfter(cid, QStringLiteral("mixed 500: ")).value(0).toDouble();
    const double benShare = linesAfter(cid, QStringLiteral("mixed 1300: ")).value(0).toDouble();
    const double between = linesAfter(cid, QStringLiteral("mixed 900: ")).value(0, QStringLiteral("1")).toDouble();
    EXPECT_NEAR(annShare, 0.5, 0.15) << cid.output.toStdString();
    EXPECT_NEAR(benShare, 0.5, 0.15) << cid.output.toStdString();
    EXPECT_LT(between, 0.02) << cid.output.toStdString();
    EXPECT_GT(annShare + benShare, 0.85) << cid.output.toStdString();

    // cid's tiles: the two speakers with their audio marks, his own muted.
    EXPECT_EQ(linesAfter(cid, QStringLiteral("tile ann: ")), QStringList{QStringLiteral("audio 1")});
    EXPECT_EQ(linesAfter(cid, QStringLiteral("tile ben: ")), QStringList{QStringLiteral("audio 1")});
    EXPECT_EQ(linesAfter(cid, QStringLiteral("tile cid: ")), QStringList{QStringLiteral("audio 0")});

    // While ben held the tribune, cid's speaker panel showed the test camera's moving picture.
    EXPECT_EQ(linesAfter(cid, QStringLiteral("speaker picture: ")), QStringList{QStringLiteral("camera 0")});
    EXPECT_TRUE(cid.output.contains("cid: speaker picture moves")) << cid.output.toStdString();

    // While cid held the tribune, ben's panel showed cid's pictures: first the no-camera picture,
    // then, once cid made the desktop his source, his desktop's colour.
    const QStringList cidPictures = linesAfter(ben, QStringLiteral("speaker picture of cid: "));
    ASSERT_FALSE(cidPictures.isEmpty()) << ben.output.toStdString();
    EXPECT_TRUE(nearColour(QColor(cidPictures.back()), desktop ? kCidDesktop : kNoCameraFill))
        << cidPictures.join(QLatin1Char(' ')).toStdString();
    if (desktop) {
        EXPECT_TRUE(cid.output.contains("cid: sending the desktop")) << cid.output.toStdString();
    }

    // Ann left and joined again; the others heard her go and come back, and she heard ben again.
    EXPECT_TRUE(ann.output.contains("ann: left"));
    EXPECT_TRUE(ann.output.contains("ann: joined again"));
    EXPECT_TRUE(ann.output.contains("ann: heard ben again"));
    for (const ClientRun* run : {&ben, &cid}) {
        EXPECT_TRUE(run->output.contains(run->name.toUtf8() + ": ann left")) << run->output.toStdString();
        EXPECT_TRUE(run->output.contains(run->name.toUtf8() + ": ann came back")) << run->output.toStdString();
    }
}
