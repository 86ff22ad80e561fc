#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

#include "client/shell/NetworkSettings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The SOCKS 5 proxy settings. One instance, built the first time it is used and kept until exit.
// Its controls hold the pending proxy values between showings: the settings dialog fills them when
// it opens and takes them back on Apply.
class TfProxySetup : public QDialog {
    Q_OBJECT
public:
    explicit TfProxySetup(QWidget* parent = nullptr);
    ~TfProxySetup() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Shows the dialog modally; true when it was closed with OK. Any other way of closing puts
    // the controls back to what they held before.
    bool Execute();
    void UpdateProxyAuthFields();
    // The controls from a proxy record, and the controls as a record with the given switch.
    void FillFrom(const sProxySettings& proxy);
    sProxySettings Values(bool enabled) const;
    // The address with surrounding blanks removed.
    QString Address() const;

    void btOKClick();
    void btCancelClick();
    void cbShowPasswordClick();
    void eProxyAddressChange();

    QGroupBox* gbAddress = nullptr;
    QGroupBox* gbPort = nullptr;
    QGroupBox* gbAuthentication = nullptr;
    QLineEdit* eProxyAddress = nullptr;
    QSpinBox* seProxyPort = nullptr;
    QCheckBox* cbProxyAuthentication = nullptr;
    QLineEdit* eProxyLogin = nullptr;
    QLabel* eProxyLoginLabel = nullptr;
    QLineEdit* eProxyPassword = nullptr;
    QLabel* eProxyPasswordLabel = nullptr;
    QCheckBox* cbShowPassword = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    bool OkPressed = false;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern FormHolder<TfProxySetup> fProxySetup;
