#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QLabel;

// The password prompt of a saved account, with an offer to remember the password. One instance,
// built the first time it is used and kept until exit.
class TfInputPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfInputPassword(QWidget* parent = nullptr);
    ~TfInputPassword() override;

    // Modal prompt above the owner; true when confirmed. With the save box shown and ticked the
    // digest is stored with the saved account at that index.
    bool Execute(int accountIndex, bool maySave, QWidget* owner);
    QString PasswordText() const;
    bool SavePasswordTicked() const;
    void ApplyLanguage();

    QLabel* lbPassword;
    QLineEdit* ePassword;
    QCheckBox* cbShowPassword;
    QCheckBox* cbSavePassword;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool confirmed = false;
};

extern FormHolder<TfInputPassword> fInputPassword;
