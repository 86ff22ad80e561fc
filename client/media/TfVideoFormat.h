#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

// The capture and audio device settings. One instance, created at start-up in the fixed form order and kept until exit.
class TfVideoFormat : public QDialog {
    Q_OBJECT
public:
    explicit TfVideoFormat(QWidget* parent = nullptr);
    ~TfVideoFormat() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern FormHolder<TfVideoFormat> fVideoFormat;
