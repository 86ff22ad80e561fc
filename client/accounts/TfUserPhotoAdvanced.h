#pragma once
#include <QDialog>

// The profile photo editor. One instance, created at start-up in the fixed form order and kept until exit.
class TfUserPhotoAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit TfUserPhotoAdvanced(QWidget* parent = nullptr);
    ~TfUserPhotoAdvanced() override;
};

extern TfUserPhotoAdvanced* fUserPhotoAdvanced;
