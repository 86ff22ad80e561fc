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
    void ApplyLanguage();

    QWidget* pBackground;
    QLabel* lbText;
    QPushButton* btYes;
    QPushButton* btNo;
    QPushButton* btYesToAll;
    QPushButton* btNoToAll;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(int value);
    int answer_ = 0;
};

extern FormHolder<TfCustomDialog> fCustomDialog;
