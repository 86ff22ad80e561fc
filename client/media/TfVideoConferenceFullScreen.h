#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QWidget>

// The full-screen conference view. One instance, created at start-up in the fixed form order and kept until exit.
class TfVideoConferenceFullScreen : public QWidget {
    Q_OBJECT
public:
    explicit TfVideoConferenceFullScreen(QWidget* parent = nullptr);
    ~TfVideoConferenceFullScreen() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern FormHolder<TfVideoConferenceFullScreen> fVideoConferenceFullScreen;
