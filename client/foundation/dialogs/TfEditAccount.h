#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QPushButton;
class hvAccountCombo;

// Asks for one account name. One instance, built the first time it is used and kept until exit.
class TfEditAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfEditAccount(QWidget* parent = nullptr);
    ~TfEditAccount() override;

    // True when confirmed; name is the typed name, normalised.
    bool Execute(QString& name, QWidget* parent);
    void UpdateAddButton();
    void NameChange();
    void ApplyLanguage();

    QPushButton* btAdd;
    QPushButton* btCancel;
    // Exists only while Execute runs.
    hvAccountCombo* AccountCombo = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool confirmed = false;
};

extern FormHolder<TfEditAccount> fEditAccount;
