#pragma once
#include <QByteArray>
#include <QString>

// Checked files: the content bytes followed by the 16-byte MD5 digest of the content, kept in two
// complete copies, a primary and a spare. A copy shorter than 16 bytes or with a wrong digest is
// never taken.

// The content of the first valid copy, or an empty byte string when neither is valid. A valid
// primary removes the spare, which exists only between a write and the next good read.
QByteArray ReadCheckedFile(const QString& primaryPath, const QString& sparePath);
// Writes the content with its digest to the primary and then to the spare.
void WriteCheckedFile(const QByteArray& content, const QString& primaryPath, const QString& sparePath);
