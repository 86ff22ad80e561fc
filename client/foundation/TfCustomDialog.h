#pragma once
#include <QDialog>

// The Yes / No / Yes to all / No to all question box. One instance, created at start-up in the fixed form order and kept until exit.
class TfCustomDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfCustomDialog(QWidget* parent = nullptr);
    ~TfCustomDialog() override;
};

extern TfCustomDialog* fCustomDialog;
