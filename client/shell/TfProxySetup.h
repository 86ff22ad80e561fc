#pragma once
#include <QDialog>

// The SOCKS 5 proxy settings. One instance, created at start-up in the fixed form order and kept until exit.
class TfProxySetup : public QDialog {
    Q_OBJECT
public:
    explicit TfProxySetup(QWidget* parent = nullptr);
    ~TfProxySetup() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfProxySetup* fProxySetup;
