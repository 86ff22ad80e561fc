/*
 * Runs a modal dialog around a single line of text. Execute loads the current topic and blocks in
 * exec, and its answer is the confirmed flag, which only btOKClick sets, once its checks have
 * passed. A refused topic leaves the dialog open with the text untouched, while cancelling closes
 * it with the flag still false.
 */
#include "client/chat/TfChangeTopic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/accounts/hvAccounts.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/parts/ChatLines.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfChangeTopic, fChangeTopic);

TfChangeTopic::TfChangeTopic(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links) {
    setObjectName(QStringLiteral("fChangeTopic"));
    setFixedSize(400, 85);
    lbEdit = new QLabel(this);
    lbEdit->setTextFormat(Qt::PlainText);
    lbEdit->setGeometry(8, 6, 384, 17);
    Edit = new QLineEdit(this);
    Edit->setGeometry(8, 24, 384, 21);
    // The limit also cuts text set by code: a topic of 300 characters is shown, and handed back,
    // as its first 250.
    Edit->setMaxLength(250);
    lbEdit->setBuddy(Edit);
    // This creates both buttons, so the connections and ApplyLanguage have to come after it.
    CreateConfirmCancel(this, btOK, btCancel, 236, 56, 21);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    ApplyLanguage();
}

void TfChangeTopic::ApplyLanguage() {
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

TfChangeTopic::~TfChangeTopic() {
    if (fChangeTopic == this) fChangeTopic = nullptr;
}

bool TfChangeTopic::Execute(const QString& currentTopic, QWidget* parent, QString& newTopic) {
    AdoptCaller(this, parent);
    Edit->setText(currentTopic);
    // The dialog is reused, so a confirmation from an earlier run must not survive into a
    // cancelled one.
    confirmed = false;
    exec();
    newTopic = Edit->text();
    return confirmed;
}

void TfChangeTopic::btOKClick() {
    // A true result stops the confirmation here. Without links there is nothing to ask and the
    // check is skipped.
    if (links_ && ChatLinesOf(*links_).CheckActionRate(0)) return;
    const quint8 limit = sServerOptions.RepeatRunMax;
    // Users exempt from the client-side limits (bit 0x80 of the rights) may repeat freely.
    const bool exempt = (Accounts.Rights & 0x80) != 0;
    // A limit of 0 turns the repeat check off for everyone.
    if (limit != 0 && HasRepeatedCharRun(Edit->text(), limit, exempt)) {
        ShowMessageBox(ReplaceFirst(LangString(QStringLiteral("System"), 30),
                                                  QStringLiteral("%COUNT%"), QString::number(limit)),
                            3, 0);
        return;
    }
    confirmed = true;
    accept();
}

void TfChangeTopic::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Title and caption are read at each showing, whereas ApplyLanguage covers only the buttons.
    setWindowTitle(LangString(QStringLiteral("Topic"), 0));
    lbEdit->setText(LangString(QStringLiteral("Topic"), 3));
    Edit->setCursorPosition(Edit->text().size());
    Edit->selectAll();
    Edit->setFocus();
}

void TfChangeTopic::keyPressEvent(QKeyEvent* event) {
    if (!HandleConfirmCancelKeys(event, btOK, btCancel)) QDialog::keyPressEvent(event);
}
