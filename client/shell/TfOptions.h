#pragma once
#include <QDialog>

// The settings dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfOptions(QWidget* parent = nullptr);
    ~TfOptions() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfOptions* fOptions;
