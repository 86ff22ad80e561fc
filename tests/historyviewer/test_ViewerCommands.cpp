// The viewer's commands on a shown view: the colours dialog, the find dialog, the right-click
// menus with picture copy and save, the same menus by keyboard, the mouse wheel, the deletion dialog's name list and the
// tool-button pictures.
#include "historyviewer/DropDownComboBox.h"
#include "historyviewer/PictureEnlarging.h"
#include "historyviewer/ViewerRenderer.h"
#include "richview/TFindDialog.h"
#include "historyviewer/TfColors.h"
#include "historyviewer/TfDeleteLog.h"
#include "historyviewer/TfLogViewerMain.h"
#include "historyviewer/ViewerStyles.h"
#include "HistoryFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KeyboardMenus.h"
#include "platform/IniFile.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QLocale>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace fixture;

namespace {

class CommandsWindow : public ::testing::Test {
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
        for (int i = 0; i < 200 && (!w->ShownOnce || w->Reading); ++i)
            QTest::qWait(10);
        QTest::qWait(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Reading; }, 10000)) << "the viewer was still reading after 10 s";
        return w;
    }
    // The channel #main of this month: a text of ann's, then a picture of bob's (id 101).
    void WriteTextAndPicture(const QString& text, const QByteArray& jpeg)
    {
        const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
        QByteArray log = EncodeLogRecord(Text(now - 0.03, "ann", text));
        sLogRecord pic = Kind(now - 0.02, LogKind::Image, "bob");
        pic.pictureId = 101;
        log += EncodeLogRecord(pic);
        WriteFile(path, log);
        WriteFile(path.left(path.lastIndexOf('/')) + "/images_1.hvlid", EncodeImageRecord(101, 1, jpeg));
    }
    // Closes the popup the last right-click opened and tells which one it was.
    static QString PopupShown(TfLogViewerMain& w)
    {
        QMenu* menu = w.LastPopup;
        w.LastPopup = nullptr;
        if (!menu)
            return {};
        menu->hide();
        return menu->actions().isEmpty() ? QString() : menu->actions().first()->objectName();
    }
    static int FirstItemOfType(const RichView& view, RVItemType type)
    {
        for (int i = 0; i < view.ItemCount(); ++i)
            if (view.GetItemType(i) == type)
                return i;
        return -1;
    }
    static int FirstItemWithText(const RichView& view, const QString& text)
    {
        for (int i = 0; i < view.ItemCount(); ++i)
            if (view.GetItemType(i) == RVItemType::Text && view.GetItemText(i).contains(text))
                return i;
        return -1;
    }

    QTemporaryDir dir;
    QString hist;
    double now = 0;
};

// Accepts the next colour dialog with the given colour.
void AnswerColourDialog(QColor colour)
{
    QTimer::singleShot(0, [colour] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
}

}

TEST_F(CommandsWindow, ColoursDialogStartsAtTheDefaultsWithNothingToApply)
{
    auto w = Open({});
    TfColors& c = *w->fColors;
    c.show();
    for (int row = 0; row < TfColors::kRows; ++row) {
        EXPECT_FALSE(c.DefaultButton(row)->isEnabled()) << row;
        EXPECT_TRUE(c.DefaultButton(row)->icon().isNull()) << row;
    }
    EXPECT_FALSE(c.btApply->isEnabled());
    EXPECT_EQ(c.btBackground1Color->Color(), 0xFF000005u);
    EXPECT_EQ(c.btNameColor->Color(), 0xFF0000u);
    EXPECT_EQ(c.btMyNameColor->Color(), 0x0000FFu);
    EXPECT_EQ(c.windowTitle(), w->GetLangText("History", 23));
    // Each button shows the text of the colour it sets.
    const std::vector<std::pair<TButtonColor*, const char*>> captions = {
        {c.btBackground1Color, "Background"}, {c.btBackground2Color, "Message background"},
        {c.btMyNameColor, "My name"},         {c.btNameColor, "Names"},
        {c.btTextColor, "Text"},              {c.btSystemTextColor, "System text"},
        {c.btErrorTextColor, "Error text"},   {c.btHyperlinkColor, "Hyperlinks"}};
    for (int k = 0; k < int(captions.size()); ++k) {
        EXPECT_EQ(captions[size_t(k)].first->text(), QString::fromLatin1(captions[size_t(k)].second)) << k;
        EXPECT_EQ(captions[size_t(k)].first->text(), w->GetLangText("History", 24 + k)) << k;
    }
    // OK with nothing to apply writes nothing.
    c.btOK->click();
    EXPECT_EQ(TMemIniFile(hist + "ViewerSettings.ini").ReadInteger("Colors", "Text", -1), -1);
}

TEST_F(CommandsWindow, ColoursPickedDefaultedAppliedAndStored)
{
    auto w = Open({});
    TfColors& c = *w->fColors;
    c.show();
    // A picked colour other than the default offers its reset with a swatch of the default.
    AnswerColourDialog(QColor(0x11, 0x22, 0x33));
    c.btTextColor->click();
    EXPECT_EQ(c.btTextColor->Color(), 0x332211u);
    EXPECT_TRUE(c.btDefaultTextColor->isEnabled());
    EXPECT_FALSE(c.btDefaultTextColor->icon().isNull());
    EXPECT_EQ(c.DefaultImage(3).toImage().pixelColor(5, 5), QColor(Qt::black));   // default text colour
    EXPECT_TRUE(c.btApply->isEnabled());
    // Picking the default again withdraws the reset and leaves nothing to apply.
    AnswerColourDialog(QColor(0, 0, 0));
    c.btTextColor->click();
    EXPECT_FALSE(c.btDefaultTextColor->isEnabled());
    EXPECT_FALSE(c.btApply->isEnabled());

    // Apply: the text colour goes to ":PLAIN:" and every later style of that family.
    AnswerColourDialog(QColor(0x11, 0x22, 0x33));
    c.btTextColor->click();
    AnswerColourDialog(QColor(0x00, 0x80, 0x00));
    c.btHyperlinkColor->click();
    c.btApplyClick();
    EXPECT_FALSE(c.btApply->isEnabled());
    const RVStyle& style = *w->styleMain;
    EXPECT_EQ(style.TextStyle(ViewerStyles::stPlain).Color, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(style.TextStyle(ViewerStyles::stUrl).Color, QColor(0x00, 0x80, 0x00));
    int plainVariants = 0;
    for (int i = 6; i < style.TextStyleCount(); ++i) {
        if (style.TextStyle(i).StyleName.contains(":PLAIN:")) {
            ++plainVariants;
            EXPECT_EQ(style.TextStyle(i).Color, QColor(0x11, 0x22, 0x33)) << i;
        }
    }
    EXPECT_GT(plainVariants, 0);
    const TMemIniFile ini(hist + "ViewerSettings.ini");
    EXPECT_EQ(ini.ReadInteger("Colors", "Text", -1), 0x332211);
    EXPECT_EQ(ini.ReadInteger("Colors", "Hyperlink", -1), 0x008000);
    EXPECT_EQ(ini.ReadInteger("Colors", "Background1", 0), -16777211);
    EXPECT_EQ(ini.ReadInteger("Colors", "Header", -1), 0xFF0000);

    // A reset to the default while the view uses another colour is something to apply.
    c.btDefaultTextColor->click();
    EXPECT_TRUE(c.btApply->isEnabled());
    // Cancel drops it: the next showing starts from the view's colours.
    c.btCancel->click();
    c.show();
    EXPECT_EQ(c.btTextColor->Color(), 0x332211u);
    c.hide();

    // The next start reads the stored colours.
    w.reset();
    auto again = Open({});
    EXPECT_EQ(again->styleMain->TextStyle(ViewerStyles::stPlain).Color, QColor(0x11, 0x22, 0x33));
}

// The label's shortcut letter is underlined, not shown as an '&', and Alt+N goes to the text box.
TEST(FindDialogLabel, TheShortcutLetterGoesToTheTextBox)
{
    TFindDialog f(nullptr);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* label = f.findChild<QLabel*>(QStringLiteral("lbFindWhat"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), f.edFindText);
    f.cbMatchCase->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.cbMatchCase->hasFocus(); }));
    QTest::keyClick(&f, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(f.edFindText->hasFocus());
}

TEST_F(CommandsWindow, FindGoesBothWaysAndHonoursCase)
{
    const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
    QByteArray log = EncodeLogRecord(Text(now - 0.04, "ann", "first Quasar here"));
    log += EncodeLogRecord(Text(now - 0.03, "bob", "second quasar there"));
    log += EncodeLogRecord(Text(now - 0.02, "cid", "third quasar again"));
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    RichView& v = *w->rvMainLog;
    w->btSearchClick();
    TFindDialog& f = *w->findMain;
    ASSERT_TRUE(f.isVisible());
    QTest::keyClicks(f.edFindText, "quasar");
    f.cbMatchCase->setChecked(true);
    f.rbDown->setChecked(true);
    v.SetSelectionBounds(0, 0, 0, 0);
    v.Deselect();
    f.btFindNext->click();
    EXPECT_EQ(v.GetSelectedText(), "quasar");
    int s1, o1, e1, eo1;
    v.GetSelectionBounds(s1, o1, e1, eo1);
    EXPECT_TRUE(v.GetItemText(s1).contains("second"));
    f.btFindNext->click();
    int s2, o2, e2, eo2;
    v.GetSelectionBounds(s2, o2, e2, eo2);
    EXPECT_TRUE(v.GetItemText(s2).contains("third"));
    // Upwards without case the capitalised first one is found too.
    f.rbUp->setChecked(true);
    f.cbMatchCase->setChecked(false);
    f.btFindNext->click();
    f.btFindNext->click();
    int s3, o3, e3, eo3;
    v.GetSelectionBounds(s3, o3, e3, eo3);
    EXPECT_TRUE(v.GetItemText(s3).contains("first"));
    EXPECT_EQ(v.GetSelectedText(), "Quasar");
    // With case, upwards from the first there is nothing: the selection stays.
    f.cbMatchCase->setChecked(true);
    EXPECT_FALSE(w->findMainFind());
    EXPECT_EQ(v.GetSelectedText(), "Quasar");
    f.btClose->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(CommandsWindow, FindStepsThroughEveryHitOfAShownMonthInOrder)
{
    // Mixed case, Cyrillic, letters outside the first plane (𐐀 capital, 𐐨 small), the word twice
    // in one record, and the word cut in two by the end of one record and the start of the next:
    // the find goes from item to item and never joins two.
    const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
    const char* texts[] = {
        "a Quasar and a quasar", "ничего", "тут КВАЗАР и квазар", "𐐀𐐨 and 𐐨𐐀", "ends with qua",
        "sar starts this one", "filler without it", "QUASAR at the start", "the last quasar",
    };
    QByteArray log;
    double t = now - 0.5;
    for (const char* text : texts)
        log += EncodeLogRecord(Text(t += 0.01, "ann", QString::fromUtf8(text)));
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    RichView& v = *w->rvMainLog;
    w->btSearchClick();
    TFindDialog& f = *w->findMain;
    f.rbDown->setChecked(true);
    struct Hit {
        int item, offset;
        bool operator==(const Hit& o) const { return item == o.item && offset == o.offset; }
    };
    // The hits as the view's items hold them, found the plain way, one item at a time.
    auto expectedHits = [&](const QString& word, Qt::CaseSensitivity cs) {
        std::vector<Hit> hits;
        for (int i = 0; i < v.ItemCount(); ++i) {
            if (v.GetItemType(i) != RVItemType::Text)
                continue;
            const QString text = v.GetItemText(i);
            for (qsizetype at = text.indexOf(word, 0, cs); at >= 0; at = text.indexOf(word, at + word.size(), cs))
                hits.push_back({i, int(at)});
        }
        return hits;
    };
    auto findAll = [&](const QString& word, bool matchCase) {
        f.edFindText->setText(word);
        f.cbMatchCase->setChecked(matchCase);
        v.SetSelectionBounds(0, 0, 0, 0);
        v.Deselect();
        std::vector<Hit> hits;
        while (w->findMainFind()) {
            int s, so, e, eo;
            v.GetSelectionBounds(s, so, e, eo);
            EXPECT_EQ(s, e);
            EXPECT_EQ(eo - so, word.size());
            hits.push_back({s, so});
            if (hits.size() > 50)
                break;
        }
        return hits;
    };
    const struct {
        const char* word;
        bool matchCase;
        size_t count;
    } cases[] = {
        {"quasar", true, 2}, {"quasar", false, 4}, {"КВАЗАР", true, 1}, {"квазар", false, 2},
        {"𐐨", true, 2}, {"𐐨", false, 4}, {"𐐀and", false, 0}, {"quasar", false, 4}, {"quasars", false, 0},
    };
    for (const auto& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        const std::vector<Hit> found = findAll(word, c.matchCase);
        EXPECT_EQ(found.size(), c.count) << c.word << " " << c.matchCase;
        EXPECT_TRUE(found == expectedHits(word, c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)) << c.word;
    }
    // Nothing joins "qua" at the end of one record to "sar" at the start of the next.
    for (const Hit& h : findAll(QStringLiteral("quasar"), false))
        EXPECT_FALSE(v.GetItemText(h.item).contains(QStringLiteral("ends with")));
}

TEST_F(CommandsWindow, FindNextWalksEveryHitOfAMonthNotDrawnAndKeepsLittleDrawn)
{
    // Thousands of records, the word in every 50th in changing case and every 150th in the next
    // record too; with and without deletions in the month.
    for (const bool deletions : {false, true}) {
        const QString path = MonthLog(hist, "acc", now - 0.01, true, deletions ? "#del" : "#main");
        QByteArray log;
        std::vector<int> expected;
        const int count = 3000;
        for (int i = 0; i < count; ++i) {
            const double t = now - 2 + i * (1.5 / count);
            const bool hit = i % 50 == 7 || i % 150 == 8;
            const QString text = hit ? QString("a %1 numbered %2.").arg(i % 100 == 7 ? "Quasar" : "quasar").arg(i)
                                     : QString("plain words of record %1").arg(i);
            if (hit)
                expected.push_back(i);
            log += EncodeLogRecord(Text(t, "ann", text));
            if (deletions && i % 700 == 300) {
                sLogRecord gone = Kind(t, LogKind::Deleted, "");
                gone.text = "taken away";
                log += EncodeLogRecord(gone);
            }
        }
        WriteFile(path, log);
        auto w = Open({"-source", "channel", deletions ? "#del" : "#main"});
        w->cbPeriod->setCurrentIndex(2);   // a month: more than one screen is read on demand
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Reading; }, 10000));
        RichView& v = *w->rvMainLog;
        w->btSearchClick();
        TFindDialog& f = *w->findMain;
        f.rbDown->setChecked(true);
        f.cbMatchCase->setChecked(false);
        f.edFindText->setText("quasar");
        v.SetSelectionBounds(0, 0, 0, 0);
        v.Deselect();
        std::vector<int> found;
        int most = 0;
        while (found.size() <= expected.size() && w->findMainFind()) {
            int s, so, e, eo;
            v.GetSelectionBounds(s, so, e, eo);
            const QString item = v.GetItemText(s);
            EXPECT_EQ(item.mid(so, eo - so).toLower(), "quasar");
            const int number = item.section("numbered ", 1).section('.', 0, 0).toInt();
            found.push_back(number);
            most = std::max(most, v.ItemCount());
            // A place far from what was drawn is shown on its own with the two records above it
            // (the rest is drawn as the view is shown); the next record's place is drawn below
            // what is drawn.
            const QString text = v.GetPlainText();
            if (number % 50 == 7) {
                EXPECT_TRUE(text.contains(QString("record %1\n").arg(number - 2))) << number;
                EXPECT_FALSE(text.contains(QString("record %1\n").arg(number - 3))) << number;
            } else {
                EXPECT_TRUE(text.contains(QString("numbered %1.").arg(number - 1))) << number;
            }
        }
        f.hide();
        EXPECT_EQ(found, expected) << "deletions " << deletions;
        // Each find draws the place it found with a few records around it, not all the records
        // on the way.
        EXPECT_LT(most, 60) << "deletions " << deletions;
    }
}

TEST_F(CommandsWindow, FindNextThroughAMonthFullOfDeletionsReadsItAboutOnce)
{
    // Every eighth record is a deletion: of the message before it (each place a find shows is
    // such a message, with deletions of other messages all through the reach below it), or of a
    // time no message has (the places are messages holding the word). Twenty finds read the
    // month about once (the search's own reading, and a small piece around each place), not the
    // reach below every place again.
    for (const bool ofShownMessages : {true, false}) {
        SCOPED_TRACE(ofShownMessages ? "deletions of the messages" : "deletions of no message");
        const QString name = ofShownMessages ? "#taken" : "#other";
        const QString path = MonthLog(hist, "acc", now - 0.01, true, name);
        QByteArray log;
        const int count = 8000;
        for (int i = 0; i < count; ++i) {
            const double t = now - 2 + i * (1.5 / count);
            log += EncodeLogRecord(Text(t, "ann", QString("an ordinary line number %1 of the %2").arg(i).arg(i % 7 == 6 ? "needle" : "month")));
            if (i % 7 == 6)
                log += EncodeLogRecord(Kind(ofShownMessages ? t : t + 0.5 / count, LogKind::Deleted, ""));
        }
        WriteFile(path, log);
        auto w = Open({"-source", "channel", name});
        w->cbPeriod->setCurrentIndex(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Reading; }, 10000));
        RichView& v = *w->rvMainLog;
        w->btSearchClick();
        TFindDialog& f = *w->findMain;
        f.rbDown->setChecked(true);
        f.edFindText->setText(ofShownMessages ? "moderator" : "needle");
        v.SetSelectionBounds(0, 0, 0, 0);
        v.Deselect();
        const qint64 before = w->Period->BytesRead();
        for (int n = 0; n < 20; ++n) {
            ASSERT_TRUE(w->findMainFind()) << n;
            int s, so, e, eo;
            v.GetSelectionBounds(s, so, e, eo);
            if (ofShownMessages)
                EXPECT_EQ(v.GetItemText(s), w->GetLangText("MainWindow", 17)) << n;
            else
                EXPECT_TRUE(v.GetItemText(s).contains(QString("number %1 of the needle").arg(n * 7 + 6))) << n;
            // The message above the one found is the one before it.
            EXPECT_TRUE(v.GetPlainText().contains(QString("line number %1 of").arg(n * 7 + 5))) << n;
        }
        f.hide();
        EXPECT_LT(w->Period->BytesRead() - before, 3 * log.size());
    }
}

TEST_F(CommandsWindow, FindUpJustAboveWhatIsDrawnDrawsItAboveAndKeepsTheRest)
{
    const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
    QByteArray log;
    for (int i = 0; i < 2000; ++i) {
        const QString text = i == 1000 ? "the alpha one" : i == 997 || i == 980 ? QString("a beta %1.").arg(i)
                                                                                 : QString("filler %1").arg(i);
        log += EncodeLogRecord(Text(now - 2 + i * 0.0005, "ann", text));
    }
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    w->cbPeriod->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Reading; }, 10000));
    RichView& v = *w->rvMainLog;
    w->btSearchClick();
    TFindDialog& f = *w->findMain;
    v.SetSelectionBounds(0, 0, 0, 0);
    v.Deselect();
    f.rbDown->setChecked(true);
    f.edFindText->setText("alpha");
    ASSERT_TRUE(w->findMainFind());
    ASSERT_FALSE(v.GetPlainText().contains("beta 997."));
    // The record right above the first one drawn: drawn above it, the place found before stays.
    f.rbUp->setChecked(true);
    f.edFindText->setText("beta");
    ASSERT_TRUE(w->findMainFind());
    int s, so, e, eo;
    v.GetSelectionBounds(s, so, e, eo);
    EXPECT_TRUE(v.GetItemText(s).contains("beta 997.")) << v.GetItemText(s).toStdString();
    EXPECT_TRUE(v.GetPlainText().contains("the alpha one"));
    // Farther up the view is moved there.
    ASSERT_TRUE(w->findMainFind());
    v.GetSelectionBounds(s, so, e, eo);
    EXPECT_TRUE(v.GetItemText(s).contains("beta 980.")) << v.GetItemText(s).toStdString();
    EXPECT_FALSE(v.GetPlainText().contains("the alpha one"));
    f.hide();
}

TEST_F(CommandsWindow, FindUpGrowsTheViewUpToAPlaceFourRecordsAboveItAndShowsOneFiveAboveAnew)
{
    // A find down draws "alpha" (record 1000) with the records from 998 on. Finding upwards, a
    // place up to four records above the first one drawn is drawn with the records in between,
    // above what is drawn; one a record farther is shown on its own.
    for (const int above : {4, 5}) {
        const QString name = QString("#up%1").arg(above);
        const QString path = MonthLog(hist, "acc", now - 0.01, true, name);
        const int firstDrawn = 998, beta = firstDrawn - above;
        QByteArray log;
        for (int i = 0; i < 2000; ++i) {
            const QString text = i == 1000 ? "the alpha one" : i == beta ? QString("a beta %1.").arg(i) : QString("filler %1.").arg(i);
            log += EncodeLogRecord(Text(now - 2 + i * 0.0005, "ann", text));
        }
        WriteFile(path, log);
        auto w = Open({"-source", "channel", name});
        w->cbPeriod->setCurrentIndex(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Reading; }, 10000));
        RichView& v = *w->rvMainLog;
        w->btSearchClick();
        TFindDialog& f = *w->findMain;
        v.SetSelectionBounds(0, 0, 0, 0);
        v.Deselect();
        f.rbDown->setChecked(true);
        f.edFindText->setText("alpha");
        ASSERT_TRUE(w->findMainFind());
        ASSERT_TRUE(v.GetPlainText().contains(QString("filler %1.").arg(firstDrawn)));
        ASSERT_FALSE(v.GetPlainText().contains(QString("filler %1.").arg(firstDrawn - 1)));
        f.rbUp->setChecked(true);
        f.edFindText->setText("beta");
        ASSERT_TRUE(w->findMainFind()) << above;
        int s, so, e, eo;
        v.GetSelectionBounds(s, so, e, eo);
        EXPECT_TRUE(v.GetItemText(s).contains(QString("beta %1.").arg(beta))) << above;
        const QString text = v.GetPlainText();
        if (above == 4) {
            EXPECT_TRUE(text.contains("the alpha one")) << "the view grew up to the place";
            for (int i = beta + 1; i < firstDrawn; ++i)
                EXPECT_TRUE(text.contains(QString("filler %1.").arg(i))) << i;
        } else {
            EXPECT_FALSE(text.contains("the alpha one")) << "the view was shown anew at the place";
        }
        f.hide();
    }
}

TEST_F(CommandsWindow, RightClickOffersTheMenuOfWhatIsUnderThePointer)
{
    const QByteArray jpeg = Jpeg(40, 30, Qt::blue);
    WriteTextAndPicture("see [url=http://example.org/]the site[/url] now", jpeg);
    auto w = Open({"-source", "channel", "#main"});
    RichView& v = *w->rvMainLog;
    const int picture = FirstItemOfType(v, RVItemType::Picture);
    const int link = FirstItemWithText(v, "the site");
    const int plain = FirstItemWithText(v, "now");
    ASSERT_GE(picture, 0);
    ASSERT_GE(link, 0);
    ASSERT_GE(plain, 0);

    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), picture, 0);
    EXPECT_EQ(PopupShown(*w), "miCopyPicture");
    EXPECT_EQ(w->PopupPictureClass(), "TJPEGImage");
    w->miCopyPictureClick();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));
    // Saved in its own format; a name without the extension gets it, "jpeg" counts as "jpg".
    EXPECT_TRUE(w->miSavePictureClick(dir.path() + "/shot"));
    EXPECT_EQ(ReadFile(dir.path() + "/shot.jpg"), jpeg);
    EXPECT_TRUE(w->miSavePictureClick(dir.path() + "/other.JPEG"));
    EXPECT_EQ(ReadFile(dir.path() + "/other.JPEG"), jpeg);
    EXPECT_TRUE(w->miSavePictureClick(dir.path() + "/wrong.png"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/wrong.png.jpg"));

    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), link, 1);
    EXPECT_EQ(PopupShown(*w), "miCopyLink");
    w->miCopyLinkClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "http://example.org/");

    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), plain, 1);
    EXPECT_EQ(PopupShown(*w), "miSelectAll");
    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), -1, 0);
    EXPECT_EQ(PopupShown(*w), "miSelectAll");
    // While a load runs the menus are offered all the same.
    w->BeginReading();
    ASSERT_TRUE(w->Reading);
    const struct {
        int item;
        const char* menu;
    } reading[] = {{link, "miCopyLink"}, {picture, "miCopyPicture"}, {plain, "miSelectAll"}, {-1, "miSelectAll"}};
    for (const auto& r : reading) {
        w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), r.item, 1);
        EXPECT_EQ(PopupShown(*w), r.menu) << r.item;
    }
    w->EndReading();
    // Inside a selection Copy is offered, even over a link or a picture.
    w->miSelectAllClick();
    ASSERT_TRUE(v.SelectionExists());
    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), link, 1);
    EXPECT_EQ(PopupShown(*w), "miCopy");
    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), picture, 0);
    EXPECT_EQ(PopupShown(*w), "miCopy");
    w->miCopyClick();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("the site"));
    // The left button opens no menu.
    v.Deselect();
    w->rvMainLogRVMouseDown(Qt::LeftButton, QPoint(5, 5), plain, 1);
    EXPECT_EQ(w->LastPopup, nullptr);
}

// A keyboard user's pointer stays wherever it was left: the menu key and Shift+F10 open the menu a
// right click at the caret opens (a link's with the caret in the link, Copy with a selection)
// just below the caret, not at the pointer; Escape closes the menu and only the menu.
TEST_F(CommandsWindow, TheMenuKeyOpensTheMenuOfWhatIsAtTheCaretBelowItAndEscapeClosesIt)
{
    WriteTextAndPicture("see [url=http://example.org/]the site[/url] now and then", Jpeg(40, 30, Qt::blue));
    auto w = Open({"-source", "channel", "#main"});
    w->resize(600, 450);
    w->move(0, 0);
    QApplication::setActiveWindow(w.get());
    RichView& v = *w->rvMainLog;
    v.setFocus();
    const int link = FirstItemWithText(v, "the site");
    const int plain = FirstItemWithText(v, "now and then");
    ASSERT_GE(link, 0);
    ASSERT_GE(plain, 0);
    const QPoint pointer = keyboardmenu::ParkPointer(&v);
    ASSERT_EQ(QCursor::pos(), pointer);
    const int plainEnd = int(v.GetItemText(plain).indexOf("and")) + 3;
    const struct {
        const char* name;
        int item, from, to;
        const char* menu;   // its first item
    } cases[] = {
        {"the caret in the link", link, 3, 3, "miCopyLink"},
        {"a selection", plain, 0, plainEnd, "miCopy"},
    };
    for (const keyboardmenu::Key& k : keyboardmenu::kKeys) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            v.SetSelectionBounds(c.item, c.from, c.item, c.to);
            const QPoint expected = keyboardmenu::BelowCaret(&v);
            ASSERT_NE(expected, QPoint(-1, -1));
            QMenu* shown = keyboardmenu::Press(&v, k);
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(shown, w->LastPopup);
            EXPECT_EQ(shown->actions().first()->objectName().toStdString(), c.menu);
            EXPECT_EQ(shown->pos(), expected);
            EXPECT_FALSE(shown->geometry().contains(pointer));
            ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
            EXPECT_TRUE(w->isVisible()) << "Escape closed the menu, not the viewer";
            w->LastPopup = nullptr;
        }
    }
}

TEST_F(CommandsWindow, SavingOnAFullDiskKeepsTheFileThatWasThereAndSaysSo)
{
    WriteTextAndPicture("words to save, more than the disk takes", Jpeg(40, 30, Qt::blue));
    auto w = Open({"-source", "channel", "#main"});
    w->rvMainLogRVMouseDown(Qt::RightButton, QPoint(5, 5), FirstItemOfType(*w->rvMainLog, RVItemType::Picture), 0);
    ASSERT_EQ(PopupShown(*w), "miCopyPicture");
    // The message boxes shown meanwhile, answered.
    QStringList boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    answer.start(10);
    const QString out = dir.path() + "/out/";
    QDir().mkpath(out);
    struct Case {
        const char* name;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"kept.txt", [&] { return w->SaveView(out + "kept.txt", 1); }},
        {"kept.rtf", [&] { return w->SaveView(out + "kept.rtf", 2); }},
        {"kept.html", [&] { return w->SaveView(out + "kept", 3); }},
        {"kept.jpg", [&] { return w->miSavePictureClick(out + "kept.jpg"); }},
    };
    for (const Case& c : cases) {
        WriteFile(out + c.name, "old contents");
        boxes.clear();
        bool saved = true;
        {
            const FileSizeLimit full(16);
            saved = c.save();
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(ReadFile(out + c.name), "old contents") << c.name;
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_TRUE(boxes[0].startsWith("Cannot create file") && boxes[0].contains(c.name)) << boxes[0].toStdString();
        // Nothing half written is left beside it.
        EXPECT_EQ(QDir(out).entryList({QString("*kept*")}, QDir::Files | QDir::Hidden), QStringList{c.name}) << c.name;
        QFile::remove(out + c.name);
        // With room the file is written, and nothing is said.
        EXPECT_TRUE(c.save()) << c.name;
        EXPECT_TRUE(boxes.size() == 1 && ReadFile(out + c.name).size() > 16) << c.name;
        QFile::remove(out + c.name);
    }
}

TEST_F(CommandsWindow, APictureOfAnotherFormatHasNoSaveDialog)
{
    auto w = Open({});
    w->PopupPicture = RVGraphic::FromImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(w->PopupPictureClass(), "");
    EXPECT_FALSE(w->miSavePictureClick(dir.path() + "/x.jpg"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x.jpg"));
}

TEST_F(CommandsWindow, WheelOverTheViewScrollsThreeSmallSteps)
{
    const QString path = MonthLog(hist, "acc", now - 0.01, true, "#main");
    QByteArray log;
    for (int i = 0; i < 300; ++i)
        log += EncodeLogRecord(Text(now - 0.05 + i * 0.0001, "ann", QString("line %1").arg(i)));
    WriteFile(path, log);
    auto w = Open({"-source", "channel", "#main"});
    RichView& v = *w->rvMainLog;
    ASSERT_GT(v.VScrollMax(), 100);
    v.SetVScrollPos(v.VScrollMax() / 2);
    const int start = v.VScrollPos();
    const int step = v.verticalScrollBar()->singleStep();
    ASSERT_GT(step, 0);
    const QPoint inside = v.mapToGlobal(QPoint(v.width() / 2, v.height() / 2));
    EXPECT_TRUE(w->FormMouseWheel(inside, true));
    EXPECT_EQ(v.VScrollPos(), start + 3 * step);
    EXPECT_TRUE(w->FormMouseWheel(inside, false));
    EXPECT_EQ(v.VScrollPos(), start);
    // On the view's edge and outside it the wheel is left to the focused control.
    EXPECT_FALSE(w->FormMouseWheel(v.mapToGlobal(QPoint(0, v.height() / 2)), true));
    EXPECT_FALSE(w->FormMouseWheel(w->cbPeriod->mapToGlobal(QPoint(3, 3)), true));
    EXPECT_EQ(v.VScrollPos(), start);
    // A real wheel event on the view's area goes the same way.
    QWheelEvent wheel(QPointF(v.viewport()->width() / 2, v.viewport()->height() / 2), QPointF(inside), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &wheel);
    EXPECT_EQ(v.VScrollPos(), start + 3 * step);
}

TEST_F(CommandsWindow, DeletionDialogListsTheNamesOnItsFirstDropDown)
{
    const double earlier = now - 40;
    WriteFile(MonthLog(hist, "acc", now, true, "#zeta"), EncodeLogRecord(Text(now - 0.01, "ann", "z")));
    WriteFile(MonthLog(hist, "acc", earlier, true, "#alpha"), EncodeLogRecord(Text(earlier, "ann", "a")));
    WriteFile(MonthLog(hist, "acc", earlier, true, "#ZETA"), EncodeLogRecord(Text(earlier, "ann", "z")));
    WriteFile(MonthLog(hist, "acc", now, false, "dave"), EncodeLogRecord(Text(now - 0.01, "dave", "d")));
    auto w = Open({});
    w->btDeleteClick();
    TfDeleteLog& d = *w->fDeleteLog;
    d.cbCutLogSource->setCurrentIndex(d.cbCutLogSource->findText("acc"));
    d.cbCutLogObject->setCurrentIndex(0);
    d.cbeCutLogName->clear();
    ASSERT_EQ(d.cbeCutLogName->count(), 0);
    d.cbeCutLogName->showPopup();
    QStringList names;
    for (int i = 0; i < d.cbeCutLogName->count(); ++i)
        names << d.cbeCutLogName->itemText(i);
    d.cbeCutLogName->hidePopup();
    // Each name once (without regard to case), month folders in order, not sorted.
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains("#alpha"));
    EXPECT_EQ(names.filter("zeta", Qt::CaseInsensitive).size(), 1);
    // The object change empties the list; the next drop-down lists the users.
    d.cbCutLogObject->setCurrentIndex(1);
    EXPECT_EQ(d.cbeCutLogName->count(), 0);
    d.cbeCutLogName->showPopup();
    EXPECT_EQ(d.cbeCutLogName->count(), 1);
    EXPECT_EQ(d.cbeCutLogName->itemText(0), "dave");
    d.cbeCutLogName->hidePopup();
    d.reject();
}

TEST_F(CommandsWindow, ViewNameListIsFilledOnDropDown)
{
    WriteFile(MonthLog(hist, "acc", now, true, "#beta"), EncodeLogRecord(Text(now - 0.01, "ann", "b")));
    WriteFile(MonthLog(hist, "acc", now, true, "#Alpha"), EncodeLogRecord(Text(now - 0.01, "ann", "a")));
    auto w = Open({});
    w->cbLogObject->setCurrentIndex(1);
    w->cbLogObject->setCurrentIndex(0);
    w->cbeLogName->hidePopup();
    w->cbeLogName->clear();
    w->cbeLogName->showPopup();
    ASSERT_EQ(w->cbeLogName->count(), 2);
    EXPECT_EQ(w->cbeLogName->itemText(0), "#Alpha");
    EXPECT_EQ(w->cbeLogName->itemText(1), "#beta");
    w->cbeLogName->hidePopup();
}

TEST_F(CommandsWindow, ChoosingASourceOrObjectDropsTheNamesDownAndAClickedNameIsShown)
{
    WriteFile(MonthLog(hist, "acc", now, true, "#beta"), EncodeLogRecord(Text(now - 0.01, "ann", "beta words")));
    WriteFile(MonthLog(hist, "acc", now, true, "#alpha"), EncodeLogRecord(Text(now - 0.01, "ann", "alpha words")));
    WriteFile(MonthLog(hist, "bcc", now, true, "#gamma"), EncodeLogRecord(Text(now - 0.01, "ann", "gamma words")));
    WriteFile(MonthLog(hist, "bcc", now, true, "#delta"), EncodeLogRecord(Text(now - 0.01, "ann", "delta words")));
    QDir().mkpath(hist + "bcc/System");
    auto w = Open({});
    ASSERT_EQ(w->cbLogObject->currentIndex(), 3);
    // The window active first: its activation arriving later would close the list.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QComboBox& names = *w->cbeLogName;
    auto viewText = [&] {
        QString all;
        for (int i = 0; i < w->rvMainLog->ItemCount(); ++i)
            if (w->rvMainLog->GetItemType(i) == RVItemType::Text)
                all += w->rvMainLog->GetItemText(i);
        return all;
    };
    auto listOpen = [&] { return QTest::qWaitFor([&] { return names.view()->isVisible(); }, 5000); };
    auto clickFirstName = [&] {
        // A release right after the list opened belongs to the click that opened it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QAbstractItemView& list = *names.view();
        const QPoint first = list.visualRect(list.model()->index(0, 0)).center();
        QTest::mouseMove(list.viewport(), first);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
        return QTest::qWaitFor([&] { return !names.view()->isVisible() && !w->Reading; }, 5000);
    };
    // The list is open with nothing chosen over an empty view; a click on its first name shows it.
    auto pickFirst = [&](const QString& name, const QString& words) {
        ASSERT_TRUE(listOpen()) << "the name list did not drop down";
        ASSERT_GE(names.count(), 2);
        EXPECT_EQ(names.itemText(0), name);
        EXPECT_EQ(names.currentIndex(), -1);
        EXPECT_TRUE(w->GetSelectedName().isEmpty());
        EXPECT_EQ(w->rvMainLog->ItemCount(), 0);
        ASSERT_TRUE(clickFirstName());
        EXPECT_EQ(w->GetSelectedName(), name);
        EXPECT_TRUE(viewText().contains(words)) << viewText().toStdString();
    };
    // The object chosen with the keyboard: channels.
    w->cbLogObject->setFocus();
    QTest::keyClick(w->cbLogObject, Qt::Key_Home);
    ASSERT_EQ(w->cbLogObject->currentIndex(), 0);
    pickFirst("#alpha", "alpha words");
    // Another source: its channels.
    w->cbLogSource->setFocus();
    QTest::keyClick(w->cbLogSource, Qt::Key_Down);
    ASSERT_EQ(w->cbLogSource->currentText(), "bcc");
    pickFirst("#delta", "delta words");
    // The name shown, picked again from the list, is read and shown again.
    w->ClearView();
    ASSERT_EQ(w->rvMainLog->ItemCount(), 0);
    QTest::mouseClick(&names, Qt::LeftButton);
    ASSERT_TRUE(listOpen());
    ASSERT_TRUE(clickFirstName());
    EXPECT_TRUE(viewText().contains("delta words")) << viewText().toStdString();
}

TEST_F(CommandsWindow, ToolButtonsShowTheGeneratedPictures)
{
    auto w = Open({});
    for (QToolButton* b : {w->btSave, w->btDelete, w->btFont, w->btColors, w->btSearch}) {
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    // The picture is drawn, not blank.
    const QImage save = w->btSave->icon().pixmap(16, 16).toImage();
    int opaque = 0;
    for (int y = 0; y < save.height(); ++y)
        for (int x = 0; x < save.width(); ++x)
            opaque += qAlpha(save.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 10);
}

namespace {
// The first value of the first quantisation table of a JPEG: 3 at quality 90 for the standard
// luminance table, larger at lower qualities.
int FirstQuantValue(const QByteArray& jpeg)
{
    const int at = int(jpeg.indexOf(QByteArray("\xFF\xDB", 2)));
    return at < 0 || at + 5 >= jpeg.size() ? -1 : quint8(jpeg[at + 5]);
}

QByteArray JpegAtQuality(int w, int h, int quality)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}
}

TEST(PictureEnlarging, ScalesUpAndEncodesAtQualityNinety)
{
    QByteArray jpeg = JpegAtQuality(100, 80, 20);
    ASSERT_GT(FirstQuantValue(jpeg), 3);
    ASSERT_TRUE(ScaleJpegUp(jpeg, 150, 120, 2));
    QImage out;
    ASSERT_TRUE(out.loadFromData(jpeg, "JPEG"));
    EXPECT_EQ(out.size(), QSize(150, 120));
    EXPECT_EQ(FirstQuantValue(jpeg), 3);
    // Shrinking is not enlarging: the picture keeps its size, re-encoded.
    QByteArray small = JpegAtQuality(100, 80, 20);
    ASSERT_TRUE(ScaleJpegUp(small, 50, 40, 2));
    ASSERT_TRUE(out.loadFromData(small, "JPEG"));
    EXPECT_EQ(out.size(), QSize(100, 80));
    // Bytes that are no JPEG stay as they are.
    QByteArray junk("not a picture");
    EXPECT_FALSE(ScaleJpegUp(junk, 10, 10, 2));
    EXPECT_EQ(junk, QByteArray("not a picture"));
}

TEST(RenderTime, ClockAndDateOfStoredTimes)
{
    const double day = 45000;   // 1923-03-14
    const QString date = QLocale::system().toString(QDate(1899, 12, 30).addDays(45000), QLocale::ShortFormat);
    const QString next = QLocale::system().toString(QDate(1899, 12, 30).addDays(45001), QLocale::ShortFormat);
    const struct {
        double time;
        QString text;
    } cases[] = {
        {day, date + " 00:00:00"},
        {day + 0.5, date + " 12:00:00"},
        {day + (13 * 3600 + 7 * 60 + 9) / 86400.0, date + " 13:07:09"},
        {day + 86399.4 / 86400.0, date + " 23:59:59"},
        {day + 0.9999999999, next + " 00:00:00"},   // rounds into the next day
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewerRenderer::FormatTime(c.time), c.text) << c.time;
    // The date of one day is not carried to the next.
    EXPECT_EQ(ViewerRenderer::FormatTime(day + 1.25), next + " 06:00:00");
}
