// The tray icon's look: session and unread states, blinking, the tip and the clicks.
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/hvGraphics.h"
#include "platform/WindowMessages.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include "client/mainform/FoundationPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/EnforcedSettings.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

// Gives each test its own TfChatClient with the skin packs loaded and the tray icon and menu
// built. The tests reach it through form, and the global fChatClient points at the same object, so
// both must change together.
class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Application is global and outlives the form, so it is reset before the form is built and
        // again after it is deleted. Otherwise one test's state would carry into the next.
        Application.ResetForTest();
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->shellSkinPart().LoadGraphicPacks();
        // Comes last because the menu takes its autostart check mark from the settings at this
        // point. A test that needs another starting value has to build a new form, as
        // AutostartItemIsCheckedFromTheSettings does.
        form->foundationPart().CreateTrayIcons();
    }
    void TearDown() override
    {
        // Deletes whatever form holds now, which may be a replacement made by the test body.
        // fChatClient is cleared after the delete, so it still points at the form while the
        // destructor runs.
        delete form;
        fChatClient = nullptr;
        Application.ResetForTest();
    }
    TfChatClient* form = nullptr;
};

TEST_F(TrayIcon, IconFollowsSessionAndUnreadState)
{
    const auto edit = form->shellSettingsPart().MainSettingsStore().Change();
    // The reference points into the record held by edit, so edit must stay in scope as long as s
    // is used.
    sMainSettingsRecord& s = *edit;
    // The choices count from 0 and the picture names from 1. TrayIcon1 is the online choice, so 2
    // gives State1_3; TrayIcon2 is the offline one, so 4 gives State2_5. TrayIcon3 and TrayIcon4
    // serve notify states 1 and 2, giving State3_2 and State4_1.
    s.TrayIcon1 = 2;
    s.TrayIcon2 = 4;
    s.TrayIcon3 = 1;
    s.TrayIcon4 = 0;
    form->shellTrayPart().UpdateTrayIcon(1);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State2_5"));  // offline at start
    // The flag is a plain field, so an UpdateTrayIcon call follows to bring the icon in line with
    // it.
    form->sessionPart().TrayOffline = false;
    form->shellTrayPart().UpdateTrayIcon(1);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State1_3"));
    // An unread state takes precedence over the online picture, and SetTrayNotifyState refreshes
    // the icon itself, with no UpdateTrayIcon call needed.
    form->shellTrayPart().SetTrayNotifyState(1);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State3_2"));
    form->shellTrayPart().SetTrayNotifyState(2);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State4_1"));
    // Out of range: the icon shown stays.
    s.TrayIcon4 = 3;
    // By the same count from 1, a choice of 3 would ask for State4_4. The update must leave
    // State4_1 in place rather than blank the icon.
    form->shellTrayPart().UpdateTrayIcon(1);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State4_1"));
    ASSERT_NE(form->shellWindowPart().MainTrayIcon, nullptr);
    // TrayIconShown is just the name of the picture; this checks that the real tray icon received
    // one too.
    EXPECT_FALSE(form->shellWindowPart().MainTrayIcon->icon().isNull());
}

TEST_F(TrayIcon, SameStateOrTipReachesTheTrayOnce)
{
    // Building the tray in SetUp may already have counted changes, so the test compares against
    // the count at this moment. Four calls follow, but the repeats add nothing: one change for the
    // state and one for the tip.
    const int before = form->shellTrayPart().TrayModifyCount;
    form->shellTrayPart().SetTrayNotifyState(1);
    form->shellTrayPart().SetTrayNotifyState(1);
    form->shellTrayPart().SetTrayTip(QStringLiteral("Connected"));
    form->shellTrayPart().SetTrayTip(QStringLiteral("Connected"));
    EXPECT_EQ(form->shellTrayPart().TrayModifyCount, before + 2);
}

TEST_F(TrayIcon, TipIsCutTo127Characters)
{
    form->shellTrayPart().SetTrayTip(QString(200, QLatin1Char('x')));
    EXPECT_EQ(form->shellTrayPart().TrayTipShown.size(), 127);
    // Exactly 127 characters is the longest tip that passes uncut. The letter differs from the
    // first tip because 127 times x would equal the tip already shown and prove nothing.
    form->shellTrayPart().SetTrayTip(QString(127, QLatin1Char('y')));
    EXPECT_EQ(form->shellTrayPart().TrayTipShown, QString(127, QLatin1Char('y')));
    EXPECT_EQ(form->shellWindowPart().MainTrayIcon->toolTip().size(), 127);
}

TEST_F(TrayIcon, BlinkingAlternatesOnlyWhereChosen)
{
    const auto edit = form->shellSettingsPart().MainSettingsStore().Change();
    sMainSettingsRecord& s = *edit;
    s.TrayIcon3Blink = true;
    s.TrayIcon4Blink = false;
    form->shellTrayPart().SetTrayNotifyState(1);
    EXPECT_TRUE(form->shellTrayPart().tmTrayFlash()->isActive());
    // A blink starts on the visible phase, so the unread picture appears at once. The suffix _1
    // relies on TrayIcon3 being 0, which this test does not set itself.
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State3_1"));
    // The timer handler is called directly, so the phases advance without waiting for real time or
    // an event loop.
    form->shellTrayPart().tmTrayFlashTimer();
    EXPECT_FALSE(form->shellTrayPart().TrayBlinkPhase);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QString());  // the blank phase
    form->shellTrayPart().tmTrayFlashTimer();
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State3_1"));
    // State 2 with only state 1's blinking on: steady, and the timer keeps running.
    form->shellTrayPart().SetTrayNotifyState(2);
    // State 2 looks at TrayIcon4Blink, which is off, so the firing leaves the phase on and the
    // picture in place. The timer stays active because TrayIcon3Blink is still on.
    form->shellTrayPart().tmTrayFlashTimer();
    EXPECT_TRUE(form->shellTrayPart().TrayBlinkPhase);
    EXPECT_EQ(form->shellTrayPart().TrayIconShown, QStringLiteral("State4_1"));
    EXPECT_TRUE(form->shellTrayPart().tmTrayFlash()->isActive());
    // Both off: the first firing stops the timer.
    s.TrayIcon3Blink = false;
    // The timer stops here although the unread state is still 2: what ends it is that neither
    // state has blinking chosen.
    form->shellTrayPart().tmTrayFlashTimer();
    EXPECT_FALSE(form->shellTrayPart().tmTrayFlash()->isActive());
}

TEST_F(TrayIcon, LeftClickHidesAWindowInFrontAndShowsItAgain)
{
    form->show();
    // A left click decides between hiding and showing by this flag. Setting it by hand puts the
    // window in front as far as the callback is concerned, without needing real focus.
    form->shellTrayPart().TrayFrontAtMouseMove = true;
    TMessage down;
    down.Msg = ShellWindowPart::WM_TRAY_CALLBACK;
    down.LParam = ShellTrayPart::TrayLeftButtonDown;
    form->shellTrayPart().WMTrayCallback(down);
    EXPECT_FALSE(form->shellTrayPart().TrayFrontAtMouseMove);
    EXPECT_TRUE(form->isHidden() || form->isMinimized());
    // The same message now does the opposite, because the first click cleared the flag. Showing
    // the window sets it again.
    form->shellTrayPart().WMTrayCallback(down);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->shellTrayPart().TrayFrontAtMouseMove);
    // With something unread a click always shows the window.
    form->shellTrayPart().SetTrayNotifyState(2);
    // The flag is still true from the previous click and would hide the window, so this shows that
    // the unread state overrides it.
    form->shellTrayPart().WMTrayCallback(down);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(TrayIcon, WindowsCarryTheProgramIcon)
{
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

// The program's icon is the tray icons' first online state, listed with the packs at load.
TEST_F(TrayIcon, TheProgramIconIsTheTrayPacksFirstOnlineState)
{
    // SetUp has already loaded the packs once. Without clearing the icon, the checks below would
    // pass on the one left from that load.
    QApplication::setWindowIcon(QIcon());
    form->shellSkinPart().LoadGraphicPacks();
    const int icon = MainGraphics.Find(QStringLiteral("TrayIcons"), QStringLiteral("State1_1"), 4);
    // The result is used as an index into the pictures, so a negative value has to stop the test
    // before Picture is called.
    ASSERT_GE(icon, 0);
    const QImage picture = MainGraphics.Picture(icon);
    ASSERT_FALSE(picture.isNull());
    const QIcon shown = QApplication::windowIcon();
    ASSERT_FALSE(shown.isNull());
    // Asking for the pixmap at the picture's own size avoids scaling, and both sides are brought
    // to one format because QImage compares formats as well as pixels.
    EXPECT_EQ(shown.pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace

namespace {

TEST_F(TrayIcon, MenuItemsFollowTheirSettings)
{
    ASSERT_NE(form->shellTrayPart().pmTray, nullptr);
    EXPECT_EQ(form->shellWindowPart().MainTrayIcon->contextMenu(), form->shellTrayPart().pmTray);
    QStringList names;
    // The action list includes separators, so the comparison below fixes their names and places
    // along with those of the real items.
    for (QAction* a : form->shellTrayPart().pmTray->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"miTrayFilesFolder", "miTrayHistory", "N34", "miTrayAutoLoadWithWindows", "N46", "N14", "N7", "N13", "Close1"}));
    form->foundationPart().DataFolder = form->foundationPart().ProgramFolder + QStringLiteral("does-not-exist/");
    // The item is the inverse of the setting: starting from Sounds on, one trigger turns the
    // setting off and checks the item.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    form->shellTrayPart().SoundsOffItem()->trigger();
    EXPECT_FALSE(form->shellSettingsPart().MainSettings().Sounds);
    EXPECT_TRUE(form->shellTrayPart().SoundsOffItem()->isChecked());
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPopupMessagesEnabled, true);
    form->shellTrayPart().PopupsOffItem()->trigger();
    EXPECT_FALSE(form->shellSettingsPart().MainSettings().TrayPopupMessagesEnabled);
    EXPECT_TRUE(form->shellTrayPart().PopupsOffItem()->isChecked());
    // Separators carry no text and are let through; an item without a caption fails, and its
    // object name is printed.
    for (QAction* a : form->shellTrayPart().pmTray->actions())
        EXPECT_FALSE(a->isSeparator() ? false : a->text().isEmpty()) << a->objectName().toStdString();
    // The start-with-the-desktop item shows the setting as the menu was built.
    EXPECT_TRUE(form->shellTrayPart().miTrayAutoLoadWithWindows->isCheckable());
    EXPECT_EQ(form->shellTrayPart().miTrayAutoLoadWithWindows->isChecked(), form->shellSettingsPart().MainSettings().AutoLoad);
}

// The "No sounds" and "No pop-up messages" items show their settings whoever changes them (a
// window, the settings dialog, the server), and a locked item changes nothing and tells nobody.
TEST_F(TrayIcon, SoundsAndPopupItemsFollowEveryChangeAndTheirLocks)
{
    ShellTrayPart& tray = form->shellTrayPart();
    hvMainSettingsStore& store = form->shellSettingsPart().MainSettingsStore();
    form->foundationPart().DataFolder = form->foundationPart().ProgramFolder + QStringLiteral("does-not-exist/");
    ASSERT_NE(tray.SoundsOffItem(), nullptr);
    ASSERT_NE(tray.PopupsOffItem(), nullptr);
    struct Case {
        const char* name;
        bool sounds;
        bool popups;
        // Chooses between one edit that changes both settings together and two separate Set calls.
        bool asOneEdit;
    };
    // The rows run in order on one store. The last one leaves sounds on and pop-ups off, and the
    // lock checks after the loop rely on exactly that.
    const Case cases[] = {
        {"sounds off", false, true, false},
        {"pop-ups off", false, false, false},
        {"both on at once", true, true, true},
        {"both off at once", false, false, true},
        {"sounds on", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asOneEdit) {
            // The edit ends with this block, before the items are checked below.
            const auto edit = store.Change();
            edit->Sounds = c.sounds;
            edit->TrayPopupMessagesEnabled = c.popups;
        } else {
            store.Set(&sMainSettingsRecord::Sounds, c.sounds);
            store.Set(&sMainSettingsRecord::TrayPopupMessagesEnabled, c.popups);
        }
        EXPECT_EQ(tray.SoundsOffItem()->isChecked(), !c.sounds);
        EXPECT_EQ(tray.PopupsOffItem()->isChecked(), !c.popups);
    }

    EnforcedSettingsState state;
    // Locks are given by the items' object names, the same ones the menu lists.
    state.LockedControls = {QStringLiteral("N14"), QStringLiteral("N7")};
    tray.ApplyServerLocks(state);
    int changes = 0;
    // Registered after the rows and the locks, so the count covers just the triggers that follow.
    const int listener = store.Listen([&changes](const sMainSettingsChange&) { ++changes; });
    tray.SoundsOffItem()->trigger();
    tray.PopupsOffItem()->trigger();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(form->shellSettingsPart().MainSettings().Sounds);
    EXPECT_FALSE(form->shellSettingsPart().MainSettings().TrayPopupMessagesEnabled);
    // An empty state lifts the locks. The next trigger then changes the setting and is reported
    // once, which also proves that the listener was working while the count stayed at 0.
    tray.ApplyServerLocks(EnforcedSettingsState());
    tray.SoundsOffItem()->trigger();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(form->shellSettingsPart().MainSettings().Sounds);
    EXPECT_TRUE(tray.SoundsOffItem()->isChecked());
    // The listener holds a reference to the local changes, while the store lives on until TearDown
    // deletes the form, so it must be removed before this body ends.
    store.Forget(listener);
}

// The autostart check mark follows the setting from the first build of the menu on.
TEST_F(TrayIcon, AutostartItemIsCheckedFromTheSettings)
{
    // The form from SetUp already has its menu, so the steps are repeated on a new one with the
    // setting written before CreateTrayIcons.
    delete form;
    form = new TfChatClient();
    fChatClient = form;
    form->foundationPart().ProgramFolder = testenv::programFolder();
    form->shellSkinPart().LoadGraphicPacks();
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->foundationPart().CreateTrayIcons();
    EXPECT_FALSE(form->shellTrayPart().miTrayAutoLoadWithWindows->isChecked());
    delete form;
    form = new TfChatClient();
    fChatClient = form;
    form->foundationPart().ProgramFolder = testenv::programFolder();
    form->shellSkinPart().LoadGraphicPacks();
    // The opposite value on another new form. With one value alone, the check could pass simply
    // because it matches the default.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->foundationPart().CreateTrayIcons();
    EXPECT_TRUE(form->shellTrayPart().miTrayAutoLoadWithWindows->isChecked());
}

// The right button brings the main window to the front and pops the tray menu up.
TEST_F(TrayIcon, RightClickPopsTheMenuUpOverTheFrontWindow)
{
    form->show();
    TMessage down;
    down.Msg = ShellWindowPart::WM_TRAY_CALLBACK;
    down.LParam = ShellTrayPart::TrayRightButtonDown;
    form->shellTrayPart().WMTrayCallback(down);
    // Checked straight after the call, so the menu must open without blocking the callback until
    // it is closed.
    EXPECT_TRUE(form->shellTrayPart().pmTray->isVisible());
    form->shellTrayPart().pmTray->hide();
}

}  // namespace

namespace {

// Both tests are needed: Qt counts a minimized window as visible, so it is not hidden.
bool windowGone(const QWidget* w) { return w->isHidden() || w->isMinimized(); }

// The icon's own signal, as the desktop's tray sends it, reaches the tray callback through the
// main window's message map: the window closed to the tray comes back with a click.
TEST_F(TrayIcon, AClickOnTheIconBringsTheClosedWindowBackAndTheNextHidesIt)
{
    ASSERT_NE(form->shellWindowPart().MainTrayIcon, nullptr);
    form->show();
    // The window system activates a window some time after show, so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form)) << "the main window never became active";
    form->close();
    ASSERT_TRUE(windowGone(form));
    emit form->shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    // The next click hides the window only if it is in front, so activation must have arrived
    // before the signal is sent again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form)) << "the restored window did not come to the front";
    // In front with nothing unread: the click puts it away again.
    emit form->shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(windowGone(form));
    // A double click is the first click and then its own message, which changes nothing more.
    emit form->shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::Trigger);
    // If this message acted as another click, it would hide the window that the Trigger before it
    // has just restored.
    emit form->shellWindowPart().MainTrayIcon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

// What each button does to a window closed to the tray, with the tray choice that switches to
// unread windows off.
TEST_F(TrayIcon, OnlyTheLeftButtonBringsTheWindowBack)
{
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool shown;
        bool menu;
    } cases[] = {
        {QSystemTrayIcon::Trigger, true, false},
        {QSystemTrayIcon::DoubleClick, false, false},
        {QSystemTrayIcon::MiddleClick, false, false},
        {QSystemTrayIcon::Context, false, true},
    };
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SwitchChannels, false);
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.reason));
        // The window is shown and closed anew for each row, since the Trigger row leaves it open
        // and the next row must start from a closed one.
        form->show();
        form->close();
        ASSERT_TRUE(windowGone(form));
        emit form->shellWindowPart().MainTrayIcon->activated(k.reason);
        EXPECT_EQ(!windowGone(form), k.shown);
        EXPECT_EQ(form->shellTrayPart().pmTray->isVisible(), k.menu);
        // Closes the menu that the Context row opens, so that no row passes an open popup on to
        // what follows.
        form->shellTrayPart().pmTray->hide();
    }
}

}  // namespace
