#pragma once
#include <QDialog>

// The contact group editor. One instance, created at start-up in the fixed form order and kept until exit.
class TfUserGroupsConfigure : public QDialog {
    Q_OBJECT
public:
    explicit TfUserGroupsConfigure(QWidget* parent = nullptr);
    ~TfUserGroupsConfigure() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfUserGroupsConfigure* fUserGroupsConfigure;
