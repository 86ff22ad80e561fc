/*
 * Drives the admin panel through its page frame and checks which pages a rights word shows, what a
 * page asks for when it opens and how its wait ends. A test usually sets the rights first and then
 * opens a page, because a page without its right is not opened. Showing a page sends a 229 packet
 * and sets its Tag to 1; a code 42 reply with the same sub-code sets it back to 0. Take hands over
 * the recorded packets of one code and removes them, so a later Take sees only what was sent
 * since. The remaining tests cover prefilling, closing with unsaved edits, column widths and the
 * text menus.
 */
#include "tests/admin/AdminPanelFixture.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include "client/mainform/FoundationPart.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/ConnectionPart.h"

namespace {
// All rights the panel knows: every page visible.
constexpr int kAllPages = 0x073B;
}  // namespace

// Each page asks with packet 229 and its own sub-code when it is shown.
TEST_F(AdminPanelTest, ShowingEachPageSendsItsRequestSubCode)
{
    // The word is the sum of the page bits 0x0400, 0x0200, 0x0100, 0x0020, 0x0010, 0x0008, 0x0002
    // and 0x0001, the same bits the rights table further down tries one by one.
    Rights(kAllPages);
    Open(0);
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Bytes({0})});
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRestrictions), 1);
    // While the reply is outstanding the wait label stands in for the list, so old or empty rows
    // are not taken for an answer.
    EXPECT_TRUE(fAdminPanel->stWait1->isVisible());
    EXPECT_FALSE(fAdminPanel->VSTBansList->isVisible());

    // The sub-code on the wire and the tab constant that indexes Tag are separate numbers, so both
    // are listed. The rights page, for example, sends sub-code 1 but is opened elsewhere in these
    // tests as tab 2.
    const struct {
        QWidget* page;
        int sub;
        int tab;
    } pages[] = {
        {fAdminPanel->tsAdminsList, 1, TfAdminPanel::tabRights},
        {fAdminPanel->tsServerLogs, 5, TfAdminPanel::tabServerLogs},
        {fAdminPanel->tsActivation, 2, TfAdminPanel::tabActivation},
        {fAdminPanel->tsForum, 4, TfAdminPanel::tabForum},
        {fAdminPanel->tsForce, 6, TfAdminPanel::tabForceChannels},
    };
    // The pages before keep waiting, as no reply is dispatched here. Since Take empties the record
    // on every pass, exactly one packet per page is expected.
    for (const auto& p : pages) {
        fAdminPanel->pcAdministration->setCurrentWidget(p.page);
        EXPECT_EQ(Take(229), std::vector<QByteArray>{Bytes({p.sub})}) << p.sub;
        EXPECT_EQ(fAdminPanel->Tag(p.tab), 1) << p.sub;
    }
    // The forced groups are the inner page's second sheet.
    fAdminPanel->pcForce->setCurrentWidget(fAdminPanel->tsForceGroups);
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Bytes({7})});
    // The channel options are filled from local data: nothing is sent, nothing waits.
    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsChannelsOptions);
    EXPECT_TRUE(Take(229).empty());
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabChannels), 0);
}

TEST_F(AdminPanelTest, AWaitingPageShownAgainSendsNoSecondRequest)
{
    // Restrictions sends 0 and the rights page sends 1. Going back to restrictions adds no third
    // packet, because its Tag is still 1 from the first showing.
    Rights(kAllPages);
    Open(0);
    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsAdminsList);
    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsRestrictions);
    EXPECT_EQ(Take(229), (std::vector<QByteArray>{Bytes({0}), Bytes({1})}));
    // The reply ends the wait; the next showing asks again.
    Dispatch(42, Bytes({0, 0, 0}));
    // The reply was sub-code 0 followed by a zero count, so even an empty list ends the wait and
    // brings the list back.
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRestrictions), 0);
    EXPECT_TRUE(fAdminPanel->VSTBansList->isVisible());
    // The rights page had no reply and still waits, so passing through it sends nothing; the
    // single new packet comes from restrictions.
    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsAdminsList);
    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsRestrictions);
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Bytes({0})});
}

// Which pages a rights word shows, one row per word.
TEST_F(AdminPanelTest, RightsWordDecidesWhichPagesExist)
{
    // The visible names are the complete set for the row: a page that is not listed must be
    // hidden.
    struct Row {
        int rights;
        int version;
        std::vector<const char*> visible;
    };
    // Either of 0x0010 and 0x0020 shows the channel options. The server logs need more than their
    // bit: 0x0200 shows them at version 504 but shows nothing at 503.
    const Row rows[] = {
        {0x0008, 592, {"tsRestrictions", "tsForum"}},
        {0x0010, 592, {"tsRestrictions", "tsChannelsOptions"}},
        {0x0020, 592, {"tsRestrictions", "tsChannelsOptions"}},
        {0x0002, 592, {"tsAdminsList"}},
        {0x0001, 592, {"tsAccounts"}},
        {0x0100, 592, {"tsActivation"}},
        {0x0200, 504, {"tsServerLogs"}},
        {0x0200, 503, {}},
        {0x0400, 592, {"tsForce"}},
        {0x0000, 592, {}},
    };
    // The rows share one panel, so each row also checks that pages shown by the row before it
    // disappear again.
    for (const Row& row : rows) {
        // The version is noted before the rights are applied, because the two together decide on
        // the log page.
        client->connectionPart().NoteServerVersion(row.version);
        Rights(row.rights);
        for (int i = 0; i < fAdminPanel->pcAdministration->count(); ++i) {
            const QString name = fAdminPanel->pcAdministration->widget(i)->objectName();
            // Object names are compared instead of tab positions, so the table does not depend on
            // the order of the tabs.
            const bool expected = std::find_if(row.visible.begin(), row.visible.end(), [&](const char* n) {
                                      return name == QLatin1String(n);
                                  }) != row.visible.end();
            EXPECT_EQ(fAdminPanel->pcAdministration->isTabVisible(i), expected)
                << std::hex << row.rights << " " << name.toStdString();
        }
    }
}

TEST_F(AdminPanelTest, HidingTheWaitingPageClearsItsMarkAndTheWaitLabel)
{
    // Both pages start visible, and the rights page is opened and left without a reply. The second
    // Rights call then takes 0x0002 away in the middle of the wait.
    Rights(0x0002 | 0x0008);
    Open(2);
    ASSERT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRights), 1);
    ASSERT_TRUE(fAdminPanel->stWait1->isVisible());
    Rights(0x0008);
    // A mark left at 1 would make the page look as if it were still waiting when the right came
    // back, and a waiting page sends no request when it is shown.
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRights), 0);
    EXPECT_FALSE(fAdminPanel->stWait1->isVisible());
}

TEST_F(AdminPanelTest, OpeningAHiddenPageShowsTheFirstVisibleOneWithoutTheDialog)
{
    // Tab 0 is restrictions, which needs a right that is absent here. The panel falls back to the
    // rights page, and the name and address passed along must not open the restriction dialog
    // there.
    Rights(0x0002);
    fAdminPanel->OpenTab(QStringLiteral("ann"), QStringLiteral("10.0.0.1"), 0);
    EXPECT_EQ(fAdminPanel->ActivePage(), fAdminPanel->tsAdminsList);
    EXPECT_FALSE(fAddRestriction->isVisible());
}

TEST_F(AdminPanelTest, OpeningOnRestrictionsWithANamePrefillsTheDialog)
{
    Rights(0x0008);
    fAdminPanel->OpenTab(QStringLiteral("ann"), QStringLiteral("10.0.0.1"), 0);
    ASSERT_TRUE(fAddRestriction->isVisible());
    EXPECT_EQ(fAddRestriction->UserNameBox()->currentText(), QStringLiteral("ann"));
    EXPECT_EQ(fAddRestriction->eIP->text(), QStringLiteral("10.0.0.1"));
    // A single address fills both ends of the range, so the range starts out covering just that
    // one address.
    EXPECT_EQ(fAddRestriction->leIPRangeTo->text(), QStringLiteral("10.0.0.1"));
    // The dialog is closed so that the second OpenTab prepares it again; otherwise the values of
    // ann could still be in the boxes.
    fAddRestriction->close();
    // "N/A" is no address: the boxes stay empty.
    fAdminPanel->OpenTab(QStringLiteral("bob"), QStringLiteral("N/A"), 0);
    EXPECT_EQ(fAddRestriction->UserNameBox()->currentText(), QStringLiteral("bob"));
    EXPECT_TRUE(fAddRestriction->eIP->text().isEmpty());
}

TEST_F(AdminPanelTest, ANameForTheRightsPageWaitsForTheList)
{
    Rights(0x0002);
    fAdminPanel->OpenTab(QStringLiteral("ann"), QString(), 2);
    // No reply has been dispatched, so there is no list to look the name up in yet and it has to
    // be kept.
    EXPECT_EQ(fAdminPanel->RightsPendingName, QStringLiteral("ann"));
}

// Code 42 reaches its loader even while the panel is hidden; unknown sub-codes are ignored.
TEST_F(AdminPanelTest, RepliesAreLoadedWhileThePanelIsHidden)
{
    // One record written by hand: sub-code 0, a count of 1, then id 7, the date, the days left and
    // the flags. After these come user, address, two further byte strings, area, channel,
    // moderator and reason. The fields have no tags, so empty strings must be written too, or the
    // ones after them would be read from the wrong place.
    QByteArray reply = Bytes({0});
    AppendWord(reply, 1);
    AppendInt(reply, 7);
    AppendDouble(reply, 45000.5);
    AppendDouble(reply, 1.5);
    AppendByte(reply, 0x04);
    AppendStringW8(reply, QString());
    AppendStringA8(reply, QByteArray("\x0A\x00\x00\x01", 4));
    AppendStringA8(reply, QByteArray());
    AppendStringA8(reply, QByteArray());
    AppendByte(reply, 0);
    AppendStringW8(reply, QString());
    AppendStringW8(reply, QStringLiteral("mod"));
    AppendStringW8(reply, QStringLiteral("spam"));
    ASSERT_FALSE(fAdminPanel->isVisible());
    Dispatch(42, reply);
    ASSERT_EQ(fAdminPanel->RestrictionItems.size(), 1u);
    EXPECT_EQ(fAdminPanel->RestrictionItems[0].Id, 7);
    // Sub-code 8 belongs to no loader, and the record from the reply before must survive it.
    Dispatch(42, Bytes({8, 1, 2, 3}));
    EXPECT_EQ(fAdminPanel->RestrictionItems.size(), 1u);
}

TEST_F(AdminPanelTest, CancelOnUnsavedChannelOptionsKeepsThePanelOpen)
{
    // The options page is filled from local data, so the channel has to exist before the page
    // opens.
    Channels.AddChannel(QStringLiteral("#a"), 0, 0, QString(), QString(), 0, QStringLiteral("hi"), QByteArray(), 0);
    Rights(0x0010);
    Open(1);
    // One click on a check box is enough to count as an unsaved edit, which the enabled apply
    // button shows. Without an edit the close below would have no reason to ask.
    fAdminPanel->cbVisibleMode->click();
    ASSERT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    // The fixture answers message boxes with this value and records them in boxes, so it must be
    // set before close.
    answer = mbResultCancel;
    fAdminPanel->close();
    EXPECT_TRUE(fAdminPanel->isVisible());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].buttons, mbButtonsYesNoCancel);
    // Cancel must not send the edits either: 227 is the packet that appears once Yes is chosen.
    EXPECT_TRUE(Take(227).empty());
    // Yes applies the edits and closes.
    answer = mbResultYes;
    fAdminPanel->close();
    EXPECT_FALSE(fAdminPanel->isVisible());
    EXPECT_EQ(Take(227).size(), 1u);
}

TEST_F(AdminPanelTest, RestrictionColumnsFollowTheListWidth)
{
    // The scale is pinned to 1 so that the expected widths below are plain pixels on whatever
    // screen runs the test.
    client->foundationPart().ScreenScale = 1.0;
    // The first two columns take a sixth of the width but at most 140, and the rest is a quarter
    // of what remains, rounded down. For 600 that is 100 and (600 - 200) / 4 = 100; for 846 a
    // sixth is 141, capped to 140, and (846 - 280) / 4 gives 141.
    const struct {
        int width, first, rest;
    } cases[] = {{600, 100, 100}, {1200, 140, 230}, {840, 140, 140}, {846, 140, 141}};
    for (const auto& c : cases) {
        fAdminPanel->VSTBansList->resize(c.width, 100);
        fAdminPanel->SizeRestrictionColumns();
        EXPECT_EQ(fAdminPanel->VSTBansList->header()->sectionSize(0), c.first) << c.width;
        EXPECT_EQ(fAdminPanel->VSTBansList->header()->sectionSize(1), c.first) << c.width;
        EXPECT_EQ(fAdminPanel->VSTBansList->header()->sectionSize(3), c.rest) << c.width;
    }
}

TEST_F(AdminPanelTest, MarkupMemosOpenTheTextInputMenuAndItActsOnTheirText)
{
    Channels.AddChannel(QStringLiteral("#a"), 0, 0, QString(), QString(), 0, QStringLiteral("hi"), QByteArray(), 0);
    // The two bits show the channel options and the activation page, which hold the two memos
    // under test.
    Rights(0x0010 | 0x0100);
    Open(1);
    const QList<QPlainTextEdit*> memos = {fAdminPanel->mWelcomeMessage, fAdminPanel->mActivationMessageText};
    for (QPlainTextEdit* memo : memos) {
        ASSERT_EQ(memo->contextMenuPolicy(), Qt::CustomContextMenu) << memo->objectName().toStdString();
        // The signal is emitted directly, so the memo need not be on the page in front, as a real
        // right click would require.
        emit memo->customContextMenuRequested(QPoint(4, 4));
        QMenu* shown = nullptr;
        // Each memo has its own menu and both menus carry the same object name, so visibility is
        // what tells which one was opened.
        for (QMenu* menu : fAdminPanel->findChildren<QMenu*>(QStringLiteral("pmInputTextOther")))
            if (menu->isVisible())
                shown = menu;
        ASSERT_NE(shown, nullptr) << memo->objectName().toStdString();
        // The menu's texts come from the language: Copy is among them.
        QStringList captions;
        for (QAction* a : shown->actions())
            captions << a->text();
        EXPECT_TRUE(captions.contains(client->languageTexts().GetLangString(QStringLiteral("Buttons"), 28))) << captions.join('|').toStdString();
        // Hidden before the next pass, or the search by visibility could find this menu again in
        // place of the other memo's.
        shown->hide();
    }
    // Bold from the menu's format submenu wraps the greeting's selection, and the page notices the change.
    QPlainTextEdit* greeting = fAdminPanel->mWelcomeMessage;
    // The format action works on the selection, so the text is selected before the menu opens.
    greeting->selectAll();
    emit greeting->customContextMenuRequested(QPoint(4, 4));
    QAction* bold = nullptr;
    // The submenu is recognised by its parent, which must be the menu now on screen; the submenu
    // of the other memo holds an action with the same data. Data 2 is the action that puts the [b]
    // tags around the text.
    for (QMenu* menu : fAdminPanel->findChildren<QMenu*>())
        if (menu->parent() && menu->parent()->objectName() == QStringLiteral("pmInputTextOther") &&
            static_cast<QMenu*>(menu->parent())->isVisible())
            for (QAction* a : menu->actions())
                if (a->data().toInt() == 2)
                    bold = a;
    ASSERT_NE(bold, nullptr);
    bold->trigger();
    EXPECT_EQ(greeting->toPlainText(), QStringLiteral("[b]hi[/b]"));
    EXPECT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    // The menus of a destroyed panel go with it.
    delete fAdminPanel;
    // The global pointer gets a new panel at once so that it does not go on pointing at the
    // deleted one. The count of 2 is one menu per memo of the new panel.
    fAdminPanel = new TfAdminPanel(hvLinks::OfMainForm());
    EXPECT_EQ(fAdminPanel->findChildren<QMenu*>(QStringLiteral("pmInputTextOther")).size(), 2);
}

TEST_F(AdminPanelTest, ActivatingThePanelFitsTheRestrictionColumns)
{
    client->foundationPart().ScreenScale = 1.0;
    Rights(0x0008);
    fAdminPanel->resize(900, 600);
    Open(0);
    QTreeView* list = fAdminPanel->VSTBansList;
    // Two columns are squeezed to 20 pixels after opening, so the widths checked below can only
    // come from a later fitting.
    list->header()->resizeSection(0, 20);
    list->header()->resizeSection(3, 20);
    fAdminPanel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fAdminPanel));
    // The layout decides the real width of the list, so the expected values are worked out from it
    // by the rule of the width table above: the smaller of 140 and a sixth, then a quarter of the
    // rest.
    const int w = list->width();
    const int first = 140 > w / 6 ? w / 6 : 140;
    EXPECT_EQ(list->header()->sectionSize(0), first) << w;
    EXPECT_EQ(list->header()->sectionSize(3), (w - 2 * first) / 4) << w;
}
