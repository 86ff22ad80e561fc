/*
 * Checks what the contact list shows: state images, tints, cell texts, hints, colours, column
 * layout, row heights, header sorting and the hover colour. A test typically fills the fixture's
 * users and groups, sets Options, calls Rebuild and then asks the list for its answer, for example
 * through GetImageIndex or GetText. Where the painting itself matters, the viewport is grabbed
 * into an image and single pixels are compared with known colours. Those tests show the host
 * window first and take row rectangles from visualRect after Rebuild, so that the sampled points
 * belong to the rows being drawn.
 */
#include <QCursor>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include "client/contacts/hvUsersList.h"
#include "platform/IniFile.h"
#include "tests/contacts/UsersListFixture.h"

namespace {

using Node = hvUsersList::Node;

// Eleven solid state images, each its own colour, so a rendered pixel tells which was drawn.
QColor StateColour(int k) { return QColor::fromHsv(k * 30, 255, 200).toRgb(); }

// Swaps the list's images for plain 16 pixel squares and sets rows of 18 pixels, so that a square
// fits a row and a point well inside it has one exact colour.
void UseSolidStateImages(hvUsersList& list)
{
    list.StateImages.clear();
    // The hues run from 0 to 300 in steps of 30. They stay below 360, where the hue circle would
    // start again, so no two images share a colour.
    for (int k = 0; k < 11; ++k) {
        QPixmap pm(16, 16);
        pm.fill(StateColour(k));
        list.StateImages.push_back(pm);
    }
    list.DefaultRowHeight = 18;
}

struct IconCase {
    bool female;
    bool active;
    int place;  // 1 inside, 2 offline (the events window makes every online user inside)
    int expected;
};

class UsersListIconTest : public UsersListTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(UsersListIconTest, TheRowShowsTheStateImageOfItsPlaceSexAndActivity)
{
    const IconCase& c = GetParam();
    // With no online user the group member u still gets a row, as an offline entry. The test
    // leaves ShowOffline alone and so relies on offline members being shown by default.
    if (c.place == 2) {
        SetGroups({{QStringLiteral("G"), {QStringLiteral("u")}}});
    } else {
        SetGroups({{QStringLiteral("G"), {QStringLiteral("u")}}});
        AddOnline({QStringLiteral("u"), QStringLiteral("10.0.0.1"), c.female, c.active});
    }
    list->Options.GroupsCustom = 1;
    list->Options.OtherUsersVisible = 0;
    list->GroupBlend = 0;
    UseSolidStateImages(*list);
    host->show();
    list->Rebuild();
    const Node* u = list->FindNode(QStringLiteral("u"));
    ASSERT_NE(u, nullptr);
    // For a user inside, the index is 2 for a woman plus 1 when active, so an active woman gives 2
    // + 1 = 3. An offline entry gets 10 whatever the other two flags say.
    EXPECT_EQ(list->GetImageIndex(u), c.expected);

    const QImage shot = tree->viewport()->grab().toImage();
    const QRect rect = tree->visualRect(list->IndexOf(u));
    ASSERT_TRUE(rect.isValid());
    // Eight pixels from the left edge is the middle of a 16 pixel image, and the row's vertical
    // centre lies well inside it too, so the colour can be compared exactly.
    EXPECT_EQ(QColor(shot.pixel(rect.left() + 8, rect.center().y())), StateColour(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Formula, UsersListIconTest,
                         ::testing::Values(IconCase{false, false, 1, 0}, IconCase{false, true, 1, 1},
                                           IconCase{true, false, 1, 2}, IconCase{true, true, 1, 3},
                                           IconCase{false, false, 2, 10}));

TEST_F(UsersListTest, OutsideRowsUseTheSecondFourImagesAndParentRowsFollowTheirExpansion)
{
    // A row outside the current channel: place 0.
    SetGroups({{QStringLiteral("G"), {QStringLiteral("u")}}});
    AddOnline({QStringLiteral("u"), QStringLiteral("10.0.0.1"), true, false});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    Node* u = list->FindNode(QStringLiteral("u"));
    // Place is written straight into the row because Rebuild would put this online user inside.
    // GetImageIndex reads the row's data at the call, so no rebuild is needed, and one would undo
    // the change.
    u->Data.Place = 0;
    EXPECT_EQ(list->GetImageIndex(u), 6);
    u->Data.AppActive = 1;
    // Users outside start at image 4: 4 + 2 for a woman + 1 for active = 7. The inactive woman
    // above got 4 + 2 = 6.
    EXPECT_EQ(list->GetImageIndex(u), 7);
    EXPECT_EQ(list->GetImageIndex(list->GroupNodes[0]), 8);
    list->Options.CollapsedGroups << QStringLiteral("g");  // the collapsed list ignores case
    EXPECT_EQ(list->GetImageIndex(list->GroupNodes[0]), 9);
    // The second parent row holds the other users. It has no group name to look up in
    // CollapsedGroups, so its image follows ExpandedOutside: 8 when open, 9 when closed.
    list->Options.ExpandedOutside = 0;
    EXPECT_EQ(list->GetImageIndex(list->GroupNodes[1]), 9);
}

TEST_F(UsersListTest, ParentRowsAreTintedTowardTheGroupColourByTheBlendValue)
{
    // No group is set up, so the first parent row in this test is the one for the other users. It
    // takes the tint just as a named group would.
    AddOnline({QStringLiteral("a")});
    list->Options.GroupsCustom = 1;
    list->GroupColor = QColor(200, 0, 0);
    list->GroupBlend = 128;
    QPalette pal = tree->palette();
    // The expected values below start from 255 in each channel, so the base colour under the tint
    // has to be white.
    pal.setColor(QPalette::Base, Qt::white);
    tree->setPalette(pal);
    UseSolidStateImages(*list);
    host->show();
    list->Rebuild();
    // The sample point is three pixels from the right edge and one below the top, away from the
    // state image and the text at the left, so that it shows plain background.
    const QRect rect = tree->visualRect(list->IndexOf(list->GroupNodes[0]));
    const QImage shot = tree->viewport()->grab().toImage();
    // trunc(255 * (1 - a) + c * a) with a = 128 / 255, channel by channel (one unit of rounding).
    const QColor px(shot.pixel(rect.right() - 3, rect.top() + 1));
    const double a = 128.0 / 255.0;
    // Red comes to 127 + 200 * 128 / 255 = 227.39, cut to 227. Green and blue come to 127, which
    // floating point may leave just below and the cut then turns into 126, hence the tolerance of
    // one.
    EXPECT_NEAR(px.red(), int(255 * (1 - a) + 200 * a), 1);
    EXPECT_NEAR(px.green(), int(255 * (1 - a)), 1);
    EXPECT_NEAR(px.blue(), int(255 * (1 - a)), 1);
    // A user row is not tinted.
    const QRect userRect = tree->visualRect(list->IndexOf(list->FindNode(QStringLiteral("a"))));
    EXPECT_EQ(QColor(shot.pixel(userRect.right() - 3, userRect.top() + 1)), QColor(Qt::white));

    // A blend of 0 switches the tint off. A repaint is enough to show it, since the value is read
    // while painting and no row data depends on it.
    list->GroupBlend = 0;
    tree->viewport()->repaint();
    const QImage plain = tree->viewport()->grab().toImage();
    EXPECT_EQ(QColor(plain.pixel(rect.right() - 3, rect.top() + 1)), QColor(Qt::white));
}

TEST_F(UsersListTest, CellTextsFollowTheVisibleColumns)
{
    SetGroups({{QStringLiteral("Team"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                         QStringLiteral("d"), QStringLiteral("e")}}});
    AddOnline({QStringLiteral("a"), QStringLiteral("1.2.3.4"), false, true, QStringLiteral("busy")});
    AddOnline({QStringLiteral("b")});
    list->Options.GroupsCustom = 1;
    list->Options.ShowOffline = 0;
    list->Rebuild();
    // Two of five members online, with offline members hidden too.
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("Team (2/5)"));
    const Node* a = list->FindNode(QStringLiteral("a"));
    EXPECT_EQ(list->GetText(a, 0), QStringLiteral("a [busy]"));
    // A hidden column gives an empty text although the user has an address. The visibility flags
    // are read at each call, so setting them below changes the answer without a rebuild.
    EXPECT_EQ(list->GetText(a, 1), QString());
    list->Options.IPVisible = 1;
    list->Options.ITVisible = 1;
    EXPECT_EQ(list->GetText(a, 1), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(list->GetText(a, 2), QStringLiteral("N/A"));
    EXPECT_EQ(list->GetText(list->FindNode(QStringLiteral("b")), 0), QStringLiteral("b"));
}

TEST_F(UsersListTest, TheHintOfAUserWithoutExtrasIsHisNameAndBarsBecomeSlashes)
{
    SetGroups({{QStringLiteral("G|1"), {QStringLiteral("a|b")}}});
    const int i = AddOnline({QStringLiteral("plain"), QStringLiteral("N/A")});
    // With the address at N/A and the idle time unknown there is nothing to add, so the hint stays
    // the bare name.
    ChatUsers.At(i)->IdleSeconds = hvChatUsers::IdleUnknown;
    AddOnline({QStringLiteral("a|b"), QStringLiteral("5.6.7.8"), false, true, QStringLiteral("x")});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    EXPECT_EQ(list->GetHint(list->FindNode(QStringLiteral("plain"))), QStringLiteral("plain"));
    // The hint is built line by line: name with state, group, address. The bar is replaced in the
    // user's name and in the group's name alike, while FindNode still needs the real name with its
    // bar.
    EXPECT_EQ(list->GetHint(list->FindNode(QStringLiteral("a|b"))), QStringLiteral("a/b [x]\nG/1\n5.6.7.8"));
    EXPECT_EQ(list->GetHint(list->GroupNodes[0]), QString());
}

TEST_F(UsersListTest, OfflineEntriesTakeTheOfflineColourUnlessItIsTheFontColour)
{
    SetGroups({{QStringLiteral("G"), {QStringLiteral("off")}}});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    const Node* off = list->FindNode(QStringLiteral("off"));
    list->FontColor = Qt::black;
    list->OfflineColor = Qt::gray;
    EXPECT_EQ(list->RowFontColor(off), QColor(Qt::gray));
    list->OfflineColor = Qt::black;
    // An invalid QColor means that the row has no colour of its own. It is returned when the
    // offline colour equals the font colour, as an override would change nothing then.
    EXPECT_FALSE(list->RowFontColor(off).isValid());
}

TEST_F(UsersListTest, ColumnsFollowVisibilityPositionsAndTheHeaderHidesWithOnlyTheName)
{
    list->LayoutColumns();
    EXPECT_TRUE(tree->isHeaderHidden());
    list->Options.ITVisible = 1;
    list->Options.AWVisible = 1;
    // Idle and activity both claim position 1: idle (earlier in the order) gets it.
    list->Options.ITPosition = 1;
    list->Options.AWPosition = 1;
    list->Options.IPPosition = 3;
    list->LayoutColumns();
    EXPECT_FALSE(tree->isHeaderHidden());
    // Column 1 is the address. It stays hidden because IPVisible was not set; having a position is
    // not enough to show a column.
    EXPECT_TRUE(tree->isColumnHidden(1));
    EXPECT_FALSE(tree->isColumnHidden(2));
    EXPECT_EQ(tree->header()->visualIndex(0), 0);
    EXPECT_EQ(tree->header()->visualIndex(2), 1);
    EXPECT_TRUE(tree->isColumnHidden(4));
}

TEST_F(UsersListTest, RowHeightsAndFontSizesFollowTheIconSize)
{
    // No main form: the icon size is the middle one.
    list->BuildStateImages();
    EXPECT_EQ(list->StateImageSide, 24);
    EXPECT_EQ(list->DefaultRowHeight, 26);
    EXPECT_EQ(tree->rowHeight(), 26);
    EXPECT_EQ(tree->font().pointSize(), 12);
    // Eleven images cover the whole index range: 0 to 3 inside, 4 to 7 outside, 8 and 9 for open
    // and closed parent rows, 10 for offline.
    EXPECT_EQ(list->StateImages.size(), 11u);
    // The rows follow a change of the list's row height at the next layout.
    list->DefaultRowHeight = 31;
    tree->doItemsLayout();
    EXPECT_EQ(tree->rowHeight(), 31);
}

TEST_F(UsersListTest, HeaderClicksSortByNameOrAddressAndSave)
{
    AddOnline({QStringLiteral("b"), QStringLiteral("10.0.0.1")});
    AddOnline({QStringLiteral("a"), QStringLiteral("10.0.0.9")});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    list->HeaderClicked(1);
    EXPECT_EQ(list->SortColumn, 1);
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // The settings file is opened anew to show that the click has already saved the column. The
    // default of -1 makes a missing entry fail the check.
    TMemIniFile ini(list->Options.IniPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Sort"), QStringLiteral("Column"), -1), 1);
    // Column 2 cannot be sorted by, so the click leaves the earlier choice in force.
    list->HeaderClicked(2);
    EXPECT_EQ(list->SortColumn, 1);
}

// A click on the header with any mouse button sorts by that column.
TEST_F(UsersListTest, HeaderClicksWithAnyButtonSort)
{
    AddOnline({QStringLiteral("b"), QStringLiteral("10.0.0.1")});
    AddOnline({QStringLiteral("a"), QStringLiteral("10.0.0.9")});
    list->Options.GroupsCustom = 1;
    host->show();
    QApplication::processEvents();
    // Column 1 must be visible and laid out before it can be clicked; a hidden section has no
    // width to aim at.
    list->Options.IPVisible = 1;
    list->Options.NickWidth = 120;
    list->LayoutColumns();
    list->Rebuild();
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    auto clickColumn = [&](int column, Qt::MouseButton button) {
        // The click goes to the middle of the section, because near its edges a header view takes
        // the press as the start of a resize.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), button, Qt::NoModifier, at);
    };
    struct Click {
        int column;
        Qt::MouseButton button;
        int sortColumn;
        QStringList order;
    };
    // The sort column carries over from click to click. The fourth click repeats column 1 and
    // expects the same order, so a second click on a column does not reverse it.
    const Click clicks[] = {
        {1, Qt::RightButton, 1, {QStringLiteral("b"), QStringLiteral("a")}},
        {0, Qt::MiddleButton, 0, {QStringLiteral("a"), QStringLiteral("b")}},
        {1, Qt::LeftButton, 1, {QStringLiteral("b"), QStringLiteral("a")}},
        {1, Qt::RightButton, 1, {QStringLiteral("b"), QStringLiteral("a")}},
        {0, Qt::RightButton, 0, {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Click& c : clicks) {
        clickColumn(c.column, c.button);
        EXPECT_EQ(list->SortColumn, c.sortColumn) << c.column << " " << int(c.button);
        EXPECT_EQ(ChildNames(0), c.order);
    }
}

// The row under the mouse is written in the skin's hot colour; per-user and offline colours win.
TEST_F(UsersListTest, TheRowUnderTheMouseTakesTheHotColour)
{
    // Names of wide letters give many text pixels, so the coloured row clears the threshold of 10
    // by a good margin.
    AddOnline({QStringLiteral("WWWWWWWW")});
    AddOnline({QStringLiteral("MMMMMMMM")});
    list->Options.GroupsCustom = 1;
    list->FontColor = QColor(0, 0, 0);
    list->HotColor = QColor(255, 0, 0);
    list->GroupBlend = 0;
    // The pointer starts away from the list: a test before this one may have left it over a row.
    QCursor::setPos(QPoint(5000, 5000));
    host->show();
    list->Rebuild();
    QApplication::processEvents();
    // The bounds are loose so that the blended edges of the letters count as red too, while black
    // text and a light background do not.
    auto redPixels = [&](const QString& name) {
        return CountRowPixels(tree, tree->visualRect(list->IndexOf(list->FindNode(name))),
                              [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; });
    };
    EXPECT_EQ(redPixels(QStringLiteral("WWWWWWWW")), 0);
    const QRect w = tree->visualRect(list->IndexOf(list->FindNode(QStringLiteral("WWWWWWWW"))));
    QTest::mouseMove(tree->viewport(), w.center());
    // On a real display the pointer moves through the window system, and the hover reaches the
    // list a little later than on the offscreen platform.
    for (int waited = 0; waited < 2000 && redPixels(QStringLiteral("WWWWWWWW")) <= 10; waited += 20)
        QTest::qWait(20);
    // The wait above ends without a failure when its two seconds run out, so this check is the one
    // that decides.
    EXPECT_GT(redPixels(QStringLiteral("WWWWWWWW")), 10);
    EXPECT_EQ(redPixels(QStringLiteral("MMMMMMMM")), 0);
}

}  // namespace
