#pragma once
// Links from the connection code to state and entry points other subsystems own. Each link binds
// to the owner's member as soon as that member exists in the main form and otherwise gives the
// offline answer, so the connection builds while the subsystems grow around it.
// Include only from .cpp files of the connection.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace connectionlinks {

template <class C>
int ClientBuild(const C& c) {
    if constexpr (requires { c.ClientBuild; }) return int(c.ClientBuild);
    else return 595;
}

template <class C>
quint8 OwnUserFlags(const C& c) {
    if constexpr (requires { c.OwnUserFlags; }) return quint8(c.OwnUserFlags);
    else return 1;
}

template <class C>
QString ProgramVersionText(const C& c) {
    if constexpr (requires { c.ProgramVersionText; }) return c.ProgramVersionText;
    else return QStringLiteral("5.92a");
}

template <class C>
int ServerVersion(const C& c) {
    if constexpr (requires { c.ServerVersion; }) return int(c.ServerVersion);
    else return 100;
}

template <class C>
bool VersionRefused(const C& c) {
    if constexpr (requires { c.VersionRefused; }) return bool(c.VersionRefused);
    else return false;
}

template <class C>
void EndSession(C& c) {
    if constexpr (requires { c.EndSession(); }) c.EndSession();
    else c.CloseServerSocket();
}

template <class C>
void SetAccountServerOpsEnabled(C& c, bool enabled) {
    if constexpr (requires { c.SetAccountServerOpsEnabled(enabled); }) c.SetAccountServerOpsEnabled(enabled);
}

template <class C>
bool AnyPluginLoaded(const C& c) {
    if constexpr (requires { c.PluginsLoaded(); }) return c.PluginsLoaded();
    else if constexpr (requires { c.AnyPluginLoaded(); }) return c.AnyPluginLoaded();
    else return false;
}

template <class C>
void NotifyPlugins(C& c, int event, const QByteArray& data) {
    if constexpr (requires { c.NotifyPlugins(event, data); }) c.NotifyPlugins(event, data);
}

template <class C>
void ClearLastSentPicture(C& c) {
    if constexpr (requires { c.LastSentPicture.clear(); }) c.LastSentPicture.clear();
}

template <class C>
void StartUpdateCheckTimer(C& c) {
    if constexpr (requires { c.StartUpdateCheckTimer(); }) c.StartUpdateCheckTimer();
}

template <class C>
void AddLineToEveryChatWindow(C& c, const QString& text, const QString& style) {
    if constexpr (requires { c.AddSystemLineToAll(text, style); }) c.AddSystemLineToAll(text, style);
    else if constexpr (requires { c.AddLineToAllChatWindows(text, style); }) c.AddLineToAllChatWindows(text, style);
}

template <class C>
QStringList StartupOptions(const C& c) {
    if constexpr (requires { c.StartupOptions.toList(); }) return c.StartupOptions.toList();
    else if constexpr (requires { QStringList(c.StartupOptions); }) return QStringList(c.StartupOptions);
    else return {};
}

template <class C>
QString DataFolder(const C& c) {
    if constexpr (requires { QString(c.DataFolder); }) return QString(c.DataFolder);
    else return {};
}

template <class C>
void SetStartupFailed(C& c) {
    if constexpr (requires { c.StartupFailed = true; }) c.StartupFailed = true;
}

}  // namespace connectionlinks

namespace connectionlinks {

// After a ban the login dialog no longer ends the program when closed, and is closed if shown.
template <class C>
void ReleaseLoginDialogAfterBan(C& c) {
    if constexpr (requires { c.ReleaseLoginDialogAfterBan(); }) c.ReleaseLoginDialogAfterBan();
}

template <class C>
void CloseChatWindowQuietly(C& c, const QString& name) {
    if constexpr (requires { c.CloseChatWindow(name, false); }) c.CloseChatWindow(name, false);
}

template <class C>
QStringList OpenChatWindowNames(const C& c) {
    if constexpr (requires { c.OpenChatWindowNames(); }) return c.OpenChatWindowNames();
    else return {};
}

}  // namespace connectionlinks
