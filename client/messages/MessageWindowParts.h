#pragma once
#include <initializer_list>

class QAction;
class QMenu;
class QWidget;
struct sWindowPlace;

// What the personal-message, composer and bulletin-board windows build and keep alike.

// A popup menu of `owner` named `name`, with one action named after each of `items`; the texts
// come from the language file when the window is translated.
QMenu* NamedMenu(QWidget* owner, const char* name, std::initializer_list<const char*> items);
// The action of that name in a menu NamedMenu made.
QAction* NamedMenuItem(QMenu* menu, const char* name);

// Takes a shown window's place into its record once the window was placed from it (its normal
// rectangle while maximized; nothing while minimised or hidden), and has the places saved when
// the record changed.
void RecordShownWindowPlace(sWindowPlace& place, const QWidget& window);
