// The received-messages window's smaller rules as a real widget: the sender's hint on his icon and
// name, the first placement and its record, the wheel over the message, the window staying in
// the taskbar while a modal window of the program is open, the view's menus by keyboard and a
// message arriving told to a screen reader.
#include <QTextDocument>
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/UserMenu.h"
#include "client/shell/WindowPositions.h"
#include "richview/RVAccessible.h"
#include "richview/RichView.h"
#include "tests/support/KeyboardMenus.h"
#include "tests/messages/MessagesFixture.h"
#include "tests/support/TestPeer.h"
#include "client/mainform/FoundationPart.h"

namespace {

using msgtest::Packed;

class MessagesWindowDetails : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        ChatUsers.Clear();
        UserGroups.Clear();
        ResetWindowPlaceFlags(WindowPlaces);
    }
    void TearDown() override
    {
        ChatUsers.Clear();
        UserGroups.Clear();
        ResetWindowPlaceFlags(WindowPlaces);
        MessagesTest::TearDown();
    }
    void Add(const QString& sender, const QString& text)
    {
        ReceivedMessageStore.AddMessage(sender, Packed({text}), -1, 0, 1, QByteArray(), QByteArray(), 46000.5);
    }
    void Online(const QString& name, const QString& state, const QString& address)
    {
        ASSERT_TRUE(ChatUsers.AddUser());
        const int i = ChatUsers.Count - 1;
        *ChatUsers.At(i) = hvChatUsers::sUsers();
        ChatUsers.At(i)->StateText = state;
        ChatUsers.At(i)->Address = address;
        ChatUsers.SetName(i, name);
    }
};

TEST_F(MessagesWindowDetails, TheSendersHintNamesHisStateGroupAndAddress)
{
    Online("ann", "In a meeting", "10.0.0.7");
    Online("bob", "", "10.0.0.8");
    Online("eve", "<b>away</b> <img src=\"/etc/x.png\">", "10.0.0.9");
    const int work = UserGroups.AppendGroup("Work");
    UserGroups.AppendMember(work, "ann");
    UserGroups.AppendMember(work, "cat");
    const struct {
        const char* sender;
        const char* hint;
    } cases[] = {
        {"ann", "ann [In a meeting]\nWork\n10.0.0.7"},
        {"bob", "bob\n10.0.0.8"},      // online without a state, in no group
        {"cat", "cat\nWork"},          // offline: no state, no address
        {"eve", "eve [<b>away</b> <img src=\"/etc/x.png\">]\n10.0.0.9"},   // markup shown as typed
        {"dan", "dan"},
    };
    // What a tool tip shows of its text.
    auto shown = [](const QString& toolTip) {
        QTextDocument document;
        if (Qt::mightBeRichText(toolTip))
            document.setHtml(toolTip);
        else
            document.setPlainText(toolTip);
        return document.toPlainText();
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sender);
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        Add(k.sender, "hello");
        EXPECT_EQ(fMessages->SenderHint(), QString::fromUtf8(k.hint));
        // Both controls get it when the mouse comes over either, and the name is underlined
        // while it is there.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(fMessages->imSenderIcon, &enter);
        EXPECT_EQ(shown(fMessages->imSenderIcon->toolTip()), QString::fromUtf8(k.hint));
        EXPECT_EQ(shown(fMessages->lbSenderName->toolTip()), QString::fromUtf8(k.hint));
        EXPECT_TRUE(fMessages->lbSenderName->font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(fMessages->lbSenderName, &leave);
        EXPECT_FALSE(fMessages->lbSenderName->font().underline());
    }
    // A click on the name opens the user menu on the sender shown.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(fMessages->lbSenderName, &release);
    EXPECT_EQ(UserPopupMenus[4].Targets.Names, QStringList{"dan"});
    ASSERT_TRUE(UserPopupMenus[4].Popup);
    EXPECT_TRUE(UserPopupMenus[4].Popup->isVisible());
    UserPopupMenus[4].Popup->hide();
}

TEST_F(MessagesWindowDetails, TheFirstPlacementIsCentredInTheWorkArea)
{
    const QRect area(0, 0, 1920, 1040);
    const struct {
        const char* name;
        bool saved;
        QRect savedRect;
        double scale;
        QRect expected;
    } cases[] = {
        {"no saved place", false, {}, 1.0, QRect(645, 320, 630, 400)},
        {"no saved place, scaled", false, {}, 1.5, QRect(488, 220, 945, 600)},
        {"saved size kept", true, QRect(10, 10, 700, 500), 1.0, QRect(610, 270, 700, 500)},
        {"saved width below the least", true, QRect(10, 10, 484, 300), 1.0, QRect(718, 370, 485, 300)},
        {"saved width at the least", true, QRect(10, 10, 485, 300), 1.0, QRect(718, 370, 485, 300)},
        {"saved larger than the area", true, QRect(0, 0, 2500, 1200), 1.0, QRect(0, 0, 1920, 1040)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QRect r = TfMessages::FirstPlacement(area, k.saved ? &k.savedRect : nullptr, k.scale);
        EXPECT_EQ(r, k.expected);
    }
}

TEST_F(MessagesWindowDetails, TheWindowIsPlacedOnItsFirstShowAndItsMovesAreRecorded)
{
    sWindowPlace& place = WindowPlaces[wpMessages];
    place.Loaded = true;
    place.NoSavedPlace = true;
    Add("ann", "hello");
    fMessages->show();
    EXPECT_TRUE(place.Placed);
    EXPECT_EQ(fMessages->size(), QSize(int(630 * client->foundationPart().ScreenScale), int(400 * client->foundationPart().ScreenScale)));
    fMessages->resize(700, 450);
    EXPECT_EQ(place.Right - place.Left, 700);
    EXPECT_EQ(place.Bottom - place.Top, 450);
    EXPECT_FALSE(place.NoSavedPlace);
    fMessages->move(40, 30);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return place.Left == fMessages->geometry().left(); }));
    EXPECT_EQ(place.Top, fMessages->geometry().top());
    // Shown again later: the window stays where the user put it.
    fMessages->hide();
    fMessages->show();
    EXPECT_EQ(fMessages->size(), QSize(700, 450));
    EXPECT_EQ(place.Left, fMessages->geometry().left());
}

TEST_F(MessagesWindowDetails, TheWheelInsideTheMessageScrollsThreeLines)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    Add("ann", lines.join(QLatin1Char('\n')));
    fMessages->resize(630, 400);
    fMessages->show();
    RichView* view = fMessages->rvMes;
    ASSERT_TRUE(testpeer::PumpUntil([&] { return view->VScrollMax() > 1000; }));
    const int line = QFontMetrics(view->font()).lineSpacing();
    auto wheel = [&](QPoint at, int delta) {
        const QPoint global = view->mapToGlobal(at);
        QWheelEvent e(view->viewport()->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &e);
    };
    const QPoint middle(view->width() / 2, view->height() / 2);
    view->SetVScrollPos(0);
    wheel(middle, -120);
    EXPECT_EQ(view->VScrollPos(), 3 * line);
    // Two half notches are one notch.
    wheel(middle, -60);
    EXPECT_EQ(view->VScrollPos(), 3 * line);
    wheel(middle, -60);
    EXPECT_EQ(view->VScrollPos(), 6 * line);
    wheel(middle, 120);
    EXPECT_EQ(view->VScrollPos(), 3 * line);
    // One pixel inside the edge still counts as inside.
    wheel(QPoint(1, 1), -120);
    EXPECT_EQ(view->VScrollPos(), 6 * line);
}

TEST_F(MessagesWindowDetails, WhileAModalWindowIsOpenTheWindowStaysInTheTaskbar)
{
    Add("ann", "hello");
    fMessages->show();
    fMessages->showMinimized();
    ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages->isMinimized(); }));
    {
        QDialog modal;
        modal.setModal(true);
        modal.show();
        ASSERT_TRUE(testpeer::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        fMessages->showNormal();
        ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages->isMinimized(); }));
        testpeer::PumpFor(100);
        EXPECT_TRUE(fMessages->isMinimized());
    }
    ASSERT_TRUE(testpeer::PumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    fMessages->showNormal();
    testpeer::PumpFor(100);
    EXPECT_FALSE(fMessages->isMinimized()) << "without a modal window it is restored";
}

// A keyboard user's pointer stays wherever it was left: the menu key and Shift+F10 in the message
// open the menu a right click opens (the selection's while something is selected, the view's own
// otherwise) just below the caret, not at the pointer; Escape closes it and only it.
TEST_F(MessagesWindowDetails, TheViewsMenuOpensByKeyboardBelowTheCaretAndEscapeClosesIt)
{
    Add("ann", "hello keyboard world");
    fMessages->resize(400, 300);
    fMessages->move(0, 0);
    fMessages->show();
    QApplication::setActiveWindow(fMessages);
    RichView* view = fMessages->rvMes;
    ASSERT_TRUE(testpeer::PumpUntil([&] { return view->isVisible() && view->ItemCount() > 0; }));
    view->setFocus();
    const int message = keyboardmenu::FirstItemHolding(*view, QStringLiteral("keyboard"));
    ASSERT_GE(message, 0);
    const QPoint pointer = keyboardmenu::ParkPointer(view);
    ASSERT_EQ(QCursor::pos(), pointer);
    const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());

    for (const keyboardmenu::Key& k : keyboardmenu::kKeys) {
        SCOPED_TRACE(k.name);
        // Nothing selected: the view's own menu, inside the view.
        view->Deselect();
        QMenu* shown = keyboardmenu::Press(view, k);
        ASSERT_EQ(shown, fMessages->pmSelectAll);
        EXPECT_TRUE(viewOnScreen.contains(shown->pos())) << shown->pos().x() << "," << shown->pos().y();
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));

        // A word selected: the selection's menu, just below the caret at the word's end.
        const int wordEnd = int(view->GetItemText(message).indexOf(QStringLiteral("keyboard"))) + 8;
        view->SetSelectionBounds(message, 0, message, wordEnd);
        const QPoint expected = keyboardmenu::BelowCaret(view);
        ASSERT_TRUE(viewOnScreen.contains(expected));
        shown = keyboardmenu::Press(view, k);
        ASSERT_EQ(shown, fMessages->pmSelected);
        EXPECT_EQ(shown->pos(), expected);
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
        // Escape went to the menu: the message is still shown in its window.
        EXPECT_TRUE(fMessages->isVisible());
        EXPECT_EQ(ReceivedMessages.Count, 1);
        EXPECT_TRUE(view->SelectionExists());
    }
}

// The sender's name is a Tab stop: Space, Enter, the menu key and Shift+F10 on it open the
// sender's menu just below the name, wherever the pointer is; Escape closes it.
TEST_F(MessagesWindowDetails, TheSendersMenuOpensByKeyboardBelowTheName)
{
    Add("ann", "hello");
    fMessages->move(0, 0);
    fMessages->resize(400, 300);
    fMessages->show();
    QApplication::setActiveWindow(fMessages);
    QLabel* name = fMessages->lbSenderName;
    ASSERT_TRUE(testpeer::PumpUntil([&] { return name->isVisible(); }));
    EXPECT_EQ(name->focusPolicy(), Qt::TabFocus);
    const QPoint pointer = keyboardmenu::ParkPointer(name);
    const QPoint below = name->mapToGlobal(QPoint(0, name->height()));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* what;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier, "Space"},
                {Qt::Key_Return, Qt::NoModifier, "Return"},
                {Qt::Key_Menu, Qt::NoModifier, "the menu key"},
                {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        name->setFocus(Qt::TabFocusReason);
        QMenu* shown = keyboardmenu::Press(name, {k.key, k.modifiers, k.what});
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown, UserPopupMenus[4].Popup);
        EXPECT_EQ(UserPopupMenus[4].Targets.Names, QStringList{"ann"});
        EXPECT_EQ(shown->pos(), below);
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
    }
}

std::vector<QString> g_inserted;

// A screen reader hears a message arriving while the messages window is the active one: the
// message the window shows (the first of the list) is told as the view's new text. One arriving
// behind the shown message changes nothing in the view, and nothing is told while another window
// is the active one.
TEST_F(MessagesWindowDetails, AMessageShownOnArrivalInTheActiveWindowIsToldToAScreenReader)
{
    g_inserted.clear();
    // The offscreen platform has no bridge to turn on: a listener plays one.
    RVSetAccessibilityListener([](QAccessibleEvent* e) {
        if (e->type() == QAccessible::TextInserted)
            g_inserted.push_back(static_cast<QAccessibleTextInsertEvent*>(e)->textInserted());
    });
    struct Restore {
        ~Restore() { RVSetAccessibilityListener(nullptr); }
    } restore;
    fMessages->show();
    QWidget other;
    other.show();

    // Elsewhere active: shown, but not told.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(fMessages->isActiveWindow());
    Add("ann", "while away");
    ASSERT_EQ(ReceivedMessages.Count, 1);
    EXPECT_TRUE(fMessages->rvMes->GetPlainText().contains(QStringLiteral("while away")));
    EXPECT_TRUE(g_inserted.empty());
    fMessages->CloseCurrentMessage(false);
    ASSERT_EQ(ReceivedMessages.Count, 0);

    fMessages->show();
    QApplication::setActiveWindow(fMessages);
    ASSERT_TRUE(fMessages->isActiveWindow());
    Add("ann", "hello screen reader");
    ASSERT_EQ(g_inserted.size(), 1u);
    EXPECT_TRUE(g_inserted[0].contains(QStringLiteral("hello screen reader"))) << g_inserted[0].toStdString();
    // The view is named by whom the message is from, as the window's title.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(fMessages->rvMes);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->text(QAccessible::Name).contains(QStringLiteral("ann")));

    // Behind the shown one: the view is unchanged and nothing is told.
    Add("ben", "second one");
    EXPECT_EQ(ReceivedMessages.Count, 2);
    EXPECT_EQ(g_inserted.size(), 1u);
}

}  // namespace
