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
void AddLineToEveryChatWindow(C& c, const QString& text, const QString& style) {
    if constexpr (requires { c.AddSystemLineToAll(text, style); }) c.AddSystemLineToAll(text, style);
    else if constexpr (requires { c.AddLineToAllChatWindows(text, style); }) c.AddLineToAllChatWindows(text, style);
}

}  // namespace connectionlinks

namespace connectionlinks {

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
