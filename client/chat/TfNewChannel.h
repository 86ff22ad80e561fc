#pragma once
#include <QDialog>

// The new-channel dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfNewChannel : public QDialog {
    Q_OBJECT
public:
    explicit TfNewChannel(QWidget* parent = nullptr);
    ~TfNewChannel() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfNewChannel* fNewChannel;
