#pragma once
// Links from the accounts and login code to state and entry points other subsystems own. Each
// link binds to the owner's member as soon as that member exists in the main form and otherwise
// gives the offline answer, so this code builds while the subsystems grow around it.
// Include only from .cpp files.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace loginlinks {

// The data folder (ends with "/"); tests and start-up may set it before the main form has one.
QString DataFolderText();
void SetDataFolderOverride(const QString& folder);

template <class C>
bool IsConnected(const C& c) {
    if constexpr (requires { c.Connected; }) {
        return c.Connected;
    } else if constexpr (requires { c.ServerConnected; }) {
        return c.ServerConnected;
    } else {
        return c.LoginConnectedFallback;
    }
}

template <class C>
void RebuildAccountsMenu(C& c) {
    if constexpr (requires { c.RebuildAccountsMenu(); }) c.RebuildAccountsMenu();
}

template <class C>
void SetAccountServerOpsEnabled(C& c, bool enabled) {
    if constexpr (requires { c.SetAccountServerOpsEnabled(enabled); }) c.SetAccountServerOpsEnabled(enabled);
}

template <class C>
void OpenOwnProfileEditor(C& c) {
    if constexpr (requires { c.OpenOwnProfileEditor(); }) c.OpenOwnProfileEditor();
}

template <class C>
void CloseOwnProfileEditor(C& c) {
    if constexpr (requires { c.CloseOwnProfileEditor(); }) c.CloseOwnProfileEditor();
}

template <class C>
void SetEnterMenuEnabled(C& c, bool enabled) {
    if constexpr (requires { c.SetEnterMenuEnabled(enabled); }) c.SetEnterMenuEnabled(enabled);
}

template <class C>
void SetNameStatePanelsEnabled(C& c, bool enabled) {
    if constexpr (requires { c.SetNameStatePanelsEnabled(enabled); }) c.SetNameStatePanelsEnabled(enabled);
}

template <class C>
void ApplyAdminRights(C& c, int rights, const QStringList& channels) {
    if constexpr (requires { c.ApplyAdminRights(rights, channels); }) c.ApplyAdminRights(rights, channels);
}

template <class C>
void UpdateBulletinBoardButton(C& c, double time) {
    if constexpr (requires { c.UpdateBulletinBoardButton(time); }) c.UpdateBulletinBoardButton(time);
}

template <class C>
void SelectSmiliesPack(C& c, const QByteArray& id) {
    if constexpr (requires { c.SelectSmiliesPack(id); }) c.SelectSmiliesPack(id);
}

template <class C>
void CloseChatWindowsKeeping(C& c, int keep) {
    if constexpr (requires { c.CloseChatWindowsKeeping(keep); }) c.CloseChatWindowsKeeping(keep);
}

template <class C>
QString TransferPeerName(const C& c) {
    if constexpr (requires { c.TransferPeerName(); }) return c.TransferPeerName();
    else return QString();
}

template <class C>
void SetUnreadChatsLoading(C& c) {
    if constexpr (requires { c.UnreadChatsLoading = true; }) c.UnreadChatsLoading = true;
}

template <class C>
void CloseBulletinBoard(C& c) {
    if constexpr (requires { c.CloseBulletinBoardWindow(); }) c.CloseBulletinBoardWindow();
}

template <class C>
void LoadMessageStores(C& c, const QString& login) {
    if constexpr (requires { c.LoadUnreadPrivateChats(login); }) c.LoadUnreadPrivateChats(login);
}

template <class C>
void SetHistoryAccount(C& c, const QString& login) {
    if constexpr (requires { c.SetHistoryAccount(login); }) c.SetHistoryAccount(login);
}

template <class C>
void LoadChannelOrder(C& c, const QString& folder) {
    if constexpr (requires { c.LoadChannelOrder(folder); }) c.LoadChannelOrder(folder);
}

template <class C>
void NotifyPlugins(C& c, int event, const QByteArray& data) {
    if constexpr (requires { c.NotifyPlugins(event, data); }) c.NotifyPlugins(event, data);
}

}  // namespace loginlinks
