// The account menu beside each saved account of the login dialog.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/accounts/AccountPackets.h"
#include "client/parts/Links.h"
#include "client/accounts/LoginPart.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfChangePassword.h"
#include "client/accounts/hvAccounts.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/ServerLink.h"
#include "client/accounts/TfInputPassword.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/FileHelpers.h"
#include "platform/IniFile.h"

void TfAuthorisation::AccountMenuButtonClick(int tag) {
    if (tag < 0 || tag > 6 || tag >= Accounts.Count) return;
    MenuAccountLogin = Accounts.SavedAccounts[tag].Login;
    miSavePassword->setChecked(Accounts.SavedAccounts[tag].SavePassword);
    QPushButton* b = AccountMenuButtons[tag];
    pmAccount->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void TfAuthorisation::pmAccountPopup() {
    miSavePassword->setVisible(!Accounts.NoPasswordNeeded);
    miChangePassword->setVisible(!Accounts.NoPasswordNeeded);
}

void TfAuthorisation::miSavePasswordClick() {
    const int i = Accounts.FindAccount(MenuAccountLogin);
    if (i < 0 || !fInputPassword.Get()) return;
    if (!fInputPassword->Execute(i, false, this)) return;
    if (!connected()) {
        showNotConnected();
        return;
    }
    links_->accountPanels().SetAccountServerOpsEnabled(false);
    links_->serverLink().SendPacket(PacketAccountOperation,
                                 BuildRememberPasswordRequest(Accounts.SavedAccounts[i].Login,
                                                              PasswordDigestBytes(fInputPassword->PasswordText()),
                                                              !Accounts.SavedAccounts[i].SavePassword));
}

void TfAuthorisation::miChangePasswordClick() {
    const int i = Accounts.FindAccount(MenuAccountLogin);
    if (i < 0 || !fChangePassword.Get()) return;
    if (!fChangePassword->Execute(this)) return;
    if (!connected()) {
        showNotConnected();
        return;
    }
    links_->accountPanels().SetAccountServerOpsEnabled(false);
    links_->serverLink().SendPacket(PacketAccountOperation,
                                 BuildChangePasswordRequest(Accounts.SavedAccounts[i].Login,
                                                            PasswordDigestBytes(fChangePassword->eOldPassword->text()),
                                                            PasswordDigestBytes(fChangePassword->eNewPassword->text())));
}

void TfAuthorisation::miDeleteFromServerClick() {
    const int i = Accounts.FindAccount(MenuAccountLogin);
    if (i < 0) return;
    QString password;
    if (!Accounts.NoPasswordNeeded) {
        if (!fInputPassword.Get() || !fInputPassword->Execute(i, false, this)) return;
        password = fInputPassword->PasswordText();
    }
    if (!connected()) {
        showNotConnected();
        return;
    }
    links_->loginPart().NoteDeletionRequested(Accounts.SavedAccounts[i].Login);
    links_->serverLink().SendPacket(PacketAccountOperation,
                                 BuildDeleteAccountRequest(Accounts.SavedAccounts[i].Login, PasswordDigestBytes(password)));
    links_->accountPanels().SetAccountServerOpsEnabled(false);
}

void TfAuthorisation::miDeleteFromClientClick() {
    const int i = Accounts.FindAccount(MenuAccountLogin);
    if (i < 0) return;
    const QString question =
        ReplaceFirst(lang("Authorisation", 1), QStringLiteral("%NAME%"), Accounts.SavedAccounts[i].Login);
    if (ShowMessageBox(question, 0, 1) != 6) return;
    if (i == Accounts.CurrentIndex) {
        Accounts.DeleteAccount(i, true);
        if (links_) links_->accountPanels().RebuildAccountsMenu();
        ReconnectNow();
    } else {
        Accounts.DeleteAccount(i, true);
        ShowStartPanel();
        if (links_) links_->accountPanels().RebuildAccountsMenu();
    }
}

void TfAuthorisation::btPassChangePasswordClick() {
    if (!connected()) {
        showNotConnected();
        return;
    }
    if (!fInputPassword.Get() || !fInputPassword->Execute(-1, false, this)) return;
    btPassChangePassword->setEnabled(false);
    links_->serverLink().SendPacket(PacketAccountOperation,
                                 BuildChangePasswordRequest(Accounts.CurrentLogin, PasswordDigestBytes(eUserPassword->text()),
                                                            PasswordDigestBytes(fInputPassword->PasswordText())));
}
