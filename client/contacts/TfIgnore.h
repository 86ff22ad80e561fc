#pragma once
#include <QDialog>

// The per-user settings and ignore list. One instance, created at start-up in the fixed form order and kept until exit.
class TfIgnore : public QDialog {
    Q_OBJECT
public:
    explicit TfIgnore(QWidget* parent = nullptr);
    ~TfIgnore() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfIgnore* fIgnore;
