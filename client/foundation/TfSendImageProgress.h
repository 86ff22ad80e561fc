#pragma once
#include <QDialog>

// The upload progress window. One instance, created at start-up in the fixed form order and kept until exit.
class TfSendImageProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfSendImageProgress(QWidget* parent = nullptr);
    ~TfSendImageProgress() override;
};

extern TfSendImageProgress* fSendImageProgress;
