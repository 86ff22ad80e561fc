// A user list as assistive technology reads it: a tree of the rows shown, each user named, with
// online, away or offline and the user's own state as the description, the selected and current
// rows marked, the rows under a collapsed parent left out; it follows the list as users come and go.
#include "tests/contacts/UsersListFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QtTest/QTest>

namespace {

QStringList ItemNames(QAccessibleInterface* tree)
{
    QStringList out;
    for (int i = 0; i < tree->childCount(); ++i)
        out << tree->child(i)->text(QAccessible::Name);
    return out;
}

QAccessibleInterface* ItemNamed(QAccessibleInterface* tree, const QString& name)
{
    for (int i = 0; i < tree->childCount(); ++i)
        if (tree->child(i)->text(QAccessible::Name) == name)
            return tree->child(i);
    return nullptr;
}

TEST_F(UsersListTest, TheTreeListsTheShownRowsWithNamesAndStates)
{
    IgnoreList.AlwaysShown = {QStringLiteral("gone")};
    AddOnline({QStringLiteral("bob"), QStringLiteral("10.0.0.2"), false, true, QStringLiteral("at lunch")});
    AddOnline({QStringLiteral("ann"), QStringLiteral("10.0.0.3"), true, false});
    list->Options.GroupsCustom = 0;
    list->Options.ShowOffline = 1;
    list->Rebuild();
    host->show();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Tree);
    // The in-channel parent, its two users, the offline parent and its entry.
    const QStringList names = ItemNames(iface);
    ASSERT_EQ(names.size(), 5) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(names.mid(1, 2), (QStringList{QStringLiteral("ann"), QStringLiteral("bob")}));
    EXPECT_EQ(names.at(4), QStringLiteral("gone"));

    QAccessibleInterface* bob = ItemNamed(iface, QStringLiteral("bob"));
    QAccessibleInterface* ann = ItemNamed(iface, QStringLiteral("ann"));
    QAccessibleInterface* gone = ItemNamed(iface, QStringLiteral("gone"));
    ASSERT_TRUE(bob && ann && gone);
    EXPECT_EQ(bob->role(), QAccessible::TreeItem);
    EXPECT_EQ(bob->text(QAccessible::Description), QStringLiteral("Online, at lunch"));
    EXPECT_EQ(ann->text(QAccessible::Description), QStringLiteral("Online, Away"));
    EXPECT_EQ(gone->text(QAccessible::Description), QStringLiteral("Offline"));
    // Each row is one object, found again by its position and its parent.
    EXPECT_EQ(iface->indexOfChild(bob), 2);
    EXPECT_EQ(iface->child(2), bob);
    EXPECT_EQ(bob->parent(), iface);
    QAccessibleInterface* parentRow = iface->child(0);
    EXPECT_TRUE(parentRow->state().expandable);
    EXPECT_TRUE(parentRow->state().expanded);
    EXPECT_FALSE(bob->state().expandable);
}

TEST_F(UsersListTest, TheSelectedAndCurrentRowsAreMarkedAndTheFocusedOneFound)
{
    AddOnline({QStringLiteral("bob")});
    AddOnline({QStringLiteral("ann")});
    list->Options.GroupsCustom = 0;
    list->Rebuild();
    host->show();
    QApplication::setActiveWindow(host.get());
    tree->setFocus();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(iface, nullptr);
    const QModelIndex bobIndex = list->IndexOf(list->FindNode(QStringLiteral("bob")));
    tree->setCurrentIndex(bobIndex);
    QAccessibleInterface* bob = ItemNamed(iface, QStringLiteral("bob"));
    QAccessibleInterface* ann = ItemNamed(iface, QStringLiteral("ann"));
    ASSERT_TRUE(bob && ann);
    EXPECT_TRUE(bob->state().selected);
    EXPECT_FALSE(ann->state().selected);
    EXPECT_TRUE(bob->state().focused);
    EXPECT_EQ(iface->focusChild(), bob);
    // The arrow keys move the current row, and the tree says so.
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(iface->focusChild(), ann);
    EXPECT_TRUE(ann->state().selected);
    // Only the current row is focused, not the parent row at the same place of the level above.
    EXPECT_TRUE(ann->state().focused);
    QAccessibleInterface* parentRow = iface->child(0);
    ASSERT_NE(parentRow, nullptr);
    ASSERT_NE(parentRow, ann);
    EXPECT_FALSE(parentRow->state().focused) << parentRow->text(QAccessible::Name).toStdString();
}

TEST_F(UsersListTest, ACollapsedParentHidesItsRowsAndARowThatGoesIsGone)
{
    AddOnline({QStringLiteral("bob")});
    AddOnline({QStringLiteral("ann")});
    list->Options.GroupsCustom = 0;
    list->Rebuild();
    host->show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tree);
    ASSERT_EQ(iface->childCount(), 3);
    QAccessibleInterface* bob = ItemNamed(iface, QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    tree->collapse(model()->index(0, 0));
    EXPECT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->indexOfChild(bob), -1);
    EXPECT_FALSE(iface->child(0)->state().expanded);
    EXPECT_EQ(iface->child(1), nullptr);
    tree->expand(model()->index(0, 0));
    list->RemoveUser(QStringLiteral("bob"));
    EXPECT_FALSE(bob->isValid());
    EXPECT_EQ(ItemNames(iface), (QStringList{iface->child(0)->text(QAccessible::Name), QStringLiteral("ann")}));
}

}  // namespace
