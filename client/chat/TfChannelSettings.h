#pragma once
#include <QDialog>

// The per-channel local settings. One instance, created at start-up in the fixed form order and kept until exit.
class TfChannelSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfChannelSettings(QWidget* parent = nullptr);
    ~TfChannelSettings() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfChannelSettings* fChannelSettings;
