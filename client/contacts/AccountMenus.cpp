// The accounts menu of the name panel and the presence-state menu of the state panel: built from
// the saved accounts and the states of the account in use, and the requests their items send.
#include "client/parts/ServerLink.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/Links.h"
#include "client/contacts/ContactsPart.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>

#include "client/accounts/AccountPackets.h"
#include "client/accounts/LoginPart.h"
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfChangePassword.h"
#include "client/accounts/hvAccounts.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/accounts/TfInputPassword.h"
#include "client/parts/ChatLines.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/protocol/Session.h"
#include "client/parts/MainMenus.h"
#include "client/shell/Skin.h"
#include "client/parts/MainWindowShell.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/text/LatinText.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/LoginPackets.h"
#include "client/shell/hvGraphics.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Item j of account i carries the tag i * AccountColumns + j, so tag 23 is item 5 of account 2.
// Column 0 is the submenu itself, and columns 2, 4 and 6 are separators.
constexpr int AccountColumns = 9;

// The state icon for a state's flags; -1 when everything is on (no icon).
int StateIconIndex(bool sounds, bool mesImportance, bool trayPopups)
{
    // Each flag has its own bit, so every combination gives one key. Sounds off with the other two
    // on makes 3, icon 0; all three on makes 7 and falls to the default.
    const int key = (sounds ? 4 : 0) | (mesImportance ? 2 : 0) | (trayPopups ? 1 : 0);
    switch (key) {
    case 3: return 0;  // no sounds
    case 5: return 1;  // no important messages
    case 6: return 2;  // no tray pop-ups
    case 4: return 3;  // sounds only
    case 2: return 4;  // important messages only
    case 1: return 5;  // tray pop-ups only
    case 0: return 6;  // all off
    default: return -1;
    }
}

// Draws the panel again in the state it already shows. The callers change the enabled flag first
// and then call this.
void RepaintPanel(hvBtPanel& panel)
{
    panel.Paint(panel.shownState);
}

}  // namespace

namespace {

// The form's own items come first in both menus; they are made once.
void EnsureMenus(ContactsPart& part, hvLinks& c)
{
    // Each menu is made when its pointer is still null, so calling this again adds no second set
    // of items. The captions at the end are set on each call, which lets a change of language
    // reach the existing items.
    if (!part.pmAccounts) {
        part.pmAccounts = new QMenu(&c.formWindow());
        part.pmAccounts->setObjectName(S("pmAccounts"));
        part.miAccountConfig = part.pmAccounts->addAction(QString());
        part.miAccountConfig->setObjectName(S("miAccountConfig"));
        // The form window is the context object, so Qt drops the connection when the window is
        // destroyed.
        QObject::connect(part.miAccountConfig, &QAction::triggered, &c.formWindow(), [&c] { c.mainMenus().miAccountConfigClick(); });
        part.pmAccounts->addSeparator();
        part.miEnter = part.pmAccounts->addAction(QString());
        part.miEnter->setObjectName(S("miEnter"));
        part.miEnter->setEnabled(c.mainWindowShell().EnterMenuEnabled);
        QObject::connect(part.miEnter, &QAction::triggered, &c.formWindow(), [&c] { c.mainMenus().miEnterClick(); });
        part.pmAccounts->addSeparator();
    }
    if (!part.pmStates) {
        part.pmStates = new QMenu(&c.formWindow());
        part.pmStates->setObjectName(S("pmStates"));
        part.miNewState = part.pmStates->addAction(QString());
        part.miNewState->setObjectName(S("miNewState"));
        QObject::connect(part.miNewState, &QAction::triggered, &c.formWindow(), [&c] { c.contactsPart().miNewStateClick(); });
        part.nBar10 = part.pmStates->addSeparator();
        QObject::connect(part.pmStates, &QMenu::aboutToShow, &c.formWindow(), [&c] { c.contactsPart().pmStatesPopup(); });
    }
    part.miAccountConfig->setText(c.languageTexts().GetLangString(S("MainWindow"), 75));
    part.miEnter->setText(c.languageTexts().GetLangString(S("MainWindow"), 76));
    part.miNewState->setText(c.languageTexts().GetLangString(S("MainWindow"), 77));
}

}  // namespace

// Throws away the account submenus and builds them again from the saved accounts, then does the
// same for the states. Whatever changes the account list or the account in use has to call this,
// because the tags hold positions in that list.
void ContactsPart::RebuildAccountsMenu()
{
    formFacts().TraceCheckpoint(checkpoint::RebuildAccountsMenu);
    hvLinks& c = links();
    EnsureMenus(*this, c);
    // 1. The submenus own their items; an item may be the one whose click runs this rebuild, so
    // the menus go once that click has returned.
    for (auto& row : AccountMenuItems) {
        if (row[0]) {
            QMenu* sub = row[0]->menu();
            pmAccounts->removeAction(row[0]);
            if (sub)
                sub->deleteLater();
        }
        // The items go with their submenu, so no pointer to them may stay behind:
        // SetAccountServerOpsEnabled walks this table and skips the null entries.
        std::fill(std::begin(row), std::end(row), nullptr);
    }
    // 2.
    const int count = std::clamp(int(Accounts.Count), 0, hvAccounts::MaxAccounts);
    for (int i = 0; i < count; ++i) {
        const QString login = Accounts.SavedAccounts[i].Login;
        auto* sub = new QMenu(login, pmAccounts);
        pmAccounts->addMenu(sub);
        QAction* head = sub->menuAction();
        // The head is checkable to mark the account in use. It has no click handler here; its job
        // is to open the submenu.
        head->setData(i * AccountColumns);
        head->setCheckable(true);
        AccountMenuItems[i][0] = head;
        for (int j = 1; j < AccountColumns; ++j) {
            QAction* item = nullptr;
            if (j == 2 || j == 4 || j == 6) {
                item = sub->addSeparator();
            } else {
                // The zeros stand at the places of the head and the separators, which take no
                // caption from this table.
                static const int captions[AccountColumns] = {0, 17, 0, 36, 0, 37, 0, 38, 39};
                QString text = c.languageTexts().GetLangString(S("Authorisation"), captions[j]);
                if (j == 1)
                    text = ReplaceFirst(text, S("%NAME%"), login);
                item = sub->addAction(text);
                // The click handler keeps the tag by value rather than the item or the account, so
                // OnAccountMenuClick can check it against the list as it is at that moment.
                const int tag = i * AccountColumns + j;
                QObject::connect(item, &QAction::triggered, &c.formWindow(), [&c, tag] { c.contactsPart().OnAccountMenuClick(tag); });
            }
            item->setData(i * AccountColumns + j);
            AccountMenuItems[i][j] = item;
        }
        // The account in use cannot be switched to again, and with TemplateLogin set no account
        // can be chosen this way.
        AccountMenuItems[i][1]->setEnabled(i != Accounts.CurrentIndex && !Accounts.TemplateLogin);
        sub->setDefaultAction(AccountMenuItems[i][1]);
        AccountMenuItems[i][3]->setCheckable(true);
        AccountMenuItems[i][3]->setChecked(Accounts.SavedAccounts[i].SavePassword);
        // New items take the stored flag, so a rebuild while the server operations are locked does
        // not unlock them. The columns must match those in SetAccountServerOpsEnabled.
        for (int j : {3, 5, 8})
            AccountMenuItems[i][j]->setEnabled(AccountServerOpsEnabled);
        // Without passwords there is nothing to remember or change. Column 8 stays visible,
        // because deleting on the server then works without asking for a password.
        for (int j : {3, 5})
            AccountMenuItems[i][j]->setVisible(!Accounts.NoPasswordNeeded);
    }
    // 3.
    if (Accounts.CurrentIndex >= 0 && Accounts.CurrentIndex < count)
        AccountMenuItems[Accounts.CurrentIndex][0]->setChecked(true);
    // 4.
    MainGraphics.namePanel.SetCaption(Accounts.CurrentLogin);
    // The states belong to the account in use, so their menu is renewed along with the accounts.
    RebuildStatesMenu();
}

// Locks or unlocks the three operations that need the server, both in the log-in form and in each
// account's submenu. The flag is stored as well, for the items RebuildAccountsMenu makes later.
void ContactsPart::SetAccountServerOpsEnabled(bool enabled)
{
    formFacts().TraceCheckpoint(checkpoint::SetAccountServerOpsEnabled);
    AccountServerOpsEnabled = enabled;
    if (fAuthorisation.Get()) {
        fAuthorisation->miSavePassword->setEnabled(enabled);
        fAuthorisation->miChangePassword->setEnabled(enabled);
        fAuthorisation->miDeleteFromServer->setEnabled(enabled);
    }
    for (auto& row : AccountMenuItems)
        for (int j : {3, 5, 8})
            if (row[j])
                row[j]->setEnabled(enabled);
}

void ContactsPart::SetNameStatePanelsEnabled(bool enabled)
{
    for (hvBtPanel* panel : {&MainGraphics.namePanel, &MainGraphics.statePanel}) {
        panel->enabled = enabled;
        RepaintPanel(*panel);
    }
}

// Offline the topic and state panels are switched off, but the name panel stays usable while an
// account is selected, so that another one can still be picked from its menu.
void ContactsPart::SetSessionPanelsEnabled(bool online)
{
    MainGraphics.topicPanel.enabled = online;
    RepaintPanel(MainGraphics.topicPanel);
    SetStatePanelEnabled(online);
    SetNamePanelEnabled(online || Accounts.CurrentIndex >= 0);
}

void ContactsPart::SetNamePanelEnabled(bool enabled)
{
    MainGraphics.namePanel.enabled = enabled;
    RepaintPanel(MainGraphics.namePanel);
}

void ContactsPart::SetStatePanelEnabled(bool enabled)
{
    MainGraphics.statePanel.enabled = enabled;
    RepaintPanel(MainGraphics.statePanel);
}

void ContactsPart::PopupAccountOrStateMenu(int panel, const QPoint& global)
{
    hvLinks& c = links();
    // Panel 11 is the name panel and 12 the state panel. Any other number picks the state panel
    // here for a moment and is turned away by the next test.
    hvBtPanel& source = panel == 11 ? MainGraphics.namePanel : MainGraphics.statePanel;
    if ((panel != 11 && panel != 12) || !source.enabled)
        return;
    // The menus may not exist yet if no rebuild has run, so they are made before their pointers
    // are used below.
    EnsureMenus(*this, c);
    c.chatLines().ShowSmiliesPanel(false);
    (panel == 11 ? pmAccounts : pmStates)->popup(global);
}

// Splits the tag into account and item and runs that item's action. Clicks are ignored when no
// account is in use, and also while connected as long as the own user is not found in the session;
// being offline does not stop them here.
void ContactsPart::OnAccountMenuClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::OnAccountMenuClick);
    hvLinks& c = links();
    if (tag < 0)
        return;
    // Tag 14 gives i = 1 and j = 5: changing the password of the second account.
    const int i = tag / AccountColumns;
    const int j = tag % AccountColumns;
    // 1. A stale tag of an account that is gone does nothing either.
    if (Accounts.CurrentIndex < 0 || (c.serverLink().IsConnected() && c.session().FindOwnUser() < 0) || i > 6 || i >= Accounts.Count)
        return;
    // A copy of the name, because the dialogs and the deletion below may change the list it comes
    // from.
    const QString login = Accounts.SavedAccounts[i].Login;
    // An account operation needs the server: offline it is refused with a note.
    auto sendAccountRequest = [&](const QByteArray& request) {
        // The connection is tested before the lock, so a refused request leaves the menu items
        // usable.
        if (!c.serverLink().IsConnected()) {
            ShowMessageBox(c.languageTexts().GetLangString(S("System"), 9), mbIconInformation, mbButtonsOK);
            return;
        }
        // Locking before sending keeps a second account operation from being started from the
        // menus until SetAccountServerOpsEnabled(true) is called.
        SetAccountServerOpsEnabled(false);
        c.serverLink().SendPacket(PacketAccountOperation, request);
    };
    switch (j) {
    case 1: {
        if (i == Accounts.CurrentIndex)
            return;
        // Switching would happen under a running call or file transfer, so it is refused before
        // any window is closed.
        if (c.mediaLines().CallActive() || c.transferPart().FileTransferRunning()) {
            ShowMessageBox(c.languageTexts().GetLangString(S("System"), 49), mbIconInformation, mbButtonsOK);
            return;
        }
        c.messageWindows().CloseBulletinBoardWindow();
        if (fAuthorisation.IsVisible())
            fAuthorisation->CloseWithoutQuitting();
        const QByteArray credential = Accounts.GetLoginCredential(i, &c.formWindow());
        if (credential.isEmpty() || credential.at(0) == 0)
            return;
        // The unread private chats of this account are not saved again until the next account's
        // list is loaded; a cancelled password leaves the saving as it was.
        c.messageWindows().SetUnreadChatsLoading(true);
        // The first byte is a marker, with zero meaning there is nothing to log in with; the
        // digest follows it as hex text.
        const QByteArray digestHex = credential.mid(1);
        // The login being tried is recorded before the request leaves, so it is in place when the
        // answer arrives.
        Accounts.SetPendingLogin(login, HexToBin16(digestHex));
        if (c.serverLink().IsConnected()) {
            LoginRequest r;
            r.Login = login;
            r.Digest = HexToBin16(digestHex);
            r.SavedLogin = true;
            r.Female = Accounts.SavedAccounts[i].CurrentIcon != 0;
            r.AppActive = QApplication::applicationState() == Qt::ApplicationActive;
            c.serverLink().SendPacket(PacketSwitchAccount, BuildSwitchAccountPacket(r, Accounts.GetProfileDigest(login)));
            // Both panels stay off once the request is sent, and PopupAccountOrStateMenu opens no
            // menu for a panel that is off, so no second switch can start from there.
            SetNameStatePanelsEnabled(false);
        } else {
            // Offline there is no answer to wait for: the login is accepted at once, and the
            // captions and menus are brought up to date here.
            Accounts.AcceptLogin(digestHex, true);
            MainGraphics.namePanel.SetCaption(Accounts.CurrentLogin);
            MainGraphics.statePanel.SetCaption(StatePanelCaption());
            RebuildAccountsMenu();
        }
        return;
    }
    // Qt flips a checkable item before its click is reported, so the mark is first put back to the
    // saved setting.
    case 3: {
        // The check follows the server's answer, not the click.
        if (AccountMenuItems[i][3])
            AccountMenuItems[i][3]->setChecked(Accounts.SavedAccounts[i].SavePassword);
        if (!fInputPassword.Get() || !fInputPassword->Execute(i, false, &c.formWindow()))
            return;
        // The request asks for the opposite of the present setting: a remembered password is to be
        // forgotten, and the other way round.
        sendAccountRequest(BuildRememberPasswordRequest(login, PasswordDigestBytes(fInputPassword->PasswordText()),
                                                        !Accounts.SavedAccounts[i].SavePassword));
        return;
    }
    case 5: {
        if (!fChangePassword.Get() || !fChangePassword->Execute(&c.formWindow()))
            return;
        sendAccountRequest(BuildChangePasswordRequest(login, PasswordDigestBytes(fChangePassword->eOldPassword->text()),
                                                      PasswordDigestBytes(fChangePassword->eNewPassword->text())));
        return;
    }
    case 7: {
        // This deletion concerns the saved account: after the question it goes through Accounts
        // and sends no account request, unlike item 8.
        const QString question = ReplaceFirst(c.languageTexts().GetLangString(S("Authorisation"), 1), S("%NAME%"), login);
        if (ShowMessageBox(question, mbIconNone, mbButtonsYesNo) != mbResultYes)
            return;
        if (fAuthorisation.IsVisible())
            fAuthorisation->CloseWithoutQuitting();
        // Read before the deletion, which can change what CurrentIndex refers to. Deleting the
        // account in use is followed by a reconnect through the log-in form.
        const bool wasCurrent = i == Accounts.CurrentIndex;
        Accounts.DeleteAccount(i, true);
        RebuildAccountsMenu();
        if (wasCurrent && fAuthorisation.Get())
            fAuthorisation->ReconnectNow();
        return;
    }
    case 8: {
        QString password;
        // Where passwords are not needed the user is not asked, and the request is built from the
        // empty one.
        if (!Accounts.NoPasswordNeeded) {
            if (!fInputPassword.Get() || !fInputPassword->Execute(i, false, &c.formWindow()))
                return;
            password = fInputPassword->PasswordText();
        }
        c.loginPart().NoteDeletionRequested(login);
        sendAccountRequest(BuildDeleteAccountRequest(login, PasswordDigestBytes(password)));
        return;
    }
    default:
        return;
    }
}

// The empty state is the first one, "Available": the panel names it as the menu does rather than
// going blank.
QString ContactsPart::StatePanelCaption() const
{
    if (!Accounts.StateText.isEmpty())
        return Accounts.StateText;
    return links().languageTexts().GetLangString(S("AddState"), 0);
}

// Renews the saved states and the submenu that deletes them, and sets the caption of the state
// panel. The items made by EnsureMenus stay in place, and the new ones are added after them.
void ContactsPart::RebuildStatesMenu()
{
    formFacts().TraceCheckpoint(checkpoint::RebuildStatesMenu);
    hvLinks& c = links();
    EnsureMenus(*this, c);
    // 1.
    for (QAction*& item : StateMenuItems) {
        if (item) {
            pmStates->removeAction(item);
            // The item may be the one just clicked: OnStateMenuClick can lead through SetState
            // back to here, so it must live until its click has returned.
            item->deleteLater();
        }
        item = nullptr;
    }
    // These items belong to DeleteStateMenu and go with it, so clearing the pointers is enough.
    std::fill(std::begin(DeleteStateMenuItems), std::end(DeleteStateMenuItems), nullptr);
    if (DeleteStateSeparator) {
        pmStates->removeAction(DeleteStateSeparator);
        DeleteStateSeparator->deleteLater();
        DeleteStateSeparator = nullptr;
    }
    if (DeleteStateMenu) {
        pmStates->removeAction(DeleteStateMenu->menuAction());
        DeleteStateMenu->deleteLater();
        DeleteStateMenu = nullptr;
    }
    const int count = std::clamp(int(Accounts.StatesCount), 0, hvAccounts::MaxStates);
    // 3. The built-in states speak the language in use.
    QString captions[hvAccounts::MaxStates];
    for (int i = 0; i < count; ++i)
        captions[i] = Accounts.States[i].State;
    // The first state is stored with an empty text and shown under its translated name. The next
    // two store the translation itself, so that is also the text SelectState passes on for them.
    if (count > 0) {
        Accounts.States[0].State.clear();
        captions[0] = c.languageTexts().GetLangString(S("AddState"), 0);
    }
    if (count > 1)
        captions[1] = Accounts.States[1].State = c.languageTexts().GetLangString(S("AddState"), 1);
    if (count > 2)
        captions[2] = Accounts.States[2].State = c.languageTexts().GetLangString(S("AddState"), 3);
    // 2.
    const auto& icons = c.skin().StateModeImages().images;
    for (int i = 0; i < count; ++i) {
        const hvAccounts::sStates& s = Accounts.States[i];
        QAction* item = pmStates->addAction(captions[i]);
        item->setData(i);
        // An index of -1, or one beyond the loaded images, leaves the item without an icon.
        const int icon = StateIconIndex(s.Sounds, s.MesImportance, s.TrayPopupMessages);
        if (icon >= 0 && icon < icons.size())
            item->setIcon(QIcon(QPixmap::fromImage(icons[icon])));
        // The position is fixed when the item is made, so the menu has to be rebuilt after a state
        // is added or deleted.
        QObject::connect(item, &QAction::triggered, &c.formWindow(), [&c, i] { c.contactsPart().OnStateMenuClick(i); });
        StateMenuItems[i] = item;
    }
    // 4.
    DeleteStateSeparator = pmStates->addSeparator();
    DeleteStateMenu = new QMenu(c.languageTexts().GetLangString(S("Buttons"), 20), pmStates);
    DeleteStateMenu->setObjectName(S("DeleteStateMenu"));
    pmStates->addMenu(DeleteStateMenu);
    for (int i = 0; i < count; ++i) {
        QAction* item = DeleteStateMenu->addAction(captions[i]);
        item->setData(i);
        // The three built-in states at 0 to 2 cannot be deleted; OnDeleteStateClick applies the
        // same bound.
        item->setEnabled(i >= 3);
        QObject::connect(item, &QAction::triggered, &c.formWindow(), [&c, i] { c.contactsPart().OnDeleteStateClick(i); });
        DeleteStateMenuItems[i] = item;
    }
    // 5.
    MainGraphics.statePanel.SetCaption(StatePanelCaption());
}

void ContactsPart::pmStatesPopup()
{
    formFacts().TraceCheckpoint(checkpoint::pmStatesPopup);
    // Every state can be chosen, the one in use too: choosing it again with other flags than the
    // current ones takes its flags, and with the same flags does nothing (SelectState).
    for (int i = 0; i < hvAccounts::MaxStates; ++i)
        if (StateMenuItems[i])
            StateMenuItems[i]->setEnabled(true);
}

void ContactsPart::OnStateMenuClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::OnStateMenuClick);
    SelectState(tag);
}

// Checks a choice from the menu before SetState carries it out. A choice can end without effect on
// a bad position, an unchanged state, the action rate or the limit on repeated characters.
void ContactsPart::SelectState(int index)
{
    formFacts().TraceCheckpoint(checkpoint::SelectState);
    hvLinks& c = links();
    // 1. An index past the saved states (or no states at all) selects nothing.
    if (index >= Accounts.StatesCount)
        return;
    if (index < 0 || index > hvAccounts::MaxStates - 1)
        index = 0;
    // The second test is needed for negative positions: with no states at all, -1 passes the first
    // test, becomes 0 and is stopped here.
    if (index >= Accounts.StatesCount)
        return;
    // The text and all three flags must agree for the choice to count as unchanged. This comes
    // before the rate check, so picking the present state again never gets that far.
    const hvAccounts::sStates& s = Accounts.States[index];
    // 2.
    if (s.State == Accounts.StateText && s.Sounds == Accounts.StateSounds &&
        s.MesImportance == Accounts.StateMesImportance && s.TrayPopupMessages == Accounts.StateTrayPopupMessages)
        return;
    // 3.
    if (c.chatLines().CheckActionRate(0))
        return;
    // 4.
    const quint8 limit = sServerOptions.StateRepeatRunMax;
    // A limit of zero turns this check off.
    if (limit != 0 && HasRepeatedCharRun(s.State, limit, (Accounts.Rights & 0x80) != 0)) {
        ShowMessageBox(ReplaceFirst(c.languageTexts().GetLangString(S("System"), 30), S("%COUNT%"), QString::number(limit)),
                       mbIconInformation, mbButtonsOK);
        return;
    }
    // 5.
    const QString text = s.State;
    // The text is passed as a copy because SetState may rebuild the menu, and that writes to the
    // texts of the first three saved states.
    SetState(text, s.Sounds, s.TrayPopupMessages, s.MesImportance);
}

// Makes a state the present one. The three flags take effect here at once, while a new text waits
// for the server when there is a connection.
void ContactsPart::SetState(const QString& text, bool sounds, bool trayPopupMessages, bool mesImportance)
{
    formFacts().TraceCheckpoint(checkpoint::SetState);
    hvLinks& c = links();
    // 1.
    Accounts.StateSounds = sounds;
    Accounts.StateTrayPopupMessages = trayPopupMessages;
    Accounts.StateMesImportance = mesImportance;
    // 2. The server's confirmation sets the text and rebuilds the menu. Offline (a digit key
    // still reaches here) the choice is kept: the next log-in carries it.
    if (text != Accounts.StateText && c.serverLink().IsConnected()) {
        // The packet holds the text alone; the flags are not part of it.
        c.serverLink().SendPacket(221, PackStringW8(text));
        // With the panel off its menu does not open, so no other state can be picked there while
        // the request is under way.
        SetStatePanelEnabled(false);
    } else {
        // This also covers a choice that changes nothing but the flags: the text is the same, so
        // there is nothing to send.
        Accounts.StateText = text;
        RebuildStatesMenu();
    }
    // 3. The custom state used least recently is the one a new state pushes out.
    const int k = Accounts.FindState(text);
    // A text that is not among the saved states ends here, with no ages changed and nothing saved.
    if (k < 0 || k >= hvAccounts::MaxStates)
        return;
    // The built-in states are left out of the ageing, and an age stops at 255. With ages 0, 1 and
    // 2 for states 3, 4 and 5, choosing state 5 gives 1, 2 and 0.
    for (int i = 3; i < std::min(int(Accounts.StatesCount), hvAccounts::MaxStates); ++i)
        if (Accounts.States[i].AgeIndx < 255)
            ++Accounts.States[i].AgeIndx;
    // Set after the loop, which would otherwise leave the chosen custom state at 1.
    Accounts.States[k].AgeIndx = 0;
    Accounts.SaveAccountData();
}

void ContactsPart::OnDeleteStateClick(int tag)
{
    formFacts().TraceCheckpoint(checkpoint::OnDeleteStateClick);
    // The bound keeps the built-in states even if a click on them should arrive.
    if (tag < 3 || tag > hvAccounts::MaxStates - 1)
        return;
    Accounts.DeleteState(tag);
    Accounts.SaveAccountData();
    // Later states may have moved, so the items need new positions.
    RebuildStatesMenu();
}

// Asks for a new state, saves it and makes it the present one. The text goes through the same rate
// and repetition checks as in SelectState, because SetState itself makes none.
void ContactsPart::miNewStateClick()
{
    formFacts().TraceCheckpoint(checkpoint::miNewStateClick);
    hvLinks& c = links();
    // 1.
    if (c.chatLines().CheckActionRate(0))
        return;
    // 2.
    if (!fAddState.Get() || !fAddState->Execute())
        return;
    const QString text = fAddState->eState->text();
    // 3.
    const quint8 limit = sServerOptions.StateRepeatRunMax;
    if (limit != 0 && HasRepeatedCharRun(text, limit, (Accounts.Rights & 0x80) != 0)) {
        ShowMessageBox(ReplaceFirst(c.languageTexts().GetLangString(S("System"), 30), S("%COUNT%"), QString::number(limit)),
                       mbIconInformation, mbButtonsOK);
        return;
    }
    // 4.
    const bool sounds = !fAddState->cbSoundsDisable->isChecked();
    // The boxes in the dialog say what to switch off, so a ticked box becomes false.
    const bool tray = !fAddState->cbTrayPopupMessagesDisable->isChecked();
    const bool importance = !fAddState->cbMesImportanceDisable->isChecked();
    // AddState must come before SetState, which looks the text up among the saved states to reset
    // its age. The last two flags are in a different order in the two calls.
    Accounts.AddState(text, sounds, importance, tray);
    // Needed here because SetState does not rebuild the menu when it sends the text to the server.
    RebuildStatesMenu();
    SetState(text, sounds, tray, importance);
}
