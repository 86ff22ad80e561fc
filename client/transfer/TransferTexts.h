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
