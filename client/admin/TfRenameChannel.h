#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class hvDataGet;
class hvLinks;

// The channel rename dialog: sends the new name and waits for the server's answer. One instance,
// built the first time it is used and kept until exit.
class TfRenameChannel : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfRenameChannel(hvLinks* links, QWidget* parent = nullptr);
    ~TfRenameChannel() override;

    // Sets the texts of the controls from the loaded language file.

    // Shows the dialog for a channel and returns when it closes.
    void Open(const QString& oldName, QWidget* popupParent);
    // Prepares and shows the dialog without waiting for it to close.
    void ShowFor(const QString& oldName, QWidget* popupParent);
    void HandleReply(hvDataGet& data);
    void eChanNameChange();
    void btOKClick();

    QLineEdit* eChanName = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QLabel* lbWait = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
};

extern FormHolder<TfRenameChannel> fRenameChannel;
// The name the rename dialog was opened for.
extern QString RenameOldName;
