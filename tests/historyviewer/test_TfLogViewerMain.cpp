/*
 * Opens a real history viewer window on a history folder written into a temporary directory, then
 * compares what the window shows with the records that went in. Logs, pictures and settings have
 * to be on disk before the window is opened, since opening it starts the reading. Reading goes on
 * while the event loop runs, so a test waits for it to end before it looks at the view. The view
 * is judged by its plain text and its items; repairs, saved settings and exports are judged by
 * what is left on disk.
 */
#include "historyviewer/LogFiles.h"
#include "historyviewer/TfLogViewerMain.h"
#include "historyviewer/ViewerRenderer.h"
#include "HistoryFixtures.h"
#include "UrlCatcher.h"
#include "client/chat/files/SmiliesPack.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"
#include "richview/TFindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace fixture;

namespace {
// Times are day counts with fractions: 1.0 is a day, 0.01 is 14.4 minutes. A window is a local of
// its test, so it is gone before the fixture's members, and with them the temporary folder, are
// destroyed.
class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so nothing is written
        // to a path built on a missing folder.
        ASSERT_TRUE(dir.isValid());
        hist = dir.path() + "/hist/";
        QDir().mkpath(hist + "acc/System");
        TMemIniFile ini(hist + "ViewerSettings.ini");
        // The command line does not name the account. The viewer takes it from this entry, so it
        // has to match the "acc" that the tests pass to MonthLog.
        ini.WriteString("Main", "CurrentUser", "acc");
        ini.UpdateFile();
        // Taken once, so records placed relative to it keep their distances however long the test
        // runs.
        now = VclNow();
    }
    // The fixed arguments point the viewer at the test's folder; extra chooses the view, and an
    // empty list leaves it on all users. The window is handed back only after WaitIdle, so the
    // caller can check the view at once.
    std::unique_ptr<TfLogViewerMain> Open(QStringList extra)
    {
        QStringList args{"-halvenor", "-ld", hist};
        args += extra;
        auto w = std::make_unique<TfLogViewerMain>(args);
        w->show();
        WaitIdle(*w);
        return w;
    }
    // Needed after anything that starts a read, such as another period or a changed view flag. It
    // runs the event loop while it waits; without that the reading could not report back.
    static void WaitIdle(TfLogViewerMain& w)
    {
        // Up to 200 turns of 10 ms, about two seconds, for the first show and its read.
        for (int i = 0; i < 200 && (!w.ShownOnce || w.Reading); ++i)
            QTest::qWait(10);
        // Gives a read that is still queued the time to start, so that a short idle moment between
        // two reads is not taken for the end.
        QTest::qWait(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Reading; }, 10000)) << "the viewer was still reading after 10 s";
    }
    // Comparing with exactly 1 catches a record that is shown twice as well as one that is
    // missing.
    static int Count(const QString& text, const QString& what) { return int(text.count(what)); }

    QTemporaryDir dir;
    QString hist;
    double now = 0;
};
}

TEST_F(ViewerWindow, OpensTheChannelOfTheCommandLineWithPicturesAndSessionBreaks)
{
    const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
    QByteArray log = EncodeLogRecord(Text(now - 0.03, "ann", "hello [b]world[/b] http"));
    log += EncodeSessionMarker(now - 0.025);
    sLogRecord pic = Kind(now - 0.02, LogKind::Image, "bob");
    pic.pictureId = 101;
    log += EncodeLogRecord(pic);
    log += EncodeLogRecord(Kind(now - 0.01, LogKind::UserEntered, "carol"));
    WriteFile(path, log);
    // The picture lies in a file beside the month log, and the log record refers to it only by id.
    // Both sides must say 101, or no picture can be found for the record.
    WriteFile(path.left(path.lastIndexOf('/')) + "/images_1.hvlid", EncodeImageRecord(101, 1, Jpeg(40, 30, Qt::blue)));

    auto w = Open({"-source", "channel", "#main"});
    EXPECT_EQ(w->cbLogObject->currentIndex(), 0);
    EXPECT_EQ(w->cbPeriod->currentIndex(), 1);   // seven days for a channel
    EXPECT_EQ(w->cbLogSource->currentText(), "acc");
    EXPECT_EQ(w->windowTitle(), "Halvenor History Viewer");
    const QString text = w->rvMainLog->GetPlainText();
    // The bold tags are taken out of the text, while the bare word "http" stays ordinary text.
    EXPECT_EQ(Count(text, "hello world http"), 1);
    EXPECT_EQ(Count(text, "carol has joined the channel"), 1);
    int pictures = 0, breaks = 0;
    // Emoticons are Picture items too, so a drawn emoticon in these messages would raise the
    // count.
    for (int i = 0; i < w->rvMainLog->ItemCount(); ++i) {
        pictures += w->rvMainLog->GetItemType(i) == RVItemType::Picture;
        breaks += w->rvMainLog->GetItemType(i) == RVItemType::Break;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(breaks, 1);
    w->resize(700, 521);
    QTest::qWait(50);
    w->grab().save(QDir::tempPath() + "/historyviewer-channel.png");

    // Exports: text with pictures and breaks written as text, RTF, HTML with picture files.
    const QString out = dir.path() + "/out/";
    QDir().mkpath(out);
    // The second argument selects the format: 1 text, 2 RTF, 3 HTML. A name without an extension
    // gets one, so "view" becomes view.txt, while "view.RTF" below keeps its own in the case it
    // was given.
    ASSERT_TRUE(w->SaveView(out + "view", 1));
    const QByteArray txt = ReadFile(out + "view.txt");
    EXPECT_TRUE(txt.contains("hello world http"));
    EXPECT_TRUE(txt.contains(QByteArray(36, '-')));
    EXPECT_TRUE(txt.contains("This picture cannot be shown."));
    // Text export wraps its lines at 70 characters; trimming takes off the carriage return left by
    // the split.
    for (const QByteArray& line : txt.split('\n'))
        EXPECT_LE(line.trimmed().size(), 70);
    ASSERT_TRUE(w->SaveView(out + "view.RTF", 2));
    EXPECT_TRUE(ReadFile(out + "view.RTF").startsWith("{\\rtf"));
    ASSERT_TRUE(w->SaveView(out + "page", 3));
    EXPECT_TRUE(ReadFile(out + "page.html").contains("hello"));
    const QStringList files = QDir(out).entryList(QDir::Files);
    bool pictureFile = false;
    for (const QString& f : files)
        pictureFile |= f.startsWith("img");
    EXPECT_TRUE(pictureFile) << files.join(',').toStdString();
    // A path of four characters or fewer is ignored.
    EXPECT_FALSE(w->SaveView("a.tx", 1));
}

TEST_F(ViewerWindow, AllUsersOverSeveralMonthsWithNameHeaders)
{
    for (const QString& user : {QString("bob"), QString("carol")}) {
        for (double back : {70.0, 40.0, 1.0}) {
            const double t = now - back;
            // Records 70 and 40 days back are 30 days apart and can share a 31-day month, the 1st
            // and the 31st. What the file already holds is therefore kept and added to. Going from
            // the oldest to the newest keeps the file in time order.
            QByteArray bytes = ReadFile(MonthLog(hist, "acc", t, false, user));
            bytes += EncodeLogRecord(Text(t, user, QString("%1 %2 days").arg(user).arg(int(back))));
            WriteFile(MonthLog(hist, "acc", t, false, user), bytes);
        }
    }
    // A user with records outside the period only gets no header.
    WriteFile(MonthLog(hist, "acc", now - 800, false, "dave"), EncodeLogRecord(Text(now - 800, "dave", "old")));

    auto w = Open({});
    EXPECT_EQ(w->cbLogObject->currentIndex(), 3);
    EXPECT_EQ(w->cbPeriod->currentIndex(), 2);   // one month
    QString text = w->rvMainLog->GetPlainText();
    EXPECT_EQ(Count(text, "bob 1 days"), 1);
    EXPECT_EQ(Count(text, "bob 40 days"), 0);
    // Choosing an entry reads the new period at once, without the apply button.
    w->cbPeriod->setCurrentIndex(4);   // one year
    WaitIdle(*w);
    text = w->rvMainLog->GetPlainText();
    for (const char* s : {"bob 70 days", "bob 40 days", "bob 1 days", "carol 70 days", "carol 1 days"})
        EXPECT_EQ(Count(text, s), 1) << s;
    // The view is grouped by user, not by time: bob's newest record stands before carol's oldest.
    EXPECT_LT(text.indexOf("bob 1 days"), text.indexOf("carol 70 days"));
    // One header for bob and one for carol; a third would be dave's.
    EXPECT_EQ(Count(text, "* * *"), 2);
    EXPECT_FALSE(text.contains("dave"));
}

TEST_F(ViewerWindow, DamagedMonthIsRepairedOnceAndEveryWholeRecordIsShownOnce)
{
    const QString path = MonthLog(hist, "acc", now - 0.5, true, "#main");
    QByteArray log, intact;
    // The stray bytes go in after record 2, so records 3 to 5 are shown only if reading finds its
    // way back to a record start behind them.
    for (int i = 0; i < 6; ++i) {
        const QByteArray record = EncodeLogRecord(Text(now - 0.5 + i * 0.01, "ann", QString("line %1").arg(i)));
        log += record;
        intact += record;
        if (i == 2)
            log += "\x01\x02 damage \x03";
    }
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    // Only the damaged bytes go; the original is kept beside the log.
    EXPECT_EQ(ReadFile(path), intact);
    EXPECT_EQ(ReadFile(LogFiles::DamagedCopyPath(path)), log);
    // Comparing with a list of one entry also fails if the same file was repaired twice.
    EXPECT_EQ(w->RepairedFiles, QStringList{path});
    const QString text = w->rvMainLog->GetPlainText();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Count(text, QString("line %1").arg(i)), 1) << i;
}

TEST_F(ViewerWindow, ViewingAPeriodRewritesNoFileOutsideIt)
{
    // Damaged logs of another month, of another channel and behind the period's end stay as they
    // are; the period's own damaged log is the only one repaired.
    const double inside = DateTimeToVcl(QDateTime(QDate(2025, 6, 10), QTime(12, 0)));
    const double before = DateTimeToVcl(QDateTime(QDate(2025, 5, 20), QTime(12, 0)));
    // A whole record, eight stray bytes (0x01, a space and "damage"), then another whole record
    // 14.4 minutes later.
    auto damaged = [](double t, const QString& text) {
        return EncodeLogRecord(Text(t, "ann", text)) + QByteArray("\x01 damage", 8) + EncodeLogRecord(Text(t + 0.01, "ann", text + "+"));
    };
    const QString mayLog = MonthLog(hist, "acc", before, true, "#main");
    const QString otherLog = MonthLog(hist, "acc", inside, true, "#other");
    const QString mainLog = MonthLog(hist, "acc", inside, true, "#main");
    const QByteArray may = damaged(before, "may");
    const QByteArray other = damaged(inside, "other");
    // In the viewed month's file, damage only after the period: reading stops before it.
    const QByteArray main = EncodeLogRecord(Text(inside, "ann", "june")) + damaged(inside + 5, "later");
    WriteFile(mayLog, may);
    WriteFile(otherLog, other);
    WriteFile(mainLog, main);
    auto w = Open({"-source", "channel", "#main"});
    // Each change shows its period at once: the end goes first, so that no wider period is shown
    // on the way.
    w->cbPeriod->setCurrentIndex(w->cbPeriod->count() - 1);
    w->dtpEnd->setDate(QDate(2025, 6, 11));
    w->dtpBegin->setDate(QDate(2025, 6, 1));
    w->btApplyClick();
    WaitIdle(*w);
    EXPECT_EQ(Count(w->rvMainLog->GetPlainText(), "june"), 1);
    EXPECT_TRUE(w->RepairedFiles.isEmpty());
    EXPECT_EQ(ReadFile(mayLog), may);
    EXPECT_EQ(ReadFile(otherLog), other);
    EXPECT_EQ(ReadFile(mainLog), main);
    // A repair keeps a copy of the damaged file, so a copy here would give away a rewrite.
    for (const QString& p : {mayLog, otherLog, mainLog})
        EXPECT_FALSE(QFileInfo::exists(LogFiles::DamagedCopyPath(p))) << p.toStdString();
}

TEST_F(ViewerWindow, LargeFileReadInChunksWithRecordsOverOneHundredKilobytes)
{
    const QString path = MonthLog(hist, "acc", now - 1, true, "#big");
    QByteArray log;
    const int records = 190;
    for (int i = 0; i < records; ++i) {
        // Record i: about 110 KB of text (UTF-16), so the pieces read end inside records.
        const QString body = QString("rec%1:").arg(i, 3, 10, QChar('0')) + QString(55000 + i * 7, QChar('a' + i % 26));
        log += EncodeLogRecord(Text(now - 1 + i * 0.001, "ann", body, 0x05));
    }
    ASSERT_GT(log.size(), 20000000);
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#big"});
    // The first screen shows the newest records, read from the end of the file.
    QString text = w->rvMainLog->GetPlainText();
    EXPECT_EQ(Count(text, "rec189:"), 1);
    EXPECT_EQ(Count(text, "rec000:"), 0);
    ASSERT_TRUE(w->Period);
    // A tenth of the file is about 2 MB, fewer than 20 of the records.
    EXPECT_LT(w->Period->BytesRead(), log.size() / 10);
    // The whole period, as saving asks for it: every record once, in order, every byte read once.
    ASSERT_TRUE(w->LoadWholePeriod());
    text = w->rvMainLog->GetPlainText();
    QStringList tags;
    for (qsizetype at = text.indexOf("rec"); at >= 0; at = text.indexOf("rec", at + 1))
        tags.append(text.mid(at, 7));
    // Fatal, because the loop below indexes tags up to records - 1.
    ASSERT_EQ(tags.size(), records);
    for (int i = 0; i < records; ++i)
        ASSERT_EQ(tags[i], QString("rec%1:").arg(i, 3, 10, QChar('0'))) << i;
    EXPECT_EQ(w->Period->BytesRead(), log.size());
    EXPECT_TRUE(w->RepairedFiles.isEmpty());
    EXPECT_EQ(ReadFile(path).size(), log.size());
}

TEST_F(ViewerWindow, ViewFlagsAreWrittenOnlyWhenChanged)
{
    WriteFile(MonthLog(hist, "acc", now - 0.1, true, "#main"), EncodeLogRecord(Text(now - 0.1, "ann", "x")));
    auto w = Open({"-source", "channel", "#main"});
    // Read after opening, so anything the viewer writes while it starts is already included.
    const QByteArray before = ReadFile(hist + "ViewerSettings.ini");
    w->btApplyClick();
    EXPECT_EQ(ReadFile(hist + "ViewerSettings.ini"), before);
    w->cbShowIP->setChecked(true);
    WaitIdle(*w);
    const TMemIniFile ini(hist + "ViewerSettings.ini");
    // The fallback is false, so true can only come from the file. Smilies was not touched here and
    // still has to be on record as switched on.
    EXPECT_TRUE(ini.ReadBool("View", "IP", false));
    EXPECT_TRUE(ini.ReadBool("View", "Smilies", false));
    EXPECT_TRUE(w->rvMainLog->GetPlainText().contains("ann (10.0.0.1): "));
}

TEST_F(ViewerWindow, OnlyWebAndMailLinksAreHandedToTheDesktop)
{
    UrlCatcher catcher;
    // The schemes that must be refused are registered too. If one got through, the catcher would
    // count it instead of the desktop opening it.
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "javascript", "smb"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    auto w = Open({});
    // The links starting with a slash are the viewer's own, for a channel or a user; OpenLink
    // returns false for them as it does for empty text.
    struct Case {
        const char* link;
        bool opened;
    } cases[] = {{"http://example.org/a", true}, {"https://example.org/", true}, {"ftp://host/f", true},
                 {"mailto:a@b.c", true}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                 {"smb://host/share", false}, {"/channel:#main", false}, {"/message:bob", false}, {"", false},
                 {"not a link", false}};
    for (const Case& c : cases)
        EXPECT_EQ(w->OpenLink(c.link), c.opened) << c.link;
    // One for each row marked true: http, https, ftp and mailto.
    EXPECT_EQ(catcher.urls.size(), 4);
    // Handlers are registered for the whole process, while the catcher is a local of this test.
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "javascript", "smb"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(w->DescribeLink("http://x/"), "http://x/");
    EXPECT_EQ(w->DescribeLink(""), "");
}

TEST_F(ViewerWindow, EmoticonPackOfTheSettingsIsDrawnAndADamagedOneShowsText)
{
    sSmiliesPackSource source;
    source.groups = QStringList{"Faces"};
    source.smilies.push_back({0, ":-)", 1, Jpeg(12, 12, Qt::yellow)});
    QByteArray pack = EncodeSmiliesPack(source);
    WriteFile(dir.path() + "/good.hvpack", pack);
    // The same pack with the picture size made negative: parsing ends, nothing is shown as picture.
    const int at = int(pack.indexOf(Jpeg(12, 12, Qt::yellow))) - 4;
    ASSERT_GT(at, 0);
    QByteArray bad = pack;
    bad[at] = char(0xFF); bad[at + 1] = char(0xFF); bad[at + 2] = char(0xFF); bad[at + 3] = char(0xFF);
    WriteFile(dir.path() + "/bad.hvpack", bad);
    WriteFile(MonthLog(hist, "acc", now - 0.1, true, "#main"), EncodeLogRecord(Text(now - 0.1, "ann", "smile :-) ok")));

    for (const char* packName : {"good", "bad"}) {
        // Written before Open, because the window loads the pack named in the settings it starts
        // with.
        TMemIniFile ini(hist + "ViewerSettings.ini");
        ini.WriteString("Main", "CurrentSmiliesPack", dir.path() + "/" + packName + ".hvpack");
        ini.UpdateFile();
        auto w = Open({"-source", "channel", "#main"});
        int pictures = 0;
        for (int i = 0; i < w->rvMainLog->ItemCount(); ++i)
            if (w->rvMainLog->GetItemType(i) == RVItemType::Picture && w->rvMainLog->GetItemText(i) == ":-)")
                ++pictures;
        EXPECT_EQ(pictures, QByteArray(packName) == "good" ? 1 : 0) << packName;
        EXPECT_EQ(w->Smilies->SmilieCount(), QByteArray(packName) == "good" ? 1 : 0) << packName;
        // The viewer never records a pack of its own.
        EXPECT_EQ(TMemIniFile(hist + "ViewerSettings.ini").ReadString("Main", "CurrentSmiliesPack", ""),
                  dir.path() + "/" + packName + ".hvpack");
        // Turning emoticons off shows the text.
        w->cbShowSmilies->setChecked(false);
        WaitIdle(*w);
        EXPECT_TRUE(w->rvMainLog->GetPlainText().contains("smile :-) ok"));
    }
}

TEST_F(ViewerWindow, StateAndTopicLinesReadOnFromTheNameHeader)
{
    const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
    sLogRecord state = Kind(now - 0.03, LogKind::UserState, "ann", 0x01);
    state.text = "busy";
    QByteArray log = EncodeLogRecord(state);
    // A state record without text is shown as the state being cleared.
    log += EncodeLogRecord(Kind(now - 0.02, LogKind::UserState, "bob"));
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    const QString text = w->rvMainLog->GetPlainText();
    // The header names the user; the language's line follows it without naming him again.
    EXPECT_EQ(Count(text, "ann: set the state: busy"), 1) << text.toStdString();
    EXPECT_EQ(Count(text, "bob: cleared the state text"), 1) << text.toStdString();
    EXPECT_EQ(Count(text, "%NAME%"), 0);
    // The log above uses only two of these language lines; the loop holds the whole range 27 to 34
    // to the same rule.
    for (int n = 27; n <= 34; ++n)
        EXPECT_FALSE(w->GetLangText("MainWindow", n).contains("%NAME%")) << n;
}

TEST_F(ViewerWindow, AFileWhoseTimesGoBackShowsWhatASearchFinds)
{
    // A clock that ran days ahead and was put right: a record more than a day after the period's
    // end ends the file, so the records after it are neither shown nor found.
    const QString path = MonthLog(hist, "acc", now - 0.5, true, "#main");
    QByteArray log = EncodeLogRecord(Text(now - 0.5, "ann", "early words"));
    // Two days ahead, so past the one-day margin. The record behind it, at now - 0.2, lies inside
    // the period and is still left out.
    log += EncodeLogRecord(Text(now + 2, "ann", "ahead words"));
    log += EncodeLogRecord(Text(now - 0.2, "ann", "later words"));
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    // With the whole period loaded, a missing line cannot be put down to the first screen holding
    // only the newest records.
    ASSERT_TRUE(w->LoadWholePeriod());
    const QString text = w->rvMainLog->GetPlainText();
    EXPECT_EQ(Count(text, "early words"), 1) << text.toStdString();
    EXPECT_EQ(Count(text, "later words"), 0) << text.toStdString();
    EXPECT_EQ(Count(text, "ahead words"), 0) << text.toStdString();
    // A fresh view and a search from its top agree.
    w->btApplyClick();
    WaitIdle(*w);
    w->btSearchClick();
    w->findMain->rbDown->setChecked(true);
    w->findMain->edFindText->setText("later words");
    EXPECT_FALSE(w->findMainFind());
    w->findMain->edFindText->setText("early words");
    EXPECT_TRUE(w->findMainFind());
    // Searching may load more of the period; it must not bring in records that the view leaves
    // out.
    EXPECT_EQ(Count(w->rvMainLog->GetPlainText(), "later words"), 0);
    w->findMain->hide();
}
