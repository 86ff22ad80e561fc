#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QWidget>

// The full-screen call view. One instance, created at start-up in the fixed form order and kept until exit.
class TfVideoCallsFullScreen : public QWidget {
    Q_OBJECT
public:
    explicit TfVideoCallsFullScreen(QWidget* parent = nullptr);
    ~TfVideoCallsFullScreen() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern FormHolder<TfVideoCallsFullScreen> fVideoCallsFullScreen;
