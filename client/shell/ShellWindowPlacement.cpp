// The main window's tray icon, placement and the own administrator rights.
#include "client/shell/ShellWindowPart.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>

#include "client/accounts/hvAccounts.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/WindowPositions.h"

namespace {

// The tray's tip holds at most 127 characters.
constexpr int kMaxTrayTip = 127;

TRect WorkAreaNear(const TRect& rect)
{
    QScreen* screen = QGuiApplication::screenAt(RectToQRect(rect).center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? RectFromQRect(screen->availableGeometry()) : TRect{0, 0, 1024, 768};
}

TRect PrimaryWorkArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? RectFromQRect(screen->availableGeometry()) : TRect{0, 0, 1024, 768};
}

TRect StoredRect(const sWindowPlace& place)
{
    return TRect{place.Left, place.Top, place.Right, place.Bottom};
}

void Store(sWindowPlace& place, const TRect& rect)
{
    place.Left = rect.Left;
    place.Top = rect.Top;
    place.Right = rect.Right;
    place.Bottom = rect.Bottom;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tray icon

bool ShellWindowPart::UpdateTrayIcon(int operation)
{
    TfChatClient& c = client();
    switch (operation) {
    case 0:
        EnsureTrayIcon();
        return MainTrayIcon != nullptr;
    case 2:
        if (MainTrayIcon)
            MainTrayIcon->hide();
        return true;
    default:
        break;
    }
    if (!MainTrayIcon)
        return false;
    // The offline look until the graphic pack's tray pictures exist: the window's icon drawn
    // disabled.
    QIcon icon = c.windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    if (c.TrayOffline) {
        const QSize size(32, 32);
        icon = QIcon(icon.pixmap(size, QIcon::Disabled));
    }
    MainTrayIcon->setIcon(icon);
    MainTrayIcon->setToolTip(TrayTip.left(kMaxTrayTip));
    return true;
}

void ShellWindowPart::SetTrayTip(const QString& text)
{
    if (text == TrayTip)
        return;
    TrayTip = text;
    UpdateTrayIcon(1);
}

// ---------------------------------------------------------------------------------------------
// Administrator rights and main-panel buttons

void ShellWindowPart::ApplyAdminRights(quint16 rights, const QByteArray& packedChannels)
{
    ShowActivationRequestsButton(false);
    Accounts.Rights = rights;
    if (!Accounts.ChannelRights)
        Accounts.ChannelRights = std::make_unique<QStringList>();
    Accounts.ChannelRights->clear();
    UnpackStringListW8(*Accounts.ChannelRights, packedChannels);
    // The administration menu items and panel tabs follow once the main menu and the
    // administration panel exist.
}

void ShellWindowPart::ShowActivationRequestsButton(bool)
{
    // Waits for the main-panel buttons.
}

void ShellWindowPart::UpdateBulletinBoardButton(double)
{
    // Waits for the main-panel buttons and the bulletin-board window.
}

void ShellWindowPart::SetExitItemsVisible(bool visible)
{
    // The main panel's exit button follows once the main-panel buttons exist.
    if (Close1)
        Close1->setVisible(visible);
}

void ShellWindowPart::CreatePanelButtons()
{
    // Waits for the main-panel buttons.
}

void ShellWindowPart::SetEnterMenuEnabled(bool)
{
    // Waits for the main menu.
}

// ---------------------------------------------------------------------------------------------
// Placement (slot 1 of the window records). The window has the system frame until skins exist.

void ShellWindowPart::ApplyMainWindowPlacement()
{
    sWindowPlace& place = WindowPlaces[wpMainWindow];
    if (!place.Loaded || place.Placed)
        return;
    TfChatClient& c = client();
    TRect rect;
    if (place.NoSavedPlace) {
        const double scale = c.ScreenScale > 0 ? c.ScreenScale : 1.0;
        const TRect area = PrimaryWorkArea();
        rect = CentreRect(area, TRect{0, 0, int(770 * scale), int(470 * scale)});
        FitRectIntoArea(rect, area);
    } else {
        rect = StoredRect(place);
        FitRectIntoArea(rect, WorkAreaNear(rect));
    }
    Store(place, rect);
    placing = true;
    c.setGeometry(RectToQRect(rect));
    if (place.Maximized)
        c.setWindowState(c.windowState() | Qt::WindowMaximized);
    else
        c.setWindowState(c.windowState() & ~Qt::WindowMaximized);
    placing = false;
    place.Placed = true;
}

void ShellWindowPart::FormResize()
{
    RelayoutMainWindow(true);
    sWindowPlace& place = WindowPlaces[wpMainWindow];
    if (!place.Placed || placing)
        return;
    const TfChatClient& c = client();
    const bool maximized = c.isMaximized();
    const TRect rect = RectFromQRect(maximized ? c.normalGeometry() : c.geometry());
    if (rect == StoredRect(place) && maximized == place.Maximized)
        return;
    // A maximized window keeps the normal rectangle it had; Qt reports none before the first
    // restore.
    if (!maximized || rect.Width() > 0)
        Store(place, rect);
    place.Maximized = maximized;
    client().ScheduleSaveWindowPositions();
}

void ShellWindowPart::WMMove()
{
    sWindowPlace& place = WindowPlaces[wpMainWindow];
    const TfChatClient& c = client();
    if (!place.Placed || place.Maximized || placing || c.isMaximized())
        return;
    const TRect rect = RectFromQRect(c.geometry());
    if (rect == StoredRect(place))
        return;
    Store(place, rect);
    client().ScheduleSaveWindowPositions();
}

void ShellWindowPart::RelayoutMainWindow(bool)
{
    // Waits for the skinned layout of the main window.
}

void ShellWindowPart::SetSkinActiveLook(bool)
{
    // Waits for skins.
}

void ShellWindowPart::ApplySkin(const QString&)
{
    // Waits for skins.
}

void ShellWindowPart::ApplyMainFont()
{
    // Waits for the chat windows' fonts.
}

void ShellWindowPart::ColorFileTransferFrames()
{
    // Waits for skins and the file-transfer window.
}

int ShellWindowPart::CurrentUserListWidth() const
{
    // Waits for the skinned layout; until then there is no user-list panel.
    return -1;
}

int ShellWindowPart::CurrentInputPanelHeight() const
{
    // Waits for the skinned layout; until then there is no input panel.
    return -1;
}
