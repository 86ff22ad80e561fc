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
