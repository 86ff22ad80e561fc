// The forcing pages in the panel: forced channels and forced groups loaded from their replies,
// edited, and sent back with packet 194 followed by a reload.
#include "tests/admin/AdminPagesFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "client/admin/hvServForceChannels.h"
#include "client/language/LanguageBindings.h"
#include "client/shell/hvGraphics.h"
#include "tests/admin/AdminListBytes.h"

namespace {

using adminbytes::Hex;

class ForcePagesTest : public AdminPagesTest {
protected:
    void SetUp() override {
        AdminPagesTest::SetUp();
        Rights(0x0400);
    }
    QStringList Rows(QListWidget* list) const {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
};

}  // namespace

TEST_F(ForcePagesTest, ForcedChannelsLoadEditApplyAndReload)
{
    Open(TfAdminPanel::tabForceChannels);
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Hex("06")});
    Reply(6, adminbytes::ForcedChannelsReply(Hex("01"), {{3, "zed", {"news"}}, {0, "amy", {}}}));
    TfAdminPanel* p = fAdminPanel;
    EXPECT_EQ(p->Tag(TfAdminPanel::tabForceChannels), 0);
    EXPECT_TRUE(p->cbForceChannelsEnabled->isChecked());
    EXPECT_FALSE(p->cbForceChannelsForbidOther->isChecked());
    EXPECT_EQ(Rows(p->lbForceChannelsUsers), (QStringList{"amy", "zed"}));
    EXPECT_FALSE(p->btForceChannelsApply->isEnabled());
    EXPECT_FALSE(p->btForceChannelsAddChannel->isEnabled());

    // The second box ticked and unticked again: no change.
    p->cbForceChannelsForbidOther->click();
    EXPECT_TRUE(p->btForceChannelsApply->isEnabled());
    p->cbForceChannelsForbidOther->click();
    EXPECT_FALSE(p->btForceChannelsApply->isEnabled());

    p->lbForceChannelsUsers->setCurrentRow(1);
    EXPECT_EQ(Rows(p->lbForceChannelsChannels), QStringList{"news"});
    EXPECT_TRUE(p->btForceChannelsAddChannel->isEnabled());
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("sport "));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    p->btForceChannelsAddChannelClick();
    EXPECT_EQ(Rows(p->lbForceChannelsChannels), (QStringList{"news", "sport"}));
    EXPECT_TRUE(p->btForceChannelsApply->isEnabled());

    sent.clear();
    QTest::mouseClick(p->btForceChannelsApply, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 194);
    EXPECT_EQ(sent[0].second, Hex("00 02 01 00 0200" "03 03 7a00 6500 6400 02 04 6e00 6500 7700 7300 05 7300 7000 6f00 7200 7400" "00 03 6100 6d00 7900 00"));
    EXPECT_EQ(sent[1].first, 229);
    EXPECT_EQ(sent[1].second, Hex("06"));
}

TEST_F(ForcePagesTest, UntickedForcingDisablesTheListsButApplyStillSendsTheTable)
{
    Open(TfAdminPanel::tabForceChannels);
    Reply(6, adminbytes::ForcedChannelsReply(QByteArray(), {{0, "amy", {"a"}}}));
    TfAdminPanel* p = fAdminPanel;
    EXPECT_FALSE(p->cbForceChannelsEnabled->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{p->cbForceChannelsForbidOther, p->lbForceChannelsUsers, p->btForceChannelsAddUser,
                                                      p->btForceChannelsDeleteUser, p->btForceChannelsEditUserList,
                                                      p->lbForceChannelsChannels, p->btForceChannelsAddChannel})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(Rows(p->lbForceChannelsUsers), QStringList{"amy"});
    p->cbForceChannelsEnabled->click();
    EXPECT_TRUE(p->lbForceChannelsUsers->isEnabled());
    p->cbForceChannelsEnabled->click();
    sent.clear();
    p->btForceChannelsApplyClick();
    EXPECT_EQ(Take(194), std::vector<QByteArray>{Hex("00 02 00 00 0100 00 03 6100 6d00 7900 01 01 6100")});
}

TEST_F(ForcePagesTest, ForcedGroupsModeAndMembersDecideApply)
{
    fAdminPanel->OpenTab(QString(), QString(), TfAdminPanel::tabForceChannels);
    fAdminPanel->pcForce->setCurrentWidget(fAdminPanel->tsForceGroups);
    EXPECT_EQ(Take(229).back(), Hex("07"));
    Reply(7, adminbytes::ForcedGroupsReply(Hex("02"), {{"g1", {"a", "b"}}, {"g2", {}}, {"g3", {"c"}}}));
    TfAdminPanel* p = fAdminPanel;
    EXPECT_EQ(p->Tag(TfAdminPanel::tabForceGroups), 0);
    EXPECT_EQ(p->cbForceUserGroupsMode->currentIndex(), 2);
    EXPECT_EQ(Rows(p->lbGroups), (QStringList{"g1 [2]", "g2 [0]", "g3 [1]"}));
    EXPECT_FALSE(p->btForceGroupsApply->isEnabled());
    EXPECT_FALSE(p->btUserInGroupAdd->isEnabled());

    // Moving a group down and back up again is no change.
    p->lbGroups->setCurrentRow(0);
    EXPECT_EQ(Rows(p->lbUsersInGroup), (QStringList{"a", "b"}));
    EXPECT_FALSE(p->btGroupUp->isEnabled());
    EXPECT_TRUE(p->btGroupDown->isEnabled());
    QTest::mouseClick(p->btGroupDown, Qt::LeftButton);
    EXPECT_EQ(Rows(p->lbGroups), (QStringList{"g2 [0]", "g1 [2]", "g3 [1]"}));
    EXPECT_TRUE(p->btForceGroupsApply->isEnabled());
    QTest::mouseClick(p->btGroupUp, Qt::LeftButton);
    EXPECT_FALSE(p->btForceGroupsApply->isEnabled());

    // A deleted member: the row's count follows at once.
    p->lbGroups->setCurrentRow(0);
    p->lbUsersInGroup->setCurrentRow(1);
    QTest::mouseClick(p->btUserInGroupDelete, Qt::LeftButton);
    EXPECT_EQ(Rows(p->lbGroups).first(), QStringLiteral("g1 [1]"));
    EXPECT_TRUE(p->btForceGroupsApply->isEnabled());

    // Mode 0 disables the lists; the groups are sent all the same.
    p->cbForceUserGroupsMode->setCurrentIndex(0);
    p->CheckForceGroupsChanges();
    p->UpdateForceGroupsControls();
    EXPECT_FALSE(p->lbGroups->isEnabled());
    EXPECT_FALSE(p->btGroupAdd->isEnabled());
    sent.clear();
    QTest::mouseClick(p->btForceGroupsApply, Qt::LeftButton);
    EXPECT_EQ(Take(194), std::vector<QByteArray>{Hex("01 01 00 0300 02 67003100 0100 01 6100 02 67003200 0000 02 67003300 0100 01 6300")});
}

TEST_F(ForcePagesTest, ForcedGroupsReplyWithoutSettingsGivesModeZero)
{
    fAdminPanel->OpenTab(QString(), QString(), TfAdminPanel::tabForceChannels);
    fAdminPanel->pcForce->setCurrentWidget(fAdminPanel->tsForceGroups);
    Reply(7, adminbytes::ForcedGroupsReply(QByteArray(), {{"g", {}}}));
    EXPECT_EQ(fAdminPanel->cbForceUserGroupsMode->currentIndex(), 0);
    EXPECT_FALSE(fAdminPanel->btGroupAdd->isEnabled());
    EXPECT_FALSE(fAdminPanel->btForceGroupsApply->isEnabled());
}

TEST_F(ForcePagesTest, DownIsOffOnTheLastGroupAndUpOnTheFirst)
{
    fAdminPanel->OpenTab(QString(), QString(), TfAdminPanel::tabForceChannels);
    fAdminPanel->pcForce->setCurrentWidget(fAdminPanel->tsForceGroups);
    Reply(7, adminbytes::ForcedGroupsReply(Hex("02"), {{"g1", {}}, {"g2", {}}, {"g3", {}}}));
    TfAdminPanel* p = fAdminPanel;
    const struct {
        int row;
        bool up;
        bool down;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto& c : cases) {
        p->lbGroups->setCurrentRow(c.row);
        EXPECT_EQ(p->btGroupUp->isEnabled(), c.up) << c.row;
        EXPECT_EQ(p->btGroupDown->isEnabled(), c.down) << c.row;
    }
    // A click on the disabled Down of the last row changes nothing.
    QTest::mouseClick(p->btGroupDown, Qt::LeftButton);
    EXPECT_EQ(Rows(p->lbGroups), (QStringList{"g1 [0]", "g2 [0]", "g3 [0]"}));
    EXPECT_FALSE(p->btForceGroupsApply->isEnabled());
}

TEST_F(ForcePagesTest, RenamingAGroupChangesItOnlyOnOkAndApplySendsTheNewName)
{
    fAdminPanel->OpenTab(QString(), QString(), TfAdminPanel::tabForceChannels);
    fAdminPanel->pcForce->setCurrentWidget(fAdminPanel->tsForceGroups);
    Reply(7, adminbytes::ForcedGroupsReply(Hex("02"), {{"g1", {"a"}}, {"g2", {}}}));
    sent.clear();
    TfAdminPanel* p = fAdminPanel;
    p->lbGroups->setCurrentRow(0);

    // Escape in the name box leaves the group as it was.
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("lost"));
        QTest::keyClick(fInputBox, Qt::Key_Escape);
    });
    p->miGroupRenameClick();
    EXPECT_EQ(Rows(p->lbGroups), (QStringList{"g1 [1]", "g2 [0]"}));
    EXPECT_FALSE(p->btForceGroupsApply->isEnabled());

    // A double click on the row renames it; the box starts with the old name.
    QString offered;
    WhenModal([&offered] {
        offered = fInputBox->eText->text();
        fInputBox->eText->setText(QStringLiteral("team"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    QListWidgetItem* first = p->lbGroups->item(0);
    const QPoint onRow = p->lbGroups->visualItemRect(first).center();
    QTest::mouseClick(p->lbGroups->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(p->lbGroups->viewport(), Qt::LeftButton, {}, onRow);
    EXPECT_EQ(offered, QStringLiteral("g1"));
    EXPECT_EQ(Rows(p->lbGroups), (QStringList{"team [1]", "g2 [0]"}));
    EXPECT_EQ(p->lbGroups->currentRow(), 0);
    EXPECT_TRUE(Take(194).empty());  // nothing goes out before Apply
    ASSERT_TRUE(p->btForceGroupsApply->isEnabled());
    QTest::mouseClick(p->btForceGroupsApply, Qt::LeftButton);
    EXPECT_EQ(Take(194), std::vector<QByteArray>{Hex("01") + adminbytes::ForcedGroupsReply(Hex("02"), {{"team", {"a"}}, {"g2", {}}})});
}

TEST_F(ForcePagesTest, ListButtonsShowPicturesAndHints)
{
    // The start-up loads the graphic packs before it makes the forms; so does this test.
    MainGraphics.LoadGraphicPacks(testenv::programFolder());
    delete fAdminPanel;
    fAdminPanel = new TfAdminPanel(hvLinks::OfMainForm());
    ApplyLanguageBindings(fAdminPanel, "TfAdminPanel");
    TfAdminPanel* p = fAdminPanel;
    const struct {
        QPushButton* button;
        const char* picture;
        const char* hint;
    } buttons[] = {
        {p->btForceChannelsAddUser, "Add", "Add"},          {p->btForceChannelsDeleteUser, "Delete", "Delete"},
        {p->btForceChannelsEditUserList, "Edit", "Edit the list"}, {p->btForceChannelsAddChannel, "Add", "Add"},
        {p->btForceChannelsDeleteChannel, "Delete", "Delete"}, {p->btForceChannelsEditChannelList, "Edit", "Edit the list"},
        {p->btGroupAdd, "Add", "Add"},                      {p->btGroupDelete, "Delete", "Delete"},
        {p->btGroupEdit, "Edit", "Edit the list"},          {p->btGroupUp, "Up", "Move group up"},
        {p->btGroupDown, "Down", "Move group down"},        {p->btUserInGroupAdd, "Add", "Add"},
        {p->btUserInGroupDelete, "Delete", "Delete"},       {p->btUserInGroupEdit, "Edit", "Edit the list"},
    };
    const QString pack = QStringLiteral("ListButtons");
    for (const auto& b : buttons) {
        const QString name = QLatin1String(b.picture);
        EXPECT_EQ(b.button->iconSize(), QSize(32, 32)) << b.button->objectName().toStdString();
        EXPECT_TRUE(b.button->text().isEmpty()) << b.button->objectName().toStdString();
        EXPECT_EQ(b.button->toolTip(), QString::fromLatin1(b.hint)) << b.button->objectName().toStdString();
        const QImage shown = b.button->icon().pixmap(32, 32, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage greyed = b.button->icon().pixmap(32, 32, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, MainGraphics.GetIcon(pack, name).convertToFormat(QImage::Format_ARGB32)) << b.picture;
        EXPECT_EQ(greyed, MainGraphics.GetIcon(pack, name + QStringLiteral("_disabled")).convertToFormat(QImage::Format_ARGB32))
            << b.picture;
    }
    // Each kind of button has a picture of its own.
    EXPECT_NE(MainGraphics.GetIcon(pack, QStringLiteral("Add")), MainGraphics.GetIcon(pack, QStringLiteral("Delete")));
    EXPECT_NE(MainGraphics.GetIcon(pack, QStringLiteral("Up")), MainGraphics.GetIcon(pack, QStringLiteral("Down")));
    MainGraphics.Cleanup();
    MainGraphics.ProgramFolder.clear();
}

TEST_F(ForcePagesTest, PressOnEmptySpaceOfAListClearsItsSelection)
{
    fAdminPanel->resize(900, 600);
    fAdminPanel->OpenTab(QString(), QString(), TfAdminPanel::tabForceChannels);
    Reply(6, adminbytes::ForcedChannelsReply(Hex("01"), {{0, "amy", {"news", "sport"}}, {0, "zed", {}}}));
    TfAdminPanel* p = fAdminPanel;
    auto pressBelowTheRows = [](QListWidget* list) {
        const QPoint empty(4, list->viewport()->height() - 3);
        ASSERT_FALSE(list->indexAt(empty).isValid()) << list->objectName().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    };
    p->lbForceChannelsUsers->setCurrentRow(0);
    p->lbForceChannelsChannels->setCurrentRow(1);
    ASSERT_TRUE(p->btForceChannelsDeleteChannel->isEnabled());
    pressBelowTheRows(p->lbForceChannelsChannels);
    EXPECT_TRUE(p->lbForceChannelsChannels->selectedItems().isEmpty());
    EXPECT_FALSE(p->btForceChannelsDeleteChannel->isEnabled());
    // The users list's click handler runs too: no entry, so its channels go.
    pressBelowTheRows(p->lbForceChannelsUsers);
    EXPECT_TRUE(p->lbForceChannelsUsers->selectedItems().isEmpty());
    EXPECT_EQ(p->lbForceChannelsChannels->count(), 0);
    EXPECT_FALSE(p->btForceChannelsDeleteUser->isEnabled());
    // A press on a row still selects it.
    QTest::mouseClick(p->lbForceChannelsUsers->viewport(), Qt::LeftButton, {},
                      p->lbForceChannelsUsers->visualItemRect(p->lbForceChannelsUsers->item(1)).center());
    EXPECT_EQ(p->lbForceChannelsUsers->currentRow(), 1);

    p->pcForce->setCurrentWidget(p->tsForceGroups);
    Reply(7, adminbytes::ForcedGroupsReply(Hex("02"), {{"g1", {"a", "b"}}, {"g2", {}}}));
    p->lbGroups->setCurrentRow(0);
    p->lbUsersInGroup->setCurrentRow(0);
    ASSERT_TRUE(p->btUserInGroupDelete->isEnabled());
    pressBelowTheRows(p->lbUsersInGroup);
    EXPECT_TRUE(p->lbUsersInGroup->selectedItems().isEmpty());
    EXPECT_FALSE(p->btUserInGroupDelete->isEnabled());
    pressBelowTheRows(p->lbGroups);
    EXPECT_TRUE(p->lbGroups->selectedItems().isEmpty());
    EXPECT_EQ(p->lbUsersInGroup->count(), 0);
    EXPECT_FALSE(p->btGroupDelete->isEnabled());
}
