// Start-up stages 9 and 12: the data folder, the start-up options, and the folders and sound
// files everything later relies on.
#include "client/foundation/wire/BitHelpers.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/Links.h"
#include "client/mainform/FoundationPart.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/FileCache.h"
#include "client/mainform/StartupOptions.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/MultimediaModule.h"
#include "platform/PrivateFolder.h"
#include "client/parts/ChatSurface.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

bool FoundationPart::PrepareEnvironment()
{
    TraceCheckpoint(checkpoint::PrepareEnvironment);
    hvLinks& c = links();
    OwnUserFlags = BuildClientFlags(1, 0, 0);
    // The desktop is of the current generation: the newer fonts and the full-path shim apply.
    WindowsMajorVersion = 10;
    WindowsMinorVersion = 0;
    const ProgramLayout layout = DetectProgramLayout();
    ProgramFolder = layout.DataFolder;
    CompanionFolder = layout.SingleFolder() ? QString() : layout.CompanionFolder;
    ProgramFile = QCoreApplication::applicationFilePath();
    AppDataRoot = DetectAppDataRoot();

    // Options: the updater's hand-over file replaces everything else once.
    const QString updateFile = AppDataRoot + QStringLiteral("AutoUpdateParameters.txt");
    if (QFileInfo::exists(updateFile)) {
        StartupOptions = ReadOptionFile(updateFile);
        QFile::remove(updateFile);
    } else {
        StartupOptions = CollectStartupOptions(
            ProcessParameters, ReadOptionFile(ProgramFolder + QStringLiteral("commandline.txt")));
    }
    RemoveDuplicateOptions(StartupOptions);

    EnterStartupStage(5);
    EnterStartupStage(7);
    EnterStartupStage(8);
    CryptClient.KeyContainerName =
        "Halvenor_client_" + QByteArray::number(QRandomGenerator::system()->bounded(2000000000));
    EnterStartupStage(9);

    // The data folder.
    DataFolder = DataFolderFromOptions(StartupOptions, ProgramFolder, AppDataRoot, PortableMode);
    if (PortableMode)
        if (c.shellTrayPart().miTrayAutoLoadWithWindows)
            c.shellTrayPart().miTrayAutoLoadWithWindows->setEnabled(false);
    if (DataFolder.isEmpty())
        DataFolder = PrepareDefaultProfile(AppDataRoot);
    HistoryFolder = DataFolder + QStringLiteral("History/");
    ReceivedFilesFolder = PortableMode ? ProgramFolder + QStringLiteral("ReceivedFiles/")
                                       : DocumentsReceivedFilesFolder();

    c.chatSurface().CreateTextStyles();
    DefaultChatFont = QFont(QStringLiteral("Segoe UI"), 12, QFont::Normal);
    DefaultPopupFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    c.shellWindowPart().OpenProgramChannel();
    return true;
}

QString FoundationPart::ResolveSoundPath(const QString& fileName) const
{
    const QString custom = ProgramFolder + QStringLiteral("Sounds/Custom/") + fileName;
    if (QFileInfo::exists(custom))
        return custom;
    const QString plain = ProgramFolder + QStringLiteral("Sounds/") + fileName;
    if (QFileInfo::exists(plain))
        return plain;
    return ProgramFolder + QStringLiteral("Sounds/Default/") + fileName;
}

bool FoundationPart::PrepareSoundsAndFolders()
{
    TraceCheckpoint(checkpoint::PrepareSoundsAndFolders);
    static const char* const sounds[] = {"message.wav", "chatret.wav", "chat.wav", "chat_priv.wav",
                                         "userjoin.wav", "userleav.wav", "change.wav", "chanjoin.wav",
                                         "files.wav", "ringin.wav", "act_request.wav"};
    for (const char* s : sounds)
        EventSoundPaths.append(ResolveSoundPath(QLatin1String(s)));

    // Every profile holds the user's settings, messages and history: the folders the program
    // makes for it are its owner's alone, whichever way the profile was chosen (one an older start
    // left open is closed). A profile folder the user named by its path stays as he made it; the
    // folders made in it are closed.
    const bool namedByPath = !DataFolder.startsWith(ProgramFolder) && !DataFolder.startsWith(AppDataRoot);
    if (!namedByPath || !QFileInfo(DataFolder).isDir())
        MakePrivateFolder(DataFolder);
    for (const QString& folder : {DataFolder + QStringLiteral("Config/"), DataFolder + QStringLiteral("Config/Accounts/"),
                                  DataFolder + QStringLiteral("Cache/"), HistoryFolder})
        MakePrivateFolder(folder);
    if (QFileInfo(CompanionsFolder() + QStringLiteral("Plugins/")).isDir() || QFileInfo(DataFolder + QStringLiteral("PluginsData/")).isDir())
        MakePrivateFolder(DataFolder + QStringLiteral("PluginsData/"));
    ClientLogs.PrepareHistoryFolder(HistoryFolder);
    SetCacheFolder(DataFolder + QStringLiteral("Cache/"));
    // The media framework's own cache goes with the profile too, not into the user's home.
    SetMultimediaCacheFolder(DataFolder + QStringLiteral("Cache/Media/"));
    // A full cache makes room by dropping its least recently used file, never the emoticon pack in
    // use: that would cost the whole pack's download again at the next start.
    SetCacheProtectedPack([] { return Smilies.LoadedIdentifier; });
    return true;
}
