// The view of a period drawn as it is needed: the newest records first, from the end of the files
// backwards, older ones as the view is scrolled up, and the rest found by the search. Whatever
// order it is drawn in, the view holds the records as a drawing of the whole period in one go,
// record by record from the first file's start, does.
#include "historyviewer/TfLogViewerMain.h"
#include "historyviewer/LogFiles.h"
#include "historyviewer/ViewerRenderer.h"
#include "HistoryFixtures.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"
#include "richview/TFindDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

using namespace fixture;

namespace periodview {

// A busy channel's records of all kinds between two times: messages of every display form,
// personal messages, joins, leaves and states, pictures that are missing, session breaks (some
// in a row), and deletions of messages a few records and a few hundred records before them.
std::vector<sLogRecord> Busy(double from, double to, int count, int seed, int filler = 0)
{
    std::vector<sLogRecord> out;
    std::vector<double> messages;
    const quint8 flags[] = {0x09, 0x06, 0x05, 0x19, 0x08, 0x01, 0x29};
    for (int i = 0; i < count; ++i) {
        const double t = from + (to - from) * i / count;
        const QString name = QString("user%1").arg((i * 7 + seed) % 9);
        sLogRecord r;
        switch ((i * 5 + seed) % 14) {
        case 0:
        case 1:
            r = Kind(t, LogKind::SessionMarker, "");
            break;
        case 2:
            r = Kind(t, LogKind::Personal, name, quint8(i % 2));
            r.text = QString("personal %1 for you\n\n> quoted Quasar %1").arg(i);
            r.picturePosition = 3;
            break;
        case 3:
            r = Kind(t, LogKind::UserEntered, name, quint8(i % 2));
            break;
        case 4:
            r = Kind(t, LogKind::UserLeft, name, quint8(i % 2));
            break;
        case 5:
            r = Kind(t, LogKind::UserState, name, quint8(i % 2));
            r.text = i % 3 ? QString("away %1").arg(i) : QString();
            break;
        case 6:
            r = Kind(t, LogKind::Image, name);
            r.pictureId = i % 3 ? 0 : 77;
            break;
        case 7:
            if (messages.size() > 420) {
                r = Kind(t, LogKind::Deleted, "");
                r.time = messages[messages.size() - (i % 2 ? 5 : 400)];
                r.text = i % 4 ? QString("spam %1").arg(i) : QString();
                break;
            }
            [[fallthrough]];
        default:
            r = Text(t, name,
                     (i % 6 == 0 ? QString("the quasar [b]of[/b] %1 ").arg(i) : QString("line %1 ").arg(i))
                         + QString("word ").repeated(i % 17) + (i % 11 == 0 ? QString("QUASAR ") : QString())
                         + QString(filler, QChar('f')),
                     flags[i % 7]);
            messages.push_back(t);
            break;
        }
        out.push_back(r);
    }
    return out;
}

class PeriodView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hist = dir.path() + "/hist/";
        QDir().mkpath(hist + "acc/System");
        TMemIniFile ini(hist + "ViewerSettings.ini");
        ini.WriteString("Main", "CurrentUser", "acc");
        ini.UpdateFile();
        now = VclNow();
    }
    std::unique_ptr<TfLogViewerMain> Open(QStringList extra)
    {
        QStringList args{"-halvenor", "-ld", hist};
        args += extra;
        auto w = std::make_unique<TfLogViewerMain>(args);
        w->show();
        WaitIdle(*w);
        return w;
    }
    static void WaitIdle(TfLogViewerMain& w)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.ShownOnce && !w.Reading; }, 60000)) << "still reading after 60 s";
        QTest::qWait(20);
    }
    // Scrolls up to the top again and again, as a user does, until the period's start is drawn.
    static void ScrollToPeriodStart(TfLogViewerMain& w)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                w.rvMainLog->ScrollToTop();
                return w.TopReached;
            },
            120000))
            << "the start was not drawn after 120 s";
        QTest::qWait(20);
    }
    // Writes records into the month files their times belong to.
    void WriteMonths(const QString& name, bool channel, const std::vector<sLogRecord>& records)
    {
        std::map<int, QByteArray> months;
        for (const sLogRecord& r : records)
            months[VclMonthNumber(r.time)] += EncodeLogRecord(r);
        for (const auto& [month, bytes] : months)
            WriteFile(Path(name, channel, month), bytes);
    }
    QString Path(const QString& name, bool channel, int month) const
    {
        return hist + "acc/" + MonthFolderName(month) + (channel ? "/Channels/" : "/Users/") + name + ".hvlog";
    }

    // The view's period drawn in one go with the view's own settings: file by file from the
    // start, by the rules the forward reading has always had.
    void DrawInOneGo(TfLogViewerMain& w, RichView& view, const QStringList& names, bool channel, bool all)
    {
        ViewerRenderer r(view);
        r.LangText = [&](const QString& s, int n) { return w.GetLangText(s, n); };
        r.ReadStoredPicture = [&](int kind, qint32 id, double time, quint8& type, QByteArray& bytes) {
            return w.ReadStoredPicture(kind, id, time, type, bytes);
        };
        r.ShowSmilies = w.Renderer->ShowSmilies;
        r.ShowImages = w.Renderer->ShowImages;
        r.ShowIP = w.Renderer->ShowIP;
        r.Source = w.ViewSource;
        r.Smilies = w.Smilies.get();
        r.DisplayScale = w.DisplayScale;
        const double start = w.ViewStart, end = w.ViewEnd;
        for (const QString& name : names) {
            QString pending = all ? name : QString();
            r.ObjectName = name;
            for (int m = VclMonthNumber(start); m <= VclMonthNumber(end); ++m) {
                if (!QFileInfo::exists(Path(name, channel, m)))
                    continue;
                const QByteArray log = ReadFile(Path(name, channel, m));
                qint64 at = 0;
                while (at < log.size()) {
                    sLogRecordHead head;
                    if (ReadLogRecordHead(log.constData() + at, log.size() - at, head) != LogHead::Head
                        || at + head.Size() > log.size() || head.time > end + 1)
                        break;
                    const qint64 next = at + head.Size();
                    sLogRecord rec;
                    qint64 used = 0;
                    if (head.time < start || head.time > end || !IsKnownLogKind(head.kind)
                        || DecodeWholeLogRecord(log.constData() + at, head.Size(), rec, used) != LogDecode::Record) {
                        at = next;
                        continue;
                    }
                    at = next;
                    if (rec.kind == LogKind::SessionMarker) {
                        r.ShowSessionBreak();
                        continue;
                    }
                    const QString ip = r.ShowIP ? BinToIPv4(rec.ipv4) : QString();
                    if (!pending.isEmpty()) {
                        r.ShowNameHeader(pending);
                        pending.clear();
                    }
                    const QString mw = "MainWindow";
                    const bool alt = rec.flags & 0x01;
                    switch (rec.kind) {
                    case LogKind::UserEntered:
                        r.ShowMessageLine(rec.name, ip, w.GetLangText(mw, alt ? 24 : 23), 0x24, rec.time);
                        break;
                    case LogKind::UserLeft:
                        r.ShowMessageLine(rec.name, ip, w.GetLangText(mw, alt ? 26 : 25), 0x24, rec.time);
                        break;
                    case LogKind::UserState:
                        r.ShowMessageLine(rec.name, ip,
                                          rec.text.isEmpty() ? w.GetLangText(mw, alt ? 32 : 31)
                                                             : ReplaceFirst(w.GetLangText(mw, alt ? 34 : 33), "%STATE%", rec.text),
                                          0x08, rec.time);
                        break;
                    case LogKind::Text:
                        r.ShowMessageLine(rec.name, ip, rec.text, rec.flags, rec.time);
                        break;
                    case LogKind::Image:
                        r.ShowPictureMessage(rec.name, ip, w.ViewKind, rec.pictureId, rec.time);
                        break;
                    case LogKind::Personal:
                        r.ShowPersonalMessage(rec.name, ip, rec.pictureId, rec.picturePosition, rec.text, rec.flags, rec.time);
                        break;
                    case LogKind::Deleted:
                        r.ShowDeletedMessage(rec.text, rec.time);
                        break;
                    }
                }
            }
        }
    }
    // Item by item: text, tag, kind, style and paragraph.
    static void ExpectSameItems(const RichView& got, const RichView& expected)
    {
        ASSERT_EQ(got.ItemCount(), expected.ItemCount()) << got.GetPlainText().right(300).toStdString();
        for (int i = 0; i < got.ItemCount(); ++i) {
            ASSERT_EQ(got.GetItemType(i), expected.GetItemType(i)) << i;
            ASSERT_EQ(got.GetItemText(i), expected.GetItemText(i)) << i;
            ASSERT_EQ(got.GetItemTag(i), expected.GetItemTag(i)) << i;
            ASSERT_EQ(got.GetItemStyle(i), expected.GetItemStyle(i)) << i;
            ASSERT_EQ(got.IsParaStart(i), expected.IsParaStart(i)) << i;
            if (got.IsParaStart(i)) {
                ASSERT_EQ(got.GetItemParaStyle(i), expected.GetItemParaStyle(i)) << i;
            }
        }
    }
    std::unique_ptr<RichView> Reference(TfLogViewerMain& w, const QStringList& names, bool channel, bool all)
    {
        auto view = std::make_unique<RichView>();
        view->SetStyle(w.styleMain);
        DrawInOneGo(w, *view, names, channel, all);
        return view;
    }

    // A hit as a view shows it: the paragraph it is in (a record's line starts with its time) and
    // where in that paragraph.
    struct Hit {
        QString paragraph;
        int offset;
        bool operator==(const Hit& o) const { return paragraph == o.paragraph && offset == o.offset; }
    };
    static Hit HitOf(const RichView& v)
    {
        int s, so, e, eo;
        v.GetSelectionBounds(s, so, e, eo);
        int first = s;
        while (first > 0 && !v.IsParaStart(first))
            --first;
        Hit hit{QString(), 0};
        for (int i = first; i < v.ItemCount() && (i == first || !v.IsParaStart(i)); ++i) {
            if (i == s)
                hit.offset = int(hit.paragraph.size()) + so;
            hit.paragraph += v.GetItemText(i);
        }
        return hit;
    }

    QTemporaryDir dir;
    QString hist;
    double now = 0;
};
}
using namespace periodview;

TEST_F(PeriodView, ScrolledUpToItsStartTheViewIsThePeriodDrawnInOneGo)
{
    // Periods of a few records and of many batches, one channel and all users over two months:
    // the batches end everywhere among the kinds of records, and deletions reach across them.
    struct Case {
        const char* what;
        int count;
        bool all;
        int filler;
    } cases[] = {{"a few records", 40, false, 0},      {"about one batch", 299, false, 0},
                 {"just over one batch", 301, false, 0}, {"many batches", 2600, false, 600},
                 {"all users", 900, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(hist + "acc").removeRecursively();
        QDir().mkpath(hist + "acc/System");
        const QStringList names = c.all ? QStringList{"ann", "bob", "cid"} : QStringList{"#main"};
        for (int n = 0; n < names.size(); ++n)
            WriteMonths(names[n], !c.all, Busy(now - 40, now - 0.001, c.count + n * 37, n, c.filler));
        // A user with only session breaks in the period gets no header.
        if (c.all)
            WriteMonths("dan", false, {Kind(now - 3, LogKind::SessionMarker, ""), Kind(now - 2, LogKind::SessionMarker, "")});
        auto w = Open(c.all ? QStringList{} : QStringList{"-source", "channel", "#main"});
        w->cbPeriod->setCurrentIndex(3);   // three months: both month files
        WaitIdle(*w);
        ASSERT_TRUE(w->Period);
        const QStringList all = c.all ? QStringList{"ann", "bob", "cid", "dan"} : names;
        const auto reference = Reference(*w, all, !c.all, c.all);
        if (c.count > 1000) {
            // Only the newest records are drawn at first, read from the end of the last file.
            EXPECT_FALSE(w->TopReached);
            EXPECT_LT(w->rvMainLog->ItemCount(), reference->ItemCount() / 3);
            qint64 size = 0;
            for (int m = VclMonthNumber(w->ViewStart); m <= VclMonthNumber(w->ViewEnd); ++m)
                size += QFileInfo(Path("#main", true, m)).size();
            EXPECT_LT(w->Period->BytesRead(), size / 2);
        }
        ScrollToPeriodStart(*w);
        ExpectSameItems(*w->rvMainLog, *reference);
        EXPECT_EQ(w->rvMainLog->GetPlainText(), reference->GetPlainText());
        // Drawn again from the end, the whole period at once (as saving asks for it): the same.
        w->btApplyClick();
        WaitIdle(*w);
        ASSERT_TRUE(w->LoadWholePeriod());
        ExpectSameItems(*w->rvMainLog, *reference);
    }
}

TEST_F(PeriodView, FindStepsThroughTheHitsOfThePeriodAsInAViewDrawnInOneGo)
{
    WriteMonths("#main", true, Busy(now - 40, now - 0.001, 3000, 3));
    // Without case, with case, in names, in deletion reasons, in the language's texts, in times.
    struct Case {
        const char* word;
        bool matchCase;
        int langText = 0;   // the longest word of this text of MainWindow instead
    } cases[] = {{"quasar", false}, {"QUASAR", true}, {"user4", true}, {"Reason: spam 1", false},
                 {"has left", true}, {nullptr, true}, {"quoted", false},
                 // With case, records are passed over by their bytes: the word in reasons, states,
                 // quotes and a language text every picture drawn as missing holds.
                 {"spam", true}, {"away", true}, {"Quasar", true}, {"", true, 19}};
    for (const Case& c : cases) {
        for (const bool down : {true, false}) {
            auto w = Open({"-source", "channel", "#main"});
            w->cbPeriod->setCurrentIndex(3);
            WaitIdle(*w);
            auto reference = Reference(*w, {"#main"}, true, false);
            // No word: the minutes of the first time drawn (":mm:"). The records' times follow
            // the clock the test runs at, so a fixed minute may be drawn nowhere.
            QString word = c.word ? QString::fromLatin1(c.word)
                                  : QRegularExpression(":\\d\\d:").match(reference->GetPlainText()).captured(0);
            for (const QString& part : w->GetLangText("MainWindow", c.langText).split(' ', Qt::SkipEmptyParts))
                if (c.langText && part.size() > word.size())
                    word = part;
            SCOPED_TRACE(word.toStdString() + (down ? " down" : " up"));
            ASSERT_FALSE(word.isEmpty());
            TFindDialog& f = *w->findMain;
            f.edFindText->setText(word);
            f.cbMatchCase->setChecked(c.matchCase);
            (down ? f.rbDown : f.rbUp)->setChecked(true);
            // The whole drawing searched the plain way, then the view found by found.
            std::vector<Hit> expected, got;
            while (reference->SearchText(word, down, c.matchCase) && expected.size() < 2000)
                expected.push_back(HitOf(*reference));
            ASSERT_FALSE(expected.empty());
            while (w->findMainFind() && got.size() < 2000) {
                ASSERT_EQ(w->rvMainLog->GetSelectedText().compare(word, c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive), 0);
                got.push_back(HitOf(*w->rvMainLog));
            }
            for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
                ASSERT_EQ(got[i], expected[i]) << i << " " << got[i].paragraph.toStdString() << " | "
                                               << expected[i].paragraph.toStdString();
            ASSERT_EQ(got.size(), expected.size());
        }
    }
}

TEST_F(PeriodView, AFileTheClientAppendsToWhileShownIsReadUpToItsSizeWhenShown)
{
    const QDate today = QDate::currentDate();
    const double monthStart = DateTimeToVcl(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    const double from = std::min(monthStart + 0.0001, now - 0.01);
    WriteMonths("#main", true, Busy(from, now - 0.002, 2500, 5, 300));
    auto w = Open({"-source", "channel", "#main"});
    w->cbPeriod->setCurrentIndex(3);
    WaitIdle(*w);
    const auto before = Reference(*w, {"#main"}, true, false);
    // The client appends records, and the start of one more, while older records are yet to be
    // drawn.
    const QString path = Path("#main", true, VclMonthNumber(now));
    QByteArray more;
    for (int i = 0; i < 30; ++i)
        more += EncodeLogRecord(Text(now - 0.0019 + i * 0.00001, "late", QString("appended %1").arg(i)));
    more += EncodeLogRecord(Text(now - 0.0001, "late", "being written")).left(25);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(more);
    f.close();
    ScrollToPeriodStart(*w);
    ExpectSameItems(*w->rvMainLog, *before);
    // Shown again, the whole records appended are there; the one being written is not.
    w->btApplyClick();
    WaitIdle(*w);
    ScrollToPeriodStart(*w);
    const auto after = Reference(*w, {"#main"}, true, false);
    ExpectSameItems(*w->rvMainLog, *after);
    EXPECT_EQ(w->rvMainLog->GetPlainText().count("appended"), 30);
    EXPECT_FALSE(w->rvMainLog->GetPlainText().contains("being written"));
}

TEST_F(PeriodView, DamageMetWhileScrollingUpIsRepairedOnceAndTheViewShownAnew)
{
    const QDate today = QDate::currentDate();
    const double monthStart = DateTimeToVcl(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    const double from = std::min(monthStart + 0.0001, now - 0.01);
    QByteArray log;
    int records = 0;
    for (const sLogRecord& r : Busy(from, now - 0.002, 2500, 6, 300)) {
        log += EncodeLogRecord(r);
        // Garbage among the oldest records, far from the end the view starts reading at.
        if (++records == 40)
            log += QByteArray("\x01\x02 damage \x03");
    }
    const QString path = Path("#main", true, VclMonthNumber(now));
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    w->cbPeriod->setCurrentIndex(3);
    WaitIdle(*w);
    // The first screen is drawn from the end: the damage is not met yet.
    EXPECT_TRUE(w->RepairedFiles.isEmpty());
    EXPECT_EQ(ReadFile(path), log);
    ScrollToPeriodStart(*w);
    // Scrolling up met it: the file was repaired (its original kept beside it) and the view shown
    // anew, which scrolling up then drew whole.
    EXPECT_EQ(w->RepairedFiles, QStringList{path});
    EXPECT_EQ(ReadFile(LogFiles::DamagedCopyPath(path)), log);
    EXPECT_EQ(ReadFile(path), LogFiles::RepairLogBytes(log, VclNow()));
    ExpectSameItems(*w->rvMainLog, *Reference(*w, {"#main"}, true, false));
}

TEST_F(PeriodView, AnEmptyFileAndAFileOfExactlyOnePiece)
{
    const QString path = Path("#main", true, VclMonthNumber(now));
    WriteFile(path, QByteArray());
    auto w = Open({"-source", "channel", "#main"});
    EXPECT_EQ(w->rvMainLog->ItemCount(), 0);
    EXPECT_TRUE(w->WholePeriodShown() || w->TopReached);
    // Records up to one piece read from behind, to the byte: the last one fills what is left.
    QByteArray log;
    const double t0 = now - 0.009;
    for (int i = 0; log.size() < LogBackReader::kPiece - 400; ++i)
        log += EncodeLogRecord(Text(t0 + i * 1e-7, QString("user%1").arg(i % 5), QString("piece line %1 ").arg(i) + QString(i % 40, 'p')));
    const qint64 left = LogBackReader::kPiece - log.size();
    // An even rest is a message; an odd one takes a record of another kind first.
    if (left % 2)
        log += QByteArray("\xBC\x0A\x00\x00", 4) + QByteArray(8, '\0') + "q" + "!";
    const qint64 rest = LogBackReader::kPiece - log.size();
    log += EncodeLogRecord(Text(now - 0.001, "last", QString(int((rest - 22 - 8) / 2), 'z')));
    ASSERT_EQ(log.size(), LogBackReader::kPiece);
    WriteFile(path, log);
    w->btApplyClick();
    WaitIdle(*w);
    ScrollToPeriodStart(*w);
    ExpectSameItems(*w->rvMainLog, *Reference(*w, {"#main"}, true, false));
    EXPECT_EQ(w->Period->BytesRead(), log.size());
}

TEST_F(PeriodView, SavingAndSelectingAllDrawTheWholePeriodFirst)
{
    WriteMonths("#main", true, Busy(now - 40, now - 0.001, 2600, 7, 600));
    auto w = Open({"-source", "channel", "#main"});
    w->cbPeriod->setCurrentIndex(3);
    WaitIdle(*w);
    ASSERT_FALSE(w->TopReached);
    const auto reference = Reference(*w, {"#main"}, true, false);
    const QString out = dir.path() + "/saved.txt";
    ASSERT_TRUE(w->SaveView(out, 1));
    EXPECT_TRUE(w->WholePeriodShown());
    ExpectSameItems(*w->rvMainLog, *reference);
    const QString saved = QString::fromLocal8Bit(ReadFile(out));
    EXPECT_TRUE(saved.contains("line 3 ")) << "the oldest records are saved";
    EXPECT_TRUE(saved.contains("line 2596 "));
    // Selecting all after the view was shown anew: everything is selected, the oldest included.
    w->btApplyClick();
    WaitIdle(*w);
    ASSERT_FALSE(w->TopReached);
    w->miSelectAllClick();
    EXPECT_TRUE(w->WholePeriodShown());
    EXPECT_TRUE(w->rvMainLog->GetSelectedText().contains("line 3 "));
    // And Ctrl+A in the view.
    w->btApplyClick();
    WaitIdle(*w);
    ASSERT_FALSE(w->TopReached);
    w->rvMainLog->setFocus();
    QTest::keyClick(w->rvMainLog, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(w->WholePeriodShown());
    EXPECT_TRUE(w->rvMainLog->GetSelectedText().contains("line 3 "));
}

TEST_F(PeriodView, AfterASearchMovedTheViewScrollingBothWaysDrawsThePeriodAsInOneGo)
{
    WriteMonths("#main", true, Busy(now - 40, now - 0.001, 3000, 8, 200));
    auto w = Open({"-source", "channel", "#main"});
    w->cbPeriod->setCurrentIndex(3);
    WaitIdle(*w);
    const auto reference = Reference(*w, {"#main"}, true, false);
    // A record near the start: the view moves there instead of drawing all in between.
    w->findMain->edFindText->setText("line 1003 ");
    w->findMain->cbMatchCase->setChecked(true);
    w->findMain->rbDown->setChecked(true);
    ASSERT_TRUE(w->findMainFind());
    EXPECT_EQ(w->rvMainLog->GetSelectedText(), "line 1003 ");
    EXPECT_FALSE(w->TopReached);
    EXPECT_FALSE(w->BottomReached);
    ScrollToPeriodStart(*w);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            w->rvMainLog->ScrollToEnd();
            return w->BottomReached;
        },
        120000));
    QTest::qWait(20);
    ExpectSameItems(*w->rvMainLog, *reference);
}

// After a message is deleted the view shows the same records again, each where it stood on
// screen, whether the message stood above or below them and whether the view held the whole
// period or was drawn from its end.
TEST_F(PeriodView, DeletingAMessageDrawsTheSameRecordsAgainAndKeepsThePlace)
{
    struct Case {
        const char* name;
        int count;      // records in the period
        int batches;    // older batches drawn before the delete
        bool above;     // the message stands above the view, else below it
    } cases[] = {{"drawn from the end, the message below the view", 2600, 3, false},
                 {"drawn from the end, the message above the view", 2600, 3, true},
                 {"the whole period, the message below the view", 400, 0, false},
                 {"the whole period, the message above the view", 400, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(hist + "acc").removeRecursively();
        QDir().mkpath(hist + "acc/System");
        WriteMonths("#main", true, Busy(now - 40, now - 0.001, c.count, 9, 400));
        auto w = Open({"-source", "channel", "#main"});
        w->cbPeriod->setCurrentIndex(3);
        WaitIdle(*w);
        for (int i = 0; i < c.batches; ++i)
            ASSERT_TRUE(w->LoadOlder());
        if (c.batches == 0)
            ScrollToPeriodStart(*w);
        ASSERT_EQ(w->WholePeriodShown(), c.batches == 0);
        RichView& v = *w->rvMainLog;
        v.SetVScrollPos(v.VScrollMax() / 3);
        QTest::qWait(20);
        const double firstTime = w->FirstDrawnTime();
        // The items shown, and a message some hundred items away from them.
        const RVDocData& d = v.Doc();
        const int topItem = d.ParaFirst(d.heights.Find(v.VScrollPos()));
        const int bottomItem = d.ParaFirst(d.heights.Find(v.VScrollPos() + v.viewport()->height()));
        ASSERT_GT(topItem, 200);
        ASSERT_LT(bottomItem + 200, v.ItemCount());
        double time = 0;
        for (int k = 0; k < v.ItemCount() && time == 0; ++k) {
            const int i = c.above ? topItem - 200 - k : bottomItem + 200 + k;
            if (i < 0 || i >= v.ItemCount())
                break;
            const QByteArray tag = UnpackBytesFromStringW(v.GetItemTag(i));
            if (tag.size() >= 9 && quint8(tag[0]) == ViewerRenderer::tagHeader)
                std::memcpy(&time, tag.constData() + 1, 8);
        }
        ASSERT_GE(time, firstTime);
        const QImage shown = v.viewport()->grab().toImage();
        const QString path = Path("#main", true, VclMonthNumber(time));
        const int before = ReadFile(path).size();
        w->DeleteMessage("#main", time);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->DeletingMessage() && !w->Reading; }, 10000));
        QTest::qWait(20);
        EXPECT_LT(ReadFile(path).size(), before);
        EXPECT_LE(w->FirstDrawnTime(), firstTime);
        EXPECT_EQ(w->WholePeriodShown(), c.batches == 0);
        EXPECT_TRUE(v.viewport()->grab().toImage() == shown) << "the view does not show what it showed";
    }
}

TEST_F(PeriodView, TheFirstScreenStaysAtThePeriodsEndOnceShown)
{
    // Lines that wrap: measured while the view was hidden, they grow once it is shown with its
    // scroll bar; the view still ends with the newest record.
    std::vector<sLogRecord> records;
    for (int i = 0; i < 20000; ++i)
        records.push_back(i % 13 == 5 ? Kind(now - 20 + 19.9 * i / 20000, LogKind::SessionMarker, "")
                                      : Text(now - 20 + 19.9 * i / 20000, QString("user%1").arg(i % 7),
                                             QString("message number %1 about the [b]quasar[/b] and other things").arg(i)));
    WriteMonths("#main", true, records);
    for (const int width : {700, 800, 1000}) {
        // The window as it was last left.
        TMemIniFile ini(hist + "ViewerSettings.ini");
        ini.WriteInteger("Window", "Width", width);
        ini.WriteInteger("Window", "Height", 560);
        ini.UpdateFile();
        auto w = std::make_unique<TfLogViewerMain>(QStringList{"-halvenor", "-ld", hist, "-source", "channel", "#main"});
        w->show();
        WaitIdle(*w);
        QTest::qWait(200);
        EXPECT_EQ(w->rvMainLog->VScrollPos(), w->rvMainLog->VScrollMax()) << width;
        EXPECT_GT(w->rvMainLog->VScrollMax(), 0);
        // Scrolled up by the user, the view is not pulled back to the end by what is drawn above.
        w->rvMainLog->SetVScrollPos(w->rvMainLog->VScrollMax() / 2);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(w->LoadOlder());
        QTest::qWait(50);
        EXPECT_LT(w->rvMainLog->VScrollPos(), w->rvMainLog->VScrollMax() - w->rvMainLog->viewport()->height()) << width;
    }
}

// Past the limit on the viewer's own size a reading stops: the view is emptied, the controls come
// back and one box says so; nothing more is read until the user asks again.
TEST_F(PeriodView, AReadingPastTheMemoryLimitStopsEmptiesTheViewAndSaysSoOnce)
{
    WriteMonths("#main", true, Busy(now - 40, now - 0.001, 2600, 7, 600));
    auto w = Open({"-source", "channel", "#main"});
    ASSERT_GT(w->rvMainLog->ItemCount(), 0);
    const qint64 saved = TfLogViewerMain::WorkingSetLimit;
    const QScopeGuard restore([&] { TfLogViewerMain::WorkingSetLimit = saved; });
    TfLogViewerMain::WorkingSetLimit = 0;   // every process is larger
    QStringList said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said << box->text();
            box->accept();
        }
    });
    answer.start(20);
    w->btApplyClick();
    WaitIdle(*w);
    w->rvMainLog->ScrollToTop();
    QTest::qWait(300);
    EXPECT_EQ(said, QStringList{"Not enough memory to show the whole period.\nChoose a shorter period."});
    EXPECT_EQ(w->rvMainLog->ItemCount(), 0);
    EXPECT_FALSE(w->Reading);
    EXPECT_TRUE(w->btApply->isEnabled());
    // With room again the same period is shown.
    TfLogViewerMain::WorkingSetLimit = saved;
    w->btApplyClick();
    WaitIdle(*w);
    EXPECT_GT(w->rvMainLog->ItemCount(), 0);
    EXPECT_EQ(said.size(), 1);
}
