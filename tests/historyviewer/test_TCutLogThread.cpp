#include "historyviewer/TCutLogThread.h"
#include "historyviewer/TfDeleteLog.h"
#include "historyviewer/TfLogViewerMain.h"
#include "HistoryFixtures.h"
#include "client/chat/files/hvClientLogs.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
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
