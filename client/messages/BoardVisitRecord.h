#pragma once
#include <QByteArray>
#include <QtGlobal>

// The per-account record of what the user has seen on the bulletin board, kept byte for byte
// as the account's board.hvd: the latest post and comment times seen on the whole board (two
// little-endian doubles), an i32 count of section entries, then per section its i32 id and its
// two times. Fields missing at the end of a short record read as 0.
namespace BoardVisitRecord {

// The record keeps at most this many sections; later sections are not remembered, so that a
// board with many sections never loses what was seen in the first ones.
constexpr int MaxSections = 200;

struct Times {
    double Post = 0;
    double Comment = 0;
};

// The board-wide pair, or the pair of one section ((0, 0) when the section has no entry).
Times Get(const QByteArray& record, bool boardWide, qint32 sectionId);
// Raises the board-wide pair and, unless boardWide, the section's pair (added when missing and
// there is room) to the given times; true when something changed (the record is then rebuilt).
bool Raise(QByteArray& record, bool boardWide, qint32 sectionId, double postTime, double commentTime);

}  // namespace BoardVisitRecord
