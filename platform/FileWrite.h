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
};

// Puts bytes in place of the file at path: written beside it, flushed and checked, and only then
// renamed over it. False on any failure (a full disk, a file-size limit, no folder), with the old
// file left whole and nothing half written beside it; errorString, if given, then says why.
bool hvReplaceFile(const QString& path, const QByteArray& bytes, const hvReplaceFileOptions& options = {},
                   QString* errorString = nullptr);
