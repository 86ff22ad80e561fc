#pragma once
#include <QDialog>

class QTimer;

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
    // Blinks the tray-icon previews of the taskbar page: switched on during start-up and never
    // off, it ticks every 500 ms whether the dialog is shown or not.
    QTimer* tmOptionsTrayIconsBlink = nullptr;
    void tmOptionsTrayIconsBlinkTimer();
    // The previews show their icon in this phase and are blank in the other.
    bool TrayIconsBlinkPhase = true;
};

extern TfOptions* fOptions;
