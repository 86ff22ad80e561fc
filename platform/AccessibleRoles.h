#pragma once
#include <QAccessible>
#include <QPoint>
#include <QString>

class QKeyEvent;
class QWidget;

// Controls drawn by hand from pictures (skin buttons, tabs, speed buttons, emoticon buttons, video
// tiles) are plain picture widgets to the toolkit: assistive technology would see an unnamed
// label. A control marked here is told to it with the role it plays and its name (the caption or
// hint the user sees, from the language file); one that acts on a click offers the press action,
// which clicks it as the mouse does (press and release at its middle).

// Marks the control; a null name leaves its accessible name as it is. Mark a control before
// assistive technology first asks for it (when it is made): the toolkit keeps what it answered.
void SetAccessibleRole(QWidget* control, QAccessible::Role role, const QString& name = QString());
// A tab or tile that is the current one (selected and checked for assistive technology).
void SetAccessibleSelected(QWidget* control, bool selected);

// Where a menu asked for from the keyboard (the menu key, Shift+F10) pops up, in screen
// coordinates: just below the focused item or the caret of control, as the control tells input
// methods (its cursor rectangle, in its own coordinates), kept inside the control or just below
// it; the control's top left corner when it tells none. A keyboard user's pointer may be
// anywhere, often nowhere near what the menu acts on.
QPoint KeyboardMenuPoint(const QWidget* control);
// Whether the key asks for a context menu from the keyboard: the menu key, or Shift+F10.
bool IsKeyboardMenuKey(const QKeyEvent* event);

// Makes a hand-drawn button reachable from the keyboard: a Tab stop of its window, clicked by
// Space, Enter or Return as the mouse clicks it (the same events, so it runs its own click path),
// its right-click menu opened by the menu key or Shift+F10, with a focus mark drawn over its
// picture while the focus is on it.
void SetKeyboardButton(QWidget* control);
// The same for a control whose left click is no action of its own (a drag area): a Tab stop with
// its right-click menu on the menu key and the focus mark; Space and Enter go on to its window.
void SetKeyboardMenuControl(QWidget* control);
// Where a menu that a click opens pops up, in screen coordinates: at the pointer for a mouse click;
// just below the clicked control when the click came from the keyboard or assistive technology's
// press action (the pointer may then be anywhere).
QPoint ClickMenuPoint();
