#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QProgressBar;
class QPushButton;

// The modal progress window of a picture travelling between the client and the server's picture
// store. The transfer handler moves the bar and closes the window. One instance, built the first
// time it is used and kept until exit.
class TfSendImageProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfSendImageProgress(QWidget* parent = nullptr);
    ~TfSendImageProgress() override;

    // Blocks until the window closes; then Completed tells whether the transfer finished.
    void Execute(QWidget* parent, bool upload);
    // Sets the bar to the share transferred, in per cent (fraction cut off).
    void SetProgress(qint64 done, qint64 total);
    // The transfer's end: completed or not, the window closes.
    void Finish(bool completed);
    // The connection ended during the transfer: the window closes, not completed.
    void ConnectionLost();
    void ApplyLanguage();

    QProgressBar* pbSending;
    QPushButton* btCancel;
    bool Completed = false;

protected:
    void showEvent(QShowEvent* event) override;
};

extern FormHolder<TfSendImageProgress> fSendImageProgress;
