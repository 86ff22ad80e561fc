#pragma once
#include <QDialog>

// The update checker. One instance, created at start-up in the fixed form order and kept until exit.
class TfCheckForUpdates : public QDialog {
    Q_OBJECT
public:
    explicit TfCheckForUpdates(QWidget* parent = nullptr);
    ~TfCheckForUpdates() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfCheckForUpdates* fCheckForUpdates;
