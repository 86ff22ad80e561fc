/*
 * Builds menus whose actions are looked up by object name, and copies a window's current rectangle
 * into its stored place, scheduling a save only when that place changed and the main window
 * exists.
 */
#include "client/messages/MessageWindowParts.h"

#include "client/foundation/text/WindowPlacement.h"
#include "client/parts/MainForm.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/WindowPositions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QMenu* NamedMenu(QWidget* owner, const char* name, std::initializer_list<const char*> items)
{
    auto* m = new QMenu(owner);
    m->setObjectName(QLatin1String(name));
    for (const char* item : items)
        m->addAction(QString())->setObjectName(QLatin1String(item));
    return m;
}

QAction* NamedMenuItem(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); }

void RecordShownWindowPlace(sWindowPlace& place, const QWidget& window)
{
    // Until the window has been placed, its geometry is not yet the user's, and recording it would
    // overwrite the saved place.
    if (!place.Placed || window.isMinimized() || !window.isVisible())
        return;
    const bool maximized = window.isMaximized();
    const TRect r = RectFromQRect(maximized ? window.normalGeometry() : window.geometry());
    if (RecordWindowPlace(place, r, maximized) && MainFormWindow())
        ScheduleWindowPositionsSave();
}
