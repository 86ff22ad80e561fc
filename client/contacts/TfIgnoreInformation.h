#pragma once
#include <QDialog>

// The information window about ignoring. One instance, created at start-up in the fixed form order and kept until exit.
class TfIgnoreInformation : public QDialog {
    Q_OBJECT
public:
    explicit TfIgnoreInformation(QWidget* parent = nullptr);
    ~TfIgnoreInformation() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfIgnoreInformation* fIgnoreInformation;
