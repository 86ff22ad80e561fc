#pragma once
#include <QList>
#include <QString>

class QObject;
class QWidget;

// What a text of the language file is set into.
enum class LangTarget {
    Window,        // the window's own caption
    Caption,       // a button, label, check box, radio, group box title or page caption
    EditLabel,     // the label of a labelled edit (the label named after the edit with "_label")
    Hint,          // the tool tip
    TextHint,      // the grey prompt of an empty edit
    Item,          // line `index` of a combo box or list, replaced in place
    Column,        // the title of column `index`
    Node,          // the tree node at absolute index `index` (set only when it exists)
    Description,   // the description of a balloon hint
    ScaleItem,     // line `index` with its first "%VALUE%" replaced by the automatic skin scale
    Newlines,      // a caption whose "\n" escapes become line breaks
    Unlock,        // the unlock caption of the address warning at rest: "[%SEC%]" removed
    Own,           // the window's own code sets it (formatted, or only in one state); the table names it
};

// One row of the table that says which text every control of a window receives.
struct sLanguageBinding {
    const char* form;      // the window's class
    const char* control;   // the object name of a control, menu or menu item; empty for the window itself
    LangTarget target;
    int index;
    const char* section;
    int text;
};

// The whole table: the rows of LanguageBindingTable.cpp and those the higher floors add.
const QList<sLanguageBinding>& LanguageBindings();
// Adds rows a higher floor keeps with its own data (the settings dialog's captions live with the
// settings); called while the program's globals are made. Returns true, for a static initialiser.
bool AddLanguageBindingRows(QList<sLanguageBinding> (*rows)());
// The text a row gives with the loaded language file (formatting applied).
QString LanguageBindingText(const sLanguageBinding& row);
// The objects a row sets inside the window: controls, menus or menu items of that name (a name can
// stand for several items, such as one link item per banner). Other windows the form owns are not
// searched.
QList<QObject*> BoundTargetsOf(QWidget* form, const sLanguageBinding& row);
// The text the row's target shows now; a null string when the target does not exist.
QString BoundTextOf(QWidget* form, const sLanguageBinding& row);
QString BoundTextOfObject(QObject* target, const sLanguageBinding& row);
// Sets every row of the table that belongs to the window's class; with `within`, only the rows
// whose objects lie inside it (controls a window makes after its texts were set).
void ApplyLanguageBindings(QWidget* form, const char* formClass, const QObject* within = nullptr);
