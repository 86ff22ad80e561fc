#pragma once
#include <QDialog>

// The one-line text dialog (topic, new name). One instance, created at start-up in the fixed form order and kept until exit.
class TfChangeTopic : public QDialog {
    Q_OBJECT
public:
    explicit TfChangeTopic(QWidget* parent = nullptr);
    ~TfChangeTopic() override;
};

extern TfChangeTopic* fChangeTopic;
