// The contact group editor: the tree from the groups, editing on a working copy, drag and drop,
// locked groups and Apply.
#include "tests/contacts/ContactsFixture.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

#include "client/foundation/dialogs/hvAccountCombo.h"
#include "client/shell/hvGraphics.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

class GroupEditorTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        const int work = UserGroups.AppendGroup(QStringLiteral("Work"));
        UserGroups.AppendMember(work, QStringLiteral("zed"));
        UserGroups.AppendMember(work, QStringLiteral("amy"));
        UserGroups.AppendMember(work, QStringLiteral("kim"));
        const int home = UserGroups.AppendGroup(QStringLiteral("Home"));
        UserGroups.AppendMember(home, QStringLiteral("mum"));
        UserGroups.AppendGroup(QStringLiteral("Club"));
    }
    TfUserGroupsConfigure* E() { return fUserGroupsConfigure; }
    QTreeWidgetItem* Group(const QString& name) {
        for (int i = 0; i < E()->VSTUserGroups->topLevelItemCount(); ++i)
            if (TfUserGroupsConfigure::NodeName(E()->VSTUserGroups->topLevelItem(i)) == name)
                return E()->VSTUserGroups->topLevelItem(i);
        return nullptr;
    }
    void Select(std::initializer_list<QTreeWidgetItem*> nodes) {
        E()->VSTUserGroups->clearSelection();
        for (QTreeWidgetItem* n : nodes) n->setSelected(true);
    }
    using Contents = QList<QPair<QString, QStringList>>;
};

TEST_F(GroupEditorTest, AddingAMemberOfAnotherGroupAsksThenMovesAndOkSaves) {
    E()->show();
    Select({Group(QStringLiteral("Home"))});
    WhenModal([] {
        fEditAccount->AccountCombo->setEditText(QStringLiteral("kim"));
        QTest::mouseClick(fEditAccount->btAdd, Qt::LeftButton);
    });
    boxAnswer = mbResultYes;
    E()->btNewUserClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Work")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Home")));
    EXPECT_EQ(E()->TreeContents(), (Contents{{"Work", {"amy", "zed"}}, {"Home", {"kim", "mum"}}, {"Club", {}}}));
    EXPECT_TRUE(E()->btApply->isEnabled());
    // Not yet in the groups: only Apply or OK writes them.
    EXPECT_EQ(UserGroups.Group(0).Members.size(), 3);
    QTest::mouseClick(E()->btOK, Qt::LeftButton);
    EXPECT_EQ(UserGroups.Group(1).Members, (QStringList{"kim", "mum"}));
    hvUserGroups reread;
    reread.LoadFromFile(root + QStringLiteral("Config/Groups.ini"));
    ASSERT_EQ(reread.Count(), 3);
    EXPECT_EQ(reread.Group(0).Members, (QStringList{"amy", "zed"}));
}

// Pictures compared pixel by pixel in one format; a pack's picture goes the way a shown one goes
// (through a pixmap, premultiplied), so that rounding does not count as a difference.
QImage Pixels(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }
QImage Pixels(const QImage& i) { return Pixels(QPixmap::fromImage(i)); }

class GroupEditorIconsTest : public GroupEditorTest {
protected:
    void SetUp() override {
        GroupEditorTest::SetUp();
        // The start-up loads the packs before it makes the forms; so does this test.
        MainGraphics.LoadGraphicPacks(testenv::programFolder());
        delete fUserGroupsConfigure;
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::UserListItemSize, 1);
        fUserGroupsConfigure = new TfUserGroupsConfigure(hvLinks::OfMainForm());
    }
    void TearDown() override {
        client->foundationPart().ScreenScale = 1.0;
        GroupEditorTest::TearDown();
        MainGraphics.Cleanup();
        MainGraphics.ProgramFolder.clear();
    }
    static QImage Pack(const char* pack, const QString& name) { return MainGraphics.GetIcon(QLatin1String(pack), name); }
};

TEST_F(GroupEditorIconsTest, ButtonsAndTreeShowTheGraphicPacksIcons) {
    E()->show();
    const char* names[5] = {"NewGroup", "NewUser", "Up", "Down", "Delete"};
    QPushButton* buttons[5] = {E()->btNewGroup, E()->btNewUser, E()->btGroupUp, E()->btGroupDown, E()->btDelete};
    for (int i = 0; i < 5; ++i) {
        const QString n = QLatin1String(names[i]);
        EXPECT_EQ(buttons[i]->iconSize(), QSize(38, 38)) << names[i];
        EXPECT_TRUE(buttons[i]->text().isEmpty()) << names[i];
        const QImage normal = Pack("GroupsConfigure", n).scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage disabled =
            Pack("GroupsConfigure", n + QStringLiteral("_disabled")).scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_FALSE(normal.isNull()) << names[i];
        EXPECT_NE(normal, disabled) << names[i];
        EXPECT_TRUE(Pixels(buttons[i]->icon().pixmap(QSize(38, 38), QIcon::Normal)) == Pixels(normal)) << names[i];
        EXPECT_TRUE(Pixels(buttons[i]->icon().pixmap(QSize(38, 38), QIcon::Disabled)) == Pixels(disabled)) << names[i];
    }
    // With nothing selected the move buttons are disabled and show their disabled pictures.
    EXPECT_FALSE(E()->btGroupUp->isEnabled());

    // The group and member pictures differ, so each node shows the one it should.
    ASSERT_FALSE(Pixels(Pack("UserList", QStringLiteral("Group24"))) == Pixels(Pack("UserList", QStringLiteral("User24"))));
    QTreeWidgetItem* work = Group(QStringLiteral("Work"));
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(Pixels(work->icon(0).pixmap(24, 24)) == Pixels(Pack("UserList", QStringLiteral("Group24")))) << "Group24";
    EXPECT_TRUE(Pixels(work->child(0)->icon(0).pixmap(24, 24)) == Pixels(Pack("UserList", QStringLiteral("User24")))) << "User24";
    EXPECT_EQ(E()->VSTUserGroups->iconSize(), QSize(24, 24));

    // The user lists' icon size changes: the editor follows it, nodes added later included.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::UserListItemSize, 2);
    client->contactsPart().RefreshUserLists();
    EXPECT_TRUE(Pixels(Group(QStringLiteral("Work"))->icon(0).pixmap(32, 32)) == Pixels(Pack("UserList", QStringLiteral("Group32")))) << "Group32";
    EXPECT_TRUE(Pixels(Group(QStringLiteral("Home"))->child(0)->icon(0).pixmap(32, 32)) == Pixels(Pack("UserList", QStringLiteral("User32")))) << "User32";
    E()->VSTUserGroups->clearSelection();
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("New"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    E()->btNewGroupClick();
    ASSERT_NE(Group(QStringLiteral("New")), nullptr);
    EXPECT_TRUE(Pixels(Group(QStringLiteral("New"))->icon(0).pixmap(32, 32)) == Pixels(Pack("UserList", QStringLiteral("Group32")))) << "Group32";
    E()->close();
}

TEST_F(GroupEditorIconsTest, IconSizeGivesRowHeightAndFontSize) {
    struct Case {
        int setting;
        double scale;
        int side, rowHeight, points, settingAfter;
    };
    const Case cases[] = {
        {0, 1.0, 16, 18, 8, 0},  {1, 1.0, 24, 26, 12, 1}, {2, 1.0, 32, 36, 16, 2},
        {0, 2.0, 16, 20, 5, 0},  {1, 3.0, 24, 30, 6, 1},  {1, 0.5, 24, 26, 12, 1},
        {3, 1.0, 16, 18, 8, 0},  // a setting above 2 is taken as 0, the setting itself too
    };
    for (const Case& c : cases) {
        // Loaded inside the change, before the user lists follow it (they would put a size above
        // 2 back first).
        client->foundationPart().ScreenScale = c.scale;
        {
            const auto edit = client->shellSettingsPart().MainSettingsStore().Change();
            edit->UserListItemSize = quint8(c.setting);
            E()->LoadIcons();
        }
        EXPECT_EQ(E()->IconSide, c.side) << c.setting << ' ' << c.scale;
        EXPECT_EQ(E()->RowHeight, c.rowHeight) << c.setting << ' ' << c.scale;
        EXPECT_EQ(E()->VSTUserGroups->font().pointSize(), c.points) << c.setting << ' ' << c.scale;
        EXPECT_EQ(client->shellSettingsPart().MainSettings().UserListItemSize, c.settingAfter) << c.setting << ' ' << c.scale;
    }
}

}  // namespace
