#pragma once
#include <QDialog>

// The files chosen for sending. One instance, created at start-up in the fixed form order and kept until exit.
class TfChoseFiles : public QDialog {
    Q_OBJECT
public:
    explicit TfChoseFiles(QWidget* parent = nullptr);
    ~TfChoseFiles() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfChoseFiles* fChoseFiles;
