#pragma once
#include <QDialog>

// The dialog that rejects a registration request. One instance, created at start-up in the fixed form order and kept until exit.
class TfProcessAccountActivation : public QDialog {
    Q_OBJECT
public:
    explicit TfProcessAccountActivation(QWidget* parent = nullptr);
    ~TfProcessAccountActivation() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfProcessAccountActivation* fProcessAccountActivation;
