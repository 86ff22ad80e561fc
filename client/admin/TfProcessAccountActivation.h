#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The dialog that rejects a registration request: a reason and how long the rejected request is
// kept. One instance, built the first time it is used and kept until exit.
class TfProcessAccountActivation : public QDialog {
    Q_OBJECT
public:
    explicit TfProcessAccountActivation(QWidget* parent = nullptr);
    ~TfProcessAccountActivation() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Shows the dialog modally, starting from 30 days and an empty reason with the account's
    // remembered reasons offered. True for OK; the reason and the period (in days) are set in
    // either case. OK remembers a new reason for the account.
    bool Execute(QString& reason, double& period);

    QGroupBox* gbReason;
    QComboBox* cbeReason;
    QGroupBox* gbExpiryDate;
    QSpinBox* seDays;
    QSpinBox* seHours;
    QSpinBox* seMins;
    QLabel* lbDays;
    QLabel* lbHours;
    QLabel* lbMins;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btOKClick();
    bool m_result = false;
};

extern FormHolder<TfProcessAccountActivation> fProcessAccountActivation;
