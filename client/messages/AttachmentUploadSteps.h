#pragma once
#include <QtGlobal>

class hvAttachmentUpload;

// Answers the server's request for an attachment upload's bytes from `offset` on: sends the next
// piece, moves the bar of the shared upload progress window and closes that window when the upload
// completes. A file that went away or shrank since it was attached ends the upload unfinished and
// is named to the user; whatever the user wrote stays where it is.
void SendNextAttachmentUploadPiece(hvAttachmentUpload& upload, qint32 offset);
