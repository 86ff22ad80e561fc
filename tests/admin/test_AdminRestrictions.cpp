/*
 * Checks restrictions from the wire to the screen: the texts made from a record, the list that
 * shows them and the dialog that adds or replaces one. Most tests build a code 42 reply with
 * RestrictionList, dispatch it to the open page and read the rows back with ShownColumn, so they
 * see the sorted and filtered order and not the order sent. Changes go out as packet 230, whose
 * first byte is 0 for adding and 2 for removing, and code 81 brings the verdict on an added one.
 * The last tests send the same list again, which must look fresh on screen without being read a
 * second time.
 */
#include "tests/admin/AdminPanelFixture.h"

#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/TZlib.h"

#include <QComboBox>
#include <QLocale>

#include <limits>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include "client/language/LanguagePart.h"

namespace {
// The date is a count of days from 30 December 1899 with the time of day as its fraction, so
// 45002.5 is noon on 17 March 2023. The time left is in days as well. The address is raw bytes,
// four for one IPv4 address.
struct RestrictionRow {
    qint32 id;
    double date;
    double left;
    int flags;
    QString user;
    QByteArray address;
    int area;
    QString channel;
    QString moderator;
    QString reason;
};

// Writes the reply in the order the loader reads it: sub-code 0, the number of rows as a word,
// then the rows one after another. No field is tagged, so the order of the Append calls is the
// format itself.
QByteArray RestrictionList(std::initializer_list<RestrictionRow> rows)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendWord(p, qint64(rows.size()));
    for (const RestrictionRow& r : rows) {
        AppendInt(p, r.id);
        AppendDouble(p, r.date);
        AppendDouble(p, r.left);
        AppendByte(p, r.flags);
        AppendStringW8(p, r.user);
        AppendStringA8(p, r.address);
        // Two more byte strings stand between address and area. They are empty in these rows but
        // must still be written, or the area would be read from the wrong place.
        AppendStringA8(p, QByteArray());
        AppendStringA8(p, QByteArray());
        AppendByte(p, r.area);
        AppendStringW8(p, r.channel);
        AppendStringW8(p, r.moderator);
        AppendStringW8(p, r.reason);
    }
    return p;
}

// Reads the model row by row, which gives the texts in the order shown, with filtered rows left
// out.
QStringList ShownColumn(int column)
{
    QStringList out;
    auto* model = fAdminPanel->VSTBansList->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}
}  // namespace

TEST_F(AdminPanelTest, RestrictionTextsFollowFlagsAreasAndTime)
{
    // A language file whose object texts carry their placeholders.
    QFile english(testenv::sourceDir() + "data/Languages/English.lng");
    // The test changes a copy of the real file, so the other texts keep their usual content and
    // the source stays as it is.
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(english.readAll()).split(QStringLiteral("\r\n"));
    // The section starts at a line of the form ===Bans===, and its texts are found by their
    // distance from it. A missing section gives -1, which the check below stops before it is used
    // as an index.
    const int header = int(lines.indexOf(QRegularExpression(QStringLiteral("^=+Bans=+$"))));
    ASSERT_GE(header, 0);
    lines[header + 1] = QStringLiteral("Address %IP%");
    lines[header + 2] = QStringLiteral("Range %RANGE%");
    lines[header + 3] = QStringLiteral("Computer %ID%");
    QTemporaryDir folder;
    QFile copy(folder.filePath(QStringLiteral("Test.lng")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    // Closing writes out what is still buffered, so the loader reads the complete file.
    copy.close();
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(copy.fileName()));
    // Both the name bit 0x01 and the address bit 0x04 are set, and the address decides the text:
    // ann does not appear in it.
    EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(0x04 | 0x01, "ann", QByteArray("\x0A\x00\x00\x02", 4), {}, {}),
              QStringLiteral("Address 10.0.0.2"));
    EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(0x20, {}, {}, QByteArray("\x0A\x00\x00\x01\x0A\x00\x00\x09", 8), {}),
              QStringLiteral("Range ") + BinToIPv4Range(QByteArray("\x0A\x00\x00\x01\x0A\x00\x00\x09", 8)));
    // The sixteen bytes come out as 32 lower-case hex digits without separators.
    EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(0x10, {}, {}, {}, QByteArray(16, '\xAB')),
              QStringLiteral("Computer ") + QStringLiteral("ab").repeated(16));
    // Flags 0x09 are 0x01 and 0x08, and each adds its own text to the brackets after the name.
    // With no flag set the brackets stay, but empty.
    const QString b4 = client->languageTexts().GetLangString("Bans", 4), b6 = client->languageTexts().GetLangString("Bans", 6);
    EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(0x09, "ann", {}, {}, {}),
              QStringLiteral("ann (") + b4 + QStringLiteral(", ") + b6 + QStringLiteral(")"));
    EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(0x00, "ann", {}, {}, {}), QStringLiteral("ann ()"));
    // Four zero bytes count as no address and give N/A instead of 0.0.0.0.
    EXPECT_EQ(TfAdminPanel::FormatRestrictionObject(0x04, {}, QByteArray(4, '\0'), {}, {}), QStringLiteral("Address N/A"));

    // 1.5 days: text 18 with 1 day, 12 hours, 0 minutes; 0.03125 days: text 20 with 45 minutes.
    QString t18 = client->languageTexts().GetLangString("Bans", 18);
    t18.replace("%MINS%", "0").replace("%HOURS%", "12").replace("%DAYS%", "1");
    EXPECT_EQ(TfAdminPanel::FormatTimeLeft(1.5), t18);
    QString t20 = client->languageTexts().GetLangString("Bans", 20);
    t20.replace("%MINS%", "45");
    EXPECT_EQ(TfAdminPanel::FormatTimeLeft(0.03125), t20);

    // The area codes do not run in step with the text numbers: 2 takes text 11, 4 takes text 16
    // with the channel put in, and 5 takes text 10. Code 6 gives an empty text.
    EXPECT_EQ(TfAdminPanel::FormatRestrictionArea(2, {}), client->languageTexts().GetLangString("Bans", 11));
    EXPECT_EQ(TfAdminPanel::FormatRestrictionArea(4, "#x"),
              ReplaceFirst(client->languageTexts().GetLangString("Bans", 16), "%CHAN%", "#x"));
    EXPECT_EQ(TfAdminPanel::FormatRestrictionArea(5, {}), client->languageTexts().GetLangString("Bans", 10));
    EXPECT_TRUE(TfAdminPanel::FormatRestrictionArea(6, {}).isEmpty());
}

TEST_F(AdminPanelTest, RestrictionListIsFilledSortedAndFiltered)
{
    Rights(0x0008);
    Open(0);
    // The rows are sent out of date order, with moderators in mixed case, so that neither sorting
    // by date nor ignoring case can pass by accident.
    Dispatch(42, RestrictionList({{1, 45002, 2, 0x01, "zed", {}, 0, {}, "Mod", "flood"},
                                  {2, 45001, 1, 0x01, "amy", {}, 1, {}, "boss", "spam"},
                                  {3, 45003, 3, 0x04, {}, QByteArray("\x01\x02\x03\x04", 4), 5, {}, "alf", "x"}}));
    EXPECT_EQ(ShownColumn(5), (QStringList{"spam", "flood", "x"}));  // by date, ascending
    fAdminPanel->VSTBansListHeaderClick(1);
    EXPECT_EQ(ShownColumn(1), (QStringList{"alf", "boss", "Mod"}));  // case ignored
    // A second click on the same column turns the order round, while a click on another column
    // starts ascending again, as the click on column 4 shows with 1, 2 and 3 days left.
    fAdminPanel->VSTBansListHeaderClick(1);
    EXPECT_EQ(ShownColumn(1), (QStringList{"Mod", "boss", "alf"}));
    fAdminPanel->VSTBansListHeaderClick(4);
    EXPECT_EQ(ShownColumn(5), (QStringList{"spam", "flood", "x"}));

    // The search filters once, when half a second passed since the last keystroke.
    QTest::keyClicks(fAdminPanel->eBansListFastSearch, QStringLiteral("ALF"));
    // The fixture's clock is moved by hand and the timer handler called directly. At exactly 500
    // the search still waits; at 501 it runs, so the limit itself is not enough.
    now += 500;
    fAdminPanel->tmBansListFastSearchTimer();
    EXPECT_EQ(ShownColumn(5).size(), 3);
    now += 1;
    fAdminPanel->tmBansListFastSearchTimer();
    // Upper-case ALF finds the moderator alf, so the filter ignores case, while the stored filter
    // text keeps the case as typed.
    EXPECT_EQ(ShownColumn(5), QStringList{"x"});
    EXPECT_EQ(fAdminPanel->RestrictionsFilterText, QStringLiteral("ALF"));
}

TEST_F(AdminPanelTest, RestrictionDatesThatAreNoDateShowAsTheFirstDayAndSortBeforeTheRest)
{
    Rights(0x0008);
    Open(0);
    // The bytes of a double from the wire can hold any value, including not-a-number, infinities
    // and numbers far beyond any calendar date.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Dispatch(42, RestrictionList({{1, 45002.5, 2, 0x01, "a", {}, 0, {}, "m", "noon"},
                                  {2, nan, nan, 0x01, "b", {}, 0, {}, "m", "nan"},
                                  {3, inf, -inf, 0x01, "c", {}, 0, {}, "m", "inf"},
                                  {4, 1e300, 1e300, 0x01, "d", {}, 0, {}, "m", "huge"},
                                  {5, -1e300, -1e300, 0x01, "e", {}, 0, {}, "m", "tiny"}}));
    const QLocale locale;
    // Day 0 at midnight, built with the same locale formats as the list, so the test does not
    // depend on the language of the machine.
    const QString epoch = locale.toString(QDate(1899, 12, 30), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(QTime(0, 0), QLocale::LongFormat);
    const QString noon = locale.toString(QDate(2023, 3, 17), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(QTime(12, 0), QLocale::LongFormat);
    // By date, ascending: the value that is no number first, then the numbers in their order.
    EXPECT_EQ(ShownColumn(5), (QStringList{"nan", "tiny", "noon", "huge", "inf"}));
    EXPECT_EQ(ShownColumn(0), (QStringList{epoch, epoch, noon, epoch, epoch}));
    // The time left can be not-a-number too, and its column puts that row first in the same way.
    fAdminPanel->VSTBansListHeaderClick(4);
    EXPECT_EQ(ShownColumn(5).first(), QStringLiteral("nan"));
}

TEST_F(AdminPanelTest, RemovingSelectedRestrictionsSendsOnePacketEachThenOneRequest)
{
    Rights(0x0008);
    Open(0);
    Dispatch(42, RestrictionList({{11, 45001, 1, 0x01, "a", {}, 0, {}, "m", "r"},
                                  {12, 45002, 1, 0x01, "b", {}, 0, {}, "m", "r"},
                                  {13, 45003, 1, 0x01, "c", {}, 0, {}, "m", "r"}}));
    fAdminPanel->VSTBansList->selectAll();
    EXPECT_TRUE(fAdminPanel->btDeleteRestriction->isEnabled());
    // Drops the request sent when the page opened, so that the check for an empty record after
    // cancelling is exact.
    Take(229);
    // Cancelling the comment sends nothing.
    WhenModal([] { QTest::mouseClick(fInputBox->btCancel, Qt::LeftButton); });
    // The call does not return until the comment box closes, so the action that answers the box
    // has to be set up before it.
    fAdminPanel->nDelClick();
    EXPECT_TRUE(sent.empty());

    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("ok"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    fAdminPanel->nDelClick();
    std::vector<QByteArray> removes;
    int requests = 0;
    // The two codes are counted apart because both go through the same record: three removals, and
    // one request for a fresh list that follows them instead of one per row.
    for (const auto& p : sent) {
        if (p.first == 230) removes.push_back(p.second);
        if (p.first == 229) ++requests;
    }
    ASSERT_EQ(removes.size(), 3u);
    // A removal is the byte 2, the id and the comment. The first one carries id 11, the earliest
    // date and so the top row.
    QByteArray expected = Bytes({2});
    AppendInt(expected, 11);
    AppendStringW8(expected, QStringLiteral("ok"));
    EXPECT_EQ(removes[0], expected);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(sent.back().first, 229);
}

// Replacing: the old restriction is removed only after the new one went out, so a refusal
// leaves it in force.
TEST_F(AdminPanelTest, ReplaceKeepsTheOldRestrictionWhenTheNewOneIsRefused)
{
    Rights(0x0008);
    Open(0);
    // The 1.5 days left must come back in the dialog as 1 day and 12 hours, and area 5 as the same
    // code.
    Dispatch(42, RestrictionList({{42, 45001, 1.5, 0x01, "ann", {}, 5, {}, "m", "old"}}));
    fAdminPanel->VSTBansList->selectAll();
    fAdminPanel->miEditBanClick();
    ASSERT_TRUE(fAddRestriction->btReplace->isVisible());
    EXPECT_EQ(fAddRestriction->UserNameBox()->currentText(), QStringLiteral("ann"));
    EXPECT_EQ(fAddRestriction->seDays->value(), 1);
    EXPECT_EQ(fAddRestriction->seHours->value(), 12);
    EXPECT_EQ(fAddRestriction->AreaCode(), 5);
    // The requests sent so far are dropped, so what follows is only the traffic of the
    // replacement.
    sent.clear();
    fAddRestriction->btReplace->click();
    auto packets = Take(230);
    ASSERT_EQ(packets.size(), 1u);
    // First byte 0: this is the new restriction going out, with no removal beside it.
    EXPECT_EQ(packets[0].at(0), 0);
    // Code 81 with 1 is a refusal. The dialog must then send no removal, and it stays open, since
    // the button is pressed again below.
    Dispatch(81, Bytes({1}));
    EXPECT_TRUE(Take(230).empty());

    // Accepted: now the old one goes.
    fAddRestriction->btReplace->click();
    ASSERT_EQ(Take(230).size(), 1u);
    // Code 81 with 0 accepts, and only then does the removal of id 42 go out. Its comment is empty
    // because nobody is asked for one here.
    Dispatch(81, Bytes({0}));
    packets = Take(230);
    ASSERT_EQ(packets.size(), 1u);
    QByteArray remove = Bytes({2});
    AppendInt(remove, 42);
    AppendStringW8(remove, QString());
    EXPECT_EQ(packets[0], remove);
    EXPECT_FALSE(fAddRestriction->isVisible());
}

TEST_F(AdminPanelTest, UserNameBoxOffersTheRegisteredNamesWhenItDropsDown)
{
    QByteArray names;
    for (const char* n : {"zed", "amy", "Bob"})
        AppendStringW8(names, QString::fromLatin1(n));
    // The names arrive as one compressed block of length-prefixed strings placed one after
    // another.
    Dispatch(45, CompressString(names));
    Rights(0x0008);
    // Prepare creates the name box, so it has to run before the box is asked for.
    fAddRestriction->Prepare();
    fAddRestriction->show();
    QComboBox* box = fAddRestriction->UserNameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 0);  // filled only when it drops down
    EXPECT_EQ(box->lineEdit()->maxLength(), 80);
    box->showPopup();
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // Capitals sort before small letters here, so Bob precedes amy, unlike the moderator column of
    // the list, which ignores case.
    EXPECT_EQ(shown, (QStringList{"Bob", "amy", "zed"}));
    box->hidePopup();
    // A second drop-down keeps the list as it is.
    box->showPopup();
    box->hidePopup();
    EXPECT_EQ(box->count(), 3);
    // Picking a name fills the box and the buttons follow.
    box->setCurrentIndex(1);
    EXPECT_EQ(box->currentText(), QStringLiteral("amy"));
    // The name alone is not the whole input: a reason is entered as well before the add button is
    // checked.
    fAddRestriction->cbeReason->setEditText(QStringLiteral("spam"));
    EXPECT_TRUE(fAddRestriction->btAdd->isEnabled());
    // Closing frees the box; the next preparation makes a new, empty one.
    fAddRestriction->close();
    // The pointer must be empty after closing, so code that uses the box has to fetch it again
    // after each Prepare and not keep it.
    EXPECT_EQ(fAddRestriction->UserNameBox(), nullptr);
    fAddRestriction->Prepare();
    ASSERT_NE(fAddRestriction->UserNameBox(), nullptr);
    EXPECT_EQ(fAddRestriction->UserNameBox()->count(), 0);
}

TEST_F(AdminPanelTest, PressOnEmptySpaceOfTheRestrictionListClearsTheSelection)
{
    Rights(0x0008);
    // The panel is made tall enough for two rows to leave free space below them.
    fAdminPanel->resize(900, 600);
    Open(0);
    Dispatch(42, RestrictionList({{1, 45002, 2, 0x01, "zed", {}, 0, {}, "Mod", "flood"},
                                  {2, 45001, 1, 0x01, "amy", {}, 1, {}, "boss", "spam"}}));
    QTreeView* list = fAdminPanel->VSTBansList;
    list->setCurrentIndex(list->model()->index(1, 0));
    ASSERT_TRUE(list->selectionModel()->hasSelection());
    // A point just above the lower edge of the viewport. The check after it makes sure no row lies
    // there, or the click would select instead of clear.
    const QPoint empty(4, list->viewport()->height() - 3);
    ASSERT_FALSE(list->indexAt(empty).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    // The current row must go as well as the selection, since it can outlive a cleared selection.
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_FALSE(fAdminPanel->btDeleteRestriction->isEnabled());
}

// A reply equal to the list shown is shown afresh as any reply is: sorted by date ascending again,
// nothing selected and the delete button off.
TEST_F(AdminPanelTest, TheSameRestrictionsListAgainIsShownAfresh)
{
    Rights(0x0008);
    fAdminPanel->resize(900, 600);
    Open(0);
    // By date the moderators read zoe, amy, max, which is neither their ascending nor their
    // descending order, so the three sortings used below can be told apart.
    const QByteArray reply = RestrictionList({{1, 45002, 2, 0x01, "zed", {}, 0, {}, "amy", "flood"},
                                              {2, 45001, 1, 0x01, "bob", {}, 1, {}, "zoe", "spam"},
                                              {3, 45003, 1, 0x01, "cid", {}, 1, {}, "max", "spam"}});
    Dispatch(42, reply);
    QTreeView* list = fAdminPanel->VSTBansList;
    ASSERT_EQ(ShownColumn(1), (QStringList{"zoe", "amy", "max"}));
    // Sorted by moderator, descending, with a row selected.
    list->header()->sectionClicked(1);
    list->header()->sectionClicked(1);
    ASSERT_EQ(ShownColumn(1), (QStringList{"zoe", "max", "amy"}));
    list->setCurrentIndex(list->model()->index(1, 0));
    ASSERT_TRUE(list->selectionModel()->hasSelection());
    ASSERT_TRUE(fAdminPanel->btDeleteRestriction->isEnabled());

    // Puts the page back into its wait, as a real refresh would, before the identical reply
    // arrives.
    fAdminPanel->RequestTabData(0);
    Dispatch(42, reply);
    EXPECT_EQ(ShownColumn(1), (QStringList{"zoe", "amy", "max"}));
    // The header arrow has to go back along with the rows, or it would name a column the list is
    // no longer sorted by.
    EXPECT_EQ(list->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_FALSE(fAdminPanel->btDeleteRestriction->isEnabled());
    // A header click goes on from the order shown: column 1 ascending.
    list->header()->sectionClicked(1);
    EXPECT_EQ(ShownColumn(1), (QStringList{"amy", "max", "zoe"}));
}

// A server sending the restrictions list shown again and again (megabytes a reply): a reply the
// same as the one shown reads no record and only ends the wait; one record changed reads the list
// again, and a list closed and asked for again is read again.
TEST_F(AdminPanelTest, TheSameRestrictionsListAgainReadsNothing)
{
    Rights(0x0008);
    Open(0);
    QByteArray list;
    AppendByte(list, 0);
    // The count must match the 300 records appended below.
    AppendWord(list, 300);
    QByteArray changed;
    for (int i = 0; i < 300; ++i) {
        QByteArray r;
        // Ids and dates rise together, so no two records are equal.
        AppendInt(r, i);
        AppendDouble(r, 45000 + i);
        AppendDouble(r, 1);
        AppendByte(r, 1);
        AppendStringW8(r, QStringLiteral("user%1").arg(i));
        for (int k = 0; k < 3; ++k)
            AppendStringA8(r, QByteArray());
        AppendByte(r, 0);
        AppendStringW8(r, QString());
        AppendStringW8(r, QStringLiteral("mod"));
        AppendStringW8(r, QStringLiteral("reason"));
        list += r;
    }
    changed = list;
    // Only one byte differs and the length stays the same, so comparing sizes would not notice the
    // change.
    changed[changed.size() - 2] = 'X';   // the last reason's last letter (UTF-16, low byte)
    Dispatch(42, list);
    // AdminRecordsRead counts the records parsed so far and is not reset between replies, so it
    // shows whether a reply was really read.
    ASSERT_EQ(fAdminPanel->AdminRecordsRead, 300u);
    ASSERT_EQ(fAdminPanel->VSTBansList->model()->rowCount(), 300);
    // The page is put into its wait on every pass. A skipped reply must still clear the mark, or
    // the page would go on waiting and send no further request when shown.
    for (int i = 0; i < 50; ++i) {
        fAdminPanel->RequestTabData(0);
        ASSERT_EQ(fAdminPanel->Tag(0), 1);
        Dispatch(42, list);
        EXPECT_EQ(fAdminPanel->Tag(0), 0) << "the wait ends";
    }
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 300u) << "nothing read again";
    EXPECT_EQ(fAdminPanel->VSTBansList->model()->rowCount(), 300);
    Dispatch(42, changed);
    // The whole list is read again, not just the changed record: 300 + 300 = 600.
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 600u);
    EXPECT_EQ(ShownColumn(5).count(QStringLiteral("reasoX")), 1);
    // Closing drops what the next reply would be compared with. The same bytes are therefore read
    // once more after reopening, which brings the count to 900, and the list is filled again with
    // its 300 rows.
    ASSERT_TRUE(fAdminPanel->FormClose());
    Open(0);
    Dispatch(42, changed);
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 900u);
    EXPECT_EQ(fAdminPanel->VSTBansList->model()->rowCount(), 300);
}
