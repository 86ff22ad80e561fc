/*
 * Runs a small modal dialog that collects the old and the new password and tells the caller
 * whether to go on. Execute resets the window, runs it and returns a flag that btOKClick raises
 * only while the server link is connected. The typed texts stay in the two fields after the dialog
 * closes, so the caller can read them until the next Execute clears them. Because one window
 * serves repeated runs, the reset has to come before each showing.
 */
#include "client/accounts/TfChangePassword.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/TextRoom.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/FileHelpers.h"
#include "platform/IniFile.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfChangePassword, fChangePassword);

TfChangePassword::TfChangePassword(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links) {
    setObjectName(QStringLiteral("fChangePassword"));
    setFixedSize(345, 123);
    lbOldPassword = new QLabel(this);
    lbOldPassword->setTextFormat(Qt::PlainText);
    lbOldPassword->setGeometry(8, 12, 110, 17);
    eOldPassword = new QLineEdit(this);
    eOldPassword->setGeometry(120, 10, 130, 21);
    cbOldPasswordShow = new QCheckBox(this);
    cbOldPasswordShow->setGeometry(258, 12, 80, 17);
    lbNewPassword = new QLabel(this);
    lbNewPassword->setTextFormat(Qt::PlainText);
    lbNewPassword->setGeometry(8, 44, 110, 17);
    eNewPassword = new QLineEdit(this);
    eNewPassword->setGeometry(120, 42, 130, 21);
    cbNewPasswordShow = new QCheckBox(this);
    cbNewPasswordShow->setGeometry(258, 44, 80, 17);
    // A & in the caption makes a shortcut key that moves the focus to the buddy field. QLabel
    // offers this for plain text only, which the labels are set to above.
    lbOldPassword->setBuddy(eOldPassword);
    lbNewPassword->setBuddy(eNewPassword);
    CreateConfirmCancel(this, btOK, btCancel, 181, 90);
    BindShowText(cbOldPasswordShow, eOldPassword);
    BindShowText(cbNewPasswordShow, eNewPassword);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    eOldPassword->setObjectName(QStringLiteral("eOldPassword"));
    eNewPassword->setObjectName(QStringLiteral("eNewPassword"));
    cbOldPasswordShow->setObjectName(QStringLiteral("cbOldPasswordShow"));
    cbNewPasswordShow->setObjectName(QStringLiteral("cbNewPasswordShow"));
    // Comes last because it measures and moves the check boxes and buttons, which must exist by
    // then.
    ApplyLanguage();
}

TfChangePassword::~TfChangePassword() {
    // The global is emptied only when it holds this very window, so destroying another instance
    // leaves it alone.
    if (fChangePassword == this) fChangePassword = nullptr;
}

void TfChangePassword::ApplyLanguage() {
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    setWindowTitle(lang("Authorisation", 12));
    lbOldPassword->setText(lang("Password", 4));
    lbNewPassword->setText(lang("Password", 5));
    cbOldPasswordShow->setText(lang("Password", 2));
    cbNewPasswordShow->setText(lang("Password", 2));
    btOK->setText(lang("Buttons", 3));
    btCancel->setText(lang("Buttons", 4));
    // The design's sizes are the least; a wider "show" caption widens its boxes and the window,
    // and the buttons keep their place at the right edge.
    const int shows = qMax(80, qMax(textroom::TextWidth(cbOldPasswordShow), textroom::TextWidth(cbNewPasswordShow)));
    for (QCheckBox* box : {cbOldPasswordShow, cbNewPasswordShow})
        box->resize(shows, box->height());
    // 258 + 80 + 7 gives the design's 345. A caption that needs 120 pixels gives 385, which puts
    // OK at 221 and Cancel at 302.
    const int width = qMax(345, cbOldPasswordShow->x() + shows + 7);
    setFixedSize(width, 123);
    btOK->move(width - 345 + 181, btOK->y());
    btCancel->move(btOK->x() + 81, btCancel->y());
}

bool TfChangePassword::Execute(QWidget* owner) {
    AdoptCaller(this, owner);
    eOldPassword->clear();
    eNewPassword->clear();
    cbOldPasswordShow->setChecked(false);
    cbNewPasswordShow->setChecked(false);
    // Set by hand as well: a box that was already unticked sends no toggled signal, so unticking
    // alone cannot be relied on to hide the text.
    eOldPassword->setEchoMode(QLineEdit::Password);
    eNewPassword->setEchoMode(QLineEdit::Password);
    // Reset before the event loop starts, so closing the window in any way other than an accepted
    // OK returns false.
    result = false;
    exec();
    return result;
}

void TfChangePassword::btOKClick() {
    if (links_ && ServerLinkOf(*links_).IsConnected()) {
        result = true;
        accept();
        return;
    }
    // Without links or a connection the dialog stays open with its texts, so the user can press OK
    // again later.
    ShowMessageBox(LangString(QStringLiteral("System"), 9), 3, 0);
}

void TfChangePassword::btCancelClick() {
    result = false;
    reject();
}

void TfChangePassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at each showing, so a reused window starts in the first field and not where the focus
    // was left.
    eOldPassword->setFocus();
}

void TfChangePassword::keyPressEvent(QKeyEvent* event) {
    if (HandleCancelKey(event, btCancel)) return;
    QDialog::keyPressEvent(event);
}
