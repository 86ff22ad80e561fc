#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file-system helpers shared by every subsystem. A path that ends with "/" names a folder,
// any other path a file. None of them raises an error: failure shows only as an empty byte
// string, false or 0. Safe on any thread.

bool IsFolderPath(const QString& path);
// A folder path asks for a folder, any other path for a file (a folder of that name is no file).
bool FileOrFolderExists(const QString& path);
// The text after the last "/", or the whole text.
QString GetLastPathPart(const QString& path);
// The text after the last full stop, lower-cased, "jpeg" given as "jpg"; empty without a full stop.
QString GetNormalisedExtension(const QString& name);
// Size of a file in bytes; 0 for an empty path, a folder path or a missing file.
quint64 GetFileSizeOf(const QString& path);
// %NAME% references replaced by environment variables; the text unchanged when that fails.
QString ExpandEnvironmentText(const QString& text);

// The whole file; empty when it cannot be read or is 2 GiB or larger.
QByteArray ReadFileBytes(const QString& path);
// Non-empty bytes become the whole file (replaced in one step, so a failed write never leaves a
// half-written file); empty bytes delete the file. mode: POSIX permissions for the file, -1 for
// the usual ones.
void WriteFileBytes(const QByteArray& bytes, const QString& path, int mode = -1);
// A text file's lines (UTF-16 with a byte-order mark, UTF-8 or the ANSI code page; CR LF or LF);
// empty when the file cannot be read.
QStringList ReadTextLines(const QString& path);
// The lines as a UTF-16LE file with a byte-order mark, each ended by CR LF, replaced in one step
// (a failed write leaves the old file whole). False when the disk did not take them.
bool WriteTextLines(const QStringList& lines, const QString& path);
// Non-empty bytes are appended (the file is created when missing).
void AppendFileBytes(const QByteArray& bytes, const QString& path);

// Deletes the folder (path without a trailing "/") with everything in it, read-only entries
// included. Symbolic links are removed, never followed. Always true.
bool DeleteFolderTree(const QString& folder);
// Fills the list with the folder itself and every file and folder below it, depth-first, folders
// ending with "/". Links to folders are not walked.
void ListFolderTree(QStringList& list, const QString& folder);
// The lister for sending a folder: every entry goes as a pair, its base part (the first
// baseLength characters of the folder path) to bases and the rest of its path to relativeNames.
// count is shared by all levels; a level stops once count reaches limit. A non-empty extension
// keeps only files whose names end with it (compared lower-cased).
void ListFolderTreeLimited(const QString& folder, int baseLength, QStringList& bases, int& count, int limit,
                           const QString& extension, QStringList& relativeNames);

// Where files that outside input names may be put. A folder the server chooses for received
// files is taken only when it is an absolute path strictly inside the user's home folder, no part
// of it below the home begins with "." (hidden), and it lies outside the desktop's configuration,
// data and state folders (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME) and every folder the
// desktop reads launchers from (the Desktop among them): there the desktop finds the programs it
// starts. Links on the way are followed, and the folder they lead to must pass too.
bool IsFolderAllowedForServerFiles(const QString& folder);
// Whether the desktop reads launchers or start-up entries from the folder (or a folder above it):
// the autostart and applications folders of the XDG configuration and data folders, and the
// user's desktop folder.
bool IsFolderReadByDesktop(const QString& folder);
// Whether a file of this name is a desktop entry (a launcher the desktop would run).
bool IsDesktopEntryName(const QString& name);
// The one rule for every file that outside input puts into a folder: a desktop launcher that
// would land where the desktop reads launchers from (IsFolderReadByDesktop) is kept as text, its
// name with ".txt" added; any other name is returned as it is. The folder is the one the file
// lands in.
QString LauncherSafeFileName(const QString& folder, const QString& name);
// Takes every execute bit off a file: what came from outside is never made runnable.
void RemoveExecuteBits(const QString& path);
