/*
 * Reads and raises the last-seen times straight in the caller's byte string; nothing is kept
 * between calls. Get and Raise decode through the same bounds-checked readers, so an empty or
 * cut-off record is ordinary input. Raise decodes the whole record, lifts the times that grew, and
 * writes all of it anew only when something changed.
 */
#include "client/messages/BoardVisitRecord.h"

#include "client/foundation/wire/PacketWriters.h"

#include <QtEndian>

#include <vector>

namespace BoardVisitRecord {

namespace {

// Two doubles and the i32 count make 8 + 8 + 4 = 20 bytes; an entry is its i32 id and two doubles,
// 4 + 8 + 8 = 20.
constexpr int kHeaderSize = 20;
constexpr int kEntrySize = 20;

struct Entry {
    qint32 Id = 0;
    double Post = 0;
    double Comment = 0;
};

// A field that does not fit in the record reads as 0.
double doubleAt(const QByteArray& record, qsizetype at)
{
    return at + 8 <= record.size() ? qFromLittleEndian<double>(record.constData() + at) : 0.0;
}

qint32 intAt(const QByteArray& record, qsizetype at)
{
    return at + 4 <= record.size() ? qFromLittleEndian<qint32>(record.constData() + at) : 0;
}

// The section entries the record holds: as many as its count says, but never more than the
// record's bytes begin or than the record may keep.
std::vector<Entry> entriesOf(const QByteArray& record)
{
    std::vector<Entry> entries;
    qint64 n = intAt(record, 16);
    // Rounded up, so an entry cut off at the end still counts: 50 bytes leave 30 after the header,
    // (30 + 19) / 20 = 2 entries, the second with its id and both times 0. A negative stored count
    // passes the qMin below and gives no entries.
    const qint64 present = record.size() > kHeaderSize ? (record.size() - kHeaderSize + kEntrySize - 1) / kEntrySize : 0;
    n = qMin(qMin(n, present), qint64(MaxSections));
    for (qint64 i = 0; i < n; ++i) {
        const qsizetype at = kHeaderSize + qsizetype(i) * kEntrySize;
        entries.push_back(Entry{intAt(record, at), doubleAt(record, at + 4), doubleAt(record, at + 12)});
    }
    return entries;
}

}  // namespace

Times Get(const QByteArray& record, bool boardWide, qint32 sectionId)
{
    if (boardWide)
        return Times{doubleAt(record, 0), doubleAt(record, 8)};
    for (const Entry& e : entriesOf(record))
        if (e.Id == sectionId)
            return Times{e.Post, e.Comment};
    return Times{};
}

bool Raise(QByteArray& record, bool boardWide, qint32 sectionId, double postTime, double commentTime)
{
    bool changed = false;
    // Times only move forward: an equal or older one leaves the stored value and the changed flag
    // alone.
    auto raise = [&changed](double& stored, double seen) {
        if (seen > stored) {
            stored = seen;
            changed = true;
        }
    };
    double boardPost = doubleAt(record, 0);
    double boardComment = doubleAt(record, 8);
    raise(boardPost, postTime);
    raise(boardComment, commentTime);
    std::vector<Entry> entries = entriesOf(record);
    if (!boardWide) {
        bool found = false;
        for (Entry& e : entries) {
            if (e.Id != sectionId)
                continue;
            found = true;
            raise(e.Post, postTime);
            raise(e.Comment, commentTime);
        }
        // A new section counts as a change even with zero times. When the record is full the
        // section is skipped, but the board-wide pair raised above is still written.
        if (!found && int(entries.size()) < MaxSections) {
            entries.push_back(Entry{sectionId, postTime, commentTime});
            changed = true;
        }
    }
    if (!changed)
        return false;
    QByteArray rebuilt;
    rebuilt.reserve(kHeaderSize + qsizetype(entries.size()) * kEntrySize);
    AppendDouble(rebuilt, boardPost);
    AppendDouble(rebuilt, boardComment);
    AppendInt(rebuilt, qint32(entries.size()));
    for (const Entry& e : entries) {
        AppendInt(rebuilt, e.Id);
        AppendDouble(rebuilt, e.Post);
        AppendDouble(rebuilt, e.Comment);
    }
    record = rebuilt;
    return true;
}

}  // namespace BoardVisitRecord
