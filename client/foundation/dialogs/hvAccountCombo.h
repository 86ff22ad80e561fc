#pragma once
#include <QComboBox>

// The editable account-name combo box of the pickers: its list is filled with account or online
// names when it first drops down.
class hvAccountCombo : public QComboBox {
    Q_OBJECT
public:
    explicit hvAccountCombo(QWidget* parent = nullptr);
    void showPopup() override;
signals:
    void droppingDown();
};
