#include <QFile>
#include <QTemporaryDir>

#include "client/contacts/hvUsersList.h"
#include "platform/IniFile.h"
#include "tests/contacts/UsersListFixture.h"

namespace {

TEST(UsersListOptions, AFirstStartGivesEachListItsOwnDefaults)
{
    QTemporaryDir dir;
    hvUsersList main, detached;
    main.Options.IniPath = dir.filePath(QStringLiteral("UsersList1.ini"));
    detached.Options.IniPath = dir.filePath(QStringLiteral("UsersList2.ini"));
    main.LoadSettings(1);
    detached.LoadSettings(0);
    const hvUsersList::sULOptions& m = main.Options;
    EXPECT_EQ(m.GroupsCustom, 0);
    EXPECT_EQ(m.IPVisible + m.ITVisible + m.AWVisible, 0);
    EXPECT_EQ(m.GridVert + m.GridHoriz, 0);
    EXPECT_EQ(m.FastSearchVisible, 0);
    EXPECT_EQ(m.OtherUsersVisible, 1);
    EXPECT_EQ(m.ShowOffline, 1);
    EXPECT_EQ(m.ExpandedInside + m.ExpandedOutside + m.ExpandedOffline, 3);
    EXPECT_EQ(m.NickWidth, 80);
    EXPECT_EQ(m.NickVisible, 1);
    const hvUsersList::sULOptions& d = detached.Options;
    EXPECT_EQ(d.GroupsCustom, 1);
    EXPECT_EQ(d.ITVisible, 1);
    EXPECT_EQ(d.AWVisible, 1);
    EXPECT_EQ(d.IPVisible, 0);
    EXPECT_EQ(d.GridHoriz, 1);
    EXPECT_EQ(d.GridVert, 0);
    EXPECT_EQ(d.FastSearchVisible, 1);
    EXPECT_EQ(d.NickWidth, 110);
    EXPECT_EQ(d.NickPosition, 0);
    EXPECT_EQ(d.AWPosition, 3);
}

struct BoundCase {
    const char* section;
    const char* key;
    int stored;
    int loaded;
};

class UsersListBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(UsersListBounds, ValuesOutsideTheirRangeLoadAsTheFallback)
{
    const BoundCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UsersList2.ini"));
    {
        TMemIniFile ini(path);
        ini.WriteInteger(QString::fromLatin1(c.section), QString::fromLatin1(c.key), c.stored);
        ASSERT_TRUE(ini.UpdateFile());
    }
    hvUsersList list;
    list.Options.IniPath = path;
    list.LoadSettings(0);
    const QString key = QString::fromLatin1(c.section) + QLatin1Char('/') + QString::fromLatin1(c.key);
    int value = -999;
    if (key == QStringLiteral("Width/Nick")) value = list.Options.NickWidth;
    if (key == QStringLiteral("Width/IT")) value = list.Options.ITWidth;
    if (key == QStringLiteral("Position/IP")) value = list.Options.IPPosition;
    if (key == QStringLiteral("Position/AW")) value = list.Options.AWPosition;
    if (key == QStringLiteral("Sort/Pictures")) value = list.Options.SortPictures;
    if (key == QStringLiteral("Sort/Column")) value = list.SortColumn;
    EXPECT_EQ(value, c.loaded) << key.toStdString();
}

// Widths fall back to 80 in both lists (also the detached one, whose default is 110).
INSTANTIATE_TEST_SUITE_P(Table, UsersListBounds,
                         ::testing::Values(BoundCase{"Width", "Nick", -5, 80}, BoundCase{"Width", "Nick", 3001, 80},
                                           BoundCase{"Width", "Nick", 3000, 3000}, BoundCase{"Width", "IT", -1, 80},
                                           BoundCase{"Width", "IT", 0, 0}, BoundCase{"Position", "IP", 4, 1},
                                           BoundCase{"Position", "IP", 3, 3}, BoundCase{"Position", "AW", -1, 3},
                                           BoundCase{"Sort", "Pictures", 3, 0}, BoundCase{"Sort", "Pictures", 2, 2},
                                           BoundCase{"Sort", "Column", 9, 9}));

TEST(UsersListOptions, EveryFieldSurvivesASaveAndALoadAndOtherContentStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UsersList1.ini"));
    {
        TMemIniFile ini(path);
        ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("kept"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    hvUsersList a;
    a.Options.IniPath = path;
    a.LoadSettings(1);
    a.Options.GroupsCustom = 1;
    a.Options.ShowOffline = 0;
    a.Options.IPVisible = 1;
    a.Options.AWVisible = 1;
    a.Options.SortPictures = 2;
    a.SortColumn = 1;
    a.Options.NickWidth = 123;
    a.Options.IPPosition = 2;
    a.Options.ITPosition = 1;
    a.Options.ExpandedOffline = 0;
    a.Options.GridVert = 1;
    a.Options.FastSearchVisible = 1;
    a.Options.OtherUsersVisible = 0;
    a.Options.CollapsedGroups = {QStringLiteral("Plain"), QStringLiteral("with, comma"), QStringLiteral("two words"),
                                 QStringLiteral("say \"hi\"")};
    a.SaveSettings();

    hvUsersList b;
    b.Options.IniPath = path;
    b.LoadSettings(1);
    EXPECT_EQ(b.Options.GroupsCustom, 1);
    EXPECT_EQ(b.Options.ShowOffline, 0);
    EXPECT_EQ(b.Options.IPVisible, 1);
    EXPECT_EQ(b.Options.AWVisible, 1);
    EXPECT_EQ(b.Options.SortPictures, 2);
    EXPECT_EQ(b.SortColumn, 1);
    EXPECT_EQ(b.Options.NickWidth, 123);
    EXPECT_EQ(b.Options.IPPosition, 2);
    EXPECT_EQ(b.Options.ITPosition, 1);
    EXPECT_EQ(b.Options.ExpandedOffline, 0);
    EXPECT_EQ(b.Options.GridVert, 1);
    EXPECT_EQ(b.Options.FastSearchVisible, 1);
    EXPECT_EQ(b.Options.OtherUsersVisible, 0);
    EXPECT_EQ(b.Options.CollapsedGroups, a.Options.CollapsedGroups);
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Key"), QString()), QStringLiteral("kept"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Expanded"), QStringLiteral("CollapsedGroups"), QString()),
              QStringLiteral("Plain,\"with, comma\",\"two words\",\"say \"\"hi\"\"\""));
}

TEST(UsersListOptions, CollapsedGroupsSplitAtBlanksOutsideQuotes)
{
    EXPECT_EQ(hvUsersList::ParseCollapsedGroups(QStringLiteral("a b,\"c d\", e")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c d"), QStringLiteral("e")}));
    EXPECT_EQ(hvUsersList::ParseCollapsedGroups(QString()), QStringList());
}

TEST(UsersListOptions, ASaveIntoAFolderThatCannotBeWrittenIsSwallowed)
{
    hvUsersList list;
    list.Options.IniPath = QStringLiteral("/proc/no-such-folder/UsersList1.ini");
    list.SaveSettings();  // nothing thrown, nothing reported
    EXPECT_FALSE(QFile::exists(list.Options.IniPath));
}

TEST_F(UsersListTest, TheOptionsMenuCarriesTheItemsAndEachClickActsAndSaves)
{
    AddOnline({QStringLiteral("a")});
    int items = 0;
    for (QAction* item : list->OptionsItems)
        items += item ? 1 : 0;
    EXPECT_EQ(items, hvUsersList::OptionItemCount);
    list->OptionsMenuClick(191);
    EXPECT_EQ(list->Options.GroupsCustom, 1);
    EXPECT_EQ(model()->rowCount(), 1);  // the other-users row
    list->OptionsMenuPopup();
    EXPECT_TRUE(list->OptionItem(194)->isVisible());
    EXPECT_TRUE(list->OptionItem(191)->isChecked());
    list->OptionsMenuClick(190);
    list->OptionsMenuPopup();
    EXPECT_FALSE(list->OptionItem(194)->isVisible());
    list->OptionsMenuClick(160);
    EXPECT_EQ(list->Options.IPVisible, 1);
    EXPECT_FALSE(tree->isHeaderHidden());
    list->OptionsMenuClick(107);
    EXPECT_EQ(list->Options.GridHoriz, 1);
    list->OptionsMenuClick(110);
    EXPECT_EQ(list->Options.FastSearchVisible, 1);
    EXPECT_FALSE(list->SearchEdit->isHidden());
    list->SearchEdit->setText(QStringLiteral("x"));
    list->OptionsMenuClick(110);
    EXPECT_TRUE(list->SearchEdit->isHidden());
    EXPECT_TRUE(list->SearchEdit->text().isEmpty());
    TMemIniFile ini(list->Options.IniPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Groups"), QStringLiteral("Custom"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Visible"), QStringLiteral("IP"), -1), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Grid"), QStringLiteral("Horiz"), -1), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FastSearch"), QStringLiteral("Visible"), -1), 0);
}

TEST_F(UsersListTest, TheSettingsDialogsChoicesApplyAndSaveOnlyWhenSomethingChanged)
{
    list->SaveSettings();
    const QString path = list->Options.IniPath;
    QFile::remove(path);
    // The same values as now: nothing is saved.
    list->ApplyOptions(0, 0, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_FALSE(QFile::exists(path));
    list->ApplyOptions(1, 0, 1, 1, 0, 1, 0, 0, 1);
    EXPECT_EQ(list->Options.GroupsCustom, 1);
    EXPECT_EQ(list->Options.GridHoriz, 1);
    EXPECT_EQ(list->Options.ITVisible, 1);
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
