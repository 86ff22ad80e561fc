#pragma once
#include <QDialog>

// The generic input dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfInputBox(QWidget* parent = nullptr);
    ~TfInputBox() override;
};

extern TfInputBox* fInputBox;
