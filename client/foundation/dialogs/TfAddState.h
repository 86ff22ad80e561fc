#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks for a new presence state: its text and whether sounds, important messages and tray popups
// are off in it. One instance, built the first time it is used and kept until exit.
class TfAddState : public QDialog {
    Q_OBJECT
public:
    explicit TfAddState(QWidget* parent = nullptr);
    ~TfAddState() override;

    // True when confirmed with a non-empty text; the caller then reads eState and the boxes.
    bool Execute();
    void ApplyLanguage();

    QGroupBox* GroupBox1;
    QLineEdit* eState;
    QGroupBox* GroupBox2;
    QCheckBox* cbSoundsDisable;
    QCheckBox* cbMesImportanceDisable;
    QCheckBox* cbTrayPopupMessagesDisable;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool confirmed = false;
};

extern FormHolder<TfAddState> fAddState;
