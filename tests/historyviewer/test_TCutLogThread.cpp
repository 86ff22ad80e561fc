#include "historyviewer/TCutLogThread.h"
#include "historyviewer/TfDeleteLog.h"
#include "historyviewer/TfLogViewerMain.h"
#include "HistoryFixtures.h"
#include "client/chat/files/hvClientLogs.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"
#include "tests/support/FileSizeLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace fixture;

namespace {
class Cut : public ::testing::Test {
protected:
    void SetUp() override
    {
        hist = dir.path() + "/hist/";
        QDir().mkpath(hist + "acc/System");
        // A fixed month in the past keeps every record in one month folder.
        base = DateTimeToVcl(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    }
    QString Hvlcc() const { return hist + "acc/System/clearing_changes.hvlcc"; }
    std::vector<sClearingChange> Pending() const
    {
        std::vector<sClearingChange> c;
        EXPECT_TRUE(DecodeClearingChanges(ReadFile(Hvlcc()), c));
        return c;
    }
    QTemporaryDir dir;
    QString hist;
    double base = 0;
};

QByteArray Picture(double t, qint32 id)
{
    sLogRecord r = Kind(t, LogKind::Image, "bob");
    r.pictureId = id;
    return EncodeLogRecord(r);
}
}

TEST_F(Cut, PeriodInsideAMonthRemovesOneRangeAndItsPictures)
{
    const QString log = MonthLog(hist, "acc", base, true, "#main");
    const QString images = log.left(log.lastIndexOf('/')) + "/images_3.hvlid";
    const QByteArray r0 = EncodeLogRecord(Text(base, "ann", "keep before"));
    const QByteArray r1 = Picture(base + 0.1, 301);
    const QByteArray r2 = EncodeLogRecord(Text(base + 0.2, "ann", "cut"));
    sLogRecord personal = Kind(base + 0.3, LogKind::Personal, "bob", 0x01);
    personal.text = "with picture";
    personal.picturePosition = 4;
    personal.pictureId = 302;
    const QByteArray r3 = EncodeLogRecord(personal);
    const QByteArray r4 = EncodeLogRecord(Text(base + 0.4, "ann", "keep after"));
    WriteFile(log, r0 + r1 + r2 + r3 + r4);
    const QByteArray p1 = EncodeImageRecord(301, 1, Jpeg(4, 4, Qt::red));
    const QByteArray p2 = EncodeImageRecord(302, 1, Jpeg(4, 4, Qt::green));
    const QByteArray p3 = EncodeImageRecord(303, 1, Jpeg(4, 4, Qt::blue));
    WriteFile(images, p1 + p2 + p3);

    TCutLogThread cut(0, "#main", "acc", base + 0.05, base + 0.35, hist);
    cut.start();
    ASSERT_TRUE(cut.wait(10000));
    EXPECT_EQ(ReadFile(log), r0 + r4);
    EXPECT_EQ(ReadFile(images), p3);
    const auto c = Pending();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].lead, '<');
    EXPECT_EQ(c[0].kind, 0);
    EXPECT_EQ(c[0].month, 2025 * 12 + 3);
    EXPECT_EQ(c[0].bytes, r1.size() + r2.size() + r3.size());
    EXPECT_EQ(c[1].lead, 'F');
    EXPECT_EQ(c[1].fileNumber, 3);
    EXPECT_EQ(c[1].bytes, p1.size());
    EXPECT_EQ(c[2].bytes, p2.size());
    // The second to seventeenth bytes are the MD5 of the entries.
    const QByteArray file = ReadFile(Hvlcc());
    EXPECT_EQ(quint8(file[0]), 0x10);
    EXPECT_EQ(file.mid(1, 16), QCryptographicHash::hash(file.mid(17), QCryptographicHash::Md5));
}

TEST_F(Cut, ARecordOfCutsTheDiskRefusesLeavesTheEarlierRecordWholeAndIsReported)
{
    std::vector<sClearingChange> earlier(40);
    for (size_t i = 0; i < earlier.size(); ++i) {
        earlier[i].lead = 'F';
        earlier[i].kind = 1;
        earlier[i].month = 2025 * 12 + 3;
        earlier[i].bytes = qint32(100 + i);
    }
    ASSERT_TRUE(AppendClearingChanges(Hvlcc(), earlier));
    const QByteArray before = ReadFile(Hvlcc());
    const std::vector<sClearingChange> more(earlier.begin(), earlier.begin() + 1);
    // Room for a part of the old record only, then for all of the longer new one but one byte.
    const QByteArray after = EncodeClearingChanges([&] { auto all = earlier; all.push_back(more[0]); return all; }());
    for (const rlim_t room : {rlim_t(before.size() / 2), rlim_t(after.size() - 1)}) {
        SCOPED_TRACE(room);
        {
            const FileSizeLimit limit(room);
            EXPECT_FALSE(AppendClearingChanges(Hvlcc(), more)) << "the refused write is reported";
        }
        EXPECT_EQ(ReadFile(Hvlcc()), before) << "every earlier cut is still on record";
        EXPECT_EQ(QDir(hist + "acc/System").entryList(QDir::Files), QStringList{"clearing_changes.hvlcc"})
            << "nothing half written is left beside the record";
    }
    // With room again the new cut is added behind the earlier ones.
    ASSERT_TRUE(AppendClearingChanges(Hvlcc(), more));
    EXPECT_EQ(ReadFile(Hvlcc()), after);
    EXPECT_EQ(Pending().size(), earlier.size() + 1);
}

TEST_F(Cut, WholeMonthsAcrossYearsDeleteFilesAndASecondDeletionAdds)
{
    const double dec = DateTimeToVcl(QDateTime(QDate(2024, 12, 5), QTime(8, 0)));
    const QString a = MonthLog(hist, "acc", dec, false, "bob");
    const QString b = MonthLog(hist, "acc", base, false, "bob");
    const QByteArray aBytes = EncodeLogRecord(Text(dec, "bob", "december"));
    const QByteArray bBytes = EncodeLogRecord(Text(base, "bob", "march"));
    WriteFile(a, aBytes);
    WriteFile(b, bBytes);
    TCutLogThread first(1, "bob", "acc", dec - 1, dec + 1, hist);
    first.Execute();
    EXPECT_FALSE(QFileInfo::exists(a));
    TCutLogThread second(1, "bob", "acc", base - 200, base + 1, hist);   // visits months without files
    second.Execute();
    EXPECT_FALSE(QFileInfo::exists(b));
    const auto c = Pending();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].month, 2024 * 12 + 12);
    EXPECT_EQ(c[0].bytes, aBytes.size());
    EXPECT_EQ(c[1].month, 2025 * 12 + 3);
    EXPECT_EQ(c[1].kind, 1);

    // The client applies what the viewer wrote: its month totals shrink and the file goes.
    hvClientLogs logs;
    logs.HistoryFolder = hist;
    logs.LoadClearingData("acc");
    logs.ApplyClearingChanges("acc");
    EXPECT_FALSE(QFileInfo::exists(Hvlcc()));
}

TEST_F(Cut, OneInstantCutsExactlyThatRecordAndEventsWriteNoChanges)
{
    const QString log = MonthLog(hist, "acc", base, true, "#main");
    const QByteArray r0 = EncodeLogRecord(Text(base, "ann", "a"));
    const QByteArray r1 = EncodeLogRecord(Text(base + 0.001, "ann", "b"));
    const QByteArray r2 = EncodeLogRecord(Text(base + 0.002, "ann", "c"));
    WriteFile(log, r0 + r1 + r2);
    TCutLogThread one(0, "#main", "acc", base + 0.001, base + 0.001, hist);
    one.Execute();
    EXPECT_EQ(ReadFile(log), r0 + r2);

    const QString events = hist + "Events/" + MonthFolderName(VclMonthNumber(base)) + ".hvlog";
    WriteFile(events, r0 + r1);
    QFile::remove(Hvlcc());
    TCutLogThread ev(2, "", ";sys", base - 1, base + 1, hist);
    ev.Execute();
    EXPECT_FALSE(QFileInfo::exists(events));
    EXPECT_EQ(ev.Changes().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(Hvlcc()));
    EXPECT_FALSE(QFileInfo::exists(hist + ";sys"));
}

TEST_F(Cut, DamageEndsTheCutWithoutTakingRecordsBehindIt)
{
    const QString log = MonthLog(hist, "acc", base, true, "#main");
    const QByteArray r0 = EncodeLogRecord(Text(base, "ann", "in period"));
    const QByteArray r1 = EncodeLogRecord(Text(base + 5, "ann", "after period"));
    WriteFile(log, r0 + QByteArray("damage") + r1);
    TCutLogThread cut(0, "#main", "acc", base - 1, base + 1, hist);
    cut.Execute();
    EXPECT_EQ(ReadFile(log), QByteArray("damage") + r1);
    ASSERT_EQ(cut.Changes().size(), 1u);
    EXPECT_EQ(cut.Changes()[0].bytes, r0.size());
}

TEST_F(Cut, DialogDeletesOnTheWorkerAndShowsTheViewAgain)
{
    const double now = VclNow();
    TMemIniFile ini(hist + "ViewerSettings.ini");
    ini.WriteString("Main", "CurrentUser", "acc");
    ini.UpdateFile();
    const QString log = MonthLog(hist, "acc", now - 0.2, true, "#main");
    WriteFile(log, EncodeLogRecord(Text(now - 0.2, "ann", "first")) + EncodeLogRecord(Text(now - 0.1, "ann", "second")));
    TfLogViewerMain w({"-halvenor", "-ld", hist, "-source", "channel", "#main"});
    w.show();
    for (int i = 0; i < 200 && (!w.ShownOnce || w.Reading); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(w.rvMainLog->GetPlainText().contains("second"));

    // One message, as the header popup does it: the record's time and name from the tag.
    w.DeleteMessage("#main", now - 0.1);
    for (int i = 0; i < 500 && w.DeletingMessage(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(w.rvMainLog->GetPlainText().contains("second"));
    EXPECT_TRUE(w.rvMainLog->GetPlainText().contains("first"));
    EXPECT_TRUE(w.btDelete->isEnabled());

    // The dialog, preset from the view that is shown.
    w.btDeleteClick();
    TfDeleteLog& d = *w.fDeleteLog;
    EXPECT_EQ(d.cbCutLogSource->currentText(), "acc");
    EXPECT_EQ(d.cbCutLogObject->currentIndex(), 0);
    EXPECT_EQ(d.cbeCutLogName->currentText(), "#main");
    d.SetStart(now - 1);
    d.SetEnd(now);
    QTest::mouseClick(d.btDelete, Qt::LeftButton);
    for (int i = 0; i < 500 && d.Running(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(w.rvMainLog->GetPlainText().trimmed(), "");
    const auto c = Pending();
    ASSERT_EQ(c.size(), 2u);   // the message, then the rest of the file
    for (QWidget* box : QApplication::topLevelWidgets())
        if (box->inherits("QMessageBox"))
            box->close();
}

namespace {
// Six month files of about 3 MB each (January to June 2025), records in time order as a log is
// written, spread over days 1 to 28. (A cut removes one stretch of records, so a month file
// written out of order would not match the "after" below.)
struct BigHistory {
    struct Month {
        QString path;
        QByteArray before, after;   // the file as written, and as a cut of [start, end] leaves it
    };
    std::vector<Month> months;
    double start = 0, end = 0;

    BigHistory(const QString& hist, const QString& name)
    {
        start = DateTimeToVcl(QDateTime(QDate(2025, 1, 20), QTime(0, 0)));
        end = DateTimeToVcl(QDateTime(QDate(2025, 6, 10), QTime(0, 0)));
        const QString text(700, QLatin1Char('h'));
        for (int m = 1; m <= 6; ++m) {
            Month month;
            for (int i = 0; i < 2100; ++i) {
                const double t = DateTimeToVcl(
                    QDateTime(QDate(2025, m, 1), QTime(0, 0)).addSecs(qint64(i) * 28 * 86400 / 2100));
                const QByteArray r = EncodeLogRecord(Text(t, "bob", text));
                month.before += r;
                if (t < start || t > end)
                    month.after += r;
            }
            month.path = MonthLog(hist, "acc", DateTimeToVcl(QDateTime(QDate(2025, m, 2), QTime(0, 0))), false, name);
            WriteFile(month.path, month.before);
            months.push_back(month);
        }
    }
    // Every file is the old one or the new one whole, never a part of either.
    void ExpectWhole() const
    {
        for (const Month& m : months) {
            const bool exists = QFileInfo::exists(m.path);
            const QByteArray now = ReadFile(m.path);
            const bool old = exists && now == m.before;
            const bool cut = m.after.isEmpty() ? !exists : (exists && now == m.after);
            EXPECT_TRUE(old || cut) << m.path.toStdString() << " holds " << now.size() << " bytes";
        }
    }
    // The months the run has cut.
    int CutMonths() const
    {
        int n = 0;
        for (const Month& m : months)
            n += ReadFile(m.path) != m.before;
        return n;
    }
};

void WaitWhile(const std::function<bool()>& condition)
{
    for (int i = 0; i < 6000 && condition(); ++i)
        QTest::qWait(10);
}
} // namespace

TEST_F(Cut, AStopRequestEndsTheRunBetweenMonthFilesAndReportsWhatWasCut)
{
    const BigHistory big(hist, "bob");
    TCutLogThread cut(1, "bob", "acc", big.start, big.end, hist);
    cut.start();
    cut.requestInterruption();
    ASSERT_TRUE(cut.wait(60000));
    big.ExpectWhole();
    // Asked at once, the run stops long before its sixth month file.
    EXPECT_LT(big.CutMonths(), 6);
    // What reached the disk is reported, one entry per month file cut.
    EXPECT_EQ(int(cut.Changes().size()), big.CutMonths());
    if (!cut.Changes().empty()) {
        EXPECT_EQ(Pending().size(), cut.Changes().size());
    }
}

TEST_F(Cut, ClosingTheWindowDuringADeletionWaitsForItAndLeavesEveryFileWhole)
{
    const BigHistory big(hist, "bob");
    TMemIniFile ini(hist + "ViewerSettings.ini");
    ini.WriteString("Main", "CurrentUser", "acc");
    ini.UpdateFile();
    auto w = std::make_unique<TfLogViewerMain>(QStringList{"-halvenor", "-ld", hist, "-source", "user", "bob"});
    w->show();
    WaitWhile([&] { return !w->ShownOnce || w->Reading; });
    w->btDeleteClick();
    TfDeleteLog& d = *w->fDeleteLog;
    d.cbCutLogObject->setCurrentIndex(1);
    d.cbeCutLogName->setEditText("bob");
    d.SetStart(big.start);
    d.SetEnd(big.end);
    QTest::mouseClick(d.btDelete, Qt::LeftButton);
    ASSERT_TRUE(d.Running());
    // The close waits for the deletion to reach a safe point; the window stays until then.
    w->close();
    EXPECT_TRUE(w->isVisible() || !d.Running());
    WaitWhile([&] { return w->isVisible(); });
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(d.Running());
    big.ExpectWhole();
    // No report of a finished deletion pops up over a closing window.
    for (QWidget* box : QApplication::topLevelWidgets())
        EXPECT_FALSE(box->inherits("QMessageBox") && box->isVisible());
}

TEST_F(Cut, DestroyingTheWindowDuringADeletionWaitsForTheMonthBeingRewritten)
{
    const BigHistory big(hist, "bob");
    TMemIniFile ini(hist + "ViewerSettings.ini");
    ini.WriteString("Main", "CurrentUser", "acc");
    ini.UpdateFile();
    auto w = std::make_unique<TfLogViewerMain>(QStringList{"-halvenor", "-ld", hist, "-source", "user", "bob"});
    w->show();
    WaitWhile([&] { return !w->ShownOnce || w->Reading; });
    // One message of January, deleted on the window's own thread object; the window goes at once.
    const QByteArray record = EncodeLogRecord(Text(big.start, "bob", QString(700, QLatin1Char('h'))));
    QByteArray cut = big.months[0].before;
    const qsizetype at = cut.indexOf(record);
    ASSERT_GE(at, 0);
    cut.remove(at, record.size());
    w->DeleteMessage("bob", big.start);
    ASSERT_TRUE(w->DeletingMessage());
    w.reset();
    const QByteArray now = ReadFile(big.months[0].path);
    EXPECT_TRUE(now == big.months[0].before || now == cut) << now.size();
}
