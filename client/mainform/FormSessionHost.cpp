/*
 * Passes the session's requests on to the part, window or global object that holds the state
 * concerned. Windows are reached through their holders, whose Made() gives null for a window not
 * built yet, so a request about such a window is dropped without building it.
 * ApplySessionStateToLateForm makes up for that once the new-channel or options dialog is built.
 * Both the direct calls and the late one read the server's flags from the shared sServerOptions,
 * so that must be filled in before either runs.
 */
#include "client/mainform/FormSessionHost.h"

#include <QCheckBox>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/TfNewChannel.h"
#include "client/chat/hvChanVis.h"
#include "client/contacts/ContactsPart.h"
#include "client/contacts/UserLists.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/messages/MessagesPart.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/model/hvChatUsers.h"
#include "client/protocol/ServerAddressLock.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/TfOptions.h"
#include "client/transfer/TransferPart.h"

namespace {
// The tick is taken off before the box is disabled; otherwise a disabled box could keep a tick the
// user has no way to remove. With Flags 0x21 the test gives 0x20 and the box is usable; with 0x1F
// it gives 0, so the box is cleared and greyed. When the server allows listing again, the box is
// enabled but an earlier tick does not come back.
void ApplyListedChannelsFlag(TfNewChannel* dialog) {
    const bool listedAllowed = (sServerOptions.Flags & 0x20) != 0;
    if (!listedAllowed) dialog->cbChannelVisible->setChecked(false);
    dialog->cbChannelVisible->setEnabled(listedAllowed);
}
}  // namespace

// ---- The server's commands ----

ServerCommandHandler FormSessionHost::ServerCommandHandlerFor(int code) const { return GetServerCommandInfo(code).Handler; }

// ---- The main surface ----

void FormSessionHost::UpdateBulletinBoardButton(double newestPostTime) {
    shellMenuPart().UpdateBulletinBoardButton(newestPostTime);
}

void FormSessionHost::ShowActivationRequestsButton(int show) { shellMenuPart().ShowActivationRequestsButton(show); }

void FormSessionHost::ApplyAdminRights(int rights, const QStringList& channels) {
    shellMenuPart().ApplyAdminRights(rights, channels);
}

void FormSessionHost::SetPanelButtonEnabled(int number, bool enabled) {
    shellSkinPart().SetPanelButtonEnabled(number, enabled);
}

void FormSessionHost::SetTrayTip(const QString& text) { shellTrayPart().SetTrayTip(text); }

void FormSessionHost::UpdateTrayIcon(int operation) { shellTrayPart().UpdateTrayIcon(operation); }

void FormSessionHost::StartUpdateCheckTimer() { shellWindowPart().StartUpdateCheckTimer(); }

// ---- The settings and new-channel dialogs ----

void FormSessionHost::ApplyServerFlagsToNewChannelDialog() {
    // Channels listed in the channel list may be created only while the server allows them.
    if (TfNewChannel* dialog = fNewChannel.Made()) ApplyListedChannelsFlag(dialog);
}

void FormSessionHost::ApplyServerFlagsToOptionsDialog() {
    // The casts hand over only the low eight bits of each flag word: 0x120 would arrive as 0x20.
    if (TfOptions* options = fOptions.Made())
        options->ApplyServerFlags(uint8_t(sServerOptions.Flags), uint8_t(sServerOptions.Flags2));
}

// Only the value 2 is lowered, to 1; other modes stay as they are, so repeating the call changes
// nothing more. The change is made in the settings in memory, and this method does not save them.
void FormSessionHost::WithdrawThirdDesktopAccessMode() {
    if (shellSettingsPart().sMainSettings.DesktopAccessMode == 2)
        shellSettingsPart().sMainSettings.DesktopAccessMode = 1;
}

void FormSessionHost::UnlockOptionsServerAddress() {
    if (TfOptions* options = fOptions.Made()) options->UnlockServerAddress();
}

// A dialog built after the server's flags and enforced settings came takes what they left on the
// dialogs that existed: the same calls, with the state as it is now.
void FormSessionHost::ApplySessionStateToLateForm(QWidget* form) {
    const SessionPart& session = sessionPart();
    // Applied only once the server's flags have been taken up; before that, sServerOptions does
    // not yet speak for this session and the dialog keeps its built state.
    if (form == fNewChannel && session.ServerFlagsApplied) ApplyListedChannelsFlag(fNewChannel);
    if (form != fOptions) return;
    if (shellSettingsPart().EnforcedSettingsApplied) {
        // Enabling comes first and the locks second. In the other order, enabling all settings
        // would undo the locks just placed.
        fOptions->EnableAllSettings();
        fOptions->ApplyServerLocks();
    }
    // This follows the enforced settings on purpose: the locks above may cover the server address
    // box, and the unlocking at the end has to come after them to last.
    if (session.ServerFlagsApplied) {
        fOptions->ApplyServerFlags(uint8_t(sServerOptions.Flags), uint8_t(sServerOptions.Flags2));
        // The server's lock of the address box ended with the session.
        if (ServerAddressLockLifted) fOptions->UnlockServerAddress();
    }
}

// ---- The user lists, the account menu and the chat tabs ----

void FormSessionHost::SetAccountServerOpsEnabled(bool enabled) { contactsPart().SetAccountServerOpsEnabled(enabled); }

void FormSessionHost::RebuildAccountsMenu() { contactsPart().RebuildAccountsMenu(); }

void FormSessionHost::SetNameStatePanelsEnabled(bool enabled) { contactsPart().SetNameStatePanelsEnabled(enabled); }

void FormSessionHost::UpdateUserActivity(int user, const QString& idleText, bool active) {
    contactsPart().UpdateUserActivity(user, idleText, active);
}

// The leading :: picks the free function. Without it the name would find this method again and the
// call would recurse without end; the same holds for the other forwards below that are written
// with ::.
void FormSessionHost::RebuildUserLists() { ::RebuildUserLists(); }

void FormSessionHost::RedrawChatTabs() { ChanVis.RedrawTabs(); }

void FormSessionHost::RedrawChatTab(const QString& window) { ChanVis.DrawTab(window); }

void FormSessionHost::RedrawOnlinePrivateChatTabs() {
    for (int p = 0; p < ChanVis.Count; ++p) {
        // A slot may be empty, so the pointer is tested before its name is read.
        const hvChanVis::sChanVisBase* slot = ChanVis.SlotAt(p);
        // The first character of a private tab's name is not part of the user's name, so a tab
        // name of six characters is looked up by its last five. FindByName gives an index, and 0
        // is a valid hit, hence the test for >= 0. Tabs whose user is not found are left undrawn.
        if (slot && hvChanVis::IsPrivateName(slot->Name) && ChatUsers.FindByName(slot->Name.mid(1)) >= 0)
            ChanVis.DrawTab(slot->Name);
    }
}

bool FormSessionHost::ApplyForcedUserListSetting(int list, UserListOption option, int value) {
    return ::ApplyForcedUserListSetting(list, option, value);
}

void FormSessionHost::LockUserListItemSizeItems() { ::LockUserListItemSizeItems(); }

void FormSessionHost::FinishForcedUserListSettings() { ::FinishForcedUserListSettings(); }

void FormSessionHost::EnableUserListOptionItems() { ::EnableUserListOptionItems(); }

// ---- Personal messages ----

void FormSessionHost::UpdateComposerSendButton() {
    if (TfSendMessages* composer = fSendMessages.Made()) composer->UpdateSendButton();
}

// The first character of the result tells the two windows apart: 0x000A before the composer's
// recipients, 0x000B before the sender shown in the message window. An empty result means that
// neither window is active or that the active one has no name to give.
QString FormSessionHost::DescribeActiveMessageWindow(const QWidget* active) {
    // The null test matters: with no active window, a holder whose window is not built could
    // compare equal to null, and the next line would then use a window that does not exist.
    if (active && active == fSendMessages) {
        const QString recipients = fSendMessages->FormatRecipients(3);
        if (!recipients.isEmpty()) return QChar(0x000A) + recipients;
    }
    if (active && active == fMessages) {
        const QString sender = fMessages->GetShownSenderName();
        if (!sender.isEmpty()) return QChar(0x000B) + sender;
    }
    return QString();
}

void FormSessionHost::LoadPersonalMessages(const QString& login) {
    LoadMessageStore(login);
    messagesPart().LoadUnreadPrivateChats(login);
}

// This only raises the flag; nothing in this class lowers it again.
void FormSessionHost::BeginLoadingUnreadChats() { messagesPart().UnreadChatsLoading = true; }

void FormSessionHost::CloseBulletinBoardWindow() { messagesPart().CloseBulletinBoardWindow(); }

// ---- File transfers ----

void FormSessionHost::TransferSessionEnded() { transferPart().TransferSessionEnded(); }

// ---- The saved accounts and the login window ----

QString FormSessionHost::OwnLogin() const { return Accounts.CurrentLogin; }

// The flag must be down before close(), because Qt delivers the close event inside that call and
// the window would still see the old value. A hidden window just loses the flag.
void FormSessionHost::StopLoginWindowQuitting() {
    if (fAuthorisation) {
        fAuthorisation->CloseQuitsProgram = false;
        if (fAuthorisation->isVisible())
            fAuthorisation->close();
    }
}

void FormSessionHost::ShowLoginWindowAtStart() {
    // The accounts are saved only when the flag really changes, so repeated calls cause no further
    // writes.
    if (!Accounts.ShowLoginWindow) {
        Accounts.ShowLoginWindow = true;
        Accounts.SaveAccounts();
    }
}

// ---- The plug-ins ----

bool FormSessionHost::PluginsLoaded() const { return extensionsPart().PluginsLoaded(); }

void FormSessionHost::NotifyPlugins(PluginEvent event, const QByteArray& data) {
    extensionsPart().NotifyPlugins(event, data);
}

bool FormSessionHost::Premoderate(int kind, QString& text, uint32_t limit) {
    // The text goes on by reference, so it may come back changed; the caller should go on with the
    // text as it is after the call.
    return Plugins.Premoderate(kind, text, limit);
}
