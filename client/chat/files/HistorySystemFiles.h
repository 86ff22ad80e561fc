#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

// The files the history writer keeps under <account>/System/ and the picture store records.
// Totals and index are written as two identical copies, each replaced in one step, and read from
// the first copy that passes its check block (the byte 16 and the MD5 of everything after it).

constexpr int kMaxMonthTotals = 300;
constexpr int kMaxImageIndexEntries = 3000;

struct sLogMonthTotal {
    qint32 month = 0;     // year * 12 + month
    qint64 users = 0;
    qint64 channels = 0;
};

// The log a record goes to, as the writer, the viewer and the cutter name it; also the kind byte
// of the picture index and of the clearing changes. Channel and user logs lie in <month>/Channels/
// and <month>/Users/, the event log is one file a month in Events/; personal messages go into the
// user logs and count with them.
enum HistoryLog : quint8 {
    hlChannels = 0,
    hlUsers = 1,
    hlEvents = 2,
    hlPersonal = 3,
};

struct sLogImageIndexEntry {
    qint32 fileNumber = 0;
    qint32 month = 0;
    quint8 kind = 0;
    qint32 bytes = 0;
};

struct sClearingChange {
    char lead = 0;         // '<' text removed, 'F' pictures removed
    quint8 kind = 0;
    qint32 month = 0;
    qint32 fileNumber = 0; // 'F' only
    qint32 bytes = 0;
};

// Check block: 0x10 + MD5 of `rest`, in front of `rest`.
QByteArray AddCheckBlock(const QByteArray& rest);
// True and the bytes after the block when the block matches; a missing/empty file fails.
bool StripCheckBlock(const QByteArray& file, QByteArray& rest);

QByteArray EncodeMonthTotals(const std::vector<sLogMonthTotal>& totals);
// Reads at most kMaxMonthTotals entries; false when the check fails.
bool DecodeMonthTotals(const QByteArray& file, std::vector<sLogMonthTotal>& totals);

QByteArray EncodeImageIndex(qint32 nextPictureId, const std::vector<sLogImageIndexEntry>& entries);
bool DecodeImageIndex(const QByteArray& file, qint32& nextPictureId, std::vector<sLogImageIndexEntry>& entries);

QByteArray EncodeClearingChanges(const std::vector<sClearingChange>& changes);
// Entries up to the end of the data; an unknown lead byte is skipped on its own and a torn last
// entry is dropped. False when the check fails.
bool DecodeClearingChanges(const QByteArray& file, std::vector<sClearingChange>& changes);

// Reads the two copies: the first that passes its check. Empty when neither does.
QByteArray ReadCheckedPair(const QString& path0, const QString& path1);
// Writes both copies, each replaced atomically.
void WriteCheckedPair(const QByteArray& bytes, const QString& path0, const QString& path1);

// Picture store record (images_<N>.hvlid): 0x11, id, L = 1 + bytes (3 bytes), type, bytes.
QByteArray EncodeImageRecord(qint32 pictureId, quint8 type, const QByteArray& picture);

// The head of a picture store record: the lead byte 0x11, the picture id and L, the count of the
// bytes after the head (the type byte and the picture).
constexpr qint64 kImageRecordHeadSize = 8;
struct sImageRecordHead {
    qint32 pictureId = 0;
    qint64 length = 0;   // L
    qint64 RecordSize() const { return kImageRecordHeadSize + length; }
};
// Reads the head of the record at offset. False when the head is cut, the lead byte is not 0x11,
// L is 0 (every record holds its type byte) or the record runs past the end of the data.
bool ReadImageRecordHead(const QByteArray& file, qint64 offset, sImageRecordHead& head);

// The picture store file of a picture: each file holds a hundred consecutive ids.
qint32 ImageStoreFileNumber(qint32 pictureId);
// Below a month folder (ending in '/'): its Channels or Users folder (no '/' at the end), and the
// picture store file "images_<N>.hvlid" in it.
QString ImageStoreFolder(const QString& monthFolder, int kind);
QString ImageStorePath(const QString& monthFolder, int kind, qint32 fileNumber);
struct sLogImageRecord {
    qint32 pictureId = 0;
    quint8 type = 0;
    QByteArray picture;
};
// Scans a picture file for the first record of the id (what the viewer does). False when absent
// or when the file is damaged before it.
bool FindImageRecord(const QByteArray& file, qint32 pictureId, sLogImageRecord& record);
