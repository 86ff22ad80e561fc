#pragma once
#include <QDialog>

// The own profile editor. One instance, created at start-up in the fixed form order and kept until exit.
class TfSetupProfiles : public QDialog {
    Q_OBJECT
public:
    explicit TfSetupProfiles(QWidget* parent = nullptr);
    ~TfSetupProfiles() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfSetupProfiles* fSetupProfiles;
