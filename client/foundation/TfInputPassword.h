#pragma once
#include <QDialog>

// The password prompt. One instance, created at start-up in the fixed form order and kept until exit.
class TfInputPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfInputPassword(QWidget* parent = nullptr);
    ~TfInputPassword() override;
};

extern TfInputPassword* fInputPassword;
