// Column widths of a user list: each column's own minimum against the user's dragging, stored
// widths set as they are, and the auto-size column filling what the others leave.
#include <QHeaderView>
#include <QTest>

#include <algorithm>

#include "client/contacts/hvUsersList.h"
#include "tests/contacts/UsersListFixture.h"

namespace {

// Drags the right edge of a column in the header with the mouse until the column is `width` wide.
void DragColumnEdgeTo(QHeaderView* header, int column, int width)
{
    const int left = header->sectionViewportPosition(column);
    const int edge = left + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + (width - header->sectionSize(column)) / 2, y));
    QTest::mouseMove(header->viewport(), QPoint(left + width - 1, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + width - 1, y));
}

struct ColumnDragCase {
    int column;
    int draggedTo;
    int expected;
};

class UsersListColumnDragTest : public UsersListTest, public ::testing::WithParamInterface<ColumnDragCase> {};

TEST_P(UsersListColumnDragTest, ADraggedColumnStopsAtItsMinimumAndTheWidthIsSaved)
{
    const ColumnDragCase& c = GetParam();
    ShowWithEveryColumn(700);
    // The activity column second and the address column last, so the activity column is dragged
    // by hand and the address column takes the rest.
    list->Options.NickPosition = 0;
    list->Options.AWPosition = 1;
    list->Options.ITPosition = 2;
    list->Options.IPPosition = 3;
    list->Options.NickWidth = list->Options.ITWidth = list->Options.IPWidth = 100;
    list->LayoutColumns();
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    ASSERT_EQ(list->AutoSizeIndex, 1);
    if (c.column == 3)
        header->resizeSection(3, 100);  // a width to drag from

    DragColumnEdgeTo(header, c.column, c.draggedTo);
    EXPECT_EQ(header->sectionSize(c.column), c.expected);
    // The auto-size column keeps filling the client width.
    int others = 0;
    for (int k : {0, 2, 3})
        others += header->sectionSize(k);
    EXPECT_EQ(header->sectionSize(1), std::max(50, tree->viewport()->width() - others));
    const int stored[3] = {list->Options.NickWidth, list->Options.IPWidth, list->Options.ITWidth};
    if (c.column == 0 || c.column == 2) {
        EXPECT_EQ(stored[c.column], c.expected);
    }
    // Read back from the settings file.
    hvUsersList reread;
    reread.Options.IniPath = list->Options.IniPath;
    reread.LoadSettings(1);
    EXPECT_EQ(reread.Options.NickWidth, list->Options.NickWidth);
    EXPECT_EQ(reread.Options.ITWidth, list->Options.ITWidth);
}

INSTANTIATE_TEST_SUITE_P(Widths, UsersListColumnDragTest,
                         ::testing::Values(ColumnDragCase{0, 30, 50}, ColumnDragCase{0, 49, 50}, ColumnDragCase{0, 50, 50},
                                           ColumnDragCase{0, 51, 51}, ColumnDragCase{0, 140, 140},
                                           ColumnDragCase{2, 20, 50}, ColumnDragCase{2, 49, 50}, ColumnDragCase{2, 50, 50},
                                           ColumnDragCase{3, 40, 60}, ColumnDragCase{3, 59, 60}, ColumnDragCase{3, 60, 60},
                                           ColumnDragCase{3, 61, 61}));

struct AutoSizeCase {
    int treeWidth;
    quint8 ip, it, aw;
    int autoColumn;
    int minimum;
};

class UsersListAutoSizeTest : public UsersListTest, public ::testing::WithParamInterface<AutoSizeCase> {};

TEST_P(UsersListAutoSizeTest, TheLastShownColumnTakesTheRestAndOnResizeNotLessThanItsMinimum)
{
    const AutoSizeCase& c = GetParam();
    host->resize(c.treeWidth, 400);
    tree->setGeometry(0, 0, c.treeWidth, 400);
    host->show();
    QApplication::processEvents();
    list->Options.IPVisible = c.ip;
    list->Options.ITVisible = c.it;
    list->Options.AWVisible = c.aw;
    list->Options.NickWidth = list->Options.IPWidth = list->Options.ITWidth = 80;
    list->LayoutColumns();
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    ASSERT_EQ(list->AutoSizeIndex, c.autoColumn);
    int others = 0;
    for (int k = 0; k < 4; ++k)
        if (k != c.autoColumn && !header->isSectionHidden(k))
            others += header->sectionSize(k);
    // Laid out while the minimums are off, it takes exactly the rest.
    EXPECT_EQ(header->sectionSize(c.autoColumn), std::max(0, tree->viewport()->width() - others));

    // Resizing the list refits it, now held at its minimum.
    for (int width : {c.treeWidth + 100, c.treeWidth}) {
        tree->setGeometry(0, 0, width, 400);
        QApplication::processEvents();
        int now = 0;
        for (int k = 0; k < 4; ++k)
            if (k != c.autoColumn && !header->isSectionHidden(k))
                now += header->sectionSize(k);
        EXPECT_EQ(header->sectionSize(c.autoColumn), std::max(c.minimum, tree->viewport()->width() - now)) << width;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, UsersListAutoSizeTest,
                         ::testing::Values(
                             // Activity last: 60 at least on resizes (the three others take 240 of 250).
                             AutoSizeCase{250, 1, 1, 1, 3, 60}, AutoSizeCase{500, 1, 1, 1, 3, 60},
                             // Idle last: 50 at least.
                             AutoSizeCase{200, 1, 1, 0, 2, 50}, AutoSizeCase{400, 1, 1, 0, 2, 50},
                             // The name alone fills the list.
                             AutoSizeCase{30, 0, 0, 0, 0, 50}, AutoSizeCase{300, 0, 0, 0, 0, 50}));

// The stored widths are set as they are, also below the minimums; only dragging is held at them.
TEST_F(UsersListTest, StoredWidthsBelowTheMinimumsAreKeptUntilDragged)
{
    ShowWithEveryColumn(600);
    list->Options.NickWidth = 20;
    list->Options.IPWidth = 0;
    list->Options.ITWidth = 45;
    list->LayoutColumns();
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    EXPECT_EQ(header->sectionSize(0), 20);
    EXPECT_EQ(header->sectionSize(1), 0);
    EXPECT_EQ(header->sectionSize(2), 45);
    EXPECT_EQ(list->ColumnMinWidth[0], 50);
    EXPECT_EQ(list->ColumnMinWidth[3], 60);
    DragColumnEdgeTo(header, 2, 47);
    EXPECT_EQ(header->sectionSize(2), 50);
    EXPECT_EQ(header->sectionSize(0), 20);
}

// Resizing the list while a column is hidden keeps that column's stored width, and showing the
// column again brings it back at that width.
TEST_F(UsersListTest, AHiddenColumnKeepsItsWidthThroughResizes)
{
    host->show();
    QApplication::processEvents();
    list->Options.IPVisible = 1;
    list->Options.ITVisible = 1;
    list->Options.IPWidth = 120;
    list->Options.ITWidth = 90;
    list->LayoutColumns();
    list->OptionsMenuClick(160);  // hides the address column
    ASSERT_TRUE(tree->header()->isSectionHidden(1));
    tree->setGeometry(0, 0, 350, 400);
    QApplication::processEvents();
    tree->setGeometry(0, 0, 260, 400);
    QApplication::processEvents();
    EXPECT_EQ(list->Options.IPWidth, 120);
    hvUsersList reread;
    reread.Options.IniPath = list->Options.IniPath;
    reread.LoadSettings(1);
    EXPECT_EQ(reread.Options.IPWidth, 120);
    list->OptionsMenuClick(160);  // shows it again
    EXPECT_EQ(tree->header()->sectionSize(1), 120);
}

}  // namespace
