#pragma once
#include "client/messages/PersonalMessagePackets.h"
#include "client/model/hvMesVis.h"

#include <QByteArray>
#include <QString>

class hvMessagesFloorLinks;

// A personal message from the composer on its way out, apart from the composer's window: the
// window checks the draft, prepares its picture and runs the attachments' upload; this builds the
// message's text and attachment record, sends it and appends it to its conversation, which writes
// the history record when the settings keep one.

// The packed text: the new text as the first item before the answered message's items (count
// and items), cut at whole items to twice the limit in bytes.
QByteArray PackPersonalMessageText(const QString& text, const QByteArray& answered, int limit);

// The attachments' record: the count byte and each file's key, name and size.
QByteArray PackPersonalMessageAttachments(const hvMesVis::sMessageFile* files, int count);

// Sends the message and appends it to the conversation of its recipient (or of lists). The
// history keeps it by the own account and address when the settings log personal messages (and
// lists, for a list): with its picture, or with the picture's caption in its place where
// pictures are not logged. `recipients` is the list's record for a list.
void SendComposedPersonalMessage(hvMessagesFloorLinks& c, const sPersonalMessageOut& message, const QByteArray& recipients);
