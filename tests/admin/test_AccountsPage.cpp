// The accounts page in the panel: its request, the reply filling the tree and the cache file,
// the large-list choice, the fast search, and the commands of its menu.
#include "tests/admin/AdminPagesFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QDate>
#include <QFontMetrics>
#include <QLayout>
#include <QLocale>
#include <QTreeView>

#include "client/admin/AccountsListModel.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/TickCount.h"
#include "tests/admin/AdminListBytes.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/admin/AdminPart.h"

namespace {

using adminbytes::Account;
using adminbytes::AccountsPayload;
using adminbytes::Hex;

// Fixture for the page's tests, with a known server address and a clock the test sets by hand.
// Both end up in the cache file's bytes, so a test can build the file it expects and compare it
// whole.
class AccountsPageTest : public AdminPagesTest {
protected:
    void SetUp() override {
        // The base goes first, as the next line already uses the client.
        AdminPagesTest::SetUp();
        client->connectionPart().ConnSettings.Server_address = QStringLiteral("chat.test:9750");
        // The clock reads vclNow anew at each call, so a test moves the time by assigning to it.
        // The lambda holds a pointer to the fixture.
        SetVclClock([this] { return vclNow; });
        Rights(0x0001);
    }
    void TearDown() override {
        // The clock must be taken away while the fixture still exists; afterwards it would read a
        // member of a destroyed object.
        SetVclClock(nullptr);
        AdminPagesTest::TearDown();
    }
    QStringList TreeNames() const {
        QStringList names;
        for (int i = 0; i < fAdminPanel->AccountsModel->RowCount(); ++i)
            names << fAdminPanel->AccountsModel->Row(i).name;
        return names;
    }
    // Rows are positions in the list as shown, not in the payload: with the three accounts below,
    // 0 and 2 are alice and carol. The old selection is cleared first because Select only adds,
    // and an empty list leaves nothing selected.
    void SelectRows(std::initializer_list<int> rows) {
        QTreeView* tree = fAdminPanel->VSTAccountsList;
        tree->clearSelection();
        for (int r : rows)
            tree->selectionModel()->select(tree->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString CachePath() const { return dataDir.path() + QStringLiteral("/Cache/data5.hvacl"); }

    // Noon of day 46000: a time from 46000.0 on is today's, one below it is of an earlier day.
    double vclNow = 46000.5;
    // The accounts are sent neither by day nor by name, so the order alice, bob, carol in the tree
    // can only come from sorting.
    const QList<Account> three = {{QStringLiteral("carol"), 45003}, {QStringLiteral("alice"), 45001}, {QStringLiteral("bob"), 45002}};
};

}  // namespace

TEST_F(AccountsPageTest, SmallListIsAskedForAndTheReplyFillsTheTreeAndTheCache)
{
    QDir().mkpath(dataDir.path() + QStringLiteral("/Cache"));
    // The largest size that does not count as large, so the page asks the server without looking
    // for a cache file.
    client->adminPart().AccountsListSize = 65535;
    Open(TfAdminPanel::tabAccounts);
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Hex("03")});
    // The tag is 1 while the request is under way and 0 once the reply is in; the list stays
    // hidden in between.
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabAccounts), 1);
    EXPECT_FALSE(fAdminPanel->pAdvancedAccountsList->isVisible());

    Reply(3, AccountsPayload(three));
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabAccounts), 0);
    EXPECT_TRUE(fAdminPanel->pAdvancedAccountsList->isVisible());
    EXPECT_EQ(TreeNames(), (QStringList{"alice", "bob", "carol"}));
    EXPECT_TRUE(fAdminPanel->lbAccountsListLastUpdate->text().endsWith(
        QStringLiteral(", ") + ReplaceFirst(LangString(QStringLiteral("Administration"), 49), QStringLiteral("%COUNT%"), QStringLiteral("3"))))
        << fAdminPanel->lbAccountsListLastUpdate->text().toStdString();
    // The time of the list's arrival reads to the second, as every date of the panel does.
    EXPECT_TRUE(fAdminPanel->lbAccountsListLastUpdate->text().contains(
        QLocale().toString(VclToDateTime(vclNow).time(), QLocale::LongFormat)))
        << fAdminPanel->lbAccountsListLastUpdate->text().toStdString();
    // The expected file is built from the address, the clock and the payload as sent. The file and
    // the panel's copy in memory must both equal it, so the payload is kept byte for byte and not
    // written anew from the records.
    const QByteArray expected = MakeAccountsListData(AccountsCacheIdentity(QStringLiteral("chat.test:9750")), vclNow, AccountsPayload(three));
    EXPECT_EQ(ReadFileBytes(CachePath()), expected);
    EXPECT_EQ(fAdminPanel->AccountsListData, expected);
}

// The shown list takes the page's height rather than a strip at its top.
TEST_F(AccountsPageTest, TheListFillsThePage)
{
    client->adminPart().AccountsListSize = 65535;
    // The size is fixed so that three quarters of the page's height is a figure clearly above what
    // three rows would need by themselves.
    fAdminPanel->resize(900, 600);
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    ASSERT_TRUE(fAdminPanel->pAdvancedAccountsList->isVisible());
    QWidget* page = fAdminPanel->pAdvancedAccountsList->parentWidget();
    // Qt lays out lazily: showing the list only posts a layout request. Delivering the posted
    // events and then activating the layout makes the heights read below the final ones.
    QCoreApplication::sendPostedEvents();
    page->layout()->activate();
    EXPECT_GT(fAdminPanel->pAdvancedAccountsList->height(), page->height() * 3 / 4)
        << fAdminPanel->pAdvancedAccountsList->height() << " of " << page->height();
}

// No page is opened here, so the reply arrives without a request from this panel and with nothing
// visible. Neither the cache file nor the model may depend on the panel being shown.
TEST_F(AccountsPageTest, ReplyWhileThePanelIsHiddenStillReplacesTheCache)
{
    QDir().mkpath(dataDir.path() + QStringLiteral("/Cache"));
    EXPECT_FALSE(fAdminPanel->isVisible());
    Reply(3, AccountsPayload(three));
    // Only the sizes are compared, which is why 0 can stand in for the time: the time takes the
    // same room whatever its value.
    EXPECT_EQ(ReadFileBytes(CachePath()).size(), MakeAccountsListData(AccountsCacheIdentity(QStringLiteral("chat.test:9750")), 0, AccountsPayload(three)).size());
    EXPECT_EQ(TreeNames().size(), 3);
}

TEST_F(AccountsPageTest, LargeListUsesTodaysCacheAndOffersAnOlderOne)
{
    QDir().mkpath(dataDir.path() + QStringLiteral("/Cache"));
    const QString identity = AccountsCacheIdentity(QStringLiteral("chat.test:9750"));
    client->adminPart().AccountsListSize = 65536;

    // 46000.01 is about a quarter past midnight of the clock's day, so this cache is used without
    // a question and no request goes out.
    WriteFileBytes(MakeAccountsListData(identity, 46000.01, AccountsPayload(three)), CachePath());
    Open(TfAdminPanel::tabAccounts);
    EXPECT_TRUE(Take(229).empty());
    EXPECT_TRUE(fAdminPanel->pAdvancedAccountsList->isVisible());
    EXPECT_EQ(TreeNames().size(), 3);
    // The choice between cache and download is made when the page opens, so the panel is hidden
    // before each new cache file and then opened again.
    fAdminPanel->hide();

    // 45999.99 is about a quarter to midnight of the day before. Nothing is shown or requested
    // until the user picks one of the two buttons.
    WriteFileBytes(MakeAccountsListData(identity, 45999.99, AccountsPayload(three)), CachePath());
    Open(TfAdminPanel::tabAccounts);
    EXPECT_TRUE(Take(229).empty());
    EXPECT_FALSE(fAdminPanel->pAdvancedAccountsList->isVisible());
    EXPECT_TRUE(fAdminPanel->btUseOldAccountsBase->isVisible());
    EXPECT_TRUE(fAdminPanel->btDownloadActualAccountsBase->isVisible());
    QTest::mouseClick(static_cast<QPushButton*>(fAdminPanel->btUseOldAccountsBase), Qt::LeftButton);
    EXPECT_TRUE(fAdminPanel->pAdvancedAccountsList->isVisible());
    EXPECT_EQ(TreeNames(), (QStringList{"alice", "bob", "carol"}));
    fAdminPanel->hide();

    // Another port of the same host: only the download is offered.
    WriteFileBytes(MakeAccountsListData(AccountsCacheIdentity(QStringLiteral("chat.test:9751")), 46000.01, AccountsPayload(three)), CachePath());
    Open(TfAdminPanel::tabAccounts);
    EXPECT_FALSE(fAdminPanel->btUseOldAccountsBase->isVisible());
    EXPECT_TRUE(fAdminPanel->btDownloadActualAccountsBase->isVisible());
    QTest::mouseClick(static_cast<QPushButton*>(fAdminPanel->btDownloadActualAccountsBase), Qt::LeftButton);
    // The request appears only now, after the click: opening the page with a large list and no
    // usable cache sends nothing by itself.
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Hex("03")});
}

TEST_F(AccountsPageTest, FastSearchRebuildsHalfASecondAfterTyping)
{
    quint32 tick = 1000;
    // The source reads a local variable by reference, so it must be reset before the function
    // ends. The checks are EXPECTs, which do not leave the function early.
    SetTickCountSource([&tick] { return tick; });
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    fAdminPanel->eFastSearch->setText(QStringLiteral("ALI"));
    // Exactly 500 after the typing is still too soon, 501 is enough: the wait must be exceeded,
    // not just reached. The timer's handler is called directly, so no real time passes.
    tick += 500;
    fAdminPanel->tmFastSearchTimer();
    EXPECT_EQ(TreeNames().size(), 3);
    tick += 1;
    fAdminPanel->tmFastSearchTimer();
    EXPECT_EQ(TreeNames(), QStringList{"alice"});
    SetTickCountSource(nullptr);
}

TEST_F(AccountsPageTest, DeleteSendsAndAsksForTheListAgainSoARefusalStaysListed)
{
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    // The request sent on opening is taken out here, so that the count of sent packets below
    // covers the deletion alone.
    Take(229);
    SelectRows({0, 2});
    answer = mbResultYes;
    fAdminPanel->miALDeleteAccountClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, ReplaceFirst(LangString(QStringLiteral("Administration"), 19), QStringLiteral("%NUM%"), QStringLiteral("2")));
    EXPECT_EQ(boxes[0].buttons, mbButtonsYesNo);
    // Two deletions and one new request for the list make three.
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(Take(217), (std::vector<QByteArray>{Hex("00 05 61006c00690063006500"), Hex("00 05 6300610072006f006c00")}));
    // The list stays as the server last sent it until the server's list arrives.
    EXPECT_EQ(TreeNames().size(), 3);
    Reply(3, AccountsPayload({three[0], three[1], three[2]}));   // the server refused both
    EXPECT_EQ(TreeNames(), (QStringList{"alice", "bob", "carol"}));
    // The tree follows the server's list alone: after a reply that holds only bob, the two deleted
    // accounts are gone.
    Reply(3, AccountsPayload({three[2]}));
    EXPECT_EQ(TreeNames(), QStringList{"bob"});
}

// The limit is 100 accounts at a time. With 101 selected there is a warning in place of the
// question and nothing is sent; after one row is deselected the question comes and 100 packets go
// out, one for each account.
TEST_F(AccountsPageTest, DeleteOfMoreThanAHundredOnlyWarns)
{
    QList<Account> many;
    for (int i = 0; i < 101; ++i)
        many.append(Account(QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'))));
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(many));
    // Dropping the packets of the opening lets the check for an empty list speak of the deletion
    // only.
    sent.clear();
    fAdminPanel->VSTAccountsList->selectAll();
    fAdminPanel->miALDeleteAccountClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, mbIconWarning);
    EXPECT_TRUE(sent.empty());

    boxes.clear();
    // Deselect takes out the single row and keeps the other 100 selected, so both sides of the
    // limit are tried on the same list.
    fAdminPanel->VSTAccountsList->selectionModel()->select(fAdminPanel->VSTAccountsList->model()->index(0, 0),
                                                           QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    fAdminPanel->miALDeleteAccountClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].buttons, mbButtonsYesNo);
    EXPECT_EQ(Take(217).size(), 100u);
}

TEST_F(AccountsPageTest, DeletionQuestionAnsweredNoSendsNothing)
{
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    sent.clear();
    SelectRows({1});
    answer = mbResultNo;
    fAdminPanel->miALDeleteAccountClick();
    EXPECT_EQ(boxes.size(), 1);
    // Not even the request for a new list may go out, as nothing has changed on the server.
    EXPECT_TRUE(sent.empty());
}

TEST_F(AccountsPageTest, PasswordChangeSendsTheDigestAndNeverAnEmptyPassword)
{
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    sent.clear();
    SelectRows({0});
    int shown = 0;
    // The function has to name itself to wait for the second box, which a lambda held by auto
    // cannot do; hence std::function, captured by reference.
    std::function<void()> answerBox = [&] {
        ++shown;
        if (shown == 1) {
            QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);   // empty: asked again
            // An empty password makes the page show the box again from within the same call, so
            // the next answer has to be prepared before this one returns.
            WhenModal(answerBox);
        } else {
            fInputBox->eText->setText(QStringLiteral("pass"));
            QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
        }
    };
    // The answer is set up before the command is called, because the command does not return while
    // its box is open.
    WhenModal(answerBox);
    fAdminPanel->miALChangePasswordClick();
    EXPECT_EQ(shown, 2);
    // Code 01, the name with its length, then the 16-byte digest. It is a single packet although
    // the box was confirmed twice, so the empty try sent nothing.
    EXPECT_EQ(Take(217), std::vector<QByteArray>{Hex("01 05 61006c00690063006500 1a1dc91c907325c69271ddf0c944bc72")});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, mbIconInformation);

    // Cancel must end the command, whereas an empty text confirmed with OK asks again.
    WhenModal([] { QTest::mouseClick(fInputBox->btCancel, Qt::LeftButton); });
    fAdminPanel->miALChangePasswordClick();
    EXPECT_TRUE(Take(217).empty());
}

TEST_F(AccountsPageTest, MenuStateCopyAndMessageRecipients)
{
    Rights(0x0001 | 0x0002);
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    // The popup handler works out the menu's state from the selection of the moment, so it is
    // called again after each change of selection or rights.
    SelectRows({});
    fAdminPanel->pmAdvancedAccountsListPopup();
    EXPECT_FALSE(fAdminPanel->miALDeleteAccount->isVisible());

    SelectRows({0});
    fAdminPanel->pmAdvancedAccountsListPopup();
    EXPECT_TRUE(fAdminPanel->miALSendMessage->isEnabled());
    EXPECT_TRUE(fAdminPanel->miALChangePassword->isEnabled());

    SelectRows({0, 1, 2});
    // With both values 0, neither the server's flag nor the user's right allows a message to
    // several accounts. A single recipient needed neither.
    sServerOptions.Flags = 0;
    Accounts.Rights = 0;
    fAdminPanel->pmAdvancedAccountsListPopup();
    EXPECT_FALSE(fAdminPanel->miALSendMessage->isEnabled());
    // A password is changed for one account at a time, so this command is off for three accounts
    // whatever the rights are.
    EXPECT_FALSE(fAdminPanel->miALChangePassword->isEnabled());
    Accounts.Rights = 0x0004;
    fAdminPanel->pmAdvancedAccountsListPopup();
    EXPECT_TRUE(fAdminPanel->miALSendMessage->isEnabled());

    fAdminPanel->CopyAccountsField(1);
    // Several values each get a line end, the last one included; a single value, as in the address
    // copied below, is put on the clipboard bare.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alice\r\nbob\r\ncarol\r\n"));
    SelectRows({1});
    fAdminPanel->CopyAccountsField(2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("10.0.0.1"));
}

TEST_F(AccountsPageTest, HundredThousandAccountsAreListed)
{
    QList<Account> many;
    many.reserve(100000);
    // More accounts than the 16-bit count in the reply can announce. The label must name the
    // records actually read, 100000, and not the 34464 left after the count wraps.
    for (int i = 0; i < 100000; ++i)
        many.append(Account(QStringLiteral("a%1").arg(i), 40000 + i % 1000));
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(many));
    EXPECT_EQ(fAdminPanel->VSTAccountsList->model()->rowCount(), 100000);
    EXPECT_TRUE(fAdminPanel->lbAccountsListLastUpdate->text().endsWith(
        ReplaceFirst(LangString(QStringLiteral("Administration"), 49), QStringLiteral("%COUNT%"), QStringLiteral("100000"))));
}

TEST_F(AccountsPageTest, HeaderClickKeepsTheSelectionAndCurrentRowOnTheirAccounts)
{
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    ASSERT_EQ(TreeNames(), (QStringList{"alice", "bob", "carol"}));
    QTreeView* tree = fAdminPanel->VSTAccountsList;
    // The current cell is set before the rows are selected, because setting it also changes the
    // selection. Clearing the selection afterwards leaves the current cell where it is.
    tree->setCurrentIndex(tree->model()->index(0, 1));
    SelectRows({0, 1});
    QHeaderView* header = tree->header();
    // The first click sorts by rising name, which for these three is the order already shown; only
    // the second one turns the rows round. The clicks go to the header's viewport, the widget that
    // receives its mouse events.
    for (int clicks = 0; clicks < 2; ++clicks)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    ASSERT_EQ(TreeNames(), (QStringList{"carol", "bob", "alice"}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    QStringList selected;
    for (const QModelIndex& index : tree->selectionModel()->selectedRows())
        selected << fAdminPanel->AccountsModel->Row(index.row()).name;
    // The order of selectedRows is not the order of the list, so the names are sorted before they
    // are compared.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"alice", "bob"}));
    // alice moved from row 0 to row 2, and the current cell went with the account and kept its
    // column.
    EXPECT_EQ(tree->currentIndex().row(), 2);
    EXPECT_EQ(tree->currentIndex().column(), 1);
    // The menu's commands act on the accounts the user picked.
    fAdminPanel->CopyAccountsField(1);
    // The copy follows the order shown, so bob now comes before alice, although both were picked
    // in the other order.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bob\r\nalice\r\n"));
}

// A new user-list icon size reaches the accounts page when the user lists are refreshed (as the
// settings dialog's Apply does), not only at the next start: icons and their size, the rows'
// height, the text's size (8, 12, 16 points, less on a scaled screen) and the columns' design
// widths, which the screen's scale does not touch. The header stays at 8 points.
TEST_F(AccountsPageTest, ANewIconSizeReachesThePageWithTheRefreshedUserLists)
{
    Open(TfAdminPanel::tabAccounts);
    Reply(3, AccountsPayload(three));
    ASSERT_EQ(TreeNames().size(), 3);
    QTreeView* tree = fAdminPanel->VSTAccountsList;
    // The scales lie on both sides of whole numbers: with 16-pixel icons a row is 18 high at 1.99
    // and 20 at 2.0, so its height changes in steps. A scale of 0.75 gives the same figures as
    // 1.0.
    const struct {
        int setting;
        int side;
        double scale;
        int rowHeight;
        int points;
        int width[3];
    } cases[] = {{2, 32, 1.0, 36, 16, {170, 260, 200}}, {1, 24, 1.0, 26, 12, {130, 210, 170}},
                 {0, 16, 1.0, 18, 8, {100, 160, 130}},  {0, 16, 1.5, 18, 6, {100, 160, 130}},
                 {0, 16, 1.99, 18, 5, {100, 160, 130}}, {0, 16, 2.0, 20, 5, {100, 160, 130}},
                 {1, 24, 2.25, 28, 7, {130, 210, 170}}, {1, 24, 2.99, 28, 6, {130, 210, 170}},
                 {2, 32, 3.0, 38, 8, {170, 260, 200}},  {0, 16, 0.75, 18, 8, {100, 160, 130}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.setting << " at " << k.scale);
        client->foundationPart().ScreenScale = k.scale;
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::UserListItemSize, k.setting);
        // The refresh is the only call made between setting the values and checking them; scale
        // and icon size must both be set before it, as it applies them to the page.
        client->contactsPart().RefreshUserLists();
        EXPECT_EQ(tree->iconSize(), QSize(k.side, k.side));
        EXPECT_EQ(tree->font().pointSize(), k.points);
        EXPECT_EQ(tree->header()->font().pointSize(), 8);
        // The height is measured on a row as laid out, so a size hint that the tree did not take
        // over would be noticed.
        EXPECT_EQ(tree->visualRect(tree->model()->index(1, 1)).height(), k.rowHeight);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(tree->columnWidth(c), k.width[c]) << c;
    }
    // The scale goes back to 1.0, so that the odd value of the last case does not outlive the
    // loop.
    client->foundationPart().ScreenScale = 1.0;
}

// A server sending the accounts list shown again and again (megabytes a reply): a reply the same
// as the list shown reads no record and writes the cache only when the day changed, and shows its
// new time; a list with an account removed here, or sorted otherwise, is read again.
TEST_F(AccountsPageTest, TheSameAccountsListAgainReadsNothing)
{
    QDir().mkpath(dataDir.path() + QStringLiteral("/Cache"));
    QList<Account> many;
    // Day and number rise together, so the order by date is also the order by name, which matters
    // for the sort tried further down.
    for (int i = 0; i < 300; ++i)
        many.append(Account(QStringLiteral("user%1").arg(i, 3, 10, QLatin1Char('0')), 45000 + i));
    const QByteArray payload = AccountsPayload(many);
    Open(TfAdminPanel::tabAccounts);
    Reply(3, payload);
    ASSERT_EQ(fAdminPanel->AdminRecordsRead, 300u);
    const QString identity = AccountsCacheIdentity(QStringLiteral("chat.test:9750"));
    for (int i = 0; i < 20; ++i) {
        // Twenty steps of 0.01 bring the clock from 46000.5 to 46000.7, still within the same day.
        vclNow += 0.01;
        // The marker takes the file's place before each reply, so any write would replace it and
        // be seen, even one with the right bytes.
        WriteFileBytes(QByteArray("marker"), CachePath());
        Reply(3, payload);
        EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabAccounts), 0);
        EXPECT_EQ(ReadFileBytes(CachePath()), QByteArray("marker")) << "the same day's list is not written again";
        // The list in memory takes the new time although the file keeps its old one; only the
        // payload is treated as unchanged.
        EXPECT_EQ(fAdminPanel->AccountsListData, MakeAccountsListData(identity, vclNow, payload));
        EXPECT_DOUBLE_EQ(fAdminPanel->AccountsModel->Received(), vclNow);
    }
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 300u) << "nothing read again";
    EXPECT_EQ(TreeNames().size(), 300);
    // The next day the same list is that day's: written, still not read.
    vclNow += 1;
    Reply(3, payload);
    // The clock is now at 46001.7. The file must be written on a new day, since a cache of the day
    // before would only be offered and no longer used without a question.
    EXPECT_EQ(ReadFileBytes(CachePath()), MakeAccountsListData(identity, vclNow, payload));
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 300u);
    // An account removed here: the server's list brings it back (the records shown are the
    // list's, and still not read again).
    fAdminPanel->RemoveAccountFromCache(QStringLiteral("user007"));
    Reply(3, payload);
    EXPECT_EQ(fAdminPanel->AccountsListData, MakeAccountsListData(identity, vclNow, payload));
    EXPECT_TRUE(TreeNames().contains(QStringLiteral("user007")));
    // Sorted by another column: the reply shows the list by date again.
    const QStringList byDate = TreeNames();
    // Ascending puts the names in falling order, because the compare function counts from the
    // second row. Descending would give the same rows as the order by date, and the check that the
    // order changed would fail.
    fAdminPanel->AccountsModel->SetSort(1, Qt::AscendingOrder);
    fAdminPanel->AccountsModel->Rebuild(QString());
    ASSERT_NE(TreeNames(), byDate);
    Reply(3, payload);
    // A reply sets the sort back to the default, even when its records are already known and need
    // not be read.
    EXPECT_EQ(fAdminPanel->AccountsModel->SortColumn(), 0);
    EXPECT_EQ(TreeNames(), byDate);
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 300u);
    // Another list is read.
    many.removeLast();
    Reply(3, AccountsPayload(many));
    // 300 records of the first list and 299 of this one: a list that differs at all is read in
    // full, not just where it changed.
    EXPECT_EQ(fAdminPanel->AdminRecordsRead, 599u);
    EXPECT_EQ(TreeNames().size(), 299);
}
