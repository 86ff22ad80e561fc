/*
 * An editable combo box that asks one shared filler function for its entries each time the list
 * drops down.
 */
#include "client/foundation/dialogs/hvAccountCombo.h"

#include <QCompleter>

namespace {
// One filler serves every combo box; being looked up at each drop-down, it may be installed after
// the boxes are built.
hvAccountCombo::DropDownFiller& dropDownFiller() {
    static hvAccountCombo::DropDownFiller filler;
    return filler;
}
}  // namespace

void hvAccountCombo::SetDropDownFiller(DropDownFiller filler) { dropDownFiller() = std::move(filler); }

hvAccountCombo::hvAccountCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setMaxVisibleItems(16);
    setInsertPolicy(QComboBox::NoInsert);
    // Suggestions of matching entries, but no completion of the typed text.
    if (completer()) completer()->setCompletionMode(QCompleter::PopupCompletion);
    connect(this, &hvAccountCombo::droppingDown, this, [this] {
        if (dropDownFiller()) dropDownFiller()(this);
    });
}

void hvAccountCombo::showPopup() {
    // Emitted before the base call, so the popup opens with the new entries.
    emit droppingDown();
    QComboBox::showPopup();
}
