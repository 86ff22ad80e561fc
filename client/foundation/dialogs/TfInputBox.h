#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one line of text, optionally masked, optionally with a remembered history of entries.
// One instance, built the first time it is used and kept until exit.
class TfInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfInputBox(QWidget* parent = nullptr);
    ~TfInputBox() override;

    // True when confirmed; the text is then what was typed (not trimmed). With a history file the
    // entry goes to the top of the history, which keeps at most 20 entries.
    bool Execute(const QString& prompt, QString& text, QWidget* parent, const QString& historyFile, bool masked);
    void ApplyLanguage();

    QLabel* lbText;
    QLineEdit* eText;
    QComboBox* cbText;
    QCheckBox* cbShow;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool confirmed = false;
};

extern FormHolder<TfInputBox> fInputBox;
