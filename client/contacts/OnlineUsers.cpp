// The online-user list commands and the helpers around the list: the server names users by
// their position in ChatUsers, so every change here keeps the server's order (full list in
// packet order, newcomers appended, a leaver replaced by the last user, a renamed user kept in
// place).
#include <QComboBox>
#include "client/parts/Checkpoints.h"
#include <QLineEdit>
#include "client/parts/MessageWindows.h"
#include "client/parts/ChannelEvents.h"
#include <QDir>
#include <QSignalBlocker>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/UserLists.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/parts/FormFacts.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/Connection.h"
#include "client/shell/Sounds.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/Session.h"
#include "client/model/UserRecords.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/shell/hvGraphics.h"
#include "platform/TickCount.h"
#include "client/parts/PluginEvents.h"
#include "client/parts/ChatSurface.h"

#include <algorithm>

void ContactsPart::RemoveOnlineUser(int i) {
    formFacts().TraceCheckpoint(checkpoint::RemoveOnlineUser);
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    if (!user) return;
    const QString name = user->Name;
    try {
        // Whoever holds positions drops i and renames the last position to i before the last
        // record moves, so every holder agrees with the list afterwards.
        Channels.RemoveUserFromAll(i);
        Channels.RenumberMember(ChatUsers.Count - 1, i);
        ChatUsers.RemoveAt(i);
    } catch (...) {
        // The list may no longer match the server's: start over with a fresh connection.
        formFacts().ReportModuleError(ErrorModule::UserRemoval, 0, true);
        connection().ScheduleReconnect(20, 40, true, false);
    }
    RefreshPrivateChatUser(name, 0);
    mediaLines().EndCallWith(name);
    transferPart().TransferUserWentOffline(name);
    mediaLines().ScreenSharingUserLeft(name);
}

void ContactsPart::RefreshPrivateChatUser(const QString& name, int present) {
    formFacts().TraceCheckpoint(checkpoint::RefreshPrivateChatUser);
    const QString window = QLatin1Char('&') + name;
    if (chatLines().CurrentChatWindowName() == window) {
        if (present == 1)
            UserListsMarkInChannel(name);
        else if (ChatUsers.FindByName(name) >= 0)
            UserListsMarkOutOfChannel(name);
    }
    // A private chat's tab shows whether the partner is online.
    chatSurface().RedrawChatTab(window);
}

void ContactsPart::FillUserNames(QComboBox* combo) {
    formFacts().TraceCheckpoint(checkpoint::FillUserNames);
    if (!combo) return;
    QStringList names = ReadRegisteredUserNames();
    if (names.isEmpty()) {
        names.reserve(ChatUsers.Count);
        for (int i = 0; i < ChatUsers.Count; ++i) names.append(ChatUsers.At(i)->Name);
        names.sort();
    }
    if (names.isEmpty()) return;
    // Filling the list changes nothing typed: an editable combo box makes the first name current
    // when items arrive in an empty list, so the typed text and its caret go back, and no entry
    // stays current (picking the first name later is then a change like any other).
    QLineEdit* edit = combo->lineEdit();
    const QString typed = combo->currentText();
    const int caret = edit ? edit->cursorPosition() : 0;
    const QSignalBlocker blocker(combo);
    combo->setUpdatesEnabled(false);
    combo->addItems(names);
    if (combo->isEditable()) {
        combo->setCurrentIndex(-1);
        combo->setEditText(typed);
        if (edit) edit->setCursorPosition(caret);
    }
    combo->setUpdatesEnabled(true);
}

void ContactsPart::applyRegisteredNameRemovals() {
    if (registeredNamesRemoved > 0) {
        // Each removal takes the first entry equal to its name. Entries added after a removal
        // stand behind every entry it could have taken, so taking the first ones now in one pass
        // leaves what taking them one by one would have left.
        QStringList kept;
        kept.reserve(RegisteredUserNames.size() - registeredNamesRemoved);
        for (const QString& name : std::as_const(RegisteredUserNames)) {
            auto it = registeredNamesToRemove.find(name);
            if (it != registeredNamesToRemove.end()) {
                if (--*it == 0) registeredNamesToRemove.erase(it);
                continue;
            }
            kept.append(name);
        }
        RegisteredUserNames = kept;
        registeredNamesToRemove.clear();
        registeredNamesRemoved = 0;
    }
}

const QStringList& ContactsPart::ReadRegisteredUserNames() {
    applyRegisteredNameRemovals();
    if (!RegisteredUserNamesSorted) {
        RegisteredUserNames.sort();
        RegisteredUserNamesSorted = true;
    }
    return RegisteredUserNames;
}

void ContactsPart::HandleRegisteredNameChange(hvDataGet& data) {
    const int operation = data.ReadByte();
    const QString name = data.ReadStringW8();
    if (operation == 0) {
        // Bounded like the whole list of code 45: further names are not kept.
        if (RegisteredUserNames.size() - registeredNamesRemoved >= RegisteredUserNamesMax) return;
        if (registeredNamesRemoved > 0 && RegisteredUserNames.size() >= 2 * RegisteredUserNamesMax)
            applyRegisteredNameRemovals();   // more removed entries than kept ones
        RegisteredUserNames.append(name);
        ++registeredNameCounts[name];
        RegisteredUserNamesSorted = false;
    } else if (operation == 1) {
        auto it = registeredNameCounts.find(name);
        if (it == registeredNameCounts.end()) return;   // not in the list: nothing to take out
        if (--*it == 0) registeredNameCounts.erase(it);
        ++registeredNamesToRemove[name];
        ++registeredNamesRemoved;
    }
}

void ContactsPart::HandleRegisteredNames(hvDataGet& data) {
    RegisteredUserNames.clear();
    RegisteredUserNamesSorted = false;
    registeredNameCounts.clear();
    registeredNamesToRemove.clear();
    registeredNamesRemoved = 0;
    if (data.Remaining() <= 0) return;
    const QByteArray packed = DecompressString(data.GetRest());
    hvDataGet names;
    names.SetData(packed);
    // The first name counts even when it reads empty. A cut-off last name moves the reader no
    // further, so reading stops there instead of adding empty names up to the limit.
    do {
        const int before = names.Position();
        const QString name = names.ReadStringW8();
        const bool moved = names.Position() != before;
        if (!moved && !RegisteredUserNames.isEmpty()) break;
        RegisteredUserNames.append(name);
        ++registeredNameCounts[name];
        if (!moved) break;
    } while (names.Remaining() > 0 && RegisteredUserNames.size() < RegisteredUserNamesMax);
}

void ContactsPart::FillUserNamesOnDropDown(QObject* sender) {
    formFacts().TraceCheckpoint(checkpoint::FillUserNamesOnDropDown);
    auto* combo = qobject_cast<QComboBox*>(sender);
    if (combo && combo->count() == 0) FillUserNames(combo);
}

// Every joined channel holding online user i drops him, shows his leave line and redraws its tab;
// the current window's lists mark him absent. No sound: the caller decides about those. Returns
// the channels he left, in list order.
QStringList ContactsPart::LeaveChannelsQuietly(int i) {
    QStringList left;
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    if (!user) return left;
    const QString name = user->Name;
    const QString current = chatLines().CurrentChatWindowName();
    for (int ch = 0; ch < Channels.Count(); ++ch) {
        const QString channel = Channels.Items[size_t(ch)]->Name;
        if (Channels.FindMember(ch, i) < 0) continue;
        Channels.RemoveMember(channel, i);
        chatRendering().ShowChannelEvent(ceLeft, i, QString(), channel, QString(), QString());
        if (channel == current) UserListsMarkOutOfChannel(name);
        chatSurface().RedrawChatTab(channel);
        left.append(channel);
    }
    return left;
}

// 17: the full list, in the server's order.
void ContactsPart::HandleUserList(hvDataGet& data) {
    ChatUsers.LoadFromPacket(data, sServerOptions.ActivityLevel == 4);
    RebuildUserLists();
    // A private chat's tab shows whether its partner is online, and the list just told us.
    chatSurface().RedrawOnlinePrivateChatTabs();
    // The first list under an account whose personal messages are not loaded yet: its store and
    // its unread private chats come back, once per account.
    const QString own = Accounts.CurrentLogin;
    if (!own.isEmpty() && own != Accounts.MessageStoreLogin) {
        messageWindows().LoadAccountMessages(own);
        Accounts.MessageStoreLogin = own;
    }
    if (pluginEvents().PluginsLoaded()) pluginEvents().NotifyPlugins(PluginEvent::ConnectionState, IntToBin(2));
    transferPart().TransferUsersCameOnline();
}

// 20: a user came online and is appended at the end.
void ContactsPart::HandleUserOnline(hvDataGet& data) {
    if (data.Remaining() == 7) return;
    if (!ChatUsers.AddUser()) return;
    const int i = ChatUsers.Count - 1;
    hvChatUsers::sUsers& user = *ChatUsers.At(i);
    user = hvChatUsers::sUsers();
    user.Restrictions = static_cast<uint16_t>(data.ReadWord());
    user.UserFlags = static_cast<uint8_t>(data.ReadByte());
    user.ClientVersion = static_cast<uint16_t>(data.ReadWord());
    const QString name = data.ReadStringW8();
    user.Address = UserAddressText(data.ReadStringA8());
    user.Female = data.ReadByte() != 0;
    user.AppActive = data.ReadByte() != 0;
    user.IdleSeconds = hvChatUsers::IdleUnknown;
    user.IdleTick = GetTickCount();
    ChatUsers.SetName(i, name);
    UserListsAddUser(i);
    RefreshPrivateChatUser(name, 1);
    if (sounds().PlayUserSound(name, user.Address, 1)) {
        chatLines().RememberOnlineSound(name, GetTickCount());
    }
    if (pluginEvents().PluginsLoaded()) pluginEvents().NotifyPlugins(PluginEvent::UserOnline, BuildUserRecord(i));
    transferPart().TransferUsersCameOnline();
}

// 22: a user went offline; the last user moves into his position.
void ContactsPart::HandleUserOffline(hvDataGet& data) {
    const QString name = data.ReadStringW8();
    if (data.Remaining() > 0) languagePart().EventVariantByte = static_cast<uint8_t>(data.ReadByte());
    const int i = ChatUsers.FindByName(name);
    if (i < 0) {
        formFacts().ReportModuleError(ErrorModule::OnlineListMismatch, 10, false);
        return;
    }
    const bool ownSound = sounds().PlayUserSound(name, ChatUsers.At(i)->Address, 2);
    // The leave line in every joined channel he was in, while his record still names him; no
    // conference keeps him as its speaker or his tile.
    for (const QString& channel : LeaveChannelsQuietly(i))
        if (!ownSound) sounds().PlayEventSound(EventSound::UserOut, channel);
    mediaLines().ConferenceUserGone(name);
    chatLines().ForgetAuthorsLines(name);
    UserListsRemoveUser(name);
    if (pluginEvents().PluginsLoaded()) pluginEvents().NotifyPlugins(PluginEvent::UserOffline, BuildUserRecord(i));
    RemoveOnlineUser(i);
}

// 37: a user switched account and keeps his position under the new name.
void ContactsPart::HandleUserSwitchedAccount(hvDataGet& data) {
    const QString oldName = data.ReadStringW8();
    const int i = ChatUsers.FindByName(oldName);
    if (i < 0) return;
    const QByteArray oldRecord = BuildUserRecord(i);
    const QString newName = data.ReadStringW8();
    const bool female = data.ReadByte() != 0;
    const QString address = UserAddressText(data.ReadStringA8());
    if (data.Remaining() > 0) languagePart().EventVariantByte = static_cast<uint8_t>(data.ReadByte());
    // The old account leaves its channels as if it had gone offline, without the sounds; the
    // server announces the new account's channels afterwards.
    LeaveChannelsQuietly(i);
    UserNameLeaving(oldName, newName);
    hvChatUsers::sUsers& user = *ChatUsers.At(i);
    user.Female = female;
    user.StateText.clear();
    user.Address = address;
    ChatUsers.SetName(i, newName);
    UserNameArrived(i, oldName, newName);
    if (pluginEvents().PluginsLoaded()) {
        pluginEvents().NotifyPlugins(PluginEvent::UserOffline, oldRecord);
        pluginEvents().NotifyPlugins(PluginEvent::UserOnline, BuildUserRecord(i));
    }
}

void ContactsPart::UserNameLeaving(const QString& oldName, const QString& newName) {
    mediaLines().ConferenceUserGone(oldName);
    // The old name's lines stay his no more: someone who logs in under it is not their author.
    chatLines().ForgetAuthorsLines(oldName);
    UserListsRemoveUser(oldName);
    mediaLines().RenameCallPeer(oldName, newName);
}

void ContactsPart::UserNameArrived(int index, const QString& oldName, const QString& newName) {
    UserListsAddUser(index);
    RefreshPrivateChatUser(oldName, 0);
    RefreshPrivateChatUser(newName, 1);
}

// 38: a user's restriction bits.
void ContactsPart::HandleUserRights(hvDataGet& data) {
    const int i = ChatUsers.FindByName(data.ReadStringW8());
    const int rights = data.ReadWord();
    if (i >= 0) ChatUsers.At(i)->Restrictions = static_cast<uint16_t>(rights);
}

// 48: a user's female flag; for the own user also the saved account's.
void ContactsPart::HandleUserFemale(hvDataGet& data) {
    const QString name = data.ReadStringW8();
    const int i = ChatUsers.FindByName(name);
    if (i < 0) return;
    const int female = data.ReadByte();
    ChatUsers.At(i)->Female = female != 0;
    UserListsUpdateUser(i);
    if (!session().IsOwnName(name)) return;
    if (Accounts.CurrentIndex >= 0 && Accounts.CurrentIndex < Accounts.Count) {
        Accounts.SavedAccounts[Accounts.CurrentIndex].CurrentIcon = female;
        // Only into a real data folder, never beside the working folder.
        const QString path = hvAccounts::AccountsFilePath();
        if (QDir::isAbsolutePath(path)) Accounts.SaveAccounts(path);
    }
    // The name panel waited for this answer since the profile editor asked for the change.
    MainGraphics.namePanel.SetCaption(Accounts.CurrentLogin);
    contactsPart().SetNamePanelEnabled(true);
}

// 49: a user's presence state text, with the state line in the channels he is in: line mode 255
// shows none, 0 shows it everywhere, 1..254 counts the channel names that follow, where it is not
// shown.
void ContactsPart::HandleUserState(hvDataGet& data) {
    const QString name = data.ReadStringW8();
    const QString state = data.ReadStringW8();
    const int i = ChatUsers.FindByName(name);
    if (i < 0 && !HistoryReplayRunning) return;
    const int lineMode = data.ReadByte();
    QStringList excluded;
    if (lineMode >= 1 && lineMode <= 254) {
        for (int k = 0; k < lineMode; ++k) excluded.append(data.ReadStringW8());
    }
    if (lineMode != 255 && i >= 0) {
        for (int ch = 0; ch < Channels.Count(); ++ch) {
            const QString channel = Channels.Items[size_t(ch)]->Name;
            if (Channels.FindMember(ch, i) < 0 || excluded.contains(channel)) continue;
            chatRendering().ShowChannelEvent(ceState, i, state, channel, QString(), QString());
        }
    }
    if (i < 0) return;
    ChatUsers.At(i)->StateText = state;
    UserListsUpdateUser(i);
    if (session().IsOwnName(name)) {
        // A saved state of that text brings its sound, pop-up and importance choices along.
        Accounts.StateText = state;
        const int k = Accounts.FindState(state);
        if (k >= 0 && k < hvAccounts::MaxStates) {
            Accounts.StateSounds = Accounts.States[k].Sounds;
            Accounts.StateMesImportance = Accounts.States[k].MesImportance;
            Accounts.StateTrayPopupMessages = Accounts.States[k].TrayPopupMessages;
        }
        // The state panel waited for this confirmation since the request.
        contactsPart().RebuildStatesMenu();
        contactsPart().SetStatePanelEnabled(true);
    }
    if (pluginEvents().PluginsLoaded()) {
        QByteArray event = BuildUserRecord(i);
        AppendStringW32(event, state);
        pluginEvents().NotifyPlugins(PluginEvent::UserStateChanged, event);
    }
}

// 57: a user's address.
void ContactsPart::HandleUserAddress(hvDataGet& data) {
    const int i = ChatUsers.FindByName(data.ReadStringW8());
    const QString address = UserAddressText(data.ReadStringA8());
    if (i < 0) return;
    hvChatUsers::sUsers& user = *ChatUsers.At(i);
    if (user.Address != address) {
        user.Address = address;
        UserListsUpdateUser(i);
    }
}

// 100: activity reports addressed by position.
void ContactsPart::HandleUsersActivity(hvDataGet& data) {
    if (sServerOptions.ActivityLevel == 4) return;
    for (int entry = 0; entry < hvChatUsers::Capacity && data.Remaining() > 0; ++entry) {
        // An entry cut short is not applied: its zero defaults would name user 0.
        if (data.Remaining() < 3) return;
        const int position = data.ReadWord();
        const int flags = data.ReadByte();
        hvChatUsers::sUsers* user = ChatUsers.At(position);
        if (!user) {
            // A position the list does not have: the batch no longer matches the list.
            formFacts().ReportModuleError(ErrorModule::MainForm, 6, true);
            return;
        }
        QString idleText, program;
        if (flags & 0x02) {
            user->IdleSeconds = data.ReadU24();
            user->IdleTick = GetTickCount();
            idleText = ChatUsers.FormatIdleTime(position);
        }
        if (flags & 0x04) {
            user->ActiveProgram = data.ReadStringW8();
            program = user->ActiveProgram;
        }
        user->AppActive = (flags & 0x01) != 0;
        UserListsUpdateActivity(position, idleText, user->AppActive, program);
    }
    RepaintUserLists();
}
