#pragma once
#include <QDialog>

// The ban and restriction editor. One instance, created at start-up in the fixed form order and kept until exit.
class TfAddRestriction : public QDialog {
    Q_OBJECT
public:
    explicit TfAddRestriction(QWidget* parent = nullptr);
    ~TfAddRestriction() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfAddRestriction* fAddRestriction;
