#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class hvAttachmentUpload;
class hvLinks;

// Answers the server's request for an attachment upload's bytes from `offset` on: sends the next
// piece, moves the bar of the shared upload progress window and closes that window when the upload
// completes. A file that went away or shrank since it was attached ends the upload unfinished and
// is named to the user; whatever the user wrote stays where it is. The pieces go to the server of
// the uploading window's links; without links (no main form) nothing happens.
void SendNextAttachmentUploadPiece(hvLinks* links, hvAttachmentUpload& upload, qint32 offset);

// The modification time of a file, in milliseconds since 1970; 0 when there is no such file.
// Taken when a file is attached, before its digest is read.
qint64 FileModifiedMs(const QString& path);
// Whether the file still holds what was attached: a file that was written since (its time moved)
// is read again and must give the same digest, so no changed content goes up under the digest of
// the old one, whatever its size. False for a file that went away or changed its size.
bool AttachedFileUnchanged(const QString& path, qint64 size, qint64 modifiedMs, const QByteArray& digest);
