#pragma once
#include "client/messages/PersonalMessagePackets.h"
#include "client/model/hvMesVis.h"

#include <QByteArray>
#include <QList>
#include <QString>

class hvLinks;
class QWidget;
struct sPictureGraphic;

// A personal message from the composer on its way out, apart from the composer's window: the
// window checks the draft, asks the user and shows the progress windows; these prepare its
// picture, send the picture's full-size original and the attachments up, build the message's text
// and attachment record, send it and append it to its conversation, which writes the history
// record when the settings keep one. The window calls them in the order the send takes.

// The message's picture within the recipient's limits (pixels, bytes): scaled and marked as scaled,
// the full-size original kept in the composer for its own upload and named by its MD5 digest in the
// message. False, with no original kept, when no picture came out.
bool PreparePersonalMessagePicture(sPersonalMessageOut& message, const sPictureGraphic& graphic, int pixels, int bytes);

// Offers the picture's full-size original to the server's picture store (199 sub 0), after keeping
// it in the file cache under its digest: only when there is one and the server is newer than 5.50.
// True when offered: the server then asks for its pieces while the upload window is open.
bool AnnouncePictureOriginal(hvLinks& c);

// The original's upload ended unfinished: the server is told to drop it (199 sub 3) and the
// message's picture is prepared again without the scale mark, naming no original.
void CancelPictureOriginal(hvLinks& c, sPersonalMessageOut& message, const sPictureGraphic& graphic,
                           int pixels, int bytes);

// Uploads the attachments (one at least) into the server's file store for personal messages:
// announces the first file (201 sub 0) and keeps the upload window, owned by `parent`, open while
// the server asks for the pieces. True when every file is there; false when the user closed the
// window or the server refused.
bool UploadPersonalMessageAttachments(hvLinks& c, QWidget* parent, const QList<sUploadFile>& files);

// The packed text: the new text as the first item before the answered message's items (count
// and items), cut at whole items to twice the limit in bytes.
QByteArray PackPersonalMessageText(const QString& text, const QByteArray& answered, int limit);

// The attachments' record: the count byte and each file's key, name and size.
QByteArray PackPersonalMessageAttachments(const hvMesVis::sMessageFile* files, int count);

// Sends the message and appends it to the conversation of its recipient (or of lists). The
// history keeps it by the own account and address when the settings log personal messages (and
// lists, for a list): with its picture, or with the picture's caption in its place where
// pictures are not logged. `recipients` is the list's record for a list.
void SendComposedPersonalMessage(hvLinks& c, const sPersonalMessageOut& message, const QByteArray& recipients);
