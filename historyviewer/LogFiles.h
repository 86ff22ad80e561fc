#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// File-level work of the viewer on month logs and pictures files: finding where a record can
// start, cutting damaged stretches out, rewriting a log under the client's append lock, and
// looking a picture up in a pictures file.
namespace LogFiles {
// 0-based position of the first plausible record start after p (lead byte, length 9..999,999,
// time between 73,000 days ago and now); size() when there is none.
qint64 FindNextRecordStart(const QByteArray& bytes, qint64 p, double now);
// The bytes without damaged stretches: a byte that cannot start a record removes everything
// from the start of the record before it up to the next plausible start. One forward pass.
QByteArray RepairLogBytes(const QByteArray& bytes, double now);
// Reads, repairs and rewrites the file in place while holding the same exclusive lock the
// client takes for each append; a file that comes out empty is removed. False on an I/O error.
bool RepairLogFile(const QString& path, double now);
// Applies `edit` to the whole contents of a log under the append lock and writes the result back
// in place (an empty result removes the file). `edit` returns false to leave the file as it is.
bool RewriteLockedFile(const QString& path, const std::function<bool(QByteArray&)>& edit);
// The number of records of a month log whose text holds `word`, found over the raw bytes without
// decoding or drawing the records that cannot hold it. The scan stops at the first byte that
// cannot start a record, or at a torn last record. -1 when the file cannot be read.
qint64 CountRecordsWithText(const QString& path, const QString& word, bool matchCase);
}
