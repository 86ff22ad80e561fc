// Voice calls between two real clients, each its own process with its own profile and the test
// sound devices, through the test server: ann calls ben from her user menu with a tone at her
// microphone; ben's client rings and he answers with the call window's button, listens, and hangs
// up; what ben's speakers played (measured in his process, stretch by stretch) is ann's tone at
// its frequency and level. The same with the direct path blocked, where both clients turn to the
// server's relay once 3.5 s passed without media. In the last case ben refuses by closing the
// ringing window.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerCalls.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

namespace {

constexpr double kCallToneHz = 700.0;
constexpr int kCallToneAmplitude = 6000;

struct CallRun {
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;

    // Ben waits in the given role, ann calls him with the tone; both runs ended (false if not).
    // With the direct path blocked, each client is told a port for the other that nobody
    // listens on.
    bool Run(const QString& benRole, bool directPathBlocked = false, const QStringList& annWords = {})
    {
        if (!dir.isValid() || !server.Listen() || !e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
            || !e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")))
            return false;
        CallOptions(server).DirectPathBlocked = directPathBlocked;
        e2emedia::StartClient(ben, server.Address(), ann.name, {benRole});
        e2emedia::StartClient(ann, server.Address(), ben.name,
                              QStringList{QStringLiteral("call"), QString::number(kCallToneHz), QString::number(kCallToneAmplitude)}
                                  + annWords);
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

// Ben answered, heard ann's tone over the path named and hung up, and ann saw it all.
void expectAnsweredCallHeard(const CallRun& run, bool relayed)
{
    EXPECT_TRUE(e2emedia::EndedClean(run.ann)) << e2emedia::BothOutputs(run.ann, run.ben);
    ASSERT_TRUE(e2emedia::EndedClean(run.ben)) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(run.ann.output.contains("ann: answered")) << run.ann.output.toStdString();
    EXPECT_TRUE(run.ann.output.contains("ann: the partner hung up")) << run.ann.output.toStdString();
    EXPECT_TRUE(run.ben.output.contains("ben: hung up")) << run.ben.output.toStdString();
    // With the call over, each side's own window stays open until its user closes it.
    EXPECT_EQ(e2emedia::LineAfter(run.ben, QStringLiteral("call window: ")), QStringLiteral("open")) << run.ben.output.toStdString();
    EXPECT_EQ(e2emedia::LineAfter(run.ann, QStringLiteral("call window: ")), QStringLiteral("open")) << run.ann.output.toStdString();
    EXPECT_EQ(e2emedia::LineAfter(run.ben, QStringLiteral("path: ")), relayed ? QStringLiteral("relay 1") : QStringLiteral("relay 0"))
        << run.ben.output.toStdString();
    if (relayed) {
        // Ann's voice went nowhere until her client gave up on the direct path, 3.5 s after the
        // answer reached her, which was after ben answered.
        const QString firstVoice = e2emedia::LineAfter(run.ben, QStringLiteral("first voice after "));
        EXPECT_GE(firstVoice.section(QLatin1Char(' '), 0, 0).toInt(), 3500) << run.ben.output.toStdString();
    }

    // Every stretch ben heard (the first, from a decoder starting in silence, is not among them)
    // has the tone's frequency and level: ann's microphone began a new stream for him when he
    // answered, and again when the call turned to the relay, so his decoder is in step with it.
    const QList<QPair<double, double>> heard = heardStretches(run.ben);
    ASSERT_GE(heard.size(), 9) << run.ben.output.toStdString();
    const double rms = kCallToneAmplitude / std::sqrt(2.0);
    for (qsizetype i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].first, kCallToneHz, 15.0);
        EXPECT_NEAR(heard[i].second, rms, rms * 0.25);
    }
}

}  // namespace

TEST(CallsBetweenClients, BenAnswersHearsAnnsToneAndHangsUp)
{
    CallRun run;
    ASSERT_TRUE(run.Run(QStringLiteral("answer"))) << e2emedia::BothOutputs(run.ann, run.ben);
    expectAnsweredCallHeard(run, false);
}

TEST(CallsBetweenClients, WithTheDirectPathBlockedBenHearsAnnsToneThroughTheRelay)
{
    CallRun run;
    ASSERT_TRUE(run.Run(QStringLiteral("answer"), true)) << e2emedia::BothOutputs(run.ann, run.ben);
    expectAnsweredCallHeard(run, true);
}

// Ann speaks in syllables through the voice preprocessing the settings start with: ben's level
// bar for her goes up to about her level (the loudest sample he played, high byte), not to a
// sliver of it, and each call window stays open after the call.
TEST(CallsBetweenClients, BensLevelBarFollowsAnnsVoiceAndBothCallWindowsStayOpenAfterTheCall)
{
    CallRun run;
    ASSERT_TRUE(run.Run(QStringLiteral("answer"), false, {QStringLiteral("syllables")})) << e2emedia::BothOutputs(run.ann, run.ben);
    ASSERT_TRUE(e2emedia::EndedClean(run.ben)) << e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(e2emedia::EndedClean(run.ann)) << e2emedia::BothOutputs(run.ann, run.ben);
    const QStringList bar = e2emedia::LineAfter(run.ben, QStringLiteral("level bar: highest ")).split(QLatin1Char(' '));
    // "<n> of 128, loudest played <n>"
    ASSERT_EQ(bar.size(), 6) << run.ben.output.toStdString();
    const int highest = bar[0].toInt();
    const int loudest = bar[5].toInt();
    // Her tone's high byte is 6000 / 256, about 23: the bar shows what was played, and what was
    // played keeps her level within a few decibels.
    EXPECT_NEAR(highest, loudest / 256.0, 2.0) << run.ben.output.toStdString();
    EXPECT_GE(highest, 14) << run.ben.output.toStdString();
    EXPECT_LE(highest, 40) << run.ben.output.toStdString();
    EXPECT_EQ(e2emedia::LineAfter(run.ben, QStringLiteral("call window: ")), QStringLiteral("open")) << run.ben.output.toStdString();
    EXPECT_EQ(e2emedia::LineAfter(run.ann, QStringLiteral("call window: ")), QStringLiteral("open")) << run.ann.output.toStdString();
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
    // Ann is told, in the chat window in front of her.
    EXPECT_EQ(e2emedia::LineAfter(run.ann, QStringLiteral("told: ")), QStringLiteral("ben declined the call."))
        << run.ann.output.toStdString();
}

namespace {

// "heard from <partner>: <Hz> <rms>" lines of a caller who listened.
QList<QPair<double, double>> heardFrom(const ClientRun& run, const QString& partner)
{
    QList<QPair<double, double>> out;
    const QString prefix = run.name + QStringLiteral(": heard from ") + partner + QStringLiteral(": ");
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList figures = line.mid(prefix.size()).trimmed().split(QLatin1Char(' '));
        if (figures.size() == 2)
            out.append({figures[0].toDouble(), figures[1].toDouble()});
    }
    return out;
}

void expectTone(const QList<QPair<double, double>>& heard, double hz, int amplitude, const std::string& log)
{
    ASSERT_GE(heard.size(), 9) << log;
    const double rms = amplitude / std::sqrt(2.0);
    for (qsizetype i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i].first, hz, 15.0) << log;
        EXPECT_NEAR(heard[i].second, rms, rms * 0.25) << log;
    }
}

}  // namespace

// Two clients on one machine, each with a media port of its own as the README sets them up, call
// each other and hear each other both ways, although every datagram arrives from another port
// than the one the server named for its sender (routers between two networks rewrite ports).
// Ben's client runs on a desktop of the test's own, where the ringing call waits minimised
// without taking the keyboard from his other windows.
TEST(CallsBetweenClients, BothHearEachOtherWhenRoutersRewriteThePorts)
{
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;
    ASSERT_TRUE(dir.isValid() && server.Listen() && e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
                && e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    CallOptions(server).PortsRewritten = true;
    testx11::VirtualDisplay desktop;
    const bool onDesktop = desktop.Start();
    if (onDesktop)
        ben.display = desktop.Name();
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("answer"), QStringLiteral("500"), QStringLiteral("5000")});
    e2emedia::StartClient(ann, server.Address(), ben.name,
                          {QStringLiteral("call"), QString::number(kCallToneHz), QString::number(kCallToneAmplitude),
                           QStringLiteral("listen")});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    const std::string log = e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << log;
    EXPECT_TRUE(e2emedia::EndedClean(ben)) << log;
    EXPECT_TRUE(ben.output.contains("ben: the partner hung up")) << log;
    EXPECT_EQ(e2emedia::LineAfter(ben, QStringLiteral("path: ")), QStringLiteral("relay 0")) << log;
    const QString ringing = e2emedia::LineAfter(ben, QStringLiteral("ringing window: "));
    EXPECT_TRUE(ringing.startsWith(QStringLiteral("minimised 1"))) << log;
    if (onDesktop) {
        EXPECT_EQ(ringing, QStringLiteral("minimised 1, active 0")) << log;
    }
    expectTone(heardStretches(ben), kCallToneHz, kCallToneAmplitude, log);
    expectTone(heardFrom(ann, ben.name), 500.0, 5000, log);
}

// Ann calls ben and cid at once and both answer and talk at the same time, each with a tone of
// his own: ann hears each of them clean in his own window, not a garble of the two.
TEST(CallsBetweenClients, TwoPartnersTalkingAtOnceAreEachHeardClean)
{
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben, cid;
    ASSERT_TRUE(dir.isValid() && server.Listen() && e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
                && e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben"))
                && e2emedia::PrepareClient(cid, dir.path(), QStringLiteral("cid")));
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("answer"), QStringLiteral("500"), QStringLiteral("5000")});
    e2emedia::StartClient(cid, server.Address(), ann.name, {QStringLiteral("answer"), QStringLiteral("900"), QStringLiteral("4000")});
    e2emedia::StartClient(ann, server.Address(), ben.name + QLatin1Char(',') + cid.name,
                          {QStringLiteral("call"), QString::number(kCallToneHz), QString::number(kCallToneAmplitude),
                           QStringLiteral("listen")});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben, &cid})) << e2emedia::BothOutputs(ann, ben) << cid.output.toStdString();
    const std::string log = e2emedia::BothOutputs(ann, ben) + "\ncid:\n" + cid.output.toStdString();
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << log;
    EXPECT_TRUE(e2emedia::EndedClean(ben)) << log;
    EXPECT_TRUE(e2emedia::EndedClean(cid)) << log;
    expectTone(heardFrom(ann, ben.name), 500.0, 5000, log);
    expectTone(heardFrom(ann, cid.name), 900.0, 4000, log);
    expectTone(heardStretches(ben), kCallToneHz, kCallToneAmplitude, log);
}

// Both profiles keep one media port (the second client was started without a port of its own):
// the callee's answer cannot open it and he is told so; the call rings on unanswered until he
// refuses it, which ends it on both sides.
TEST(CallsBetweenClients, WithBothClientsOnOneMediaPortTheAnswerFailsAndTheCallRingsOn)
{
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;
    const quint16 shared = e2emedia::FreeUdpPort();
    ASSERT_TRUE(dir.isValid() && server.Listen() && e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"), shared)
                && e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben"), shared));
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("answer")});
    e2emedia::StartClient(ann, server.Address(), ben.name,
                          {QStringLiteral("call"), QString::number(kCallToneHz), QString::number(kCallToneAmplitude)});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    const std::string log = e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << log;
    EXPECT_TRUE(e2emedia::EndedClean(ben)) << log;
    EXPECT_TRUE(ben.output.contains("ben: message box: The UDP port is already in use")) << log;
    EXPECT_TRUE(ben.output.contains("ben: the answer failed; ringing 1")) << log;
    EXPECT_TRUE(ben.output.contains("ben: refused")) << log;
    EXPECT_TRUE(ann.output.contains("ann: not answered")) << log;
    EXPECT_FALSE(ann.output.contains("ann: answered")) << log;
}
