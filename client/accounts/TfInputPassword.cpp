/*
 * Asks for an account's password in a modal dialog and, if the user wishes, stores its MD5 digest
 * with the saved account. Execute resets the reused window, runs it and saves only after a
 * confirmed close. PasswordText and SavePasswordTicked read the controls, which keep their state
 * after the dialog closes and until the next Execute.
 */
#include "client/accounts/TfInputPassword.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/accounts/hvAccounts.h"

FORM_GLOBAL(TfInputPassword, fInputPassword);

TfInputPassword::TfInputPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fInputPassword"));
    setFixedSize(314, 120);
    lbPassword = new QLabel(this);
    lbPassword->setTextFormat(Qt::PlainText);
    lbPassword->setGeometry(8, 8, 298, 17);
    ePassword = new QLineEdit(this);
    ePassword->setGeometry(8, 26, 298, 21);
    ePassword->setEchoMode(QLineEdit::Password);
    lbPassword->setBuddy(ePassword);
    cbShowPassword = new QCheckBox(this);
    cbShowPassword->setGeometry(8, 54, 298, 17);
    cbSavePassword = new QCheckBox(this);
    cbSavePassword->setGeometry(8, 74, 298, 17);
    CreateConfirmCancel(this, btOK, btCancel, 150, 92);
    BindShowText(cbShowPassword, ePassword);
    connect(btOK, &QPushButton::clicked, this, [this] {
        // Set before accept() ends the event loop in Execute; Cancel and other ways of closing
        // leave it false.
        confirmed = true;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Enter in the password field confirms.
    connect(ePassword, &QLineEdit::returnPressed, btOK, &QPushButton::click);
    cbSavePassword->setObjectName(QStringLiteral("cbSavePassword"));
    cbShowPassword->setObjectName(QStringLiteral("cbShowPassword"));
    ePassword->setObjectName(QStringLiteral("ePassword"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    ApplyLanguage();
}

TfInputPassword::~TfInputPassword() {
    if (fInputPassword == this) fInputPassword = nullptr;
}

void TfInputPassword::ApplyLanguage() {
    setWindowTitle(LangString(QStringLiteral("Password"), 0));
    lbPassword->setText(LangString(QStringLiteral("Password"), 1));
    cbShowPassword->setText(LangString(QStringLiteral("Password"), 2));
    cbSavePassword->setText(LangString(QStringLiteral("Password"), 3));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

bool TfInputPassword::Execute(int accountIndex, bool maySave, QWidget* owner) {
    confirmed = false;
    AdoptCaller(this, owner);
    cbSavePassword->setVisible(maySave);
    cbSavePassword->setChecked(false);
    ePassword->clear();
    cbShowPassword->setChecked(false);
    // Unticking an already unticked box sends no signal, so the hidden mode is set directly.
    ePassword->setEchoMode(QLineEdit::Password);
    exec();
    // The index is checked after the dialog has closed, against the count at that moment. With
    // three accounts 0 to 2 are stored; -1 or 3 skips the saving, yet the prompt still returns
    // true.
    if (confirmed && maySave && cbSavePassword->isChecked() && accountIndex >= 0 && accountIndex < Accounts.Count)
        Accounts.SetPassword(Accounts.SavedAccounts[accountIndex].Login, MD5Hex(ePassword->text()), true);
    return confirmed;
}

QString TfInputPassword::PasswordText() const { return ePassword->text(); }

// isVisibleTo asks whether the box would show if the dialog did. Plain isVisible would be false
// for every box once the dialog has closed, which is when a caller may ask.
bool TfInputPassword::SavePasswordTicked() const { return cbSavePassword->isVisibleTo(this) && cbSavePassword->isChecked(); }

void TfInputPassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ePassword->setFocus();
}

void TfInputPassword::keyPressEvent(QKeyEvent* event) {
    if (HandleCancelKey(event, btCancel)) return;
    // QLineEdit passes Enter on to the dialog after it has sent returnPressed. Stopping it here
    // keeps QDialog from clicking its default button, for this key as well as for Enter on a check
    // box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();  // only the password field's own Enter confirms
        return;
    }
    QDialog::keyPressEvent(event);
}
