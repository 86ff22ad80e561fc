#include "client/extensions/ExtensionsPart.h"
#include "client/parts/FormFacts.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/launcher/hvExternalProcesses.h"


void ExtensionsPart::StartManualUpdateCheck()
{
    if (fCheckForUpdates)
        fCheckForUpdates->StartCheck(true, false);
}

namespace {
hvExternalProcesses& Launcher(hvPartLinks& c)
{
    ExternalProcesses.ProgramFolder = c.formFacts().ProgramFolder;
    ExternalProcesses.HistoryFolder = c.formFacts().HistoryFolder;
    ExternalProcesses.LanguageName = c.shellSettingsPart().sMainSettings.Language;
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
