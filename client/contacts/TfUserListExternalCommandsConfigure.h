#pragma once
#include <QDialog>

// The external commands of the user-list menu. One instance, created at start-up in the fixed form order and kept until exit.
class TfUserListExternalCommandsConfigure : public QDialog {
    Q_OBJECT
public:
    explicit TfUserListExternalCommandsConfigure(QWidget* parent = nullptr);
    ~TfUserListExternalCommandsConfigure() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfUserListExternalCommandsConfigure* fUserListExternalCommandsConfigure;
