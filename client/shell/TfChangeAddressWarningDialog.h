#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The warning before changing the server address. One instance, built the first time it is used and
// kept until exit. Its unlock button becomes usable only after a countdown of 30 seconds.
class TfChangeAddressWarningDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfChangeAddressWarningDialog(QWidget* parent = nullptr);
    ~TfChangeAddressWarningDialog() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    static constexpr int CountdownSeconds = 30;
    // One tick of the countdown (the timer calls it once a second).
    void tmUnlockTimer();
    void btUnlockClick();
    void btCloseClick();

    QLabel* lbWarningText = nullptr;
    QPushButton* btUnlock = nullptr;
    QPushButton* btClose = nullptr;
    QTimer* tmUnlock = nullptr;
    int Countdown = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString UnlockCaption(bool counting) const;
};

extern FormHolder<TfChangeAddressWarningDialog> fChangeAddressWarningDialog;
