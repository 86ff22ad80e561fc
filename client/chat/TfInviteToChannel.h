#pragma once
#include <QDialog>

// The channel invitation dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfInviteToChannel : public QDialog {
    Q_OBJECT
public:
    explicit TfInviteToChannel(QWidget* parent = nullptr);
    ~TfInviteToChannel() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfInviteToChannel* fInviteToChannel;
