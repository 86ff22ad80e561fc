#pragma once
#include "client/chat/files/HistoryLogRecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_set>
#include <vector>

// Reading the month logs of a shown period as the view asks for them: the newest records first,
// from the end of the files backwards, and any stretch forwards from a record start that is known.
// In the normal course every byte of a file is read at most once.
//
// Records carry no link to the one before them, so a reader that starts inside a file has to find
// where a record begins: it takes the earliest place in the bytes read where a plausible record of
// a known kind begins from which whole records follow one another exactly up to a place already
// known to begin a record (or to the file's end). The bytes before that place wait for the next
// piece read further back, which must then end exactly there. When no such place is found, or the
// pieces disagree, the file is read from its start forwards instead, as the whole file always was,
// and damage is then found and judged exactly as that reading always judged it.

// Where the fields of a whole record lie. False when they do not end exactly at the record's
// length (the record is damaged); a kind this program does not know holds no fields to find.
struct sLogFields {
    quint8 kind = 0;
    quint8 flags = 0;
    qint64 name = 0, nameUnits = 0;   // byte offset in the record and length in UTF-16 units
    qint64 ipv4 = -1;                 // byte offset, -1 when the kind has no address
    qint64 text = -1, textUnits = 0;  // the text, state text or reason; -1 when the kind has none
};
bool LocateLogFields(const char* data, qint64 size, sLogFields& fields);

// One month file of the period. Its size is taken when it is first opened: what the client
// appends while the view reads it waits for the next view, and a record cut at that size is one
// being written. The file stays open, so a file replaced meanwhile (a deletion rewrites it under
// the same name) is read as it was when the view began.
class LogSourceFile {
public:
    explicit LogSourceFile(const QString& path) : file(path) {}
    // False when the file is missing or cannot be read: the view skips it.
    bool Open();
    qint64 Size() const { return size; }
    QString Path() const { return file.fileName(); }
    // Reads exactly n bytes from `from` into dst; false on an I/O error or a short read.
    bool ReadAt(qint64 from, char* dst, qint64 n);
    // Every byte read from the file so far.
    qint64 BytesRead() const { return bytesRead; }

private:
    QFile file;
    bool tried = false, open = false;
    qint64 size = 0;
    qint64 bytesRead = 0;
};

// Reads a file forwards from a record start, one whole record at a time, as the view's reading
// always has: a head that is not a record's is damage, and the records end at the file's size or
// at a record cut there.
class LogForwardReader {
public:
    // piece: the most read at a time. A reading starts with a small piece and doubles it as it
    // goes on, so that one that stops after a few records reads little: a find shows the few
    // records around each hit from a reading of their own, and with 16 KiB first pieces a run of
    // finds through a 100 MB month read 55 MB besides the month itself (BM_FindEveryHitOfAMonth).
    LogForwardReader(LogSourceFile& file, qint64 from, qint64 piece = 1 << 20);
    static constexpr qint64 kFirstPiece = 4 * 1024;
    enum class Step { Record, End, Damaged };
    // The next record: its head is read and its bytes are held whole. End at the file's size or
    // at a record cut there (perhaps one the client is writing); Damaged when the head is not a
    // record's, or on an I/O error.
    Step Next();
    // Holds the bytes of the record whose head Next read; false when it is cut at the file's size.
    bool Whole();
    // Goes back (or on) to a record start within the bytes held; false when they do not hold it.
    bool Seek(qint64 offset);
    qint64 Offset() const { return at; }
    const sLogRecordHead& Head() const { return head; }
    const char* Data() const { return buffer.constData() + (at - bufferStart); }
    qint64 Size() const { return head.Size(); }
    // Where the record after the last one returned begins.
    qint64 NextOffset() const { return next; }
    // The end of the bytes held, and a number that changes whenever the bytes held move.
    const char* HeldEnd() const { return buffer.constData() + buffer.size(); }
    quint64 Generation() const { return generation; }

private:
    bool Hold(qint64 from, qint64 n);
    quint64 generation = 0;
    LogSourceFile& file;
    qint64 piece, maxPiece;
    QByteArray buffer;
    qint64 bufferStart = 0;
    qint64 at = 0, next = 0;
    sLogRecordHead head;
};

// Reads the records of a file that end at a record start (or at the file's size) backwards, in
// pieces. The records found in a piece are returned only once the chain of records found in the
// piece before it lands exactly on one of them: what lay in front of that place was no record
// (bytes inside some message that happened to look like records), and the records from the
// landing place on are the file's. A message cannot pass off its bytes as records of the file
// unless it spans a whole piece. From the file's start every record start is known.
class LogBackReader {
public:
    // piece: the bytes read at a time (more when no record start is found in them).
    LogBackReader(LogSourceFile& file, qint64 end, double now, qint64 piece = kPiece);
    enum class Step { Record, Start, Lost };
    // The record before the last one returned. Start when no record comes before it; Lost when
    // no place where records begin could be trusted (the file is then to be read forwards).
    Step Prev();
    qint64 Offset() const { return ready[left]; }
    const char* Data() const { return buffer.constData() + (ready[left] - bufferStart); }
    qint64 Size() const { return (left + 1 < ready.size() ? ready[left + 1] : readyEnd) - ready[left]; }
    // Where the records returned so far begin (the end given, before the first).
    qint64 KnownStart() const { return knownStart; }

    static constexpr qint64 kPiece = 256 * 1024;
    // Beyond this many pieces without a place to start, the file is read forwards instead.
    static constexpr qint64 kMaxSearchPieces = 64;

private:
    enum class Found { Yes, No, Error };
    Found NextPiece();
    // Follows whole records from `from`. Landed: one ends on a record start found before (or at
    // the boundary), `end`; Cut: the next one, at `end`, is cut at the file's end.
    enum class Walked { Landed, Cut, Failed };
    Walked Walk(qint64 from, std::vector<qint64>& out, qint64& end);
    bool IsTarget(qint64 q) const;
    LogSourceFile& file;
    double now;
    QByteArray buffer;           // the bytes [bufferStart, boundary) and those of `ready`
    qint64 bufferStart = 0;
    std::vector<qint64> ready;   // confirmed record starts, ascending; ready[0 .. left) still to return
    qint64 readyEnd = 0;         // where the last of them ends
    size_t left = 0;
    qint64 knownStart = 0;       // where the last record returned begins
    std::vector<qint64> pending; // record starts found in the last piece, ending at `boundary`
    qint64 boundary = 0;         // where everything returned or confirmed begins
    bool atFileEnd = true;       // the first piece may end in a record cut at the file's size
    qint64 piece;
    qint64 want;
    std::unordered_set<qint64> failed;
};

// The period's month files in the order the view shows them, and the bounds of the period.
struct sPeriodSource {
    QString name;    // the channel or user the file belongs to
    QString path;
    int nameIndex = 0;
};

// A place in the period: a record start in one of its files (the file's size: its end).
struct sPeriodPos {
    int source = 0;
    qint64 offset = 0;
    bool operator<(const sPeriodPos& o) const { return source != o.source ? source < o.source : offset < o.offset; }
    bool operator==(const sPeriodPos& o) const { return source == o.source && offset == o.offset; }
    bool operator<=(const sPeriodPos& o) const { return !(o < *this); }
};

struct sPeriodRecord {
    sPeriodPos pos;
    sLogRecord record;
};

class LogPeriod {
public:
    // exact: files read forwards from their start only (those repaired in this view), which end
    // at damage. fromStart: files read forwards from their start to be read backwards (those whose
    // times are out of order in this view).
    LogPeriod(std::vector<sPeriodSource> sources, double start, double end, double now, QStringList exact = {},
              QStringList fromStart = {});
    const std::vector<sPeriodSource>& Sources() const { return sources; }
    int SourceCount() const { return int(sources.size()); }
    double Start() const { return start; }
    double End() const { return end; }
    double Now() const { return now; }
    bool Exact(int source) const { return exact.contains(sources[size_t(source)].path); }
    bool FromStart(int source) const
    {
        return Exact(source) || fromStart.contains(sources[size_t(source)].path);
    }
    // The file of a source, opened on first use; null when it is missing or unreadable.
    LogSourceFile* File(int source);
    // Every byte read from the period's files so far.
    qint64 BytesRead() const;
    // The bytes a backward reading reads at a time.
    qint64 Piece() const { return piece; }
    void SetPiece(qint64 bytes) { piece = bytes; }
    // How many files had to be read forwards from their start so far.
    int ReadFromStart() const { return readFromStart; }
    void NoteReadFromStart() { ++readFromStart; }
    // Whether a record at time t is shown: neither before the start nor after the end.
    bool Shows(double t) const { return !(t < start || t > end); }
    // Whether a deletion record may lie at or after the place: the period's files are read once,
    // by their records' heads, the first time this is asked. A deletion changes how the messages
    // before it are drawn; where none follows, nothing needs to be read ahead for one.
    bool DeletionFrom(const sPeriodPos& pos);
    bool DeletionsKnown() const { return deletionsKnown; }
    // What a reading of all of the period's shown records found: whether a deletion is among
    // them and where the last one lies.
    void SetDeletions(bool any, const sPeriodPos& last)
    {
        deletionsKnown = true;
        anyDeletion = any;
        lastDeletion = last;
    }

private:
    std::vector<sPeriodSource> sources;
    double start, end, now;
    QStringList exact, fromStart;
    qint64 piece = LogBackReader::kPiece;
    int readFromStart = 0;
    std::vector<std::unique_ptr<LogSourceFile>> files;
    std::vector<char> tried;
    bool deletionsKnown = false;
    bool anyDeletion = false;
    sPeriodPos lastDeletion;
};

// Reordered: a backward reading met, in front of records it gave, one more than a day after the
// period's end, which ends the file for the forward reading: those records are not shown. The
// file is then to be read from its start (LogPeriod's fromStart).
enum class PeriodStep { Record, End, Damaged, Reordered };

// The period's shown records from a place forwards, oldest first, by the view's reading rules:
// records before the period are stepped over, those up to a day after its end too, and one more
// than a day after its end ends its file.
class PeriodForward {
public:
    PeriodForward(LogPeriod& period, sPeriodPos from, qint64 piece = 1 << 20);
    // The next shown record; with decode false only its bytes are at hand (Data, Size, Head).
    PeriodStep Next(sPeriodRecord* out);
    const char* Data() const { return reader->Data(); }
    qint64 Size() const { return reader->Size(); }
    const sLogRecordHead& Head() const { return reader->Head(); }
    // Where the last record returned begins.
    sPeriodPos Last() const { return last; }
    // Where the next record would begin: after the last one returned (or the start given).
    sPeriodPos Position() const { return position; }
    // Goes on from a record start instead, where the bytes read already hold it (a search that
    // goes on where it stopped reads nothing twice); false when they do not.
    bool Rewind(const sPeriodPos& to);
    int DamagedSource() const { return damaged; }
    // The end of the bytes held after the last record returned (which lie in them), and a number
    // that changes whenever those bytes move: a search over them may go on where it stopped.
    const char* HeldEnd() const { return reader->HeldEnd(); }
    quint64 Generation() const { return (readers << 40) + reader->Generation(); }

private:
    LogPeriod& period;
    qint64 piece;
    int source;
    quint64 readers = 0;
    std::unique_ptr<LogForwardReader> reader;
    sPeriodPos last, position;
    int damaged = -1;
};

// The period's shown records before a place, newest first: the same records the forward reading
// from the files' starts shows.
class PeriodBackward {
public:
    explicit PeriodBackward(LogPeriod& period);                // from the period's end
    PeriodBackward(LogPeriod& period, sPeriodPos before);      // before a record start
    PeriodStep Prev(sPeriodRecord& out);
    int DamagedSource() const { return damaged; }
    int ReorderedSource() const { return reordered; }

private:
    bool StartSource(qint64 end);
    // Reads the file forwards from its start up to `end`. Damage ends the index where it is when
    // the file was repaired in this view already; otherwise it is reported.
    bool IndexSource(qint64 end);
    LogPeriod& period;
    int source;
    bool first = true;
    qint64 firstEnd = -1;
    std::unique_ptr<LogBackReader> back;
    // A file read forwards from its start: its shown records, and the bytes of those last read.
    bool indexed = false;
    std::vector<std::pair<qint64, qint64>> index;   // offset, size of each shown record
    size_t indexLeft = 0;
    QByteArray indexBytes;
    qint64 indexBytesStart = 0;
    int damaged = -1;
    int reordered = -1;
    bool gave = false;   // a record of the file read now was returned
};
