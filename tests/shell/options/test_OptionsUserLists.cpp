// The users page of the settings dialog edits the user lists' own options: Show reads them from
// the lists, Apply hands them to the lists, which redraw and write their settings files.
#include "tests/shell/options/OptionsFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

#include "client/contacts/TfUsersStat.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersTree.h"

namespace {

class OptionsUserLists : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // Both lists on real widgets, their settings files in the test's data folder.
        CreateMainUserList(*client);
        fUsersStat = new TfUsersStat();
        fUsersStat->show();
        UsersListStat.SetActive(1);
    }
    void TearDown() override
    {
        delete fUsersStat;
        OptionsFixture::TearDown();
    }

    QCheckBox* Box(const char* name) const { return static_cast<QCheckBox*>(options->Control(name)); }
};

}  // namespace

TEST_F(OptionsUserLists, ApplyReachesBothListsAndTheirFiles)
{
    options->FillControls();
    ASSERT_TRUE(UsersListMain.Tree->isColumnHidden(1)) << "the main list starts without the address column";
    ASSERT_TRUE(UsersListStat.SearchEdit->isHidden() == false) << "the detached list starts with its search box";

    Box("cbPrimaryUserListColumnsIP")->setChecked(true);
    Box("cbPrimaryUserListGridLinesVert")->setChecked(true);
    Box("cbSecondaryUserListViewFastSearch")->setChecked(false);
    Box("cbSecondaryUserListColumnsIT")->setChecked(false);
    EXPECT_TRUE(options->SettingsChanged());
    options->btApplyClick();

    // The lists show the change at once.
    EXPECT_FALSE(UsersListMain.Tree->isColumnHidden(1));
    EXPECT_FALSE(UsersListMain.Tree->isHeaderHidden());
    EXPECT_EQ(UsersListMain.Options.GridVert, 1);
    EXPECT_TRUE(UsersListStat.SearchEdit->isHidden());
    EXPECT_TRUE(UsersListStat.Tree->isColumnHidden(2));
    // Each list wrote its own file.
    const TMemIniFile first(ConfigPath("UsersList1.ini"));
    EXPECT_TRUE(first.ReadBool(QStringLiteral("Visible"), QStringLiteral("IP"), false));
    EXPECT_TRUE(first.ReadBool(QStringLiteral("Grid"), QStringLiteral("Vert"), false));
    const TMemIniFile second(ConfigPath("UsersList2.ini"));
    EXPECT_FALSE(second.ReadBool(QStringLiteral("FastSearch"), QStringLiteral("Visible"), true));
    EXPECT_FALSE(second.ReadBool(QStringLiteral("Visible"), QStringLiteral("IT"), true));
    EXPECT_FALSE(options->SettingsChanged()) << "the dialog now matches the lists";
}

TEST_F(OptionsUserLists, GroupingChangeRebuildsOnlyThatList)
{
    options->FillControls();
    const int mainBefore = UsersListMain.RebuildCount;
    const int statBefore = UsersListStat.RebuildCount;
    static_cast<QRadioButton*>(options->Control("rbPrimaryUserListGroupGroups"))->setChecked(true);
    options->btApplyClick();
    EXPECT_EQ(UsersListMain.Options.GroupsCustom, 1);
    EXPECT_EQ(UsersListMain.RebuildCount, mainBefore + 1);
    EXPECT_EQ(UsersListStat.RebuildCount, statBefore) << "the other list changed nothing";
    EXPECT_TRUE(TMemIniFile(ConfigPath("UsersList1.ini")).ReadBool(QStringLiteral("Groups"), QStringLiteral("Custom"), false));
    // Apply without a change rebuilds nothing.
    options->btApplyClick();
    EXPECT_EQ(UsersListMain.RebuildCount, mainBefore + 1);
}

TEST_F(OptionsUserLists, ShowReadsWhatTheListsOwnMenusChanged)
{
    // The list's own options menu changes its options; the dialog shows them the next time.
    UsersListMain.OptionsMenuClick(160);
    UsersListStat.OptionsMenuClick(110);
    options->FillControls();
    EXPECT_TRUE(Box("cbPrimaryUserListColumnsIP")->isChecked());
    EXPECT_FALSE(Box("cbSecondaryUserListViewFastSearch")->isChecked());
    EXPECT_FALSE(options->SettingsChanged());
}

TEST_F(OptionsUserLists, AnOptionTheServerLockedStaysAsTheServerSetIt)
{
    options->FillControls();
    options->show();
    Box("cbPrimaryUserListColumnsIP")->setChecked(true);
    // The server locks the column off while the dialog is open.
    Dispatch(92, Command92({{10370, 0, {}}}, 0));
    EXPECT_FALSE(Box("cbPrimaryUserListColumnsIP")->isEnabled());
    EXPECT_FALSE(Box("cbPrimaryUserListColumnsIP")->isChecked());
    options->btApplyClick();
    EXPECT_EQ(UsersListMain.Options.IPVisible, 0);
    EXPECT_TRUE(UsersListMain.Tree->isColumnHidden(1));
    options->close();
}
