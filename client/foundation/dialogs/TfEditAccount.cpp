#include "client/foundation/dialogs/TfEditAccount.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/text/NameRules.h"
#include "client/parts/MainForm.h"
#include "client/foundation/dialogs/hvAccountCombo.h"
#include "client/parts/FormFacts.h"

FORM_GLOBAL(TfEditAccount, fEditAccount);


TfEditAccount::TfEditAccount(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fEditAccount"));
    setFixedSize(225, 70);
    CreateConfirmCancel(this, btAdd, btCancel, 62, 40);
    connect(btAdd, &QPushButton::clicked, this, [this] {
        confirmed = true;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    ApplyLanguage();
}

void TfEditAccount::ApplyLanguage() {
    setWindowTitle(LangString(QStringLiteral("General"), 1));
    btAdd->setText(LangString(QStringLiteral("Buttons"), 40));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

TfEditAccount::~TfEditAccount() {
    if (fEditAccount == this) fEditAccount = nullptr;
}

bool TfEditAccount::Execute(QString& name, QWidget* parent) {
    AdoptCaller(this, parent);
    const double s = CurrentScreenScale();
    AccountCombo = new hvAccountCombo(this);
    AccountCombo->setGeometry(int(8 * s), int(8 * s), width() - int(16 * s), 21);
    setTabOrder(AccountCombo, btAdd);
    connect(AccountCombo, &QComboBox::editTextChanged, this, [this] { NameChange(); });
    confirmed = false;
    AccountCombo->clear();
    AccountCombo->setEditText(QString());
    UpdateAddButton();
    exec();
    name = NormaliseNick(AccountCombo->currentText(), true);
    delete AccountCombo;
    AccountCombo = nullptr;
    return confirmed;
}

void TfEditAccount::UpdateAddButton() { btAdd->setEnabled(AccountCombo && IsValidNick(AccountCombo->currentText())); }

void TfEditAccount::NameChange() { UpdateAddButton(); }

void TfEditAccount::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (AccountCombo && AccountCombo->isVisible()) AccountCombo->setFocus();
}

void TfEditAccount::keyPressEvent(QKeyEvent* event) {
    if (!HandleConfirmCancelKeys(event, btAdd, btCancel)) QDialog::keyPressEvent(event);
}
