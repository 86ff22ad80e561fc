#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class hvAccountCombo;
class hvLinks;

// Asks for the object of a rule: an account, an IP address, an IP address range or one of the
// user's contact groups. One instance, built the first time it is used and kept until exit.
class TfAddUserObject : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfAddUserObject(hvLinks* links, QWidget* parent = nullptr);
    ~TfAddUserObject() override;

    // True when confirmed. kind: 0 account, 1 IP address, 2 IP range ("first-last"), 3 group.
    bool Execute(quint8& kind, QString& value, QWidget* parent, bool groupsAllowed);
    void UpdateAddButton();
    void UpdateUserIcon();
    void AccountChange();
    void cbItemTypeChange();
    void ApplyLanguage();

    QComboBox* cbItemType;
    QLineEdit* eIP;
    QLabel* lbIPRange1;
    QLineEdit* leIPRange1;
    QLabel* lbIPRange2;
    QLineEdit* leIPRange2;
    QComboBox* cbGroup;
    QLabel* imUserIcon;
    QPushButton* btAdd;
    QPushButton* btCancel;
    hvAccountCombo* AccountCombo = nullptr;
    // Name of the icon shown ("User", "Male" or "Female").
    QString UserIconName;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    void keepDigitsAndDots(QLineEdit* edit);
    bool confirmed = false;
};

extern FormHolder<TfAddUserObject> fAddUserObject;
