#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class hvLinks;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new channel topic. One instance, built the first time it is used and kept until exit.
class TfChangeTopic : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfChangeTopic(hvLinks* links, QWidget* parent = nullptr);
    ~TfChangeTopic() override;

    // True when confirmed; newTopic always receives the edit's text.
    bool Execute(const QString& currentTopic, QWidget* parent, QString& newTopic);
    void btOKClick();
    void ApplyLanguage();

    QLabel* lbEdit;
    QLineEdit* Edit;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    bool confirmed = false;
};

extern FormHolder<TfChangeTopic> fChangeTopic;
