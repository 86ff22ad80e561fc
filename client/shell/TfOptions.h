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
    // Enables every control that enforced settings can lock; the dialog then disables the
    // controls named in the session's locks (SessionPart::Enforced().LockedControls).
    void EnableAllSettings();
};

extern TfOptions* fOptions;
