#pragma once
#include "client/chat/files/HistoryLogRecord.h"

#include <QByteArray>
#include <QString>

// Streams the records of a month log from disk. Memory stays the size of the read window (or of
// the largest single record), never of the file. Damage (a byte that cannot start a record, a
// torn last record) is stepped over: the reader moves to the next place where a plausible record
// starts (lead byte, L between 9 and 999,999, time between 73,000 days ago and now) and counts the
// skipped bytes.
class hvLogFileReader {
public:
    enum Result { Record, End };

    hvLogFileReader() = default;
    ~hvLogFileReader();
    hvLogFileReader(const hvLogFileReader&) = delete;
    hvLogFileReader& operator=(const hvLogFileReader&) = delete;

    bool Open(const QString& path);
    void Close();
    // The next record, or End at the end of the file.
    Result Next(sLogRecord& record);
    // Offset in the file of the record returned last.
    qint64 RecordOffset() const { return m_recordOffset; }
    // Bytes skipped as damage so far.
    qint64 DamagedBytes() const { return m_damaged; }
    // The "now" against which repaired record starts are checked (VCL date-time; 0 = the clock).
    void SetNow(double now) { m_now = now; }

private:
    bool Fill();   // reads more bytes behind what is held; false at end of file
    bool PlausibleStart(qint64 at) const;

    int m_fd = -1;
    QByteArray m_buffer;
    qint64 m_begin = 0;        // first unused byte in m_buffer
    qint64 m_fileOffset = 0;   // file offset of m_buffer[0]
    qint64 m_recordOffset = 0;
    qint64 m_damaged = 0;
    bool m_eof = false;
    double m_now = 0;
};
