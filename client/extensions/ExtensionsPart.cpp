#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/extensions/hvExternalProcesses.h"

TfChatClient& ExtensionsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ExtensionsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ExtensionsPart::StartManualUpdateCheck()
{
    if (fCheckForUpdates)
        fCheckForUpdates->StartCheck(true, false);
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
