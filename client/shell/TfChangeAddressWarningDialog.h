#pragma once
#include <QDialog>

// The warning before changing the server address. One instance, created at start-up in the fixed form order and kept until exit.
class TfChangeAddressWarningDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfChangeAddressWarningDialog(QWidget* parent = nullptr);
    ~TfChangeAddressWarningDialog() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfChangeAddressWarningDialog* fChangeAddressWarningDialog;
