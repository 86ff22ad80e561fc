#include "client/shell/TfOptions.h"
#include <QTimer>

TfOptions* fOptions = nullptr;

TfOptions::TfOptions(QWidget* parent) : QDialog(parent)
{
    tmOptionsTrayIconsBlink = new QTimer(this);
    tmOptionsTrayIconsBlink->setInterval(500);
    connect(tmOptionsTrayIconsBlink, &QTimer::timeout, this, &TfOptions::tmOptionsTrayIconsBlinkTimer);
}

TfOptions::~TfOptions()
{
    if (fOptions == this)
        fOptions = nullptr;
}

void TfOptions::ApplyLanguage()
{
    // Waits for the form's controls.
}

void TfOptions::EnableAllSettings()
{
    // Waits for the options dialog's controls.
}

void TfOptions::tmOptionsTrayIconsBlinkTimer()
{
    // The taskbar page's previews draw from this phase when they exist.
    TrayIconsBlinkPhase = !TrayIconsBlinkPhase;
}
