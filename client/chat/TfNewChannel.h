#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The small modal dialog in which a channel name is typed, to create a channel (with its two
// options) or, with the options hidden, to join a hidden channel. The caller sets the caption and
// the layout, shows it and reads the name and the options afterwards; an empty name means the
// dialog was left without OK. One instance, built the first time it is used and kept until exit.
class TfNewChannel : public QDialog {
    Q_OBJECT
public:
    explicit TfNewChannel(QWidget* parent = nullptr);
    ~TfNewChannel() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void FormShow();
    void eChanNameChange();
    void btOKClick();
    void btCancelClick();
    // The two buttons on one row at `top`, and the dialog's height to end a margin below them
    // (the channel list shows the dialog with or without its two check boxes).
    void PlaceButtonsAt(int top);

    QLineEdit* eChanName;
    QCheckBox* cbChannelVisible;
    QCheckBox* cbChannelInviteOnly;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool changing = false;
};

extern FormHolder<TfNewChannel> fNewChannel;
