#include "client/foundation/dialogs/TfAddState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/DialogButtons.h"

FORM_GLOBAL(TfAddState, fAddState);

TfAddState::TfAddState(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fAddState"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(283, 173);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 4, 267, 50);
    eState = new QLineEdit(GroupBox1);
    eState->setGeometry(8, 20, 251, 21);
    eState->setMaxLength(64);
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(8, 58, 267, 78);
    cbSoundsDisable = new QCheckBox(GroupBox2);
    cbSoundsDisable->setGeometry(8, 18, 251, 17);
    cbMesImportanceDisable = new QCheckBox(GroupBox2);
    cbMesImportanceDisable->setGeometry(8, 36, 251, 17);
    cbTrayPopupMessagesDisable = new QCheckBox(GroupBox2);
    cbTrayPopupMessagesDisable->setGeometry(8, 54, 251, 17);
    CreateConfirmCancel(this, btOK, btCancel, 119, 142);
    connect(eState, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString clean = NormaliseStateText(t);
        if (clean != t) {
            const int caret = eState->cursorPosition();
            const QSignalBlocker block(eState);
            eState->setText(clean);
            eState->setCursorPosition(qMin(caret, clean.size()));
        }
    });
    connect(btOK, &QPushButton::clicked, this, [this] {
        eState->setText(TrimBlanksAndControls(eState->text()));
        confirmed = true;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] { close(); });
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    cbSoundsDisable->setObjectName(QStringLiteral("cbSoundsDisable"));
    cbMesImportanceDisable->setObjectName(QStringLiteral("cbMesImportanceDisable"));
    cbTrayPopupMessagesDisable->setObjectName(QStringLiteral("cbTrayPopupMessagesDisable"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    ApplyLanguage();
}

TfAddState::~TfAddState() {
    if (fAddState == this) fAddState = nullptr;
}

void TfAddState::ApplyLanguage() {
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    setWindowTitle(lang("AddState", 4));
    GroupBox1->setTitle(lang("AddState", 5));
    GroupBox2->setTitle(lang("AddState", 6));
    cbSoundsDisable->setText(lang("AddState", 7));
    cbMesImportanceDisable->setText(lang("AddState", 8));
    cbTrayPopupMessagesDisable->setText(lang("AddState", 9));
    btOK->setText(lang("Buttons", 3));
    btCancel->setText(lang("Buttons", 4));
}

bool TfAddState::Execute() {
    confirmed = false;
    eState->clear();
    cbSoundsDisable->setChecked(false);
    cbMesImportanceDisable->setChecked(false);
    cbTrayPopupMessagesDisable->setChecked(false);
    exec();
    if (eState->text().isEmpty()) return false;
    return confirmed;
}

void TfAddState::closeEvent(QCloseEvent* event) {
    // Closing without OK leaves no text behind.
    if (!confirmed) eState->clear();
    event->accept();
}

void TfAddState::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    eState->setFocus();
}

void TfAddState::keyPressEvent(QKeyEvent* event) {
    if (!HandleConfirmCancelKeys(event, btOK, btCancel)) QDialog::keyPressEvent(event);
}
