#pragma once
#include <QDialog>

// The new presence-state text. One instance, created at start-up in the fixed form order and kept until exit.
class TfAddState : public QDialog {
    Q_OBJECT
public:
    explicit TfAddState(QWidget* parent = nullptr);
    ~TfAddState() override;
};

extern TfAddState* fAddState;
