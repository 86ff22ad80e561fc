#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

// A question with four answers (Yes, No, Yes to all, No to all) for operations that repeat over
// many items. One instance, built the first time it is used and kept until exit.
class TfCustomDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfCustomDialog(QWidget* parent = nullptr);
    ~TfCustomDialog() override;

    // 0 none (Esc or the close box), 1 Yes, 2 No, 3 Yes to all, 4 No to all.
    int Execute(const QString& question, QWidget* parent);
    // The same question without waiting: the box stays open above the parent while everything
    // else goes on, and Answered reports the answer (as Execute returns it) when it closes.
    void Ask(const QString& question, QWidget* parent);
    // Takes an open question away unanswered: Answered is not reported for it.
    void Withdraw();
    // Whether a question asked with Ask is open.
    bool Asking() const { return asking_; }
    void ApplyLanguage();

    QWidget* pBackground;
    QLabel* lbText;
    QPushButton* btYes;
    QPushButton* btNo;
    QPushButton* btYesToAll;
    QPushButton* btNoToAll;

signals:
    void Answered(int answer);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(int value);
    void prepare(const QString& question, QWidget* parent);
    int answer_ = 0;
    bool asking_ = false;
};

extern FormHolder<TfCustomDialog> fCustomDialog;
