#pragma once
#include <QList>
#include <QString>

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
};

// One row of the table that says which text every control of a window receives.
struct sLanguageBinding {
    const char* form;      // the window's class
    const char* control;   // the control's object name; empty for the window itself
    LangTarget target;
    int index;
    const char* section;
    int text;
};

const QList<sLanguageBinding>& LanguageBindings();
// The text a row gives with the loaded language file (formatting applied).
QString LanguageBindingText(const sLanguageBinding& row);
// The text the row's target shows now; a null string when the target does not exist.
QString BoundTextOf(QWidget* form, const sLanguageBinding& row);
// Sets every row of the table that belongs to the window's class.
void ApplyLanguageBindings(QWidget* form, const char* formClass);
