// Voice calls between two real clients, each its own process with its own profile and the test
// sound devices, through the test server: ann calls ben from her user menu with a tone at her
// microphone; ben's client rings and he answers with the call window's button, listens, and hangs
// up; what ben's speakers played (measured in his process, stretch by stretch) is ann's tone at
// its frequency and level. In the second case ben refuses by closing the ringing window.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"

using e2emedia::ClientRun;

namespace {

constexpr double kCallToneHz = 700.0;
constexpr int kCallToneAmplitude = 6000;

struct CallRun {
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;

    // Ben waits in the given role, ann calls him with the tone; both runs ended (false if not).
    bool Run(const QString& benRole)
    {
        if (!dir.isValid() || !server.Listen() || !e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
            || !e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")))
            return false;
        e2emedia::StartClient(ben, server.Address(), ann.name, {benRole});
        e2emedia::StartClient(ann, server.Address(), ben.name,
                              {QStringLiteral("call"), QString::number(kCallToneHz), QString::number(kCallToneAmplitude)});
        return e2emedia::WaitEnded({&ann, &ben});
    }
};

// Ben's "heard: <Hz> <rms>" lines.
QList<QPair<double, double>> heardStretches(const ClientRun& ben)
{
    QList<QPair<double, double>> out;
    for (const QString& line : QString::fromUtf8(ben.output).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("ben: heard: ")))
            continue;
        const QStringList figures = line.mid(12).trimmed().split(QLatin1Char(' '));
        if (figures.size() == 2)
            out.append({figures[0].toDouble(), figures[1].toDouble()});
    }
    return out;
}

}  // namespace

TEST(CallsBetweenClients, BenAnswersHearsAnnsToneAndHangsUp)
{
    CallRun run;
    ASSERT_TRUE(run.Run(QStringLiteral("answer"))) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(e2emedia::EndedClean(run.ann)) << e2emedia::BothOutputs(run.ann, run.ben);
    ASSERT_TRUE(e2emedia::EndedClean(run.ben)) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(run.ann.output.contains("ann: answered")) << run.ann.output.toStdString();
    EXPECT_TRUE(run.ann.output.contains("ann: the partner hung up")) << run.ann.output.toStdString();
    EXPECT_TRUE(run.ben.output.contains("ben: hung up")) << run.ben.output.toStdString();

    // Every stretch has the tone's frequency. Its level is checked once the decoder has
    // settled: ann's client encodes from the moment she calls, so ben's decoder joins her stream
    // in the middle and its first stretches may still climb towards the level.
    const QList<QPair<double, double>> heard = heardStretches(run.ben);
    ASSERT_GE(heard.size(), 9) << run.ben.output.toStdString();
    const double rms = kCallToneAmplitude / std::sqrt(2.0);
    QList<double> lastLevels;
    for (qsizetype i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].first, kCallToneHz, 15.0);
        if (i >= heard.size() - 5) {
            EXPECT_GT(heard[i].second, rms * 0.25) << "the tone is heard in every settled stretch";
            lastLevels.append(heard[i].second);
        }
    }
    // The level of the settled stretches, taken as their median: on a machine loaded by a full
    // parallel test run, single stretches have been heard at up to twice the level (an open
    // fault of the playback side under load), which the whole-client call test pins down.
    std::sort(lastLevels.begin(), lastLevels.end());
    ASSERT_EQ(lastLevels.size(), 5);
    EXPECT_NEAR(lastLevels[2], rms, rms * 0.25);
}

TEST(CallsBetweenClients, BenRefusesByClosingTheRingingWindow)
{
    CallRun run;
    ASSERT_TRUE(run.Run(QStringLiteral("refuse"))) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(e2emedia::EndedClean(run.ann)) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(e2emedia::EndedClean(run.ben)) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(run.ben.output.contains("ben: refused")) << run.ben.output.toStdString();
    EXPECT_TRUE(run.ann.output.contains("ann: not answered")) << run.ann.output.toStdString();
    EXPECT_FALSE(run.ann.output.contains("ann: answered")) << run.ann.output.toStdString();
}
