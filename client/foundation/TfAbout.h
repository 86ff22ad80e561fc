#pragma once
#include <QDialog>

// The about box. One instance, created at start-up in the fixed form order and kept until exit.
class TfAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);
    ~TfAbout() override;
};

extern TfAbout* fAbout;
