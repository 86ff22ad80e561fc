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
void SetReconnectAllowed(C& c, bool allowed) {
    if constexpr (requires { c.ReconnectAllowed = allowed; }) c.ReconnectAllowed = allowed;
    else if constexpr (requires { c.ReconnectEnabled = allowed; }) c.ReconnectEnabled = allowed;
}

template <class C>
void ScheduleReconnect(C& c, int minSeconds, int maxSeconds, bool announce, bool scaleByUsers) {
    if constexpr (requires { c.ScheduleReconnect(minSeconds, maxSeconds, announce, scaleByUsers); })
        c.ScheduleReconnect(minSeconds, maxSeconds, announce, scaleByUsers);
}

template <class C>
void EndSession(C& c) {
    if constexpr (requires { c.EndSession(); }) c.EndSession();
}

template <class C>
void CloseServerSocket(C& c) {
    if constexpr (requires { c.CloseServerSocket(); }) c.CloseServerSocket();
}

template <class C>
void QuitWithoutAsking(C& c) {
    if constexpr (requires { c.Close1Click(); }) c.Close1Click();
    else if constexpr (requires { c.QuitProgram(false); }) c.QuitProgram(false);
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
void ApplyServerFlags(C& c, const QByteArray& block) {
    if constexpr (requires { c.ApplyServerFlags(block); }) c.ApplyServerFlags(block);
}

template <class C>
bool HasBoardTime(const C& c) {
    if constexpr (requires { c.ServerOptionFlags; }) return (c.ServerOptionFlags & 0x04) != 0;
    else if constexpr (requires { c.ServerOptions.Flags; }) return (c.ServerOptions.Flags & 0x04) != 0;
    else return false;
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
void StartActivityReports(C& c) {
    if constexpr (requires { c.ReportActivity(); }) c.ReportActivity();
    if constexpr (requires { c.StartActivityTimer(); }) c.StartActivityTimer();
}

template <class C>
void ClearForcedChannels(C& c) {
    if constexpr (requires { c.ForcedChannels.clear(); }) c.ForcedChannels.clear();
}

template <class C>
int FindOwnUser(const C& c) {
    if constexpr (requires { c.FindOwnUser(); }) return c.FindOwnUser();
    else return -1;
}

template <class C>
void CloseChatWindowsKeeping(C& c, int keep) {
    if constexpr (requires { c.CloseChatWindowsKeeping(keep); }) c.CloseChatWindowsKeeping(keep);
}

template <class C>
quint8 OwnUserFlags(const C& c) {
    if constexpr (requires { c.OwnUserFlags; }) return quint8(c.OwnUserFlags);
    else return 1;
}

template <class C>
QString ProgramVersion(const C& c) {
    if constexpr (requires { c.ProgramVersionText; }) return c.ProgramVersionText;
    else return QStringLiteral("5.92a");
}

template <class C>
QByteArray LocalUdpAddress(const C& c) {
    if constexpr (requires { c.LocalUdpAddress; }) return c.LocalUdpAddress;
    else return QByteArray(6, '\0');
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
QString ServerAddressText(const C& c) {
    if constexpr (requires { c.ServerAddressText(); }) return c.ServerAddressText();
    else return QString();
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
    if constexpr (requires { c.SendPluginEvent(event, data); }) c.SendPluginEvent(event, data);
}

}  // namespace loginlinks
