#pragma once
#include <QWidget>

// The received personal messages. One instance, created at start-up in the fixed form order and kept until exit.
class TfMessages : public QWidget {
    Q_OBJECT
public:
    explicit TfMessages(QWidget* parent = nullptr);
    ~TfMessages() override;
};

extern TfMessages* fMessages;
