#pragma once
#include <QWidget>

// The file-transfer window. One instance, created at start-up in the fixed form order and kept until exit.
class TfFilesTransfer : public QWidget {
    Q_OBJECT
public:
    explicit TfFilesTransfer(QWidget* parent = nullptr);
    ~TfFilesTransfer() override;
};

extern TfFilesTransfer* fFilesTransfer;
