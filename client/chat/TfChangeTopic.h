#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new channel topic. One instance, built the first time it is used and kept until exit.
class TfChangeTopic : public QDialog {
    Q_OBJECT
public:
    explicit TfChangeTopic(QWidget* parent = nullptr);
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
    bool confirmed = false;
};

extern FormHolder<TfChangeTopic> fChangeTopic;
