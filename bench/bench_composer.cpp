// The personal-message composer: the recipient chooser's search over 40,000 names (the work one
// keystroke does after the search pause), opening the chooser on 40,000 names, and sending a
// message with a 100 MB attachment to the test peer, with the memory it takes.
//
// Goals: search under 10 ms a keystroke, opening under 150 ms, sending under 20 MB above idle.
// Run on one core: taskset -c 2 build/bench/bench_composer
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/messages/ComposerText.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/SendMesUsersModel.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/messages/TfSendMessages.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/SessionTimers.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/contacts/ContactsPart.h"

namespace {

// Integer division: a scale of 10 would leave 4,000 names, and the benchmark names would still say
// forty thousand.
constexpr int kNames = 40000 / kBenchScale;

// A main form with 40,000 registered names and the two composer forms.
struct ChooserSetup {
    ChooserSetup()
    {
        // Nobody is there to click, so message boxes are answered at once: Yes where Yes and No
        // are offered, OK otherwise.
        SetMessageBoxHook([](const sShownMessageBox& box) { return box.buttons == mbButtonsYesNo ? mbResultYes : mbResultOK; });
        client = new TfChatClient();
        fChatClient = client;
        // 7919 shares no factor with 100,000, so the names are all different yet out of order: i =
        // 0 gives user00000, 1 gives user07919 and 13 gives user02947. The largest product, about
        // 317 million, fits an int.
        for (int i = 0; i < kNames; ++i)
            client->contactsPart().RegisteredUserNames.append(QStringLiteral("user%1").arg(i * 7919 % 100000, 5, 10, QLatin1Char('0')));
        client->contactsPart().RegisteredUserNamesSorted = false;
        fSendMessages = new TfSendMessages(hvLinks::OfMainForm());
        fSendMesChoseUsers = new TfSendMesChoseUsers(hvLinks::OfMainForm());
        // The draft is addressed to user00000, the name made for i = 0 above, and is then selected
        // as the current one.
        DraftHistory.Add(PackRecipientList({QStringLiteral("user00000")}), QString(), -1, 1, QByteArray(), QByteArray(),
                         QByteArray(), QString(), 46000);
        DraftHistory.Current = 0;
    }
    // The forms go before the main form they were linked to, and fChatClient is cleared before its
    // object is deleted. DraftHistory is global and outlives this struct, so it is emptied for the
    // next setup, whose draft must again be at index 0.
    ~ChooserSetup()
    {
        delete fSendMesChoseUsers;
        delete fSendMessages;
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        fChatClient = nullptr;
        delete client;
        SetMessageBoxHook(nullptr);
    }
    TfChatClient* client = nullptr;
};

void BM_ChooserSearchKeystroke(benchmark::State& state)
{
    ChooserSetup setup;
    fSendMesChoseUsers->PrepareShow();
    // Two digits are typed, two are deleted, and then the field is emptied. The reported time is
    // thus a mean over narrowing, widening and unfiltered searches, not the cost of one particular
    // text.
    const QString searches[] = {QStringLiteral("user1"), QStringLiteral("user12"), QStringLiteral("user123"),
                                QStringLiteral("user12"), QStringLiteral("user1"), QString()};
    size_t n = 0;
    for (auto _ : state) {
        // The pause has passed: the keystroke's text is applied once.
        fSendMesChoseUsers->eFastSearch->setText(searches[n++ % std::size(searches)]);
        fSendMesChoseUsers->BuildTree();
        benchmark::DoNotOptimize(fSendMesChoseUsers->Model->rowCount());
    }
    state.counters["entries"] = double(fSendMesChoseUsers->Entries.size());
    // Closes the chooser while its form still exists; setup deletes it on leaving the function.
    fSendMesChoseUsers->reject();
}
BENCHMARK(BM_ChooserSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_OpenChooserWithFortyThousandNames(benchmark::State& state)
{
    ChooserSetup setup;
    for (auto _ : state) {
        fSendMesChoseUsers->PrepareShow();
        benchmark::DoNotOptimize(fSendMesChoseUsers->Model->rowCount());
        // Closing is off the clock, but it has to happen so that the next iteration opens the
        // chooser again.
        state.PauseTiming();
        fSendMesChoseUsers->reject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenChooserWithFortyThousandNames)->Unit(benchmark::kMillisecond);

// Resident memory of this process in kB, from Linux's status file. A line such as "VmRSS:   123456
// kB" loses its label, is trimmed and cut at the first space, giving 123456. Returns 0 if the file
// cannot be opened or has no such line.
qint64 ResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A message with a 100 MB attachment sent from the composer: attached (its digest read from
// disk), uploaded as the peer asks for each piece, then packet 242. The counter is the largest
// resident size seen above the size just before the attachment was added.
void BM_SendMessageWithHundredMegabyteAttachment(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.bin");
    const qint64 size = 100LL * 1000 * 1000 / kBenchScale;
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31);
        // The last write is shortened so that the file has exactly size bytes, which the check
        // against received relies on: 100,000,000 bytes are 95 full blocks and 385,280 bytes more.
        for (qint64 written = 0; written < size; written += block.size())
            f.write(block.constData(), qMin<qint64>(block.size(), size - written));
    }
    qint64 peakAbove = 0;
    bool sent = false;
    for (auto _ : state) {
        state.PauseTiming();
        ConnectionRig rig;
        TestPeer peer;
        peer.Listen();
        TfChatClient& c = *rig.client;
        fChatClient = &c;
        SetMessageBoxHook([](const sShownMessageBox& box) { return box.buttons == mbButtonsYesNo ? mbResultYes : mbResultOK; });
        sServerOptions = ServerOptionsRecord();
        ValidateServerOptions(sServerOptions);
        // Set after validation, so that it cannot alter these values. The limit of 1,000,000 KB
        // leaves ample room for the attachment.
        sServerOptions.Flags2 = 0xFF;
        sServerOptions.PrivateFileMaxKB = 1000000;
        Accounts.CurrentLogin = QStringLiteral("me");
        rig.ConnectTo(peer);
        peer.TakePacket(244);
        rig.WaitForMode(1);
        c.connectionPart().NoteServerVersion(600);
        auto* composer = new TfSendMessages(hvLinks::OfMainForm());
        fSendMessages = composer;
        qint64 received = 0, peak = 0;
        // Plays the server. A 201 that starts with byte 1 carries data: a payload of 1,021 bytes
        // adds 1,000 to received. Any other 201 adds nothing. Either way the reply, 95, names the
        // total so far as the offset to continue from, which fits a qint32 at this file size.
        peer.OnFrame = [&](const PeerFrame& f) {
            if (f.command == 201) {
                if (f.payload.startsWith('\x01'))
                    received += f.payload.size() - 21;  // sub byte, A8 key (1 + 16), A24 length (3)
                QByteArray offset;
                AppendByte(offset, 1);
                AppendInt(offset, qint32(received));
                peer.SendCommand(95, offset);
            }
            if (f.command == 242)
                sent = true;
            // The peer lives in the measured process, so frames it kept would pile up and count as
            // the client's memory. f is not used after this.
            peer.ClearFrames();
            peak = qMax(peak, ResidentKB());
        };
        composer->StartMessage(PackRecipientList({QStringLiteral("ann")}), QStringLiteral("the file"), QByteArray());
        // Taken with the connection up and the message started, so neither counts towards the
        // peak.
        const qint64 idle = ResidentKB();
        state.ResumeTiming();
        composer->AddAttachment(path);
        composer->btSendClick();
        // The frame handler runs while events are pumped here and sets the flag. The wait can also
        // end by its time limit, hence the check below.
        testpeer::PumpUntil([&] { return sent; }, 30000);
        state.PauseTiming();
        peak = qMax(peak, ResidentKB());
        if (received != size || !sent) {
            state.SkipWithError("the message did not go out");
            break;
        }
        peakAbove = qMax(peakAbove, peak - idle);
        // The handler holds references to this iteration's locals, so it is detached before the
        // teardown can cause more traffic.
        peer.OnFrame = nullptr;
        delete composer;
        fSendMessages = nullptr;
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        PendingPersonalMessages.Clear();
        // The timers are stopped before the socket is closed, so none of them is still running
        // when the connection goes down.
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
        Accounts.CurrentLogin.clear();
        SetMessageBoxHook(nullptr);
        fChatClient = nullptr;
        state.ResumeTiming();
    }
    state.counters["rss_above_idle_MB"] = double(peakAbove) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
// One iteration is fixed, so the library does not repeat the upload to fill its minimum time. The
// code relies on that: sent is set once and not cleared between iterations.
BENCHMARK(BM_SendMessageWithHundredMegabyteAttachment)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
