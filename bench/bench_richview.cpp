// The rich view against what a Qt developer would pick instead (QTextDocument in a QTextBrowser
// with a maximum block count), on the same chat work, painted after every message, trimmed as a
// chat window trims (with few channels joined and with many) and untrimmed, plus the history
// viewer's million items, a full-HD paint and a font change over 51 views. The QTextBrowser runs print their time and the heap they hold per
// message as multiples of the rich view's (counters times_rich_view, memory_times_rich_view), and
// the resident size they hold per message as well (resident_times_rich_view; the goal for the
// trimmed runs is at least 1, the browser holding as much as the rich view or more). Each run
// starts with the allocator's free memory given back, so that neither side grows into what the
// other freed.
//
// Heap is counted, not sampled from the allocator: every allocation and release of the process
// goes through the counters below, so a figure is the bytes live blocks take (with the
// allocator's header of each). Neither the allocator's free lists, its per-thread caches, nor
// whether a large block was mapped on its own (which depends on what earlier runs freed) change it.
#include "bench/BenchMain.h"
#include "richview/RichView.h"
#include "richview/RVAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator; its build only checks that the benchmarks run.
namespace {
double LiveHeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd + RVLargeBlocksMapped());
}
} // namespace
#else
namespace {
std::atomic<long long> g_liveHeapBytes{0};

// A block's share of the heap: what it can hold and the allocator's header before it.
long long BlockBytes(void* p)
{
    return p ? (long long)(malloc_usable_size(p) + sizeof(size_t)) : 0;
}

void* Counted(void* p)
{
    g_liveHeapBytes.fetch_add(BlockBytes(p), std::memory_order_relaxed);
    return p;
}

// The blocks the rich view maps from the system for its largest documents count as heap too.
double LiveHeapBytes()
{
    return double(g_liveHeapBytes.load(std::memory_order_relaxed)) + double(RVLargeBlocksMapped());
}
} // namespace

// The C library's allocator under the names the program and its libraries call, counted.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

void* malloc(size_t size) noexcept { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) noexcept { return Counted(__libc_calloc(count, size)); }
void free(void* p) noexcept
{
    g_liveHeapBytes.fetch_sub(BlockBytes(p), std::memory_order_relaxed);
    __libc_free(p);
}
void* realloc(void* p, size_t size) noexcept
{
    const long long old = BlockBytes(p);
    void* q = __libc_realloc(p, size);
    // A failed reallocation leaves the old block; a size of 0 frees it.
    if (q || (p && size == 0))
        g_liveHeapBytes.fetch_add(BlockBytes(q) - old, std::memory_order_relaxed);
    return q;
}
void* reallocarray(void* p, size_t count, size_t size) noexcept
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, total);
}
void* memalign(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = Counted(p);
    return 0;
}
void* valloc(size_t size) noexcept { return Counted(__libc_valloc(size)); }
void* pvalloc(size_t size) noexcept { return Counted(__libc_pvalloc(size)); }
}
#endif

namespace {

// The process's resident size in bytes (VmRSS).
double ResidentBytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(f);
    return kb * 1024;
}

// Gives what the allocator holds free back to the system, so that a run does not grow into memory
// an earlier run freed (the second of two runs would otherwise look the smaller).
void ReturnFreeMemory()
{
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

constexpr int kMessages = 10000 / kBenchScale;
// The items a chat window keeps: 5000 with fewer than five channels joined, 2000 with ten or more.
constexpr int kTrimItems = 5000 / kBenchScale;
constexpr int kTrimItemsManyChannels = 2000 / kBenchScale;
constexpr int kViewerItems = 1000000 / kBenchScale;
constexpr int kViewItems = 5000 / kBenchScale;
constexpr int kItemsPerMessage = 9;   // time, name, blank, 3 body runs, 2 emoticons, end

QImage Emoticon(QColor color)
{
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(color);
    p.drawEllipse(1, 1, 15, 15);
    return image;
}

// About 80 characters of body in three runs around two emoticons.
QString BodyPart(int message, int part)
{
    static const char* words[] = {"the", "meeting", "moved", "to", "Thursday", "because", "half", "of", "us",
                                  "are", "away", "and", "rooms", "upstairs", "are", "booked"};
    QString s;
    for (int w = 0; s.size() < 26; ++w)
        s += QString::fromLatin1(words[(message * 7 + part * 5 + w) % 16]) + QLatin1Char(' ');
    return s;
}

void FillStyle(RVStyle& style)
{
    std::vector<RVTextStyle> t(5);
    t[1].Color = Qt::gray;
    t[2].Jump = true;
    t[2].Color = Qt::blue;
    t[4].Bold = true;
    for (auto& s : t)
        s.FontName = QStringLiteral("DejaVu Sans");
    style.SetTextStyles(t);
}

void AddMessage(RichView& view, int m, const std::shared_ptr<RVGraphic>& a, const std::shared_ptr<RVGraphic>& b)
{
    view.AddText(QStringLiteral("12:%1 ").arg(m % 60, 2, 10, QLatin1Char('0')), 1, 0);
    view.AddText(QStringLiteral("User%1").arg(m % 37), 4, -1, QStringLiteral("\x0a\x04name"));
    view.AddText(QStringLiteral(" "), 1, -1, QStringLiteral("\x03msg"));
    view.AddText(BodyPart(m, 0), 0, 0);
    view.AddPicture(QStringLiteral(":-)"), a, -1);
    view.AddText(BodyPart(m, 1), 0, -1);
    view.AddPicture(QStringLiteral(";-)"), b, -1);
    view.AddText(BodyPart(m, 2), 0, -1);
    view.AddText(QString(), 1, -1, QStringLiteral("\x04"));
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A chat window after each message: whole paragraphs go from the top while the view holds more
// items than the window's limit, and the text keeps its distance from the bottom.
void TrimAsChatWindow(RichView& view, int limit)
{
    if (view.ItemCount() <= limit)
        return;
    const int position = view.VScrollPos();
    const int distance = view.VScrollMax() - position;
    while (view.ItemCount() > limit && view.FirstParagraphItemCount() > 0)
        view.DeleteFirstParagraph();
    if (view.VScrollMax() - distance != position)
        view.SetVScrollPos(view.VScrollMax() - distance);
}

// What one chat window's run gives.
struct ChatRun {
    double seconds = 0;              // adding, formatting, trimming and painting the messages
    int paints = 0;
    double units = 0;                // items or blocks held at the end
    double messagesHeld = 0;
    // Heap the window holds for its messages at the end, per message it holds: what it holds
    // then, less what it held empty, less what stays once it is gone (caches of fonts and glyphs
    // every window shares).
    double bytesPerMessage = 0;
    // Heap that grew over the second half of the messages, per message: with a trim, what the
    // window keeps for messages it no longer shows.
    double keptPerMessage = 0;
    // The resident size that grew over the second half, per message: the heap's growth and
    // what the allocator holds besides it (freed blocks it cannot hand out again).
    double residentKeptPerMessage = 0;
    // The resident size the window holds for its messages at the end, per message it holds (what
    // it holds then less what it held empty).
    double residentPerMessage = 0;
    // Of that, what the allocator holds free (freed blocks it keeps for later), per message held.
    double allocatorFreePerMessage = 0;
};

// What the allocator holds free in its heaps.
double AllocatorFreeBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.fordblks);
}

void Report(benchmark::State& state, const ChatRun& run, const char* units)
{
    state.SetIterationTime(run.seconds);
    state.counters[units] = run.units;
    state.counters["paints"] = run.paints;
    state.counters["messages_held"] = run.messagesHeld;
    state.counters["bytes_per_message"] = run.bytesPerMessage;
    state.counters["kept_per_message"] = run.keptPerMessage;
    state.counters["resident_kept_per_message"] = run.residentKeptPerMessage;
    state.counters["resident_per_message"] = run.residentPerMessage;
    state.counters["allocator_free_per_message"] = run.allocatorFreePerMessage;
}

// The heap figures of a run from the live bytes before the window, once it is shown empty, half
// way, at the end and once it is gone.
void HeapFigures(ChatRun& run, int messages, double before, double empty, double half, double full, double after,
                 double residentEmpty, double residentHalf, double residentFull)
{
    run.residentPerMessage = (residentFull - residentEmpty) / std::max(1.0, run.messagesHeld);
    run.allocatorFreePerMessage /= std::max(1.0, run.messagesHeld);
    run.bytesPerMessage = (full - empty - (after - before)) / std::max(1.0, run.messagesHeld);
    run.keptPerMessage = (full - half) / std::max(1, messages - messages / 2);
    run.residentKeptPerMessage = (residentFull - residentHalf) / std::max(1, messages - messages / 2);
}

// Widgets deleted later go now, so that what they held is counted as gone.
void DeleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A chat window: every message is added, formatted, trimmed when the window trims, and painted
// (the event loop runs after each, as it does between messages from the network).
ChatRun RunRichViewChat(RVStyle& style, const std::shared_ptr<RVGraphic>& a, const std::shared_ptr<RVGraphic>& b,
                        int messages, int trimItems)
{
    ChatRun run;
    ReturnFreeMemory();
    const double before = LiveHeapBytes();
    double empty = 0, half = 0, full = 0, residentEmpty = 0, residentHalf = 0, residentFull = 0, freeEmpty = 0;
    {
        auto view = std::make_unique<RichView>();
        view->SetStyle(&style);
        view->resize(800, 600);
        view->show();
        PaintCounter counter;
        view->viewport()->installEventFilter(&counter);
        QApplication::processEvents();
        empty = LiveHeapBytes();
        residentEmpty = ResidentBytes();
        freeEmpty = AllocatorFreeBytes();
        QElapsedTimer t;
        t.start();
        for (int m = 0; m < messages; ++m) {
            // The window follows the end only while it stands there.
            view->FollowEnd = view->VScrollPos() >= view->VScrollMax();
            AddMessage(*view, m, a, b);
            view->FormatTail();
            if (trimItems > 0)
                TrimAsChatWindow(*view, trimItems);
            QApplication::processEvents();
            if (m + 1 == messages / 2) {
                half = LiveHeapBytes();
                residentHalf = ResidentBytes();
            }
        }
        run.seconds = t.nsecsElapsed() / 1e9;
        full = LiveHeapBytes();
        residentFull = ResidentBytes();
        run.allocatorFreePerMessage = AllocatorFreeBytes() - freeEmpty;   // per message below
        run.paints = counter.paints;
        run.units = view->ItemCount();
        run.messagesHeld = double(view->ItemCount()) / kItemsPerMessage;
        view->viewport()->removeEventFilter(&counter);
    }
    DeleteDeferred();
    HeapFigures(run, messages, before, empty, half, full, LiveHeapBytes(), residentEmpty, residentHalf, residentFull);
    return run;
}

ChatRun RunTextBrowserChat(const QImage& a, const QImage& b, int messages, int trimItems)
{
    ChatRun run;
    ReturnFreeMemory();
    const double before = LiveHeapBytes();
    double empty = 0, half = 0, full = 0, residentEmpty = 0, residentHalf = 0, residentFull = 0, freeEmpty = 0;
    {
        auto browser = std::make_unique<QTextBrowser>();
        browser->resize(800, 600);
        browser->show();
        PaintCounter counter;
        browser->viewport()->installEventFilter(&counter);
        QApplication::processEvents();
        QTextDocument* doc = browser->document();
        doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("e:a")), a);
        doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("e:b")), b);
        // Two blocks per message: as many messages as the rich view keeps.
        if (trimItems > 0)
            doc->setMaximumBlockCount(trimItems * 2 / kItemsPerMessage);
        QTextCharFormat plain, system, header;
        system.setForeground(Qt::gray);
        header.setFontWeight(QFont::Bold);
        for (QTextCharFormat* f : {&plain, &system, &header})
            f->setFontFamilies({QStringLiteral("DejaVu Sans")});
        QTextImageFormat ia, ib;
        ia.setName(QStringLiteral("e:a"));
        ib.setName(QStringLiteral("e:b"));
        empty = LiveHeapBytes();
        residentEmpty = ResidentBytes();
        freeEmpty = AllocatorFreeBytes();
        QElapsedTimer t;
        t.start();
        QTextCursor cursor(doc);
        for (int m = 0; m < messages; ++m) {
            cursor.movePosition(QTextCursor::End);
            if (m > 0)
                cursor.insertBlock();
            cursor.insertText(QStringLiteral("12:%1 ").arg(m % 60, 2, 10, QLatin1Char('0')), system);
            QTextCharFormat name = header;
            name.setProperty(QTextFormat::UserProperty, QStringLiteral("\x0a\x04name"));
            cursor.insertText(QStringLiteral("User%1").arg(m % 37), name);
            QTextCharFormat msg = system;
            msg.setProperty(QTextFormat::UserProperty, QStringLiteral("\x03msg"));
            cursor.insertText(QStringLiteral(" "), msg);
            cursor.insertBlock();
            cursor.insertText(BodyPart(m, 0), plain);
            cursor.insertImage(ia);
            cursor.insertText(BodyPart(m, 1), plain);
            cursor.insertImage(ib);
            cursor.insertText(BodyPart(m, 2), plain);
            QScrollBar* bar = browser->verticalScrollBar();
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            if (m + 1 == messages / 2) {
                half = LiveHeapBytes();
                residentHalf = ResidentBytes();
            }
        }
        run.seconds = t.nsecsElapsed() / 1e9;
        full = LiveHeapBytes();
        residentFull = ResidentBytes();
        run.allocatorFreePerMessage = AllocatorFreeBytes() - freeEmpty;   // per message below
        run.paints = counter.paints;
        run.units = doc->blockCount();
        run.messagesHeld = doc->blockCount() / 2.0;
        browser->viewport()->removeEventFilter(&counter);
    }
    DeleteDeferred();
    HeapFigures(run, messages, before, empty, half, full, LiveHeapBytes(), residentEmpty, residentHalf, residentFull);
    return run;
}

// A short run of the same kind first: what any window of that kind sets up once in a process
// (fonts, glyphs, style caches) is in place before the measured run, whichever side runs first.
constexpr int kWarmUpMessages = 2 * kTrimItems / kItemsPerMessage;

// The rich view's figures by the items its window keeps (0: untrimmed), for the QTextBrowser run
// of the same kind to report against.
std::map<int, ChatRun> g_richViewRuns;

void ChatAppendRichView(benchmark::State& state, int trimItems)
{
    RVStyle style;
    FillStyle(style);
    const auto a = RVGraphic::FromImage(Emoticon(Qt::yellow));
    const auto b = RVGraphic::FromImage(Emoticon(Qt::green));
    RunRichViewChat(style, a, b, kWarmUpMessages, trimItems);
    for (auto _ : state) {
        const ChatRun run = RunRichViewChat(style, a, b, kMessages, trimItems);
        g_richViewRuns[trimItems] = run;
        Report(state, run, "items");
    }
}

void ChatAppendTextBrowser(benchmark::State& state, int trimItems)
{
    const QImage a = Emoticon(Qt::yellow);
    const QImage b = Emoticon(Qt::green);
    RunTextBrowserChat(a, b, kWarmUpMessages, trimItems);
    for (auto _ : state) {
        const ChatRun run = RunTextBrowserChat(a, b, kMessages, trimItems);
        Report(state, run, "blocks");
        const auto rich = g_richViewRuns.find(trimItems);
        if (rich == g_richViewRuns.end())
            continue;
        if (rich->second.seconds > 0)
            state.counters["times_rich_view"] = run.seconds / rich->second.seconds;
        if (rich->second.bytesPerMessage > 0)
            state.counters["memory_times_rich_view"] = run.bytesPerMessage / rich->second.bytesPerMessage;
        if (rich->second.residentPerMessage > 0)
            state.counters["resident_times_rich_view"] = run.residentPerMessage / rich->second.residentPerMessage;
    }
}

// ---- accessibility: the chat work with a screen reader listening and without ----
// A chat window of 10,000 messages, trimmed as a chat window trims, painted after every message
// and announcing its lines, in the active window: with accessibility off the announcement costs a
// test of one flag; with it on every message is told as a text insertion to the bridge (here one
// that counts the events) and the view's accessible text keeps where its paragraphs start. The
// text itself is made only when it is read: each run reads it whole once at the end
// (read_ms). The run with accessibility on reports its time as a multiple of the one without
// (times_off; the goal is at most 1.1). Measured 2026-12-18, Debug build (-O0), on a shared
// machine of 8 cores under a load of 25 to 50: CPU time off 2.9 to 4.6 s, on 3.0 to 4.4 s
// (medians of five runs 3.98 s and 3.97 s, 1.00x); wall times swing with the load (times_off
// 0.66 to 1.17 over eight runs). Reading the whole text of the 5,000 items kept: 1.1 to 3.3 ms.
int g_accessibleEvents = 0;
void CountAccessibleEvent(QAccessibleEvent*) { ++g_accessibleEvents; }
double g_accessibilityOffSeconds = 0;

void ChatAppendAccessible(benchmark::State& state, bool on)
{
    RVStyle style;
    FillStyle(style);
    const auto a = RVGraphic::FromImage(Emoticon(Qt::yellow));
    const auto b = RVGraphic::FromImage(Emoticon(Qt::green));
    RunRichViewChat(style, a, b, kWarmUpMessages, kTrimItems);
    for (auto _ : state) {
        if (on) {
            // The offscreen platform has no bridge: a listener plays one, counting the events.
            RVSetAccessibilityListener(&CountAccessibleEvent);
        }
        g_accessibleEvents = 0;
        auto view = std::make_unique<RichView>();
        view->SetStyle(&style);
        view->resize(800, 600);
        view->AnnounceNewLines = true;
        view->show();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
        // A bridge asks for the window's objects as they are shown.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.get());
        QElapsedTimer t;
        t.start();
        for (int m = 0; m < kMessages; ++m) {
            view->FollowEnd = view->VScrollPos() >= view->VScrollMax();
            AddMessage(*view, m, a, b);
            view->FormatTail();
            TrimAsChatWindow(*view, kTrimItems);
            QApplication::processEvents();
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        QElapsedTimer r;
        r.start();
        QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
        const int characters = text ? int(text->text(0, text->characterCount()).size()) : 0;
        state.counters["read_ms"] = r.nsecsElapsed() / 1e6;
        state.counters["characters"] = characters;
        state.counters["accessibility_active"] = RVAccessibilityActive() ? 1 : 0;
        state.counters["events"] = g_accessibleEvents;
        if (on) {
            RVSetAccessibilityListener(nullptr);
            if (g_accessibilityOffSeconds > 0)
                state.counters["times_off"] = seconds / g_accessibilityOffSeconds;
        } else {
            g_accessibilityOffSeconds = seconds;
        }
        view.reset();
        DeleteDeferred();
    }
}

void BM_ChatAppend_AccessibilityOff(benchmark::State& state) { ChatAppendAccessible(state, false); }
BENCHMARK(BM_ChatAppend_AccessibilityOff)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_ChatAppend_AccessibilityOn(benchmark::State& state) { ChatAppendAccessible(state, true); }
BENCHMARK(BM_ChatAppend_AccessibilityOn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Each QTextBrowser run reports against the rich view's run of the same kind, run before it.
void BM_ChatAppend_RichView(benchmark::State& state) { ChatAppendRichView(state, kTrimItems); }
BENCHMARK(BM_ChatAppend_RichView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_ChatAppend_QTextBrowser(benchmark::State& state) { ChatAppendTextBrowser(state, kTrimItems); }
BENCHMARK(BM_ChatAppend_QTextBrowser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
// Trimmed as a window trims with ten channels or more joined: the window's fixed costs (the
// layouts of what it shows) are shared by fewer messages.
void BM_ChatAppendManyChannels_RichView(benchmark::State& state) { ChatAppendRichView(state, kTrimItemsManyChannels); }
BENCHMARK(BM_ChatAppendManyChannels_RichView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_ChatAppendManyChannels_QTextBrowser(benchmark::State& state) { ChatAppendTextBrowser(state, kTrimItemsManyChannels); }
BENCHMARK(BM_ChatAppendManyChannels_QTextBrowser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_ChatAppendUntrimmed_RichView(benchmark::State& state) { ChatAppendRichView(state, 0); }
BENCHMARK(BM_ChatAppendUntrimmed_RichView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_ChatAppendUntrimmed_QTextBrowser(benchmark::State& state) { ChatAppendTextBrowser(state, 0); }
BENCHMARK(BM_ChatAppendUntrimmed_QTextBrowser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Scrolling a filled chat window up a pixel at a time, painted after each step.
void BM_ScrollByPixels_RichView(benchmark::State& state)
{
    RVStyle style;
    FillStyle(style);
    const auto a = RVGraphic::FromImage(Emoticon(Qt::yellow));
    const auto b = RVGraphic::FromImage(Emoticon(Qt::green));
    RichView view;
    view.SetStyle(&style);
    view.resize(800, 600);
    view.show();
    for (int m = 0; m < 600; ++m)
        AddMessage(view, m, a, b);
    view.FormatTail();
    view.ScrollToEnd();
    QApplication::processEvents();
    int y = view.VScrollPos();
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            view.SetVScrollPos(--y);
            QApplication::processEvents();
        }
        y = view.VScrollMax();
        view.SetVScrollPos(y);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScrollByPixels_RichView)->Unit(benchmark::kMillisecond);

// One message of a million characters without a space, laid out and painted at the end of a chat
// window (a run without break opportunities once froze the window for a minute).
void BM_LongRun_MillionCharacters(benchmark::State& state)
{
    RVStyle style;
    FillStyle(style);
    const QString run(1000000 / kBenchScale, QLatin1Char('x'));
    for (auto _ : state) {
        RichView view;
        view.SetStyle(&style);
        view.resize(800, 600);
        view.show();
        view.FollowEnd = true;
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        view.AddText(run, 0, 0);
        view.FormatTail();
        view.viewport()->repaint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["height"] = view.VScrollMax();
    }
}
BENCHMARK(BM_LongRun_MillionCharacters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The history viewer: a million items, formatting the tail every 1501 records.
void BM_Viewer_MillionItems(benchmark::State& state)
{
    RVStyle style;
    FillStyle(style);
    for (auto _ : state) {
        const double before = LiveHeapBytes();
        auto* view = new RichView;
        view->SetStyle(&style);
        view->resize(1000, 700);
        view->show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        int textItems = 0;
        for (int record = 0; view->ItemCount() < kViewerItems; ++record) {
            view->AddText(QStringLiteral("12:%1 ").arg(record % 60), 1, 0, QStringLiteral("\x0f"));
            view->AddText(QStringLiteral("User%1").arg(record % 50), 4, -1);
            view->AddText(QStringLiteral("a line of history text number %1").arg(record), 0, -1);
            view->AddText(QString(), 1, -1, QStringLiteral("\x04"));
            textItems += 4;
            if (record % 1501 == 0)
                view->FormatTail();
        }
        view->FormatTail();
        const double fill = t.nsecsElapsed() / 1e9;
        const double after = LiveHeapBytes();
        t.restart();
        view->viewport()->repaint();
        const double firstPaint = t.nsecsElapsed() / 1e6;
        t.restart();
        view->ScrollToEnd();
        view->viewport()->repaint();
        const double jumpToEnd = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(fill);
        state.counters["fill_s"] = fill;
        state.counters["bytes_per_item"] = (after - before) / textItems;
        state.counters["first_paint_ms"] = firstPaint;
        state.counters["jump_to_end_ms"] = jumpToEnd;
        state.counters["items"] = view->ItemCount();
        delete view;
    }
}
BENCHMARK(BM_Viewer_MillionItems)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One full-HD view of text and pictures, painted again and again.
void BM_Paint_FullHD(benchmark::State& state)
{
    RVStyle style;
    FillStyle(style);
    const auto a = RVGraphic::FromImage(Emoticon(Qt::yellow));
    const auto b = RVGraphic::FromImage(Emoticon(Qt::green));
    RichView view;
    view.SetStyle(&style);
    view.resize(1920, 1080);
    view.show();
    QApplication::processEvents();
    for (int m = 0; m < 400; ++m)
        AddMessage(view, m, a, b);
    view.FormatTail();
    view.ScrollToEnd();
    view.viewport()->repaint();   // the first paint lays the visible paragraphs out
    for (auto _ : state)
        view.viewport()->repaint();
}
BENCHMARK(BM_Paint_FullHD)->Unit(benchmark::kMillisecond);

// 51 views of 5000 items on one style sheet; the chat font changes and every view reformats.
// One of them is on screen, as one chat window is at a time.
void BM_Restyle_51Views(benchmark::State& state)
{
    RVStyle style;
    FillStyle(style);
    const auto a = RVGraphic::FromImage(Emoticon(Qt::yellow));
    const auto b = RVGraphic::FromImage(Emoticon(Qt::green));
    std::vector<std::unique_ptr<RichView>> views;
    for (int v = 0; v < 51; ++v) {
        auto view = std::make_unique<RichView>();
        view->SetStyle(&style);
        view->resize(900, 600);
        view->FollowEnd = true;
        for (int m = 0; view->ItemCount() < kViewItems; ++m)
            AddMessage(*view, m, a, b);
        view->FormatTail();
        views.push_back(std::move(view));
    }
    views[0]->show();
    QApplication::processEvents();
    int size = 10;
    for (auto _ : state) {
        size = size == 10 ? 12 : 10;
        for (int i = 0; i < style.TextStyleCount(); ++i)
            style.EditTextStyle(i).Size = size;
        style.Update();
        views[0]->viewport()->repaint();
    }
    state.counters["views"] = double(views.size());
}
BENCHMARK(BM_Restyle_51Views)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
