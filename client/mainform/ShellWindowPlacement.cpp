// The main window's tray icon, placement and the own administrator rights.
#include "client/mainform/ShellWindowPart.h"
#include "client/parts/Checkpoints.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QSystemTrayIcon>

#include "client/accounts/hvAccounts.h"
#include "client/parts/AccountPanels.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/parts/FormFacts.h"
#include "client/shell/ShellTrayPart.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/SkinImage.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "client/shell/ShellSkinPart.h"
#include "client/parts/ChatSurface.h"

namespace {

// The tray's tip holds at most 127 characters.
constexpr int kMaxTrayTip = 127;

TRect StoredRect(const sWindowPlace& place)
{
    return TRect{place.Left, place.Top, place.Right, place.Bottom};
}

// Only the four edges change; the record's Placed and Maximized flags keep their values.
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

// ---------------------------------------------------------------------------------------------
// Administrator rights and main-panel buttons

void ShellWindowPart::SetExitItemsVisible(bool visible)
{
    // Close1 is null while there is no tray menu, and RemoveTrayIcon resets it, so the tray item
    // and the panel button are each checked on their own.
    if (shellTrayPart().Close1)
        shellTrayPart().Close1->setVisible(visible);
    if (SkinImage* exit = MainGraphics.buttons[4].image)
        exit->setVisible(visible);
}

void ShellWindowPart::SetEnterMenuEnabled(bool enabled)
{
    EnterMenuEnabled = enabled;
    accountPanels().SetEnterItemEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Placement (slot 1 of the window records). The window has the system frame until skins exist.

void ShellWindowPart::WMMove()
{
    formFacts().TraceCheckpoint(checkpoint::WMMove);
    sWindowPlace& place = WindowPlaces[wpMainWindow];
    const hvLinks& c = links();
    // Until the record is marked placed, or while the skin part is itself placing the window, a
    // move is not the user's and must not overwrite the record. Maximized geometry is skipped too,
    // so the record keeps the last normal rectangle.
    if (!place.Placed || place.Maximized || c.shellSkinPart().IsPlacing() || c.formWindow().isMaximized())
        return;
    const TRect rect = RectFromQRect(c.formWindow().geometry());
    // A move message without a real change ends here and schedules no save. With 100, 100, 900,
    // 700 stored, a shift 10 to the right gives 110, 100, 910, 700 and is recorded; a repeat of
    // that message is not.
    if (rect == StoredRect(place))
        return;
    // The record is updated in memory first, so the save scheduled next finds the new edges.
    Store(place, rect);
    shellSettingsPart().ScheduleSaveWindowPositions();
}

void ShellWindowPart::ApplyMainFont()
{
    chatSurface().ApplyChatFont();
}

