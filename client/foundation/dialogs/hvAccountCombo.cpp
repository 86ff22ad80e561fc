#include "client/foundation/dialogs/hvAccountCombo.h"

#include <QCompleter>

#include "client/protocol/SessionPart.h"

hvAccountCombo::hvAccountCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setMaxVisibleItems(16);
    setInsertPolicy(QComboBox::NoInsert);
    // Suggestions of matching entries, but no completion of the typed text.
    if (completer()) completer()->setCompletionMode(QCompleter::PopupCompletion);
    connect(this, &hvAccountCombo::droppingDown, this, [this] {
        if (MainFormWindow()) sessionPart().FillUserNamesOnDropDown(this);
    });
}

void hvAccountCombo::showPopup() {
    emit droppingDown();
    QComboBox::showPopup();
}
