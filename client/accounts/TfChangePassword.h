#pragma once
#include <QDialog>

// The dialog that changes the own password. One instance, created at start-up in the fixed form order and kept until exit.
class TfChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfChangePassword(QWidget* parent = nullptr);
    ~TfChangePassword() override;
};

extern TfChangePassword* fChangePassword;
