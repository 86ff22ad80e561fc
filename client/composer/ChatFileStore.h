#pragma once
#include <QByteArray>
#include <QString>

// A file record names a server-stored file in messages: its 16-byte key (the MD5 of the
// content), its name and its size.
struct sServerFileRecord {
    QByteArray Key;
    QString Name;
    qint64 Size = 0;   // as the wire carries it: a 32-bit signed value
};
QByteArray PackServerFileRecord(const sServerFileRecord& record);
sServerFileRecord UnpackServerFileRecord(const QByteArray& bytes);

// A file name that came from another user, reduced to a plain name for the received-files
// folder: only its last path component, without control characters, without leading dots or
// blanks and never "." or ".."; "file" when nothing is left.
QString SafeReceivedFileName(const QString& name);
// A path in the folder for the name (as SafeReceivedFileName leaves it) that names no existing
// file: the name itself, else "name (2).ext", "name (3).ext", ... An empty text when there is none.
QString UnusedFilePathIn(const QString& folder, const QString& name);
// Writes bytes under a file name from outside as a new file in the folder: the first of the
// names UnusedFilePathIn would try that does not exist, created below the folder's descriptor
// (no link in the folder is followed) and never over another file. A desktop launcher is kept as
// text where the desktop would read it (LauncherSafeFileName). The path written, or an empty
// text when nothing could be written (a cut-off file is removed again).
QString WriteNewFileIn(const QString& folder, const QString& name, const QByteArray& bytes);
// WriteNewFileIn for bytes another user sent, into the received-files folder.
QString WriteIntoReceivedFolder(const QByteArray& bytes, const QString& name);

// The size of a transfer's piece of the server's file store.
constexpr int kServerFileChunk = 131072;
