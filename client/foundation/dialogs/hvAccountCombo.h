#pragma once
#include <QComboBox>

#include <functional>

// The editable account-name combo box of the pickers: its list is filled with account or online
// names when it first drops down.
class hvAccountCombo : public QComboBox {
    Q_OBJECT
public:
    explicit hvAccountCombo(QWidget* parent = nullptr);
    void showPopup() override;
    // What fills the list as it drops down: the main form installs the session's account and
    // online names; without one the list stays as it is.
    using DropDownFiller = std::function<void(hvAccountCombo* combo)>;
    static void SetDropDownFiller(DropDownFiller filler);
signals:
    void droppingDown();
};
