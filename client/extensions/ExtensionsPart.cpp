#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& ExtensionsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ExtensionsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ExtensionsPart::NotifyPlugins(int, const QByteArray&)
{
    // Waits for the plug-in host.
}

bool ExtensionsPart::PluginsLoaded() const
{
    // Waits for the plug-in host; until then none is loaded.
    return false;
}

void ExtensionsPart::StartSavedPlugins()
{
    // Waits for the plug-in host.
}

void ExtensionsPart::RemoveAllPlugins()
{
    // Waits for the plug-in host.
}

void ExtensionsPart::WMPluginEvents(TMessage&)
{
    // Waits for the plug-in host.
}

void ExtensionsPart::WMPluginStop(TMessage&)
{
    // Waits for the plug-in host.
}

void ExtensionsPart::StartManualUpdateCheck()
{
    // Waits for the update checker.
}

void ExtensionsPart::RunHistoryViewer(const QString&, const QString&, QScreen*)
{
    // waits for the history viewer program's start
}
