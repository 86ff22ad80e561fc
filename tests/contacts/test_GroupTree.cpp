// The contact group editor on its own, its links a set of fakes: the tree from the groups,
// editing on a working copy, drag and drop, locked groups and Apply (written to the data folder
// the facts give, the user lists told to show the groups again).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <memory>

#include "client/chat/files/hvUserGroups.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "tests/support/FakeParts.h"

namespace {

// These tests call the editor's click and drag handlers directly, with the tree's selection as
// input, and compare the resulting tree with the global UserGroups. Edits stay in the tree until
// Apply, which copies them to UserGroups, writes Groups.ini and has the user lists refreshed. The
// fixture provides a temporary data folder, fake links and a hook that answers message boxes. A
// drag is played in the order start, over, drop, because the start may trim the selection that the
// later steps use.
class GroupTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Config"));
        parts.formFacts.DataFolder = root;
        fInputBox = new TfInputBox();
        // UserGroups is global, so groups and locks from an earlier test must go before this one
        // fills it.
        UserGroups.Clear();
        UserGroups.ServerLockedNames.reset();
        // Answers Yes to a yes/no question and OK to any other box, so handlers that ask run on
        // without a user.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == mbButtonsYesNo ? mbResultYes : mbResultOK;
        });
        const int work = UserGroups.AppendGroup(QStringLiteral("Work"));
        // Added out of order on purpose, so that a sorted tree shows the editor's work and not the
        // order of entry.
        UserGroups.AppendMember(work, QStringLiteral("zed"));
        UserGroups.AppendMember(work, QStringLiteral("amy"));
        UserGroups.AppendMember(work, QStringLiteral("kim"));
        const int home = UserGroups.AppendGroup(QStringLiteral("Home"));
        UserGroups.AppendMember(home, QStringLiteral("mum"));
        UserGroups.AppendGroup(QStringLiteral("Club"));
        editor = std::make_unique<TfUserGroupsConfigure>(parts.links());
    }
    void TearDown() override {
        // The editor goes first, while the input box, the groups and the fake parts it was given
        // still exist.
        editor.reset();
        SetMessageBoxHook(nullptr);
        delete fInputBox;
        UserGroups.Clear();
        UserGroups.ServerLockedNames.reset();
    }
    TfUserGroupsConfigure* E() { return editor.get(); }
    // Compares the node's name, not its label, which also carries the member count as in "Work
    // [3]". Returns null when no group matches.
    QTreeWidgetItem* Group(const QString& name) {
        for (int i = 0; i < E()->VSTUserGroups->topLevelItemCount(); ++i)
            if (TfUserGroupsConfigure::NodeName(E()->VSTUserGroups->topLevelItem(i)) == name)
                return E()->VSTUserGroups->topLevelItem(i);
        return nullptr;
    }
    void Select(std::initializer_list<QTreeWidgetItem*> nodes) {
        // Clearing first makes the selection exactly the given nodes. None of them may be null, as
        // each is dereferenced.
        E()->VSTUserGroups->clearSelection();
        for (QTreeWidgetItem* n : nodes) n->setSelected(true);
    }
    // Runs an action once the next modal dialog is open.
    template <class F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }
    using Contents = QList<QPair<QString, QStringList>>;

    QTemporaryDir dir;
    QString root;
    QStringList boxes;
    // Declared before the editor and so destroyed after it, which keeps the links valid for the
    // editor's whole life.
    FakePartSet parts;
    std::unique_ptr<TfUserGroupsConfigure> editor;
};

TEST_F(GroupTreeTest, TreeShowsGroupsInOrderWithSortedMembersAndCounts) {
    E()->show();
    EXPECT_EQ(E()->TreeContents(), (Contents{{"Work", {"amy", "kim", "zed"}}, {"Home", {"mum"}}, {"Club", {}}}));
    EXPECT_EQ(Group(QStringLiteral("Work"))->text(0), QStringLiteral("Work [3]"));
    EXPECT_FALSE(E()->btApply->isEnabled());
    // OK with an unchanged tree only closes.
    QTest::mouseClick(E()->btOK, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("Config/Groups.ini")));
}

TEST_F(GroupTreeTest, AddingAnExistingGroupSelectsItInsteadOfAddingASecond) {
    E()->show();
    // Scheduled before the click handler is called, because that handler stays inside the modal
    // dialog until OK is pressed.
    WhenModal([] {
        fInputBox->eText->setText(QStringLiteral("Home"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    E()->btNewGroupClick();
    EXPECT_EQ(E()->VSTUserGroups->topLevelItemCount(), 3);
    ASSERT_EQ(E()->VSTUserGroups->selectedItems().size(), 1);
    EXPECT_EQ(E()->VSTUserGroups->selectedItems()[0], Group(QStringLiteral("Home")));
    EXPECT_FALSE(E()->btApply->isEnabled());
}

TEST_F(GroupTreeTest, DraggingAMixDragsOnlyTheGroups) {
    E()->show();
    QTreeWidgetItem* work = Group(QStringLiteral("Work"));
    QTreeWidgetItem* club = Group(QStringLiteral("Club"));
    // Two groups and the member mum are selected. Starting the drag drops mum from the selection,
    // which leaves 2.
    Select({work, club, Group(QStringLiteral("Home"))->child(0)});
    E()->VSTUserGroupsStartDrag();
    EXPECT_EQ(E()->VSTUserGroups->selectedItems().size(), 2);
    EXPECT_TRUE(E()->VSTUserGroupsDragOver(Group(QStringLiteral("Home"))));
    // From Work, Home, Club: Work goes after Home, giving Home, Work, Club; then Club goes after
    // Home, giving Home, Club, Work. Groups dragged together therefore end in reverse order.
    E()->VSTUserGroupsDragDrop(Group(QStringLiteral("Home")), false);
    QStringList order;
    for (const auto& g : E()->TreeContents()) order << g.first;
    // Each dragged group goes right after the target in turn.
    EXPECT_EQ(order, (QStringList{"Home", "Club", "Work"}));
    EXPECT_TRUE(E()->btApply->isEnabled());
}

TEST_F(GroupTreeTest, MemberDropsFollowTheGroupRules) {
    E()->show();
    QTreeWidgetItem* work = Group(QStringLiteral("Work"));
    QTreeWidgetItem* amy = work->child(0);
    // Onto a member of its own group: refused, nothing moves.
    Select({amy});
    E()->VSTUserGroupsStartDrag();
    EXPECT_FALSE(E()->VSTUserGroupsDragOver(work->child(1)));
    // The drop is tried although the drag-over refused it, so the drop handler has to apply the
    // rule itself.
    E()->VSTUserGroupsDragDrop(work->child(1), false);
    EXPECT_FALSE(E()->btApply->isEnabled());
    // Onto another group: to the end of its members, then sorted.
    Select({amy});
    E()->VSTUserGroupsStartDrag();
    EXPECT_TRUE(E()->VSTUserGroupsDragOver(Group(QStringLiteral("Home"))));
    E()->VSTUserGroupsDragDrop(Group(QStringLiteral("Home")), false);
    EXPECT_EQ(E()->TreeContents()[1].second, (QStringList{"amy", "mum"}));
    // Onto a member of another group: after it, so into that group.
    QTreeWidgetItem* zed = Group(QStringLiteral("Work"))->child(1);
    Select({zed});
    E()->VSTUserGroupsStartDrag();
    // The target is amy, so zed lands between amy and mum; the expected amy, mum, zed shows that
    // the group is sorted again after the drop.
    E()->VSTUserGroupsDragDrop(Group(QStringLiteral("Home"))->child(0), false);
    EXPECT_EQ(E()->TreeContents()[1].second, (QStringList{"amy", "mum", "zed"}));
    EXPECT_EQ(E()->TreeContents()[0].second, (QStringList{"kim"}));
}

TEST_F(GroupTreeTest, LockedGroupsCannotBeChangedOrDeleted) {
    // Set after the editor was made but before it is shown, so showing it has to pick up the
    // locks.
    UserGroups.ServerLockedNames = QStringList{QStringLiteral("Work")};
    E()->show();
    QTreeWidgetItem* work = Group(QStringLiteral("Work"));
    EXPECT_EQ(work->foreground(0).color(), QColor(Qt::gray));
    Select({work});
    EXPECT_FALSE(E()->btDelete->isEnabled());
    EXPECT_FALSE(E()->btNewUser->isEnabled());
    EXPECT_FALSE(E()->miRenameGroup->isEnabled());
    // A mixed selection holding a locked group is refused as a whole.
    Select({work, Group(QStringLiteral("Club"))});
    EXPECT_FALSE(E()->btDelete->isEnabled());
    // Members of a locked group can't leave it: starting the drag empties the selection, so there
    // is nothing to drop.
    Select({work->child(0)});
    E()->VSTUserGroupsStartDrag();
    EXPECT_TRUE(E()->VSTUserGroups->selectedItems().isEmpty());
    // The lock holds for incoming members too: mum may be dragged, but not onto Work.
    Select({Group(QStringLiteral("Home"))->child(0)});
    E()->VSTUserGroupsStartDrag();
    EXPECT_FALSE(E()->VSTUserGroupsDragOver(work));
}

TEST_F(GroupTreeTest, MoveButtonsDeleteAndCancelKeepTheGroupsUntilApply) {
    E()->show();
    Select({Group(QStringLiteral("Club"))});
    EXPECT_FALSE(E()->btGroupDown->isEnabled());
    EXPECT_TRUE(E()->btGroupUp->isEnabled());
    // Club moves up one place, giving Work, Club, Home; deleting Work then leaves Club, Home.
    E()->btGroupUpClick();
    Select({Group(QStringLiteral("Work"))});
    E()->btDeleteClick();
    QStringList order;
    for (const auto& g : E()->TreeContents()) order << g.first;
    EXPECT_EQ(order, (QStringList{"Club", "Home"}));
    // Escape throws the edits away: UserGroups still has its 3 groups.
    QTest::keyClick(E(), Qt::Key_Escape);
    EXPECT_EQ(UserGroups.Count(), 3);
    // Showing the editor again rebuilds the tree from UserGroups, so the deleted Work is back and
    // must be looked up anew.
    E()->show();
    EXPECT_EQ(E()->VSTUserGroups->topLevelItemCount(), 3);
    Select({Group(QStringLiteral("Work"))});
    E()->btDeleteClick();
    QTest::mouseClick(E()->btApply, Qt::LeftButton);
    EXPECT_EQ(UserGroups.Count(), 2);
    EXPECT_FALSE(E()->btApply->isEnabled());
    // Applied: written where the facts put the data folder, and both lists shown again.
    hvUserGroups reread;
    reread.LoadFromFile(root + QStringLiteral("Config/Groups.ini"));
    EXPECT_EQ(reread.Count(), 2);
    // Exactly one call in the list: Apply refreshes the user lists once, and the edits dropped
    // with Escape caused no refresh.
    EXPECT_EQ(parts.userLists.calls, QStringList{QStringLiteral("RefreshUserLists")});
}

}  // namespace
