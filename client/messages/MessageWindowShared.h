#pragma once
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QWidget;
struct sWindowPlace;

// What the personal-message windows (the messages window and the composer) and the bulletin-board
// window do alike.

// A user's hint: the name with the state text in brackets, then the group and the address, each
// on a line of its own when known.
QString UserHintText(const QString& name);

// The internal link (a chat's or a channel's) that a view item's tag carries; false for a tag of
// another kind.
bool InternalLinkOfTag(const QString& tag, QString& link);

// A popup menu of `parent` named `name`, with one empty action named after each of `items`, in
// order (the texts come from the language file when the window is translated); and an action of
// it by name.
QMenu* NamedMenu(QWidget* parent, const char* name, std::initializer_list<const char*> items);
QAction* NamedMenuItem(QMenu* menu, const char* name);

// A rectangle of that size centred in the work area and kept inside it.
QRect CentredInArea(const QRect& area, const QSize& size);

// Places a window from its remembered place: `first` makes the rectangle from the saved one, or
// from none when nothing usable was saved; maximised when it was. The place becomes the window's.
void PlaceFromRecord(QWidget& window, sWindowPlace& place, const std::function<QRect(const QRect* saved)>& first);

// Takes a shown window's normal rectangle and maximised state into its place; true when the place
// changed and is to be saved.
bool RecordPlaceOf(QWidget& window, sWindowPlace& place);
// The same for a shown window once it was placed from its record (nothing while minimised or
// hidden), with the places saved when the record changed.
void RecordShownWindowPlace(sWindowPlace& place, QWidget& window);
