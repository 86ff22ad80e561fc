#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// Which kinds of the user's own traffic another user ignores: the other user's rule summary for the
// user, asked for with packet 203 and answered by the server. One instance, built the first time it
// is used and kept until exit.
class TfIgnoreInformation : public QDialog {
    Q_OBJECT
public:
    explicit TfIgnoreInformation(QWidget* parent = nullptr);
    ~TfIgnoreInformation() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Hides the previous answer and waits for one about this login.
    void AskAbout(const QString& login);
    // An answer: dropped unless it is about the login last asked about.
    void ShowAnswer(const QString& login, int summary);

    QString RequestedName;
    QPlainTextEdit* mIgnoreInformation;
    QPushButton* btClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern FormHolder<TfIgnoreInformation> fIgnoreInformation;
