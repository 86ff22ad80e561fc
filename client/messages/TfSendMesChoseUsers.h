#pragma once
#include <QDialog>

// The recipient chooser. One instance, created at start-up in the fixed form order and kept until exit.
class TfSendMesChoseUsers : public QDialog {
    Q_OBJECT
public:
    explicit TfSendMesChoseUsers(QWidget* parent = nullptr);
    ~TfSendMesChoseUsers() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfSendMesChoseUsers* fSendMesChoseUsers;
