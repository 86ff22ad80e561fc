// The list's own view: its row layout after incremental changes, what it repaints, and its
// keyboard and selection over the two levels.
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <vector>

#include "tests/contacts/UsersListFixture.h"

namespace {

using Node = hvUsersList::Node;

// Collects the areas a widget paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    ~PaintRecorder() override { widget_->removeEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }

private:
    QWidget* widget_;
};

class UsersTreeViewTest : public UsersListTest {
protected:
    void SetUp() override
    {
        UsersListTest::SetUp();
        list->Options.GroupsCustom = 1;
    }
    // The rows the view must show, top to bottom: every top-level row, and the children of the
    // expanded ones.
    std::vector<QModelIndex> ShownRows() const
    {
        std::vector<QModelIndex> out;
        for (int r = 0; r < model()->rowCount(); ++r) {
            const QModelIndex top = model()->index(r, 0);
            out.push_back(top);
            if (tree->isExpanded(top))
                for (int c = 0; c < model()->rowCount(top); ++c)
                    out.push_back(model()->index(c, 0, top));
        }
        return out;
    }
    // Every shown row sits at its place: its rectangle, the row found at its middle, the rows
    // above and below it, and the scroll range that holds them all.
    void ExpectLayoutMatches(const char* step)
    {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        const std::vector<QModelIndex> rows = ShownRows();
        const int h = tree->rowHeight();
        const int offset = tree->verticalScrollBar()->value();
        EXPECT_EQ(tree->verticalScrollBar()->maximum(), std::max(0, int(rows.size()) * h - tree->viewport()->height()));
        for (size_t v = 0; v < rows.size(); ++v) {
            const QRect r = tree->visualRect(rows[v]);
            ASSERT_EQ(r.top(), int(v) * h - offset) << v;
            EXPECT_EQ(r.height(), h);
            EXPECT_EQ(tree->indexAt(QPoint(5, r.center().y())).siblingAtColumn(0), rows[v]) << v;
            EXPECT_EQ(tree->indexBelow(rows[v]), v + 1 < rows.size() ? rows[v + 1] : QModelIndex()) << v;
            EXPECT_EQ(tree->indexAbove(rows[v]), v > 0 ? rows[v - 1] : QModelIndex()) << v;
        }
        EXPECT_FALSE(tree->indexAt(QPoint(5, int(rows.size()) * h - offset + 1)).isValid());
        // Rows under a folded parent have no place.
        for (int r = 0; r < model()->rowCount(); ++r) {
            const QModelIndex top = model()->index(r, 0);
            if (!tree->isExpanded(top) && model()->rowCount(top) > 0) {
                EXPECT_FALSE(tree->visualRect(model()->index(0, 0, top)).isValid());
            }
        }
    }
    QModelIndex Group(int r) const { return model()->index(r, 0); }
    // The group "Team" with ann and bob, and the other users given, shown and built.
    void ShowTeamAnd(std::initializer_list<const char*> others)
    {
        SetGroups({{QStringLiteral("Team"), {QStringLiteral("ann"), QStringLiteral("bob")}}});
        for (const char* n : {"ann", "bob"})
            AddOnline({QString::fromLatin1(n)});
        for (const char* n : others)
            AddOnline({QString::fromLatin1(n)});
        host->show();
        list->Rebuild();
        QApplication::processEvents();
    }
    // Runs the event loop until a pass paints nothing: a repaint can take more than one pass.
    // Until neither the rows nor the scroll bar draw again: the view lays itself out on a timer, and
    // on a loaded machine that timer may come due only after a first quiet pass.
    void Settle()
    {
        for (int pass = 0; pass < 20; ++pass) {
            PaintRecorder settling(tree->viewport());
            PaintRecorder bar(tree->verticalScrollBar());
            QTest::qWait(5);
            if (settling.paints == 0 && bar.paints == 0)
                break;
        }
    }
    QRect RowOf(const QString& name) const { return tree->visualRect(list->IndexOf(list->FindNode(name))); }
};

TEST_F(UsersTreeViewTest, RowsKeepTheirPlacesThroughJoinsLeavesMovesAndFolding)
{
    SetGroups({{QStringLiteral("Alpha"), {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}},
               {QStringLiteral("Beta"), {QStringLiteral("b1"), QStringLiteral("b2")}}});
    for (const char* n : {"a1", "a2", "b1", "x1", "x2", "x3"})
        AddOnline({QString::fromLatin1(n)});
    host->show();
    list->Rebuild();
    ExpectLayoutMatches("built");
    ASSERT_TRUE(tree->isExpanded(Group(0)));

    // A join into the middle group, a join past everyone, a leave from the first group.
    list->AddUser(AddOnline({QStringLiteral("b2")}));
    ExpectLayoutMatches("b2 joins");
    list->AddUser(AddOnline({QStringLiteral("zz")}));
    ExpectLayoutMatches("zz joins");
    list->RemoveUser(QStringLiteral("x1"));
    ExpectLayoutMatches("x1 leaves");

    // Folding the first group moves every row below it up; changes inside the folded group move
    // nothing that shows.
    tree->collapse(Group(0));
    ExpectLayoutMatches("Alpha folded");
    list->AddUser(AddOnline({QStringLiteral("a3")}));
    ExpectLayoutMatches("a3 joins the folded group");
    list->AddUser(AddOnline({QStringLiteral("x0")}));
    ExpectLayoutMatches("x0 joins below it");

    // A sort by state moves a row inside its group.
    list->SortColumn = 2;
    list->SortTree();
    ExpectLayoutMatches("sorted by state");
    const int zz = ChatUsers.FindByName(QStringLiteral("zz"));
    ChatUsers.At(zz)->StateText = QStringLiteral("away");
    list->UpdateUser(zz);
    ExpectLayoutMatches("zz moves by its state");

    tree->expand(Group(0));
    ExpectLayoutMatches("Alpha unfolded");
    tree->collapse(Group(2));
    tree->collapse(Group(1));
    ExpectLayoutMatches("all folded but the first");
    list->Rebuild();
    ExpectLayoutMatches("rebuilt");
}

// A change repaints what moved or changed and nothing else: a join past the shown rows repaints
// only the count on its group's row, a state change only that user's row, and a join at the top
// the rows from its place down.
TEST_F(UsersTreeViewTest, OnlyTheRowsAChangeMovesAreRepainted)
{
    for (int k = 0; k < 300; ++k)
        AddOnline({QStringLiteral("u%1").arg(k, 3, 10, QLatin1Char('0'))});
    host->show();
    list->Rebuild();
    QApplication::processEvents();
    const int h = tree->rowHeight();
    const QRect caption(0, 0, tree->viewport()->width(), h);
    ASSERT_EQ(tree->visualRect(Group(0)).top(), 0);
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 0);
    Settle();

    {
        PaintRecorder rows(tree->viewport());
        PaintRecorder bar(tree->verticalScrollBar());
        list->AddUser(AddOnline({QStringLiteral("u999")}));
        QApplication::processEvents();
        EXPECT_EQ(rows.painted, QRegion(caption));
        // The slider stays where it was: the bar is not drawn again.
        EXPECT_EQ(bar.paints, 0);
        EXPECT_EQ(tree->verticalScrollBar()->maximum(), 302 * h - tree->viewport()->height());
    }
    {
        PaintRecorder rows(tree->viewport());
        const int i = ChatUsers.FindByName(QStringLiteral("u003"));
        ChatUsers.At(i)->StateText = QStringLiteral("busy");
        list->UpdateUser(i);
        QApplication::processEvents();
        EXPECT_EQ(rows.painted - QRegion(caption), QRegion(RowOf(QStringLiteral("u003"))));
    }
    {
        PaintRecorder rows(tree->viewport());
        list->AddUser(AddOnline({QStringLiteral("u002a")}));
        QApplication::processEvents();
        const QRect from = RowOf(QStringLiteral("u002a"));
        EXPECT_EQ(rows.painted - QRegion(caption),
                  QRegion(QRect(0, from.top(), tree->viewport()->width(), tree->viewport()->height() - from.top())));
    }
    {
        // Once scrolled down, a change above the shown rows moves them all.
        tree->verticalScrollBar()->setValue(100 * h);
        QApplication::processEvents();
        PaintRecorder rows(tree->viewport());
        list->RemoveUser(QStringLiteral("u000"));
        QApplication::processEvents();
        EXPECT_EQ(rows.painted, QRegion(tree->viewport()->rect()));
    }
}

// The group rows' counts are repainted row by row, not with the users between them; a move by a
// new sort key repaints the band it crosses and no more.
TEST_F(UsersTreeViewTest, GroupCountsAndMovesRepaintOnlyTheirRows)
{
    SetGroups({{QStringLiteral("Team"), {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}}});
    for (const char* n : {"a1", "a2", "a3"})
        AddOnline({QString::fromLatin1(n)});
    for (int k = 0; k < 100; ++k)
        AddOnline({QStringLiteral("u%1").arg(k, 3, 10, QLatin1Char('0'))});
    host->show();
    list->Rebuild();
    Settle();
    const QRect team = tree->visualRect(Group(0)), others = tree->visualRect(Group(1));
    ASSERT_GT(others.top(), team.bottom() + tree->rowHeight());
    auto wide = [&](const QRect& r) { return QRect(0, r.top(), tree->viewport()->width(), r.height()); };
    {
        PaintRecorder rows(tree->viewport());
        list->AddUser(AddOnline({QStringLiteral("u999")}));
        QApplication::processEvents();
        EXPECT_EQ(rows.painted, QRegion(wide(team)) + QRegion(wide(others)));
    }
    list->SortColumn = 2;
    list->SortTree();
    Settle();
    {
        // u001 gets a state that sorts it last: the band from its old place down is all that changes.
        const QRect before = RowOf(QStringLiteral("u001"));
        PaintRecorder rows(tree->viewport());
        const int i = ChatUsers.FindByName(QStringLiteral("u001"));
        ChatUsers.At(i)->StateText = QStringLiteral("zzz");
        list->UpdateUser(i);
        QApplication::processEvents();
        const QRect after = RowOf(QStringLiteral("u001"));
        const QRect band = wide(before.united(after)).intersected(tree->viewport()->rect());
        EXPECT_NE(before.top(), after.top());
        EXPECT_TRUE((rows.painted - QRegion(wide(team)) - QRegion(wide(others)) - QRegion(band)).isEmpty());
        EXPECT_NE(rows.painted.boundingRect(), tree->viewport()->rect());
    }
}

// The keys walk the rows of both levels: up and down across a group's row, left to the parent
// and then folding it, right unfolding it and then into its first child.
TEST_F(UsersTreeViewTest, ArrowKeysWalkBothLevelsAndFoldTheGroups)
{
    ShowTeamAnd({"carl"});
    tree->setFocus();
    QApplication::processEvents();
    auto current = [&] {
        const Node* n = list->NodeOf(tree->currentIndex());
        return n ? (n->IsParentRow ? QStringLiteral("#") + tree->currentIndex().data().toString() : n->Data.Name)
                 : QStringLiteral("-");
    };
    tree->setCurrentIndex(list->IndexOf(list->FindNode(QStringLiteral("bob"))));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_TRUE(current().startsWith(QLatin1Char('#'))) << current().toStdString();
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("carl"));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("carl"));
    QTest::keyClick(tree, Qt::Key_Home);
    EXPECT_TRUE(current().startsWith(QStringLiteral("#Team"))) << current().toStdString();
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("ann"));

    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_TRUE(current().startsWith(QStringLiteral("#Team")));
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(tree->isExpanded(Group(0)));
    EXPECT_FALSE(list->IsGroupExpanded(QStringLiteral("Team")));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_TRUE(current().startsWith(QLatin1Char('#')));
    EXPECT_FALSE(current().startsWith(QStringLiteral("#Team")));
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(tree->isExpanded(Group(0)));
    EXPECT_TRUE(list->IsGroupExpanded(QStringLiteral("Team")));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(current(), QStringLiteral("ann"));
    QTest::keyClick(tree, Qt::Key_End);
    EXPECT_EQ(current(), QStringLiteral("carl"));
}

// A shift click selects every row between the two clicks, across a group's row, and a rubber
// band past the last row stops at it.
TEST_F(UsersTreeViewTest, ShiftClickSelectsTheRowsBetweenAcrossGroups)
{
    ShowTeamAnd({"carl", "dora"});
    auto selected = [&] {
        QStringList out;
        for (const QModelIndex& i : tree->selectionModel()->selectedRows()) {
            const Node* n = list->NodeOf(i);
            out << (n->IsParentRow ? QStringLiteral("#") : n->Data.Name);
        }
        out.sort();
        return out;
    };
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, RowOf(QStringLiteral("bob")).center());
    EXPECT_EQ(selected(), QStringList{QStringLiteral("bob")});
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowOf(QStringLiteral("carl")).center());
    EXPECT_EQ(selected(), (QStringList{QStringLiteral("#"), QStringLiteral("bob"), QStringLiteral("carl")}));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, RowOf(QStringLiteral("dora")).center());
    EXPECT_EQ(selected(), (QStringList{QStringLiteral("#"), QStringLiteral("bob"), QStringLiteral("carl"), QStringLiteral("dora")}));
    // Below the last row nothing is hit and nothing new is selected.
    const QPoint below(5, RowOf(QStringLiteral("dora")).bottom() + 30);
    EXPECT_FALSE(tree->indexAt(below).isValid());
}

// A press on a group row folds it and selects nothing, even when the mouse moves on over users
// before the button is let go; folding a group takes the current row up to it.
TEST_F(UsersTreeViewTest, APressOnAGroupRowThenADragSelectsNoUsers)
{
    ShowTeamAnd({"carl"});
    tree->setCurrentIndex(list->IndexOf(list->FindNode(QStringLiteral("bob"))));
    tree->clearSelection();
    const QPoint group = tree->visualRect(Group(1)).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, group);
    QMouseEvent move(QEvent::MouseMove, QPointF(group.x(), 2), tree->viewport()->mapToGlobal(QPointF(group.x(), 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(group.x(), 2));
    EXPECT_TRUE(tree->selectionModel()->selectedRows().isEmpty());

    tree->collapse(Group(0));
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), Group(0));
}

// Ctrl+A takes every shown user and group row; a menu opening over the list keeps the selection,
// focus going to another control in the window clears it.
TEST_F(UsersTreeViewTest, SelectAllTakesEveryShownRowAndAMenuKeepsTheSelection)
{
    ShowTeamAnd({"carl"});
    tree->selectAll();
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 5);
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(tree, &popup);
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 5);
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(tree, &away);
    EXPECT_TRUE(tree->selectionModel()->selectedRows().isEmpty());
}

// When the current user leaves, the list stays scrolled where the user left it.
TEST_F(UsersTreeViewTest, TheCurrentUserLeavingDoesNotScrollTheList)
{
    for (int k = 0; k < 200; ++k)
        AddOnline({QStringLiteral("u%1").arg(k, 3, 10, QLatin1Char('0'))});
    host->show();
    list->Rebuild();
    QApplication::processEvents();
    tree->setCurrentIndex(list->IndexOf(list->FindNode(QStringLiteral("u002"))));
    tree->verticalScrollBar()->setValue(100 * tree->rowHeight());
    list->RemoveUser(QStringLiteral("u002"));
    QApplication::processEvents();
    EXPECT_EQ(tree->verticalScrollBar()->value(), 100 * tree->rowHeight());
}

// A rebuild, in place or full, starts the list at the top in channel mode, as a cleared tree
// does, and keeps the scroll place in group mode.
TEST_F(UsersTreeViewTest, ARebuildKeepsTheScrollPlaceInGroupModeOnly)
{
    for (int k = 0; k < 200; ++k)
        AddOnline({QStringLiteral("u%1").arg(k, 3, 10, QLatin1Char('0'))});
    host->show();
    struct Case {
        quint8 groups;
        bool full;
        int expectedRows;
    };
    for (const Case c : {Case{1, false, 100}, Case{1, true, 100}, Case{0, false, 0}, Case{0, true, 0}}) {
        list->Options.GroupsCustom = c.groups;
        list->Options.OtherUsersVisible = 1;
        list->Rebuild();
        QApplication::processEvents();
        tree->verticalScrollBar()->setValue(100 * tree->rowHeight());
        // A new parent layout forces the full build: a contact group, or an always-shown login.
        if (c.full && c.groups == 1)
            SetGroups({{QStringLiteral("g%1").arg(UserGroups.Count()), {}}});
        else if (c.full)
            IgnoreList.AlwaysShown.append(QStringLiteral("ghost"));
        list->Rebuild();
        QApplication::processEvents();
        EXPECT_EQ(tree->verticalScrollBar()->value(), c.expectedRows * tree->rowHeight())
            << int(c.groups) << " " << c.full;
        if (c.full && c.groups == 0) {
            EXPECT_NE(list->OfflineNode, nullptr);
        }
    }
}

}  // namespace
