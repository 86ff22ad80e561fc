#pragma once
#include <QDialog>

// The channel rename dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfRenameChannel : public QDialog {
    Q_OBJECT
public:
    explicit TfRenameChannel(QWidget* parent = nullptr);
    ~TfRenameChannel() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfRenameChannel* fRenameChannel;
