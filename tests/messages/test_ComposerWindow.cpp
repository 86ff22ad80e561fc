// The composer window around its editor: the remembered placement, staying minimised behind
// another form's modal window, the text-input menu on the editor, Ctrl+A in the answered texts
// and the Send button following the session.
#include "tests/messages/ComposerFixture.h"

#include <QDialog>
#include <stdexcept>
#include <QMenu>
#include <QScreen>

#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/parts/TestSeams.h"
#include "richview/RichViewEdit.h"
#include "client/shell/WindowPositions.h"
#include "tests/support/KeyboardMenus.h"
#include "client/contacts/UserMenu.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/SessionPart.h"

class ComposerWindow : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        ResetWindowPlaceFlags(WindowPlaces);
        savedPlace = WindowPlaces[wpSendMessages];
    }
    void TearDown() override {
        WindowPlaces[wpSendMessages] = savedPlace;
        ResetWindowPlaceFlags(WindowPlaces);
        ComposerTest::TearDown();
    }
    TfSendMessages& w() { return *fSendMessages; }
    void Start(const QStringList& names, const QString& text = QString(), const QByteArray& body = QByteArray()) {
        ASSERT_TRUE(w().StartMessage(PackRecipientList(names), text, body));
    }
    QRect WorkArea() {
        QScreen* screen = w().screen() ? w().screen() : QGuiApplication::primaryScreen();
        return screen->availableGeometry();
    }
    sWindowPlace savedPlace;
};

TEST_F(ComposerWindow, TheFirstPlacementCentresTheRememberedSizeInsideTheWorkArea) {
    struct Case {
        const char* name;
        bool saved;
        QRect savedRect;
        double scale;
        QRect expected;
    };
    const QRect area(0, 0, 1000, 700);
    const Case cases[] = {
        {"nothing remembered", false, {}, 1.0, QRect(185, 150, 630, 400)},
        {"nothing remembered, scaled", false, {}, 1.5, QRect(28, 50, 945, 600)},
        {"a remembered size anywhere", true, QRect(-300, 900, 700, 500), 1.0, QRect(150, 100, 700, 500)},
        {"larger than the area", true, QRect(0, 0, 1200, 800), 1.0, QRect(0, 0, 1000, 700)},
        {"one pixel inside the area", true, QRect(0, 0, 999, 699), 1.0, QRect(1, 1, 999, 699)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(TfSendMessages::FirstPlacement(area, k.saved ? &k.savedRect : nullptr, k.scale), k.expected);
    }
}

TEST_F(ComposerWindow, TheRememberedPlaceIsUsedOnTheFirstShowAndMovesAreRecorded) {
    sWindowPlace& place = WindowPlaces[wpSendMessages];
    place.Loaded = true;
    place.NoSavedPlace = false;
    place.Left = 10;
    place.Top = 20;
    place.Right = 10 + 700;
    place.Bottom = 20 + 450;
    Start({"ann"}, "x");
    EXPECT_TRUE(place.Placed);
    EXPECT_EQ(w().size(), QSize(700, 450));
    EXPECT_EQ(w().geometry().center().x(), WorkArea().center().x()) << "centred, not where it was";
    w().resize(720, 460);
    EXPECT_EQ(place.Right - place.Left, 720);
    EXPECT_EQ(place.Bottom - place.Top, 460);
    w().move(40, 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return place.Left == w().geometry().left(); }, 2000));
    EXPECT_EQ(place.Top, w().geometry().top());
    // Shown again later in the run: the window stays where the user put it.
    w().btCancelClick();
    Start({"bob"}, "y");
    EXPECT_EQ(w().size(), QSize(720, 460));
}

TEST_F(ComposerWindow, WithNothingRememberedTheWindowOpensAt630By400AndAZoomIsRemembered) {
    sWindowPlace& place = WindowPlaces[wpSendMessages];
    place.Loaded = true;
    place.NoSavedPlace = true;
    client->foundationPart().ScreenScale = 1.0;
    Start({"ann"}, "x");
    EXPECT_EQ(w().size(), QSize(630, 400));
    w().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return place.Maximized; }, 2000));
    EXPECT_FALSE(place.NoSavedPlace);
}

TEST_F(ComposerWindow, ARememberedZoomIsAppliedOnTheFirstShow) {
    sWindowPlace& place = WindowPlaces[wpSendMessages];
    place.Loaded = true;
    place.Right = 600;
    place.Bottom = 400;
    place.Maximized = true;
    Start({"ann"}, "x");
    EXPECT_TRUE(w().windowState() & Qt::WindowMaximized);
}

TEST_F(ComposerWindow, AnotherFormsModalWindowKeepsTheComposerMinimised) {
    Start({"ann"}, "x");
    QDialog other;
    other.setModal(true);
    other.show();
    ASSERT_TRUE(w().ForeignModalOpen());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w(), &activate);
    EXPECT_TRUE(w().isMinimized());
    // A restore is refused while the modal window stays open.
    w().setWindowState(w().windowState() & ~Qt::WindowMinimized);
    EXPECT_TRUE(w().isMinimized());
    other.hide();
    EXPECT_FALSE(w().ForeignModalOpen());
    w().setWindowState(w().windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(w().isMinimized());
    QCoreApplication::sendEvent(&w(), &activate);
    EXPECT_FALSE(w().isMinimized()) << "with no modal window an activation is just an activation";
}

TEST_F(ComposerWindow, TwoModalLevelsOrTheComposersOwnChooserDoNotMinimiseIt) {
    Start({"ann"}, "x");
    QDialog first, second;
    for (QDialog* d : {&first, &second}) {
        d->setModal(true);
        d->show();
    }
    EXPECT_FALSE(w().ForeignModalOpen()) << "two modal windows are two levels";
    second.hide();
    EXPECT_TRUE(w().ForeignModalOpen());
    first.hide();
    fSendMesChoseUsers->setModal(true);
    fSendMesChoseUsers->show();
    EXPECT_FALSE(w().ForeignModalOpen()) << "the recipient chooser belongs to the composer";
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w(), &activate);
    EXPECT_FALSE(w().isMinimized());
    fSendMesChoseUsers->hide();
}

TEST_F(ComposerWindow, BehindAnotherFormsModalWindowOnlyTheComposersOwnCloseTakesItDown) {
    Start({"ann"}, "x");
    Start({"bob"}, "y");
    QDialog other;
    other.setModal(true);
    other.show();
    w().showMinimized();
    // Taking windows down (as the desktop does when it hides a program's windows) leaves the
    // composer on the taskbar.
    w().hide();
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(w().isMinimized());
    // Its own Cancel still closes it once no draft is left.
    w().btCancelClick();
    EXPECT_TRUE(w().isVisible()) << "one draft is left";
    w().btCancelClick();
    EXPECT_FALSE(w().isVisible());
    // With two modal levels (or none) a hide is a hide.
    Start({"ann"}, "x");
    QDialog second;
    second.setModal(true);
    second.show();
    w().hide();
    EXPECT_FALSE(w().isVisible());
    second.hide();
    other.hide();
    w().show();
    w().hide();
    EXPECT_FALSE(w().isVisible());
}

TEST_F(ComposerWindow, AFaultWhileStartingAMessageIsReportedAndTheDraftsStayAsTheyWere) {
    Start({"ann"}, "first");
    w().rvSendMes->InsertText(QStringLiteral(" typed"));
    testseams::SetModuleStepSeam([](ErrorModule module, int code) {
        if (module == ErrorModule::MessageStart && code == 3)
            throw std::runtime_error("no room");
    });
    const bool started = w().StartMessage(PackRecipientList({"bob"}), QStringLiteral("second"), QByteArray());
    testseams::SetModuleStepSeam({});
    EXPECT_FALSE(started);
    EXPECT_EQ(DraftHistory.Count, 1);
    EXPECT_EQ(DraftHistory.Current, 0);
    EXPECT_EQ(w().GetSingleRecipient(), QStringLiteral("ann"));
    EXPECT_TRUE(w().rvSendMes->GetPlainText().contains(QStringLiteral("typed"))) << "what was typed is kept";
    const QStringList lines = testpeer::SystemLines().Texts(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Error in module 80 (3)"))) << lines.last().toStdString();
    // Without the fault the same call adds the draft.
    EXPECT_TRUE(w().StartMessage(PackRecipientList({"bob"}), QStringLiteral("second"), QByteArray()));
    EXPECT_EQ(DraftHistory.Count, 2);
}

TEST_F(ComposerWindow, TheEditorHasTheTextInputMenuAndItsFormatting) {
    Start({"ann"}, "hello");
    ASSERT_TRUE(w().pmInputText);
    EXPECT_EQ(w().rvSendMes->contextMenuPolicy(), Qt::CustomContextMenu);
    QMenu* menu = w().findChild<QMenu*>(QStringLiteral("pmInputTextOther"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(w().pmInputText->MenuEditor.data(), w().rvSendMes);
    w().rvSendMes->SelectAll();
    ASSERT_TRUE(w().pmInputText->FormatItems[2]);
    w().pmInputText->FormatItems[2]->trigger();   // bold
    EXPECT_EQ(w().rvSendMes->GetPlainText(), QStringLiteral("[b]hello[/b]"));
    // The menu goes with the window.
    QPointer<QMenu> watched(menu);
    delete fSendMessages;
    fSendMessages = new TfSendMessages(hvLinks::OfMainForm());
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ComposerWindow, CtrlASelectsAllOfTheAnsweredTexts) {
    Start({"ann"}, QString(), msgtest::Packed({"first answer", "the quoted one"}));
    ASSERT_FALSE(w().rvMesHistory->isHidden());
    EXPECT_FALSE(w().rvMesHistory->SelectionExists());
    QTest::keyClick(w().rvMesHistory, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(w().rvMesHistory->SelectionExists());
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    w().rvMesHistory->GetSelectionBounds(startItem, startOffset, endItem, endOffset);
    EXPECT_EQ(startItem, 0);
    EXPECT_EQ(endItem, w().rvMesHistory->ItemCount() - 1);
    QAction* selectAll = w().pmSelectAll->findChild<QAction*>(QStringLiteral("miSelectAll"));
    ASSERT_NE(selectAll, nullptr);
    EXPECT_EQ(selectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+A in the editor still selects the editor's text, not the answered ones.
    w().rvMesHistory->Deselect();
    QTest::keyClick(w().rvSendMes, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(w().rvMesHistory->SelectionExists());
}

// The recipient's name is a Tab stop: the menu key and Shift+F10 on it open the recipients' menu
// just below the name, not at the pointer; Escape closes the menu and the composer stays.
TEST_F(ComposerWindow, TheRecipientsMenuOpensByKeyboardBelowTheName) {
    Start({"ann"}, QString(), QByteArray());
    w().move(0, 0);
    w().show();
    QApplication::setActiveWindow(&w());
    QLabel* name = w().lbReceiverName;
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(name->focusPolicy(), Qt::TabFocus);
    const QPoint pointer = keyboardmenu::ParkPointer(name);
    for (const keyboardmenu::Key& k : keyboardmenu::kKeys) {
        SCOPED_TRACE(k.name);
        name->setFocus(Qt::TabFocusReason);
        QMenu* shown = keyboardmenu::Press(name, k);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, UserPopupMenus[6].Popup);
        EXPECT_EQ(UserPopupMenus[6].Targets.Names, QStringList{"ann"});
        EXPECT_EQ(shown->pos(), name->mapToGlobal(QPoint(0, name->height())));
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
        EXPECT_TRUE(w().isVisible());
    }
}

// A keyboard user's pointer stays wherever it was left: the menu key and Shift+F10 in the answered
// texts open the menu a right click opens (the selection's while something is selected, the
// view's own otherwise) just below the caret, not at the pointer. Escape closes the menu and only
// the menu: the composer, which Escape would cancel, stays.
TEST_F(ComposerWindow, TheAnsweredTextsMenuOpensByKeyboardBelowTheCaretAndEscapeClosesIt) {
    Start({"ann"}, QString(), msgtest::Packed({"first answer here", "the quoted one"}));
    w().move(0, 0);
    w().show();
    QApplication::setActiveWindow(&w());
    RichView* view = w().rvMesHistory;
    ASSERT_TRUE(view->isVisible());
    view->setFocus();
    const int answer = keyboardmenu::FirstItemHolding(*view, QStringLiteral("first answer"));
    ASSERT_GE(answer, 0);
    const QPoint pointer = keyboardmenu::ParkPointer(view);
    ASSERT_EQ(QCursor::pos(), pointer);
    const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    for (const keyboardmenu::Key& k : keyboardmenu::kKeys) {
        SCOPED_TRACE(k.name);
        view->Deselect();
        QMenu* shown = keyboardmenu::Press(view, k);
        ASSERT_EQ(shown, w().pmSelectAll);
        EXPECT_TRUE(viewOnScreen.contains(shown->pos())) << shown->pos().x() << "," << shown->pos().y();
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));

        const int wordEnd = int(view->GetItemText(answer).indexOf(QStringLiteral("answer"))) + 6;
        view->SetSelectionBounds(answer, 0, answer, wordEnd);
        const QPoint expected = keyboardmenu::BelowCaret(view);
        ASSERT_TRUE(viewOnScreen.contains(expected));
        shown = keyboardmenu::Press(view, k);
        ASSERT_EQ(shown, w().pmSelected);
        EXPECT_EQ(shown->pos(), expected);
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
        EXPECT_TRUE(w().isVisible()) << "Escape closed the menu, not the composer";
    }
}

// A fault while the session's start gives the chat input the focus is noted as module 60 (2),
// not as an error, and the start goes on: the composer's button is looked at and the session
// runs. No fault, no line.
TEST_F(ComposerWindow, AFaultWhileFocusingTheInputAtTheSessionsStartIsNotedAndTheStartGoesOn) {
    Start({"ann"}, "ready");
    for (const bool fault : {false, true}) {
        SCOPED_TRACE(fault);
        client->sessionPart().EndSession();
        testpeer::SystemLines().Clear();
        w().btSend->setEnabled(false);
        testseams::SetModuleStepSeam([fault](ErrorModule module, int code) {
            if (fault && module == ErrorModule::InputFocus && code == 2)
                throw std::runtime_error("no focus");
        });
        client->sessionPart().BeginSession();
        testseams::SetModuleStepSeam({});
        const QStringList lines = testpeer::SystemLines().Texts(QStringLiteral(";sys"));
        EXPECT_EQ(lines, fault ? QStringList({QStringLiteral("Module 60 (2) is activated")}) : QStringList());
        EXPECT_TRUE(w().btSend->isEnabled()) << "the step after the focus ran";
        EXPECT_FALSE(client->sessionPart().OutOfSession);
    }
}

TEST_F(ComposerWindow, SessionStartAndEndUpdateTheSendButton) {
    Start({"ann"}, "ready");
    ASSERT_TRUE(w().btSend->isEnabled());
    w().btSend->setEnabled(false);
    client->sessionPart().BeginSession();
    EXPECT_TRUE(w().btSend->isEnabled()) << "the session start looked at the draft again";
    // An empty draft: the button was left on by hand; the session's end corrects it.
    w().rvSendMes->Clear();
    w().rvSendMes->Format();
    w().btSend->setEnabled(true);
    client->sessionPart().EndSession();
    EXPECT_FALSE(w().btSend->isEnabled());
}
