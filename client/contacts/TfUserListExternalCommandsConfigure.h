#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The three external commands of the user context menu: a caption and a command line each. One
// instance, built the first time it is used and kept until exit.
class TfUserListExternalCommandsConfigure : public QDialog {
    Q_OBJECT
public:
    explicit TfUserListExternalCommandsConfigure(QWidget* parent = nullptr);
    ~TfUserListExternalCommandsConfigure() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Modal; on OK the six texts are stored and saved. True when closed with OK.
    bool Execute(QWidget* owner = nullptr);
    void btOKClick();
    void btCancelClick();

    QGroupBox* gbInformation;
    QLabel* lbInformation;
    QLabel* lbCaption;
    QLabel* lbCommand;
    QLineEdit* eocn[3];
    QLineEdit* eoc[3];
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool accepted = false;
};

extern FormHolder<TfUserListExternalCommandsConfigure> fUserListExternalCommandsConfigure;
