#include "client/foundation/dialogs/TfSendImageProgress.h"

#include <QProgressBar>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/dialogs/DialogButtons.h"

FORM_GLOBAL(TfSendImageProgress, fSendImageProgress);

TfSendImageProgress::TfSendImageProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fSendImageProgress"));
    setFixedSize(393, 41);
    pbSending = new QProgressBar(this);
    pbSending->setGeometry(8, 8, 297, 25);
    pbSending->setRange(0, 100);
    btCancel = new QPushButton(this);
    btCancel->setGeometry(311, 8, 75, 25);
    btCancel->setAutoDefault(false);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    ApplyLanguage();
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfSendImageProgress::~TfSendImageProgress() {
    if (fSendImageProgress == this) fSendImageProgress = nullptr;
}

void TfSendImageProgress::Execute(QWidget* parent, bool upload) {
    setWindowTitle(LangString(QStringLiteral("Messages"), upload ? 26 : 27));
    Completed = false;
    AdoptCaller(this, parent);
    pbSending->setValue(0);
    exec();
}

void TfSendImageProgress::SetProgress(qint64 done, qint64 total) {
    if (total <= 0) return;
    const int percent = static_cast<int>(qBound<qint64>(qint64(0), done * 100 / total, qint64(100)));
    if (pbSending->value() != percent) pbSending->setValue(percent);
}

void TfSendImageProgress::Finish(bool completed) {
    Completed = completed;
    if (isVisible()) done(completed ? QDialog::Accepted : QDialog::Rejected);
}

void TfSendImageProgress::showEvent(QShowEvent* event) {
    setResult(0);
    QDialog::showEvent(event);
}

void TfSendImageProgress::ConnectionLost() {
    // A transfer cut short never delivered its picture: the owner must not take it as done.
    Finish(false);
}

void TfSendImageProgress::ApplyLanguage() { btCancel->setText(LangString(QStringLiteral("Buttons"), 4)); }
