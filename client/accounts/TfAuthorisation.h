#pragma once
#include <QDialog>

// The login and registration dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfAuthorisation : public QDialog {
    Q_OBJECT
public:
    explicit TfAuthorisation(QWidget* parent = nullptr);
    ~TfAuthorisation() override;
};

extern TfAuthorisation* fAuthorisation;
