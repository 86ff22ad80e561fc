/*
 * Keeps the tray icon, its tip and its menu in step with the session, the unread state and the
 * settings. Changes of state or tip are stored first and then drawn by UpdateTrayIcon(1), which
 * also starts the flash timer; the timer flips the blink phase and draws again. The menu is built
 * once, and from then on a settings listener keeps its check marks right.
 */
#include "client/shell/ShellTrayPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/Session.h"
#include "client/parts/MainMenus.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSoundPart.h"
#include "client/shell/EnforcedSettings.h"
#include "client/parts/MainWindowShell.h"
#include "client/shell/hvGraphics.h"
#include "platform/WindowMessages.h"
#include "client/parts/ChatSurface.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

ShellTrayPart::ShellTrayPart() = default;
ShellTrayPart::~ShellTrayPart()
{
    // The listener captures this object, so it must be gone from the store before the members are
    // destroyed. Zero means BuildTrayMenu never registered one.
    if (settingsListener_)
        mainSettings().Store().Forget(settingsListener_);
}

void ShellTrayPart::FollowSettings(const sMainSettingsChange& change)
{
    // The items are worded as negatives, so the check mark is the opposite of the setting.
    // setChecked does not emit triggered, so this cannot set off the click handler and toggle the
    // setting back.
    if (N14 && change.Changed(&sMainSettingsRecord::Sounds))
        N14->setChecked(!change.after.Sounds);
    if (N7 && change.Changed(&sMainSettingsRecord::TrayPopupMessagesEnabled))
        N7->setChecked(!change.after.TrayPopupMessagesEnabled);
}

// The menu items that change the same settings as locked controls follow the locks.
void ShellTrayPart::ApplyServerLocks(const EnforcedSettingsState& state)
{
    // The items are null until BuildTrayMenu has run. Portable mode is tested again here so that
    // lifting a lock does not enable the item in a portable copy.
    if (miTrayAutoLoadWithWindows)
        miTrayAutoLoadWithWindows->setEnabled(!formFacts().PortableMode && !state.IsLocked(QStringLiteral("miTrayAutoLoadWithWindows")));
    if (N14) N14->setEnabled(!state.IsLocked(QStringLiteral("N14")));
    if (N7) N7->setEnabled(!state.IsLocked(QStringLiteral("N7")));
}


// Made on first use and returned stopped; callers start it. The part owns the timer, so its
// callback cannot run after the part is gone.
QTimer* ShellTrayPart::tmTrayFlash()
{
    if (!flashTimer_) {
        flashTimer_ = std::make_unique<QTimer>();
        flashTimer_->setInterval(500);
        QObject::connect(flashTimer_.get(), &QTimer::timeout, [this] { tmTrayFlashTimer(); });
    }
    return flashTimer_.get();
}

bool ShellTrayPart::UpdateTrayIcon(int operation)
{
    hvLinks& c = links();
    // Adding and deleting only answer whether an icon can be shown; the picture and tip are set by
    // a modify.
    if (operation == 0 || operation == 2) {
        if (operation == 0)
            c.mainWindowShell().EnsureTrayIcon();
        return c.mainWindowShell().MainTrayIcon && QSystemTrayIcon::isSystemTrayAvailable();
    }
    const sMainSettingsRecord& s = c.mainSettings().Values();
    QString name;
    bool choose = true;
    // Settings count from 0 and pack names from 1: TrayIcon1 = 0 gives "State1_1", and the limit 6
    // allows up to "State1_7". A value of 7 gives "?", which the code below takes as leaving the
    // picture alone.
    auto pick = [&name](const char* prefix, int value, int limit) {
        // A choice outside the pack's range keeps the icon that is shown.
        if (value >= 0 && value <= limit)
            name = QLatin1String(prefix) + QString::number(value + 1);
        else
            name = QStringLiteral("?");
    };
    if (TrayNotifyState == 0) {
        if (c.session().IsTrayOffline())
            pick("State2_", s.TrayIcon2, 4);
        else
            pick("State1_", s.TrayIcon1, 6);
    } else if (TrayNotifyState == 1) {
        // Started whether or not blinking is on; tmTrayFlashTimer stops it when neither blink
        // setting is set. Starting a running timer begins its 500 ms anew.
        tmTrayFlash()->start();
        // In the dark half of a blink no name is picked, and the blank picture further down is
        // shown.
        if (s.TrayIcon3Blink && !TrayBlinkPhase)
            choose = false;
        else
            pick("State3_", s.TrayIcon3, 2);
    } else {
        tmTrayFlash()->start();
        if (s.TrayIcon4Blink && !TrayBlinkPhase)
            choose = false;
        else
            pick("State4_", s.TrayIcon4, 2);
    }
    if (name != QLatin1String("?"))
        TrayIconShown = choose ? name : QString();
    // Recorded before the icon is looked up, so these values change even while there is no icon to
    // draw on.
    TrayTipShown = TrayTip.left(TrayTipLimit);
    ++TrayModifyCount;
    QSystemTrayIcon* tray = c.mainWindowShell().MainTrayIcon;
    if (!tray)
        return false;
    if (name != QLatin1String("?")) {
        if (choose) {
            const QImage& picture = MainGraphics.GetIcon(QStringLiteral("TrayIcons"), name);
            tray->setIcon(QIcon(QPixmap::fromImage(picture)));
        } else {
            // A transparent picture, unlike hiding the icon, keeps its place in the tray during
            // the dark phase.
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            tray->setIcon(QIcon(blank));
        }
    }
    tray->setToolTip(TrayTipShown);
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void ShellTrayPart::SetTrayNotifyState(int state)
{
    // Without this, repeated calls with the same state would keep restarting the flash timer and
    // hold back the blink.
    if (state == TrayNotifyState)
        return;
    TrayNotifyState = state;
    UpdateTrayIcon(1);
}

void ShellTrayPart::SetTrayTip(const QString& text)
{
    // Compares the full text, not the shortened one the tray shows.
    if (text == TrayTip)
        return;
    TrayTip = text;
    UpdateTrayIcon(1);
}

void ShellTrayPart::tmTrayFlashTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmTrayFlashTimer);
    const sMainSettingsRecord& s = mainSettings().Values();
    if (TrayNotifyState == 1) {
        if (s.TrayIcon3Blink) {
            TrayBlinkPhase = !TrayBlinkPhase;
            UpdateTrayIcon(1);
        } else {
            // Back to the lit phase, so that a blink setting switched off in the dark half does
            // not leave later redraws blank.
            TrayBlinkPhase = true;
        }
    } else if (TrayNotifyState == 2) {
        if (s.TrayIcon4Blink) {
            TrayBlinkPhase = !TrayBlinkPhase;
            UpdateTrayIcon(1);
        } else {
            TrayBlinkPhase = true;
        }
    }
    // Going back to state 0 does not stop the timer; the next tick does it here, without a redraw.
    // Either blink setting keeps it running in states 1 and 2, whichever state is shown.
    if ((TrayNotifyState != 1 && TrayNotifyState != 2) || (!s.TrayIcon3Blink && !s.TrayIcon4Blink))
        tmTrayFlash()->stop();
}

void ShellTrayPart::WMTrayCallback(TMessage& message)
{
    formFacts().TraceCheckpoint(checkpoint::WMTrayCallback);
    hvLinks& c = links();
    switch (message.LParam) {
    // Remembered at the move because the click itself may take the activation from the window, and
    // the button handler could then no longer tell that it was in front.
    case TrayMouseMove:
        // A minimised window is not in front, even where the desktop keeps it the active one.
        TrayFrontAtMouseMove = QApplication::activeWindow() == &c.formWindow() && c.formWindow().isVisible() && !c.formWindow().isMinimized();
        break;
    case TrayLeftButtonDown:
        // A click closes the window only if it was in front and nothing is being notified;
        // otherwise it brings it back. The flag is then set by hand, so a second click without a
        // mouse move does the opposite.
        if (!TrayFrontAtMouseMove || TrayNotifyState != 0) {
            if (c.mainSettings().Values().SwitchChannels)
                SwitchToUnreadWindow();
            c.mainWindowShell().RestoreFromTray();
            TrayFrontAtMouseMove = true;
        } else {
            c.formWindow().close();
            TrayFrontAtMouseMove = false;
        }
        break;
    case TrayMiddleButtonDown:
        if (c.mainSettings().Values().SwitchChannels)
            SwitchToUnreadWindow();
        break;
    case TrayRightButtonDown: {
        // The dialog the user last worked in comes to the front, else the main window.
        QWidget* front = QApplication::activeModalWidget();
        if (!front || !front->isVisible())
            front = QApplication::activePopupWidget();
        if (!front || !front->isVisible())
            front = &c.formWindow();
        front->raise();
        front->activateWindow();
        // Some trays open the icon's menu themselves before they report the button; the menu
        // then stays where they put it.
        QMenu* menu = c.mainWindowShell().MainTrayIcon ? c.mainWindowShell().MainTrayIcon->contextMenu() : nullptr;
        if (menu && !menu->isVisible())
            menu->popup(QCursor::pos());
        break;
    }
    default:
        break;
    }
}

void ShellTrayPart::SwitchToUnreadWindow() { chatSurface().SwitchToUnreadChatWindow(); }

void ShellTrayPart::N7Click()
{
    formFacts().TraceCheckpoint(checkpoint::N7Click);
    hvLinks& c = links();
    // The check mark is not touched here; the store's listener sets it through FollowSettings.
    c.mainSettings().Store().Set(&sMainSettingsRecord::TrayPopupMessagesEnabled, !c.mainSettings().Values().TrayPopupMessagesEnabled);
    c.mainSettings().Save();
}

QMenu* ShellTrayPart::BuildTrayMenu()
{
    hvLinks& c = links();
    // Later calls get the same menu, so the items and the settings listener are made only once.
    if (pmTray)
        return pmTray;
    pmTray = new QMenu(&c.formWindow());
    pmTray->setObjectName(QStringLiteral("pmTray"));
    // Captions come from the language file; a text it lacks keeps the item's own name visible.
    auto caption = [&c](const char* section, int index, const char* fallback) {
        const QString text = c.languageTexts().GetLangString(QLatin1String(section), index);
        return text.isEmpty() ? QString::fromLatin1(fallback) : text;
    };
    auto item = [this](const QString& name, const QString& text, bool checkable) {
        QAction* a = pmTray->addAction(text);
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };
    miTrayFilesFolder = item(QStringLiteral("miTrayFilesFolder"), caption("MainWindow", 132, "Received files"), false);
    miTrayHistory = item(QStringLiteral("miTrayHistory"), caption("MainWindow", 133, "History"), false);
    // Both share the main menu's handlers.
    QObject::connect(miTrayFilesFolder, &QAction::triggered, &c.formWindow(), [&c] { c.mainMenus().miMainMenuFilesFolderClick(); });
    QObject::connect(miTrayHistory, &QAction::triggered, &c.formWindow(), [&c] { c.mainMenus().miTrayHistoryClick(); });
    pmTray->addSeparator()->setObjectName(QStringLiteral("N34"));
    miTrayAutoLoadWithWindows = item(QStringLiteral("miTrayAutoLoadWithWindows"), caption("Options", 15, "Start with the desktop"), true);
    // A portable copy never registers itself with the desktop session.
    miTrayAutoLoadWithWindows->setEnabled(!c.formFacts().PortableMode);
    miTrayAutoLoadWithWindows->setChecked(c.mainSettings().Values().AutoLoad);
    // Connected to triggered and not toggled, so only the user's choice runs the handler, not a
    // setChecked from code.
    QObject::connect(miTrayAutoLoadWithWindows, &QAction::triggered, &c.formWindow(), [this] { shellSettingsPart().miTrayAutoLoadWithWindowsClick(); });
    pmTray->addSeparator()->setObjectName(QStringLiteral("N46"));
    N14 = item(QStringLiteral("N14"), caption("MainWindow", 55, "No sounds"), true);
    N14->setChecked(!c.mainSettings().Values().Sounds);
    QObject::connect(N14, &QAction::triggered, &c.formWindow(), [this] { shellSoundPart().N14Click(); });
    N7 = item(QStringLiteral("N7"), caption("MainWindow", 57, "No pop-up messages"), true);
    N7->setChecked(!c.mainSettings().Values().TrayPopupMessagesEnabled);
    QObject::connect(N7, &QAction::triggered, &c.formWindow(), [this] { N7Click(); });
    // Registered after N14 and N7 have their starting marks; the number is kept for Forget in the
    // destructor.
    settingsListener_ = c.mainSettings().Store().Listen([this](const sMainSettingsChange& change) { FollowSettings(change); });
    pmTray->addSeparator()->setObjectName(QStringLiteral("N13"));
    Close1 = item(QStringLiteral("Close1"), caption("Buttons", 22, "Exit"), false);
    Close1->setVisible(!c.shellSettingsPart().ExitHidden);
    QObject::connect(Close1, &QAction::triggered, &c.formWindow(), [this] { formFacts().Close1Click(); });
    return pmTray;
}
