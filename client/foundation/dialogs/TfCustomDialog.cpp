#include "client/foundation/dialogs/TfCustomDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>

#include "client/language/LangString.h"
#include "client/foundation/dialogs/DialogButtons.h"

FORM_GLOBAL(TfCustomDialog, fCustomDialog);

TfCustomDialog::TfCustomDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fCustomDialog"));
    setWindowTitle(QStringLiteral("Halvenor"));
    setFixedSize(594, 170);
    pBackground = new QWidget(this);
    pBackground->setGeometry(0, 0, 594, 129);
    pBackground->setAutoFillBackground(true);
    QPalette pal = pBackground->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pBackground->setPalette(pal);
    lbText = new QLabel(pBackground);
    lbText->setGeometry(7, 7, 594 - 14, 129 - 14);
    lbText->setWordWrap(true);
    lbText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    lbText->setFont(f);
    // The question names files from elsewhere: shown as it is, never as rich text.
    lbText->setTextFormat(Qt::PlainText);
    btYes = new QPushButton(this);
    btYes->setGeometry(88, 137, 100, 25);
    btNo = new QPushButton(this);
    btNo->setGeometry(194, 137, 100, 25);
    btYesToAll = new QPushButton(this);
    btYesToAll->setGeometry(300, 137, 100, 25);
    btNoToAll = new QPushButton(this);
    btNoToAll->setGeometry(406, 137, 100, 25);
    connect(btYes, &QPushButton::clicked, this, [this] { answer(1); });
    connect(btNo, &QPushButton::clicked, this, [this] { answer(2); });
    connect(btYesToAll, &QPushButton::clicked, this, [this] { answer(3); });
    connect(btNoToAll, &QPushButton::clicked, this, [this] { answer(4); });
    btYes->setObjectName(QStringLiteral("btYes"));
    btNo->setObjectName(QStringLiteral("btNo"));
    btYesToAll->setObjectName(QStringLiteral("btYesToAll"));
    btNoToAll->setObjectName(QStringLiteral("btNoToAll"));
    // Enter keeps what is there: only a button the user chose changes anything.
    btNo->setDefault(true);
    connect(this, &QDialog::finished, this, [this] {
        if (std::exchange(asking_, false))
            emit Answered(answer_);
    });
    ApplyLanguage();
}

TfCustomDialog::~TfCustomDialog() {
    if (fCustomDialog == this) fCustomDialog = nullptr;
}

void TfCustomDialog::ApplyLanguage() {
    const QString b = QStringLiteral("Buttons");
    btYes->setText(LangString(b, 48));
    btNo->setText(LangString(b, 49));
    btYesToAll->setText(LangString(b, 64));
    btNoToAll->setText(LangString(b, 65));
}

void TfCustomDialog::prepare(const QString& question, QWidget* parent) {
    Withdraw();
    AdoptCaller(this, parent);
    lbText->setText(question);
    answer_ = 0;
    btNo->setFocus();
}

int TfCustomDialog::Execute(const QString& question, QWidget* parent) {
    prepare(question, parent);
    setWindowModality(Qt::ApplicationModal);
    exec();
    return answer_;
}

void TfCustomDialog::Ask(const QString& question, QWidget* parent) {
    prepare(question, parent);
    setWindowModality(Qt::NonModal);
    asking_ = true;
    show();
    raise();
    btNo->setFocus();
}

void TfCustomDialog::Withdraw() {
    asking_ = false;
    if (isVisible())
        reject();
}

void TfCustomDialog::answer(int value) {
    answer_ = value;
    accept();
}

void TfCustomDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
