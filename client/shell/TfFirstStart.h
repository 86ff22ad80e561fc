#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QCheckBox;
class hvLinks;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

// The first-start network settings: the server address and, optionally, a SOCKS5 proxy with its
// login. Shown once, modally, when no server address is set; closing it without OK ends the
// program. One instance, built the first time it is used and kept until exit.
class TfFirstStart : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfFirstStart(hvLinks* links, QWidget* parent = nullptr);
    ~TfFirstStart() override;

    void UpdateProxyPanel();
    void UpdateProxyAuthFields();
    void UpdateOkButton();
    static QString fWrapString(const QString& text, int n);
    void ApplyLanguage();
    // Lays the dialog out at its design sizes, grown where a text needs more room in the
    // desktop's font than the design allowed.
    void FitTexts();

    void eAddressChange();
    void btOKClick();
    void cbShowPasswordClick();
    // The mouse came onto the address field (the hint follows once it stayed there for the hint's
    // delay) or left it (the hint goes).
    void eAddressMouseEnter();
    void eAddressMouseLeave();

    QLabel* lbAddress;
    QLineEdit* eAddress;
    QCheckBox* cbProxyEnabled;
    QGroupBox* gbProxySetup;
    QLabel* lbProxyAddress;
    QLineEdit* eProxyAddress;
    QLabel* lbPort2;
    QSpinBox* seProxyPort;
    QCheckBox* cbProxyAuthentication;
    QLabel* lbProxyLogin;
    QLineEdit* eProxyLogin;
    QLabel* lbProxyPassword;
    QLineEdit* eProxyPassword;
    QCheckBox* cbShowPassword;
    QPushButton* btOK;
    QString bhServerAddressText;
    // The hint's delay: 200 ms on the field before the hint shows.
    QTimer* bhServerAddressDelay;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
};

// Set once OK has stored the settings; the dialog is shown at most once per run.
extern bool FirstStartAccepted;
extern FormHolder<TfFirstStart> fFirstStart;
