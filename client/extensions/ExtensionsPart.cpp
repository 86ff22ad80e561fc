#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/extensions/hvExternalProcesses.h"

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

QList<sPluginSlotInfo> ExtensionsPart::ScanPlugins()
{
    // Waits for the plug-in host; until then no plug-in is known.
    return {};
}

bool ExtensionsPart::StartPlugin(int)
{
    // Waits for the plug-in host; nothing can be started before it exists.
    return false;
}

void ExtensionsPart::StopPluginSlot(int)
{
    // Waits for the plug-in host.
}

void ExtensionsPart::ShowPluginOptions(int)
{
    // Waits for the plug-in host.
}

void ExtensionsPart::ShowPluginAbout(int)
{
    // Waits for the plug-in host.
}

void ExtensionsPart::StartManualUpdateCheck()
{
    // Waits for the update checker.
}

namespace {
hvExternalProcesses& Launcher(TfChatClient& c)
{
    ExternalProcesses.ProgramFolder = c.ProgramFolder;
    ExternalProcesses.HistoryFolder = c.HistoryFolder;
    ExternalProcesses.LanguageName = c.sMainSettings.Language;
    return ExternalProcesses;
}
}  // namespace

void ExtensionsPart::RunHistoryViewer(const QString& windowName, const QString& fileName, const QString& userName)
{
    Launcher(client()).RunHistoryViewer(windowName, fileName, &client(), userName);
}

void ExtensionsPart::RunImageViewer(const QString& picturePath)
{
    Launcher(client()).RunImageViewer(picturePath, &client());
}
