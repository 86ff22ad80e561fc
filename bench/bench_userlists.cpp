// The two user lists with 10,000 online users: the first fill of both lists, single online,
// offline and state events applied to both (model and view), search-as-you-type over the names,
// and the memory the rows take.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/BenchMain.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestEnvironment.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

constexpr int kUsers = 10000;

double ResidentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Heap bytes in use: unlike the resident size it falls when rows are freed, so the rows of the
// full lists show even when they reuse memory the empty lists gave back.
double HeapMegabytes()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

QByteArray Body(int code, const QByteArray& payload)
{
    QByteArray body;
    AppendByte(body, code);
    return body + payload;
}

// The main window with its list, skinned and laid out as the running client has it, and the
// detached window, both shown, for the whole program.
struct Lists {
    QTemporaryDir data;
    TfChatClient client;
    Lists()
    {
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        client.foundationPart().ProgramFolder = testenv::programFolder();
        client.foundationPart().DataFolder = data.path() + QLatin1Char('/');
        QDir().mkpath(client.foundationPart().DataFolder + QStringLiteral("Config"));
        client.foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        client.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
        client.connectionPart().Connected = true;
        fChatClient = &client;
        CreateMainUserList(client);
        client.shellSkinPart().CreatePanelButtons();
        client.shellSkinPart().ApplySkin(QStringLiteral(";std"));
        client.resize(900, 600);
        client.show();
        fUsersStat = new TfUsersStat();
        fUsersStat->resize(300, 600);
        fUsersStat->show();
        QApplication::processEvents();
        client.shellSkinPart().RelayoutMainWindow(true);
        QApplication::processEvents();
    }
    ~Lists()
    {
        delete fUsersStat;
        fUsersStat = nullptr;
        fChatClient = nullptr;
        SetMessageBoxHook(nullptr);
    }
    void Dispatch(const QByteArray& body)
    {
        hvDataGet data;
        data.SetData(body);
        client.sessionPart().DispatchServerPacket(data);
    }
};

Lists& Fixture()
{
    static Lists* lists = [] {
        auto* l = new Lists();
        RunBeforeApplicationEnds([l] { delete l; });
        return l;
    }();
    return *lists;
}

QStringList Names(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("user%1").arg(i);
    return names;
}

// Both lists filled from the full list of command 17, including the views' item layout and the
// first paint of the visible rows.
void BM_FirstFillOfBothLists(benchmark::State& state)
{
    Lists& lists = Fixture();
    const QByteArray full = Body(17, UserList(Names(kUsers)));
    for (auto _ : state) {
        lists.Dispatch(full);
        QApplication::processEvents();
        benchmark::DoNotOptimize(UsersListMain.NameTableCount());
    }
    if (UsersListMain.NameTableCount() != kUsers || UsersListStat.NameTableCount() != kUsers)
        state.SkipWithError("the lists do not hold every user");
}
BENCHMARK(BM_FirstFillOfBothLists)->Unit(benchmark::kMillisecond);

// Online, offline and state events in turn through the dispatcher, each applied to the online
// list and to both user lists: rows inserted, removed or changed in place, and the views' layout
// and repaint areas brought up to date. The repaint itself waits for the event loop.
// With view pass: the event loop runs after every event, so each event also pays for one pass
// of the loop, the scroll range and the painting of the rows that changed (at least each list's
// group row, whose count changes).
void RunEvents(benchmark::State& state, bool viewPass)
{
    Lists& lists = Fixture();
    const QByteArray full = Body(17, UserList(Names(kUsers)));
    std::mt19937 random(11);
    std::vector<QByteArray> events;
    std::vector<QString> online;
    for (int i = 0; i < kUsers; ++i)
        online.push_back(QStringLiteral("user%1").arg(i));
    int next = kUsers;
    const int kEvents = viewPass ? 600 : 30000;
    for (int i = 0; i < kEvents / 3; ++i) {
        const size_t pick = random() % online.size();
        QByteArray off;
        AppendStringW8(off, online[pick]);
        events.push_back(Body(22, off));
        online[pick] = online.back();
        online.pop_back();
        const QString fresh = QStringLiteral("user%1").arg(next++);
        QByteArray on;
        AppendWord(on, 0);
        AppendByte(on, 0);
        AppendWord(on, 595);
        AppendStringW8(on, fresh);
        AppendStringA8(on, QByteArray("\x0A\x00\x00\x01", 4));
        AppendByte(on, 0);
        AppendByte(on, 1);
        events.push_back(Body(20, on));
        online.push_back(fresh);
        QByteArray st;
        AppendStringW8(st, online[random() % online.size()]);
        AppendStringW8(st, QStringLiteral("state %1").arg(i));
        AppendByte(st, 255);
        events.push_back(Body(49, st));
    }
    for (auto _ : state) {
        state.PauseTiming();
        lists.Dispatch(full);
        QApplication::processEvents();
        state.ResumeTiming();
        for (const QByteArray& body : events) {
            lists.Dispatch(body);
            if (viewPass)
                QApplication::processEvents();
        }
        if (!viewPass)
            QApplication::processEvents();
    }
    if (UsersListMain.NameTableCount() != kUsers || UsersListStat.NameTableCount() != kUsers)
        state.SkipWithError("the lists lost users");
    state.counters["us_per_event"] =
        benchmark::Counter(double(events.size()) * state.iterations() / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SingleEventsOnBothLists(benchmark::State& state) { RunEvents(state, false); }
BENCHMARK(BM_SingleEventsOnBothLists)->Unit(benchmark::kMillisecond);

void BM_SingleEventsOnBothListsWithViewPass(benchmark::State& state) { RunEvents(state, true); }
BENCHMARK(BM_SingleEventsOnBothListsWithViewPass)->Unit(benchmark::kMillisecond);

// One keystroke of the fast search: the new text, then the rebuild the settled search runs, over
// 10,000 names (the detached list shows the idle and activity columns, so those are searched too).
void BM_SearchKeystroke(benchmark::State& state)
{
    Lists& lists = Fixture();
    lists.Dispatch(Body(17, UserList(Names(kUsers))));
    QApplication::processEvents();
    const QStringList texts = {QStringLiteral("u"), QStringLiteral("us"), QStringLiteral("use"), QStringLiteral("user"),
                               QStringLiteral("user1"), QStringLiteral("user12"), QStringLiteral("user123"),
                               QStringLiteral("user12"), QStringLiteral("user1"), QStringLiteral("user")};
    int k = 0;
    for (auto _ : state) {
        const QString& text = texts[k++ % texts.size()];
        UsersListStat.SearchEdit->setText(text);
        UsersListStat.Rebuild();
        QApplication::processEvents();
        benchmark::DoNotOptimize(UsersListStat.NameTableCount());
    }
    UsersListStat.SearchEdit->clear();
    UsersListStat.Rebuild();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// Resident memory of both filled lists above the same lists empty (the online list itself is
// filled in both measurements; a search text no name passes empties the lists).
void BM_MemoryOfBothLists(benchmark::State& state)
{
    Lists& lists = Fixture();
    double above = 0, heapAbove = 0;
    auto setFilter = [](const QString& text) {
        for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
            list->SearchEdit->setText(text);
            list->Rebuild();
        }
        QApplication::processEvents();
        malloc_trim(0);
    };
    for (auto _ : state) {
        lists.Dispatch(Body(17, UserList(Names(kUsers))));
        setFilter(QStringLiteral("#none#"));
        const double empty = ResidentMegabytes();
        const double emptyHeap = HeapMegabytes();
        setFilter(QString());
        const double full = ResidentMegabytes();
        above = full - empty;
        heapAbove = HeapMegabytes() - emptyHeap;
    }
    state.counters["MB_above_empty"] = above;
    state.counters["heap_MB_above_empty"] = heapAbove;
}
BENCHMARK(BM_MemoryOfBothLists)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
