#pragma once
#include "platform/ProgramLayout.h"

#include <QString>
#include <QStringList>

// The start-up options and the choice of the data folder, as plain functions so that every rule
// can be checked on its own. Folder texts end with '/'.

// The lines of an option file: a byte-order mark selects UTF-16 or UTF-8, otherwise the text is
// in the system code page. One option per line; a missing file gives no lines.
QStringList ReadOptionFile(const QString& path);

// The process parameters in reverse order, followed by the lines of commandline.txt.
QStringList CollectStartupOptions(const QStringList& processParameters, const QStringList& commandLineFile);

// Keeps the first option of the "-cfg" group (any letter case, "-cfg_" options included) and the
// first "-tray" and "-repeat" (any letter case); later ones are dropped.
void RemoveDuplicateOptions(QStringList& options);

// Whether the text after "-appdata_" names a profile: a single folder under the data root, so
// neither "/" nor ".." nor "." alone.
bool IsProfileName(const QString& name);

// Examines the options from the front and returns the data folder they choose (empty when none
// does). "-portable" sets portable. "-appdata_" options create their profile folder at once; one
// whose name is no profile name (above) is passed over, as an empty one is.
QString DataFolderFromOptions(const QStringList& options, const QString& programFolder,
                              const QString& appDataRoot, bool& portable);

// The default profile: appDataRoot + "Default/", created on first use, with the data of the
// earlier single-profile layout moved into it.
QString PrepareDefaultProfile(const QString& appDataRoot);

// Where the running program's data and companions are (platform/ProgramLayout.h): read off the
// program's own folder. HALVENOR_PROGRAM_FOLDER names one folder that holds both instead, as the
// tests' private program folders do.
ProgramLayout DetectProgramLayout();
// The user's data folder + "Halvenor/".
QString DetectAppDataRoot();
// The user's documents folder + "/ReceivedFiles/".
QString DocumentsReceivedFilesFolder();
