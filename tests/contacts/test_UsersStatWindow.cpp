/*
 * Checks the user list in its own window: the rectangle chosen for it, and its behaviour once
 * built. The placement tests call a static function with plain rectangles and need no window. The
 * others run on a fixture that builds a new window for each test, while the users, the list object
 * and the recorded window places are globals that outlive it. Those tests change the globals
 * directly, drive the window through Qt calls and events, then read back the widgets or the
 * globals.
 */
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/model/hvChatUsers.h"
#include "client/shell/WindowPositions.h"

namespace {

TEST(UsersStatPlacement, AFirstRunIsCentredThenMovedUpAndLeft)
{
    const TRect area{0, 0, 1920, 1040};
    // With nothing saved, the centred corner is ((1920 - 520) / 2, (1040 - 330) / 2) = (700, 355);
    // both coordinates then drop by 150, giving (550, 205).
    const TRect r = TfUsersStat::FirstPlacement(area, nullptr, area, 1.0);
    EXPECT_EQ(r.Left, 550);
    EXPECT_EQ(r.Top, 205);
    EXPECT_EQ(r.Width(), 520);
    EXPECT_EQ(r.Height(), 330);
}

TEST(UsersStatPlacement, TheSizeFollowsTheScreenScaleAndStaysInsideTheArea)
{
    const TRect area{0, 0, 800, 500};
    // 520 x 330 times 1.5 is 780 x 495, which just fits. Centred, Left would be 10, so the move of
    // 150 has to stop at the area's edge.
    const TRect r = TfUsersStat::FirstPlacement(area, nullptr, area, 1.5);
    EXPECT_EQ(r.Width(), 780);
    EXPECT_EQ(r.Height(), 495);
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
}

TEST(UsersStatPlacement, ASavedPlaceOnAMonitorNoLongerAttachedIsFittedIntoTheNearestOne)
{
    const TRect primary{0, 0, 1920, 1040};
    const TRect saved{2500, 300, 2900, 600};
    // The saved size survives, 2900 - 2500 by 600 - 300. Only the horizontal position must change,
    // as 300 to 600 already lies within the height of 1040.
    const TRect r = TfUsersStat::FirstPlacement(primary, &saved, primary, 1.0);
    EXPECT_EQ(r.Width(), 400);
    EXPECT_EQ(r.Height(), 300);
    EXPECT_LE(r.Right, 1920);
    EXPECT_EQ(r.Top, 300);
}

class UsersStatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names sort in the user's collation; the lists' tests fix the user's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ChatUsers.Clear();
        fUsersStat = new TfUsersStat();
    }
    void TearDown() override
    {
        delete fUsersStat;
        ChatUsers.Clear();
        // The entry is global, so a place recorded by one test would otherwise reach the next.
        WindowPlaces[wpUsersStat] = sWindowPlace();
    }
};

TEST_F(UsersStatWindowTest, ShowingActivatesTheDetachedListAndHidingDeactivatesIt)
{
    EXPECT_EQ(UsersListStat.Active, 0);
    ChatUsers.AddUser();
    ChatUsers.SetName(0, QStringLiteral("a"));
    fUsersStat->show();
    EXPECT_EQ(UsersListStat.Active, 1);
    EXPECT_NE(UsersListStat.FindNode(QStringLiteral("a")), nullptr);
    fUsersStat->hide();
    EXPECT_EQ(UsersListStat.Active, 0);
}

TEST_F(UsersStatWindowTest, EscClosesTheWindow)
{
    fUsersStat->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fUsersStat));
    QTest::keyClick(fUsersStat, Qt::Key_Escape);
    EXPECT_FALSE(fUsersStat->isVisible());
}

TEST_F(UsersStatWindowTest, TheFirstShowingPlacesTheWindowOnceAndLaterMovesAreRecorded)
{
    WindowPlaces[wpUsersStat].Loaded = true;
    WindowPlaces[wpUsersStat].NoSavedPlace = true;
    fUsersStat->show();
    EXPECT_TRUE(fUsersStat->UsersStatPlaced);
    EXPECT_EQ(fUsersStat->width(), 520);
    EXPECT_EQ(fUsersStat->height(), 330);
    fUsersStat->setGeometry(100, 120, 400, 300);
    EXPECT_EQ(WindowPlaces[wpUsersStat].Left, 100);
    // Bottom is Top plus height, 120 + 300, one more than QRect::bottom() would give.
    EXPECT_EQ(WindowPlaces[wpUsersStat].Bottom, 420);
    EXPECT_FALSE(WindowPlaces[wpUsersStat].NoSavedPlace);
}

TEST_F(UsersStatWindowTest, MovesBeforeTheFirstShowingAreNotRecorded)
{
    fUsersStat->setGeometry(10, 10, 300, 300);
    EXPECT_EQ(WindowPlaces[wpUsersStat].Left, 0);
    EXPECT_EQ(WindowPlaces[wpUsersStat].Right, 0);
}

TEST_F(UsersStatWindowTest, TheListFillsTheWindowBelowTheSearchBox)
{
    fUsersStat->resize(300, 250);
    UsersListStat.Options.FastSearchVisible = 1;
    UsersListStat.UpdateFastSearch();
    // The window is never shown here, so isVisible() would be false either way; isHidden() reads
    // the box's own flag.
    EXPECT_FALSE(fUsersStat->SearchEdit->isHidden());
    EXPECT_EQ(fUsersStat->Tree->y(), UsersListStat.SearchHeight);
    EXPECT_EQ(fUsersStat->Tree->height(), 250 - UsersListStat.SearchHeight);
    UsersListStat.Options.FastSearchVisible = 0;
    UsersListStat.UpdateFastSearch();
    EXPECT_EQ(fUsersStat->Tree->y(), 0);
    EXPECT_EQ(fUsersStat->Tree->height(), 250);
}

// A notch of the wheel over the list scrolls it two lines, whatever the list's own wheel step. A
// notch is 120: parts of one (a fine wheel, a touchpad) add up to it, and several in one event
// scroll for each of them.
TEST_F(UsersStatWindowTest, TheWheelOverTheListScrollsItTwoLinesANotch)
{
    for (int k = 0; k < 200; ++k) {
        ChatUsers.AddUser();
        ChatUsers.At(k)->Name = QStringLiteral("u%1").arg(k, 3, 10, QLatin1Char('0'));
        ChatUsers.At(k)->IdleSeconds = hvChatUsers::IdleUnknown;
    }
    fUsersStat->resize(300, 250);
    fUsersStat->show();
    QApplication::processEvents();
    QScrollBar* bar = fUsersStat->Tree->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    struct Notch {
        int delta;
        int expectedChange;
    };
    // Run in order, the steps go at most ten lines down and end four down, so the top never cuts a
    // scroll short. Parts carry over between entries: -15 and -119 make -134, which scrolls once
    // and leaves -14.
    const Notch notches[] = {
        {-120, 2}, {-120, 2}, {120, -2}, {-240, 4},
        // Eighths of a notch: nothing until the eighth completes it, then two lines.
        {-15, 0}, {-15, 0}, {-15, 0}, {-15, 0}, {-15, 0}, {-15, 0}, {-15, 0}, {-15, 2},
        {-15, 0}, {-119, 2},
        // Part of a notch one way is dropped when the wheel turns the other way.
        {-60, 0}, {60, 0}, {60, -2},
        // One and a half notches: two lines, and the half waits for the next.
        {180, -2}, {60, -2},
    };
    for (const Notch n : notches) {
        const int before = bar->value();
        QWidget* viewport = fUsersStat->Tree->viewport();
        const QPoint at(20, 20);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, n.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        EXPECT_EQ(bar->value() - before, n.expectedChange * bar->singleStep()) << n.delta;
    }
    // Over the search box nothing scrolls.
    UsersListStat.Options.FastSearchVisible = 1;
    UsersListStat.UpdateFastSearch();
    // Read only after the search box has appeared, since that changes the list's height and may
    // change the bar.
    const int before = bar->value();
    QWheelEvent wheel(QPoint(5, 5), fUsersStat->SearchEdit->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt passes a wheel event that a widget ignores on to its parents, so this also covers the
    // window around the box.
    QApplication::sendEvent(fUsersStat->SearchEdit, &wheel);
    EXPECT_EQ(bar->value(), before);
}

}  // namespace
