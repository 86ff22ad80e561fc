#pragma once
#include <QDialog>

// The first-start network settings. One instance, created at start-up in the fixed form order and kept until exit.
class TfFirstStart : public QDialog {
    Q_OBJECT
public:
    explicit TfFirstStart(QWidget* parent = nullptr);
    ~TfFirstStart() override;
};

extern TfFirstStart* fFirstStart;
