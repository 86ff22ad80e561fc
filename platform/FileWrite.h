#pragma once
#include <QFileDevice>
#include <QtGlobal>

class QByteArray;
class QString;

// Writes all of data at the open file's position, through short writes and interruptions: false
// as soon as the file refuses (a full disk, a file-size limit), with errno saying why.
bool hvWriteAll(int fileDescriptor, const char* data, qint64 size);

struct hvReplaceFileOptions {
    // The mode the new file gets before any of its bytes is written; none keeps the old file's.
    bool setPermissions = false;
    QFileDevice::Permissions permissions;
    // A file in a folder no new file can be made in is rewritten in place instead.
    bool directWriteFallback = false;
    // Written now even while replacements are held (and a held version of the file is dropped):
    // for what the user made or received, which a kill during the hold must not lose.
    bool writeAtOnce = false;
};

// Puts bytes in place of the file at path: written beside it, flushed and checked, and only then
// renamed over it. False on any failure (a full disk, a file-size limit, no folder), with the old
// file left whole and nothing half written beside it; errorString, if given, then says why.
bool hvReplaceFile(const QString& path, const QByteArray& bytes, const hvReplaceFileOptions& options = {},
                   QString* errorString = nullptr);

// Holding replacements. Every replacement waits for the disk before its rename, which is most of
// what a start spends on files; the client holds the ones its start makes (settings and files it
// would make again) until its first window has painted or the log-in is accepted, whichever comes
// first. From hvHoldReplacements() until hvReleaseReplacements(), hvReplaceFile called on the
// holding thread keeps each file's newest bytes in memory and reports them accepted, unless its
// options say writeAtOnce; other threads write at once. The release writes them, each as hvReplaceFile writes it, in the order
// the files were first held. While a file is held, hvHeldReplacement hands its bytes to the
// readers of whole files (settings files, ReadFileBytes), so the program reads what it wrote.
void hvHoldReplacements();
// Writes every held file and ends the hold; false when any of them failed (that file keeps its
// old contents). Safe to call when nothing is held.
bool hvReleaseReplacements();
// Writes the one file now if it is held (before it is appended to or removed); true when nothing
// was held for it or it was written.
bool hvReleaseReplacement(const QString& path);
// True while the file at path is held, with its bytes in *bytes when given.
bool hvHeldReplacement(const QString& path, QByteArray* bytes = nullptr);

// Flushes the folder's entries (a rename or a new file in it) to the disk: before an older file
// is removed on the strength of its replacement, the replacement's name must be there to stay.
bool hvSyncFolder(const QString& folder);
