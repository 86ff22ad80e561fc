/*
 * Gathers helpers for message windows: user hints, internal link tags, named menus, and window
 * placement. Placement runs in a fixed order: PlaceFromRecord sets the geometry and marks the
 * record as placed, and only after that does RecordShownWindowPlace write later moves back into
 * it.
 */
#include "client/messages/MessageWindowShared.h"

#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/text/TextFormat.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/MainForm.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/shell/WindowPositions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

// State and address need an entry in ChatUsers; the group line is looked up by name on its own, so
// it also appears for a user without such an entry.
QString UserHintText(const QString& name)
{
    QString hint = name;
    const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(name));
    if (u && !u->StateText.isEmpty())
        hint += QStringLiteral(" [") + u->StateText + QLatin1Char(']');
    const int group = UserGroups.FindGroupOfMember(name);
    if (group >= 0)
        hint += QLatin1Char('\n') + UserGroups.Group(group).Name;
    if (u)
        hint += QLatin1Char('\n') + u->Address;
    return hint;
}

// Accepts only tags whose first byte is 1; for others `link` is left untouched. The rest is
// UTF-16, two bytes a character: a 7-byte tag leaves 6 bytes, so 3 characters.
bool InternalLinkOfTag(const QString& tag, QString& link)
{
    const QByteArray bytes = UnpackBytesFromStringW(tag);
    if (bytes.isEmpty() || quint8(bytes[0]) != 1)
        return false;
    const QByteArray raw = bytes.mid(1);
    link = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
    return true;
}

QMenu* NamedMenu(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* m = new QMenu(parent);
    m->setObjectName(QLatin1String(name));
    for (const char* item : items)
        m->addAction(QString())->setObjectName(QLatin1String(item));
    return m;
}

QAction* NamedMenuItem(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); }

QRect CentredInArea(const QRect& area, const QSize& size)
{
    TRect inner;
    inner.Right = size.width();
    inner.Bottom = size.height();
    TRect r = CentreRect(RectFromQRect(area), inner);
    // Fitting comes after centring because a size larger than the area would stick out on both
    // sides.
    FitRectIntoArea(r, RectFromQRect(area));
    return RectToQRect(r);
}

// The callback chooses the final rectangle and gets null when nothing was saved. The pointer
// refers to a local, so the callback must not keep it.
void PlaceFromRecord(QWidget& window, sWindowPlace& place, const std::function<QRect(const QRect* saved)>& first)
{
    QRect r;
    if (place.NoSavedPlace) {
        r = first(nullptr);
    } else {
        const QRect saved = RectToQRect(TRect{place.Left, place.Top, place.Right, place.Bottom});
        r = first(&saved);
    }
    window.setGeometry(r);
    place.Placed = true;
    // Maximizing comes after setGeometry, so the rectangle set there remains the one the window
    // returns to when restored.
    if (!place.NoSavedPlace && place.Maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

// Records without checking that the window is placed or visible; RecordShownWindowPlace makes
// those checks first. While maximized it stores the normal rectangle, so the full-screen size
// never replaces the user's own.
bool RecordPlaceOf(QWidget& window, sWindowPlace& place)
{
    const bool maximized = window.isMaximized();
    const TRect r = RectFromQRect(maximized ? window.normalGeometry() : window.geometry());
    return RecordWindowPlace(place, r, maximized);
}

void RecordShownWindowPlace(sWindowPlace& place, QWidget& window)
{
    if (!place.Placed || window.isMinimized() || !window.isVisible())
        return;
    if (RecordPlaceOf(window, place) && MainFormWindow())
        ScheduleWindowPositionsSave();
}
