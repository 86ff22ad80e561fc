#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// File-level work of the viewer on month logs and pictures files: cutting damaged stretches out,
// rewriting a log under the client's append lock, and counting the records that hold a word.
namespace LogFiles {
// The bytes with the damage taken out: every record that decodes whole is kept, and only the
// bytes between them that cannot be read as a record are dropped (a reader resynchronises on the
// next plausible record that decodes whole). An intact log comes back unchanged.
QByteArray RepairLogBytes(const QByteArray& bytes, double now);
// The name of the copy of a log that the repair keeps beside it: "<file>.damaged".
QString DamagedCopyPath(const QString& path);
// Reads and repairs the file under the client's append lock. Before the first rewrite of a file a
// copy of it as it was is kept at DamagedCopyPath (an older copy is never replaced); without that
// copy the file is not touched. A file that comes out empty is removed. False on an I/O error.
bool RepairLogFile(const QString& path, double now);
// Applies `edit` to the whole contents of a log under the client's append lock. The result goes
// to a temporary file beside it that then replaces the log in one rename, so the log on disk is
// always either the old one or the new one whole; an empty result removes the file. `edit`
// returns false to leave the file as it is. Appenders that waited on the lock notice the new file
// and append to it (hvClientLogs). False on an I/O error, when the file is left as it was.
bool RewriteLockedFile(const QString& path, const std::function<bool(QByteArray&)>& edit);
// The number of records of a month log whose text holds `word`, found over the raw bytes without
// decoding or drawing the records that cannot hold it. The scan stops at the first byte that
// cannot start a record, or at a torn last record. -1 when the file cannot be read.
qint64 CountRecordsWithText(const QString& path, const QString& word, bool matchCase);
}
