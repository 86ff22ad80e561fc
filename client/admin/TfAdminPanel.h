#pragma once
#include <QWidget>

// The administration panel. One instance, created at start-up in the fixed form order and kept until exit.
class TfAdminPanel : public QWidget {
    Q_OBJECT
public:
    explicit TfAdminPanel(QWidget* parent = nullptr);
    ~TfAdminPanel() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfAdminPanel* fAdminPanel;
