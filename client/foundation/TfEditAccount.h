#pragma once
#include <QDialog>

// The account-name picker. One instance, created at start-up in the fixed form order and kept until exit.
class TfEditAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfEditAccount(QWidget* parent = nullptr);
    ~TfEditAccount() override;
};

extern TfEditAccount* fEditAccount;
