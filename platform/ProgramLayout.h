#pragma once
#include <QString>

// Where the program's own files are. This is the one place that answers it; everything the
// programs read of their own goes through one of the two folders below.
//
// A build tree (and a copied program folder) keeps everything in one folder, bin/: the programs,
// the libraries they load and the shipped data. An installed copy spreads them below one root as
// a Debian system does:
//
//   <root>/bin/halvenor        the client
//   <root>/lib/halvenor/       the programs the client starts, the shim libraries, the multimedia
//                              module, plug-ins (Plugins/)
//   <root>/share/halvenor/     the shipped data: languages, skins, sounds, graphics, the emoticon
//                              pack, the spelling dictionaries' links, the help pages
//
// The layout is read off the running program's own place, never off a fixed root, so an unpacked
// package runs wherever it lies. Nothing here writes: the profiles live in the user's folders.
struct ProgramLayout {
    // The shipped data (the "program folder" everything else names its files in); ends with "/".
    QString DataFolder;
    // The companion programs and the libraries the programs load; ends with "/".
    QString CompanionFolder;

    bool SingleFolder() const { return DataFolder == CompanionFolder; }
};

// The layout of a program whose executable lies in executableFolder: that folder alone when it
// holds the shipped data (a build tree); the installed layout when the folder is the installed
// client's (<root>/bin) or companions' (<root>/lib/halvenor) and <root>/share/halvenor is there;
// else that folder alone (a broken copy then says its start-up folder is corrupted).
ProgramLayout ProgramLayoutFor(const QString& executableFolder);

// The folder of the running executable, from the kernel (symbolic links resolved); ends with "/".
// Libraries are loaded relative to this, never to a folder named by the environment.
QString RunningExecutableFolder();

// The name of the program's desktop entry without ".desktop", which is also its AppStream
// component and the name of its icon in the icon theme.
QString DesktopEntryId();
