#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>

// The transfer window's speed and time-left texts. Texts of the language section FileTransfer
// come through the lookup (number -> text).
using FileTransferText = std::function<QString(int)>;

// "45.6 KB/s", "0.5 KB/s", "2.5 MB/s": tenths, truncated, of a kilobyte or megabyte (10^3, 10^6).
QString TransferSpeedText(qint64 bytesPerSecond);
// Time left for the remaining bytes at that speed (not 0), from FileTransfer #35, #18, #5 or #6.
QString TransferTimeLeftText(qint64 remaining, qint64 bytesPerSecond, const FileTransferText& text);

// The received-object link of the "files received" chat line: a link that shows the object in the
// folder where it can name both, a link to the folder where only that fits, and the bare text where
// not even the folder can stand in a link (its name ends the target early). The object's text in
// it is data (MarkupData, client/chat/markup/MarkupData.h).
QString ReceivedObjectLink(const QString& folder, const QString& object);
