#pragma once
#include <QDialog>

// The insert-link dialog. One instance, created at start-up in the fixed form order and kept until exit.
class TfAddLink : public QDialog {
    Q_OBJECT
public:
    explicit TfAddLink(QWidget* parent = nullptr);
    ~TfAddLink() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfAddLink* fAddLink;
