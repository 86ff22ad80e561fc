// A conference of three real clients, each its own process with its own profile and the test sound
// devices, in the channel "main" of the test server: ann joins and speaks with a 500 Hz tone, ben
// joins with 1300 Hz and takes the tribune once he heard her, cid joins muted and listens: each
// speaker's playback is the speaker's tone, the two mixed hold both tones and nothing else, and his
// tiles show both speakers' audio marks; then cid takes the tribune, ann leaves and joins again,
// and ben and cid hear her come back while she hears ben again.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerConference.h"

using e2emedia::ClientRun;

namespace {

constexpr double kAnnHz = 500.0;
constexpr double kBenHz = 1300.0;
constexpr int kLevel = 6000;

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
    Conference(server).SettingsRecord = ConferenceSettingsRecord(f);
    for (auto [run, name] : {std::pair{&ann, "ann"}, {&ben, "ben"}, {&cid, "cid"}})
        ASSERT_TRUE(e2emedia::PrepareClient(*run, dir.path(), QString::fromLatin1(name)));
    const QString program = QStringLiteral("halvenor-e2e-conference");
    const QStringList order{ann.name, ben.name};
    e2emedia::StartProgram(ann, program,
                           QStringList{server.Address(), ann.name, ann.profile, QStringLiteral("first"), QString::number(kAnnHz),
                                       QString::number(kLevel)} + order);
    e2emedia::StartProgram(ben, program,
                           QStringList{server.Address(), ben.name, ben.profile, QStringLiteral("second"), QString::number(kBenHz),
                                       QString::number(kLevel)} + order);
    e2emedia::StartProgram(cid, program,
                           QStringList{server.Address(), cid.name, cid.profile, QStringLiteral("listen"), QStringLiteral("700"),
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

    // Ann left and joined again; the others heard her go and come back, and she heard ben again.
    EXPECT_TRUE(ann.output.contains("ann: left"));
    EXPECT_TRUE(ann.output.contains("ann: joined again"));
    EXPECT_TRUE(ann.output.contains("ann: heard ben again"));
    for (const ClientRun* run : {&ben, &cid}) {
        EXPECT_TRUE(run->output.contains(run->name.toUtf8() + ": ann left")) << run->output.toStdString();
        EXPECT_TRUE(run->output.contains(run->name.toUtf8() + ": ann came back")) << run->output.toStdString();
    }
}
