#pragma once
#include <QDialog>

// The profile photo editor. One instance, created at start-up in the fixed form order and kept until exit.
class TfUserPhotoAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit TfUserPhotoAdvanced(QWidget* parent = nullptr);
    ~TfUserPhotoAdvanced() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfUserPhotoAdvanced* fUserPhotoAdvanced;
