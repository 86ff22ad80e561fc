#include "client/accounts/LoginPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/parts/MessageWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

#include "client/accounts/AccountPackets.h"
#include "client/parts/LanguageTexts.h"
#include "client/chat/markup/MarkupData.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/accounts/AccountsPart.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/protocol/Connection.h"
#include "client/protocol/Session.h"
#include "client/parts/TransferWindow.h"
#include "client/parts/MainMenus.h"
#include "client/parts/MainWindowShell.h"
#include "client/accounts/TfInputPassword.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/LoginPackets.h"
#include "platform/FileWrite.h"
#include "client/model/UserRecords.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/FileHelpers.h"
#include "platform/IniFile.h"
#include "client/parts/PluginEvents.h"


namespace {
const QString SysWindow = QStringLiteral(";sys");

QString versionText(int version) {
    QString v = QString::number(version);
    if (!v.isEmpty()) v.insert(1, QLatin1Char('.'));
    return v;
}

QString dottedAddress(const QByteArray& ip4) {
    if (ip4.size() < 4) return QStringLiteral("0.0.0.0");
    return QStringLiteral("%1.%2.%3.%4")
        .arg(quint8(ip4[0]))
        .arg(quint8(ip4[1]))
        .arg(quint8(ip4[2]))
        .arg(quint8(ip4[3]));
}

void setRightsFlags(int rights) {
    Accounts.NoPasswordNeeded = (rights & 0x20) != 0;
    Accounts.HideIssuedPassword = (rights & 0x40) != 0;
    Accounts.NoProfilePrompt = (rights & 0x80) != 0;
}
}  // namespace

QByteArray LoginPart::GetAdapterMacs() {
    formFacts().TraceCheckpoint(checkpoint::GetAdapterMacs);
    bool overflow = false;
    const QByteArray macs = BuildAdapterMacs(machineFacts().Adapters(), &overflow);
    if (overflow) formFacts().ReportModuleError(ErrorModule::TooManyAdapters, 0);
    return macs;
}

QByteArray LoginPart::MachineIdentifier() {
    const MachineFacts& facts = machineFacts();
    quint32 serial = 0, limit = 0;
    // The adapter list is only gathered when the volume asks for it.
    const bool needMacs = facts.VolumeInformation(serial, limit) && serial == 5;
    return ComputeMachineIdentifier(facts, needMacs ? GetAdapterMacs() : QByteArray());
}

void LoginPart::SendAuthorisation(const QString& login, const QByteArray& digest, bool savedLogin,
                                  const QString& moderatorMessage, bool newName) {
    formFacts().TraceCheckpoint(checkpoint::SendAuthorisation);
    hvLinks& c = links();
    c.messageWindows().SetUnreadChatsLoading(true);
    Accounts.SetPendingLogin(login, digest);
    LoginRequest r;
    r.Login = login;
    r.Digest = digest;
    r.SavedLogin = savedLogin;
    r.ModeratorMessage = moderatorMessage;
    r.NewName = newName;
    r.Female = Accounts.IsFemaleAccount(login);
    r.AppActive = QApplication::applicationState() == Qt::ApplicationActive;
    if (!c.serverLink().IsConnected()) return;
    LoginContext ctx;
    ctx.MachineId = MachineIdentifier();
    bool sent = false;
    if (c.session().FindOwnUser() < 0) {
        ctx.ClientOptionFlags = c.connection().OptionFlags();
        ctx.OwnUserFlags = c.formFacts().OwnUserFlags;
        ctx.ProgramVersionText = c.formFacts().ProgramVersionText;
        ctx.LocalUdpAddress = c.connection().LocalUdpAddressBytes();
        ctx.ProfileDigest = Accounts.GetProfileDigest(login);
        ctx.TransferPeer = c.transferWindow().TransferPeerName();
        ctx.StateText = Accounts.StateText;
        serverLink().SendPacket(PacketLogin, BuildLoginPacket(r, ctx));
        sent = true;
    } else if (Accounts.FindAccount(login) != Accounts.CurrentIndex) {
        c.messageWindows().CloseBulletinBoardWindow();
        serverLink().SendPacket(PacketSwitchAccount, BuildSwitchAccountPacket(r, Accounts.GetProfileDigest(login)));
        sent = true;
    }
    if (sent) c.accountPanels().SetNameStatePanelsEnabled(false);
    // The answer to a first login is due within the log-in's deadline.
    if (sent && c.session().FindOwnUser() < 0) c.connection().ArmLoginDeadline();
}

void LoginPart::ReadTemplate(hvDataGet& data) {
    Accounts.LoginTemplate.clear();
    int flags = 0;
    if (data.Remaining() > 0) {
        flags = data.ReadByte();
        Accounts.LoginTemplate = data.ReadStringW8();
    }
    Accounts.TemplateLogin = (flags & 0x01) != 0 && !Accounts.LoginTemplate.isEmpty();
}

void LoginPart::LoginWithTemplateName(const QString& name) {
    hvLinks& c = links();
    const int i = Accounts.FindAccount(name);
    if (i >= 0) {
        Accounts.Current = i;
        if (fAuthorisation.Get()) fAuthorisation->LoginWithAccount(i, true);
        return;
    }
    if (Accounts.Count >= hvAccounts::MaxAccounts) {
        Accounts.DeleteAccount(hvAccounts::MaxAccounts - 1, true);
        c.accountPanels().RebuildAccountsMenu();
    }
    if (!fAuthorisation.Get()) return;
    fAuthorisation->ShowPanel("pFirstAuthorisation");
    fAuthorisation->show();
    NewAccountFemale = hvAccounts::IsFemaleName(name);
    fAuthorisation->eFirstLogin->setText(name);
    fAuthorisation->btRegisterClick();
}

void LoginPart::HandleGreeting(hvDataGet& data) {
    hvLinks& c = links();
    // The greeting came; a login request sent from here starts the deadline again, and none is
    // due while the client waits for the user.
    c.connection().EndLoginDeadline();
    c.connection().NoteServerVersion(data.ReadWord());
    if (c.serverLink().ServerVersionNumber() < 588) {
        for (int i = 0; i < Accounts.Count; ++i) {
            QString& login = Accounts.SavedAccounts[i].Login;
            if (login.size() > 40) login = NormaliseNick(login.left(40), true);
        }
    }
    c.chatLines().AddSystemLine(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 78)
                        .replace(QLatin1String("%VER%"), versionText(c.serverLink().ServerVersionNumber())),
                    SysWindow, true, false, QStringLiteral("system"));
    // A greeting that was sent has its line, even one that unpacks to nothing.
    const QByteArray greeting = data.ReadStringA16();
    if (!greeting.isEmpty())
        c.chatLines().AddSystemLine(BinToStringW(DecompressString(greeting)), SysWindow, false, false,
                                    QStringLiteral("system"));
    ReadTemplate(data);
    if (Accounts.TemplateLogin) {
        c.mainWindowShell().SetEnterMenuEnabled(false);
        Accounts.ShowLoginWindow = false;
        LoginWithTemplateName(Accounts.ExpandLoginTemplate());
    } else {
        c.mainWindowShell().SetEnterMenuEnabled(true);
        if (fAuthorisation.IsVisible()) {
            fAuthorisation->SetRunTimeButtonsEnabled(true);
        } else if (Accounts.ShowLoginWindow || Accounts.Current < 0 || Accounts.Current >= Accounts.Count) {
            if (fAuthorisation.Get()) {
                fAuthorisation->ShowStartPanel();
                fAuthorisation->show();
                if (Accounts.Count == 0 && !Accounts.LoginTemplate.isEmpty()) {
                    const QString name = Accounts.ExpandLoginTemplate();
                    NewAccountFemale = hvAccounts::IsFemaleName(name);
                    fAuthorisation->eFirstLogin->setText(name);
                    fAuthorisation->btRegisterClick();
                }
            }
        } else if (fAuthorisation.Get()) {
            fAuthorisation->LoginWithAccount(Accounts.Current, true);
        }
    }
    c.pluginEvents().NotifyPlugins(PluginEvent::ConnectionState, IntToBin(1));
}

void LoginPart::HandleReGreeting(hvDataGet& data) {
    hvLinks& c = links();
    c.connection().EndLoginDeadline();
    c.connection().NoteServerVersion(data.ReadWord());
    ReadTemplate(data);
    auto loginAgain = [&] {
        if (c.session().LastSessionLogin() != Accounts.CurrentLogin) c.chatLines().CloseChatWindowsKeeping(0);
        SendAuthorisation(Accounts.AcceptedLogin, Accounts.AcceptedDigest, true, QString(), false);
    };
    if (!Accounts.TemplateLogin) {
        c.mainWindowShell().SetEnterMenuEnabled(true);
        loginAgain();
        return;
    }
    c.mainWindowShell().SetEnterMenuEnabled(false);
    Accounts.ShowLoginWindow = false;
    const QString name = Accounts.ExpandLoginTemplate();
    if (name == Accounts.AcceptedLogin)
        loginAgain();
    else
        LoginWithTemplateName(name);
}

void LoginPart::HandleConnectionRefused(hvDataGet& data) {
    hvLinks& c = links();
    connection().EndLoginDeadline();
    const int reason = data.ReadByte();
    const QString error = QStringLiteral("error");
    if (reason == 3) {
        c.chatLines().AddSystemLine(c.languageTexts().GetLangString(QStringLiteral("System"), 34), SysWindow, true, true, error);
        c.session().EndSession();
    } else if (reason == 4) {
        c.chatLines().AddSystemLine(c.languageTexts().GetLangString(QStringLiteral("System"), 36), SysWindow, true, true, error);
        c.session().EndSession();
        c.connection().ScheduleReconnect(120, 180, false, false);
    } else if (reason == 5) {
        c.connection().NoteVersionRefused();
        data.ReadWord();
        const QString required = data.ReadStringW8();
        QString line = c.languageTexts().GetLangString(QStringLiteral("System"), 37);
        line.replace(QLatin1String("%SERV%"), c.serverLink().ServerAddressText());
        // The version text is the server's: data in the chat line, never its markup.
        line.replace(QLatin1String("%VER%"), MarkupData(required));
        c.chatLines().AddSystemLine(line, SysWindow, true, true, error);
        c.session().EndSession();
    }
}

void LoginPart::AcceptWithServerPassword(const QString& password, bool reloadStores) {
    hvLinks& c = links();
    // Every later hello of this run says that a login was accepted.
    c.connection().SetLoginAcceptedThisRun(true);
    if (fAuthorisation.Get()) fAuthorisation->CloseQuitsProgram = false;
    const bool visible = fAuthorisation.IsVisible();
    if (password.isEmpty()) {
        Accounts.AcceptLogin(BinToHex16(Accounts.PendingDigest), reloadStores);
        if (visible) fAuthorisation->close();
    } else if (Accounts.HideIssuedPassword || Accounts.NoPasswordNeeded) {
        Accounts.AcceptLogin(MD5Hex(password), reloadStores);
        if (visible) {
            fAuthorisation->close();
            if (!Accounts.NoProfilePrompt) c.mainMenus().OpenOwnProfileEditor();
        }
    } else {
        if (fAuthorisation.Get()) {
            fAuthorisation->eUserPassword->setText(password);
            fAuthorisation->ShowPanel("pUserPassword");
            // The user has to note the password: the panel is of no use while hidden.
            fAuthorisation->show();
        }
        Accounts.AcceptLogin(MD5Hex(password), reloadStores);
    }
}

void LoginPart::HandleLoginAccepted(hvDataGet& data) {
    connection().EndLoginDeadline();
    // From the log-in on the program writes what the user receives: a start that still holds
    // its files lets them out first, and holds nothing after.
    hvReleaseReplacements();
    hvLinks& c = links();
    c.mainMenus().ApplyAdminRights(0, QStringList());
    if (Accounts.PendingLogin != Accounts.CurrentLogin) c.chatLines().CloseChatWindowsKeeping(1);
    const int rights = data.ReadByte();
    setRightsFlags(rights);
    c.session().ApplyServerFlags(data.ReadStringA8());
    AcceptWithServerPassword(data.ReadStringW8(), false);
    c.accountPanels().RebuildAccountsMenu();
    c.accountPanels().SetNameStatePanelsEnabled(true);
    // The announced pack may differ from the one the panels show.
    c.chatLines().ShowSmiliesPanel(false);
    c.messageWindows().HideComposerSmilies();
    c.chatLines().SelectSmiliesPack(data.ReadBytes(20));
    if (!((rights & 0x02) && !(rights & 0x10)))
        c.chatLines().AddSystemLine(c.languageTexts().GetLangString(QStringLiteral("System"), 31), SysWindow, true, true,
                        QStringLiteral("normal"));
    if ((sServerOptions.Flags & 0x04) != 0) c.mainMenus().UpdateBulletinBoardButton(data.ReadDouble());
    c.session().ReportActivity();
    c.session().StartActivityTimer();
    c.session().ClearForcedChannels();
}

void LoginPart::HandleAccountSwitched(hvDataGet& data) {
    connection().EndLoginDeadline();
    hvLinks& c = links();
    const QString password = data.ReadStringW8();
    if (c.session().FindOwnUser() < 0) return;
    const int own = c.session().FindOwnUser();
    // The plug-ins hear of the old identity going and the new one coming.
    const QByteArray oldRecord = BuildUserRecord(own);
    const QString oldName = Accounts.CurrentLogin;
    const QString newName = data.ReadStringW8();
    const bool female = data.ReadByte() != 0;
    const QByteArray address = data.ReadStringA8();
    if (newName != Accounts.PendingLogin) {
        c.formFacts().ReportModuleError(ErrorModule::AccountSwitch, 0);
        return;
    }
    double boardTime = 0;
    const bool hasBoardTime = (sServerOptions.Flags & 0x04) != 0;
    if (hasBoardTime) boardTime = data.ReadDouble();
    setRightsFlags(data.ReadByte());
    c.mainMenus().ApplyAdminRights(0, QStringList());
    c.chatLines().CloseChatWindowsKeeping(1);
    // The lists, the conference and a call or transfer let go of the old name.
    c.accountPanels().UserNameLeaving(oldName, newName);
    c.transferWindow().RenameTransferPeer(oldName, newName);
    // The own online record moves to the new identity.
    if (hvChatUsers::sUsers* u = ChatUsers.At(own)) {
        u->Female = female;
        u->StateText.clear();
        u->Address = BinToIPv4(address);
        ChatUsers.SetName(own, newName);
    }
    AcceptWithServerPassword(password, true);
    if (password.isEmpty() && fAuthorisation.IsVisible()) fAuthorisation->close();
    if (hasBoardTime) c.mainMenus().UpdateBulletinBoardButton(boardTime);
    c.accountPanels().RebuildAccountsMenu();
    c.accountPanels().SetNameStatePanelsEnabled(true);
    c.accountPanels().UserNameArrived(own, oldName, newName);
    c.session().ClearForcedChannels();
    if (c.pluginEvents().PluginsLoaded()) {
        c.pluginEvents().NotifyPlugins(PluginEvent::UserOffline, oldRecord);
        c.pluginEvents().NotifyPlugins(PluginEvent::UserOnline, BuildUserRecord(own));
    }
}

void LoginPart::HandleLoginRefused(hvDataGet& data) {
    hvLinks& c = links();
    connection().EndLoginDeadline();
    TfAuthorisation* f = fAuthorisation.Get();
    if (!f) return;
    const int reason = data.ReadByte();
    auto lang = [&](int n) { return c.languageTexts().GetLangString(QStringLiteral("Authorisation"), n); };
    auto firstPanel = [&](int n) {
        f->ShowPanel("pFirstAuthorisation");
        f->lbError1->setText(lang(n));
    };
    auto information = [&](int n) {
        f->lInformation->setText(lang(n));
        f->ShowPanel("pInformation");
    };
    switch (reason) {
    case 100:
        f->lbPasswordIsWrong->setVisible(true);
        f->ShowPanel("pPasswordIsWrong");
        break;
    case 102: firstPanel(2); break;
    case 103: f->ShowPanel("pUserRegistered"); break;
    case 105: firstPanel(3); break;
    case 106: firstPanel(7); break;
    case 107: information(40); break;
    case 201: {
        QString text = data.ReadStringW8();
        setRightsFlags(data.ReadByte());
        if (text.isEmpty()) text = lang(8);
        f->SetAuthorisationMessage(text);
        f->ShowPanel("pActivation");
        break;
    }
    case 202:
        if (Accounts.CurrentIndex >= 0) {
            c.accountPanels().SetNameStatePanelsEnabled(true);
            c.accountPanels().RebuildAccountsMenu();
        }
        information(4);
        f->show();
        return;
    case 203: {
        const int kind = data.ReadByte();
        const QString why = data.ReadStringW8();
        if (kind == 0)
            f->lInformation->setText(lang(5));
        else if (kind == 2)
            f->lInformation->setText(why.isEmpty() ? lang(41) : ReplaceFirst(lang(6), QStringLiteral("%REASON%"), why));
        f->ShowPanel("pInformation");
        break;
    }
    case 207: {
        f->lbIPLimitIsOver->setText(
            ReplaceFirst(lang(34), QStringLiteral("%IP%"), dottedAddress(data.ReadStringA8())));
        f->ShowPanel("pIPLimitIsOver");
        break;
    }
    case 208: information(35); break;
    case 250:
        c.session().EndSession();
        c.connection().CloseServerSocket();
        c.connection().SetReconnectEnabled(false);
        c.accountPanels().SetNameStatePanelsEnabled(false);
        f->lbOtherUsingAccountInformation->setText(lang(33));
        f->ShowPanel("pOtherUsingAccount");
        f->show();
        return;
    default: return;
    }
    if (Accounts.CurrentIndex >= 0) c.accountPanels().SetNameStatePanelsEnabled(true);
    f->show();
}

void LoginPart::NoteDeletionRequested(const QString& login) { DeletionsRequested.insert(login); }

void LoginPart::HandleAccountOperationResult(hvDataGet& data) {
    hvLinks& c = links();
    auto lang = [&](int n) { return c.languageTexts().GetLangString(QStringLiteral("Authorisation"), n); };
    hvServerBoxes& boxes = connection().ServerBoxes();
    const QString resultBox = QStringLiteral("account result");
    const int kind = data.ReadByte();
    bool reenable = true;
    switch (kind) {
    case 0: boxes.Show(resultBox, lang(15), mbIconError, mbButtonsOK); break;
    case 5:
    case 6: boxes.Show(resultBox, lang(31), mbIconError, mbButtonsOK); break;
    case 1: {
        const QString name = data.ReadStringW8();
        const QByteArray digest = data.ReadStringA8();
        // A digest is 16 bytes; anything else would be saved as a password no server accepts.
        const int i = digest.size() == 16 ? Accounts.FindAccount(name) : -1;
        if (i >= 0) {
            if (Accounts.SavedAccounts[i].SavePassword) {
                Accounts.SavedAccounts[i].Password = BinToHex16(digest);
                Accounts.SaveAccounts();
            }
            boxes.Show(resultBox, lang(14), mbIconInformation, mbButtonsOK);
            // The password panel waits for the change of a saved account only.
            TfAuthorisation* f = fAuthorisation.Made();
            if (f && f->isVisible() && f->CurrentPanelName() == "pUserPassword" && !f->btPassChangePassword->isEnabled()) {
                f->btPassChangePassword->setEnabled(true);
                if (fInputPassword.Get()) f->eUserPassword->setText(fInputPassword->PasswordText());
            }
        }
        break;
    }
    case 2: {
        const QString name = data.ReadStringW8();
        const QByteArray digest = data.ReadStringA8();
        const bool save = data.ReadByte() != 0;
        const int i = digest.size() == 16 ? Accounts.FindAccount(name) : -1;
        if (i >= 0) {
            Accounts.SavedAccounts[i].SavePassword = save;
            Accounts.SavedAccounts[i].Password = BinToHex16(digest);
            Accounts.SaveAccounts();
            boxes.Show(resultBox, lang(18), mbIconInformation, mbButtonsOK);
            c.accountPanels().RebuildAccountsMenu();
        }
        break;
    }
    case 3: {
        const QString name = data.ReadStringW8();
        const QByteArray confirmation = data.ReadStringA8();
        // One deletion question at a time: a second one meanwhile goes unanswered, so nothing
        // more is deleted.
        if (Accounts.FindAccount(name) < 0 || boxes.Busy(QStringLiteral("account deletion"))) break;
        // A question this client did not ask for names the account it is about. No is the
        // default: a Return pressed in passing deletes nothing.
        const QString question = DeletionsRequested.contains(name)
                                     ? lang(19)
                                     : ReplaceFirst(lang(9), QStringLiteral("%NAME%"), name);
        boxes.Show(QStringLiteral("account deletion"), question, mbIconNone, mbButtonsYesNo,
                   [this, name, confirmation](int result) { AnswerDeletionQuestion(name, confirmation, result == mbResultYes); },
                   mbResultNo);
        // The account operations wait for the answer.
        reenable = false;
        break;
    }
    case 4: {
        const QString name = data.ReadStringW8();
        if (Accounts.FindAccount(name) < 0) break;
        // Only a deletion this client confirmed is carried out at once; anything else is the
        // user's to decide, before a saved account and its folder are deleted.
        if (DeletionsConfirmed.remove(name)) {
            DeleteAccountDeletedOnServer(name);
            break;
        }
        if (boxes.Busy(QStringLiteral("account deleted"))) break;
        boxes.Show(QStringLiteral("account deleted"), ReplaceFirst(lang(1), QStringLiteral("%NAME%"), name), mbIconNone,
                   mbButtonsYesNo,
                   [this, name](int result) {
                       if (result == mbResultYes) DeleteAccountDeletedOnServer(name);
                   },
                   mbResultNo);
        break;
    }
    default: break;
    }
    if (reenable) c.accountPanels().SetAccountServerOpsEnabled(true);
}

void LoginPart::AnswerDeletionQuestion(const QString& name, const QByteArray& confirmation, bool yes) {
    hvLinks& c = links();
    DeletionsRequested.remove(name);
    const int i = Accounts.FindAccount(name);
    // Without the connection the confirmation cannot reach the server: nothing is deleted.
    if (!yes || i < 0 || !serverLink().IsConnected()) {
        c.accountPanels().SetAccountServerOpsEnabled(true);
        return;
    }
    serverLink().SendPacket(PacketAccountOperation, BuildConfirmDeletionRequest(name, confirmation));
    if (i == Accounts.CurrentIndex) {
        // The server follows with kind 4; the operations stay disabled until then.
        DeletionsConfirmed.insert(name);
        return;
    }
    Accounts.DeleteAccount(i, true);
    c.accountPanels().RebuildAccountsMenu();
    if (fAuthorisation.IsVisible()) fAuthorisation->ShowStartPanel();
    c.accountPanels().SetAccountServerOpsEnabled(true);
}

void LoginPart::DeleteAccountDeletedOnServer(const QString& name) {
    hvLinks& c = links();
    const int i = Accounts.FindAccount(name);
    if (i < 0) return;
    Accounts.CurrentLogin.clear();
    Accounts.DeleteAccount(i, true);
    Accounts.AcceptedLogin.clear();
    Accounts.PendingLogin.clear();
    c.accountsPart().CloseOwnProfileEditor();
    c.accountPanels().RebuildAccountsMenu();
    if (fAuthorisation.Get()) fAuthorisation->ReconnectNow();
}

void LoginPart::HandleProfileWanted(hvDataGet&) {
    if (Accounts.ProfileDigest.size() == 16 && !Accounts.CurrentLogin.isEmpty())
        serverLink().SendPacket(213, PackStringA8(Accounts.ProfileDigest) + PackStringA16(Accounts.ProfileBlob));
}
