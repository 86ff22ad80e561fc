#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class hvLinks;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the current and the new password of an account; the caller builds the request. One
// instance, built the first time it is used and kept until exit.
class TfChangePassword : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfChangePassword(hvLinks* links, QWidget* parent = nullptr);
    ~TfChangePassword() override;

    // Modal above the owner; true when OK was accepted while connected.
    bool Execute(QWidget* owner);
    void ApplyLanguage();
    void btOKClick();
    void btCancelClick();

    QLabel* lbOldPassword;
    QLineEdit* eOldPassword;
    QLabel* lbNewPassword;
    QLineEdit* eNewPassword;
    QCheckBox* cbOldPasswordShow;
    QCheckBox* cbNewPasswordShow;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    bool result = false;
};

extern FormHolder<TfChangePassword> fChangePassword;
