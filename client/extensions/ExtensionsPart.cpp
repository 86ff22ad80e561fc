#include "client/extensions/ExtensionsPart.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/launcher/hvExternalProcesses.h"


void ExtensionsPart::StartManualUpdateCheck()
{
    if (fCheckForUpdates.Get())
        fCheckForUpdates->StartCheck(true, false);
}

// 98: the server asks for an update check now.
void ExtensionsPart::HandleUpdateNotice(hvDataGet&)
{
    if (fCheckForUpdates.Get())
        fCheckForUpdates->StartCheck(false, true);
}

namespace {
hvExternalProcesses& Launcher(hvLinks& c)
{
    ExternalProcesses.ProgramFolder = c.formFacts().CompanionsFolder();
    ExternalProcesses.HistoryFolder = c.formFacts().HistoryFolder;
    ExternalProcesses.LanguageName = c.mainSettings().Values().Language;
    return ExternalProcesses;
}
}  // namespace

void ExtensionsPart::RunHistoryViewer(const QString& windowName, const QString& fileName, const QString& userName)
{
    Launcher(links()).RunHistoryViewer(windowName, fileName, &formWindow(), userName);
}

void ExtensionsPart::RunImageViewer(const QString& picturePath)
{
    Launcher(links()).RunImageViewer(picturePath, &formWindow());
}
