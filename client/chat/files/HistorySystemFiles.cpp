/*
 * Packs and unpacks small history files and locates pictures in image store files. Month totals,
 * the image index and clearing changes go out through AddCheckBlock, which puts an MD5 digest in
 * front, and come back through StripCheckBlock. ReadCheckedPair and WriteCheckedPair handle such
 * finished bytes as two copies. Image records carry no digest and are found by walking from one
 * length to the next. Field order and widths must stay the same in each encoder and its reader.
 */
#include "client/chat/files/HistorySystemFiles.h"

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QCryptographicHash>

namespace {
QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }
}

QByteArray AddCheckBlock(const QByteArray& rest)
{
    return PackStringA8(md5(rest)) + rest;
}

// The block is a byte holding 16 and the 16 digest bytes, hence 17. rest is filled before the
// digest is compared, so after a false result it may hold bytes that did not verify.
bool StripCheckBlock(const QByteArray& file, QByteArray& rest)
{
    if (file.size() < 17 || quint8(file[0]) != 16)
        return false;
    rest = file.mid(17);
    return file.mid(1, 16) == md5(rest);
}

QByteArray EncodeMonthTotals(const std::vector<sLogMonthTotal>& totals)
{
    QByteArray rest;
    const int count = int(qMin<size_t>(totals.size(), kMaxMonthTotals));
    AppendWord(rest, count);
    for (int i = 0; i < count; ++i) {
        AppendInt(rest, totals[i].month);
        AppendInt64(rest, totals[i].users);
        AppendInt64(rest, totals[i].channels);
    }
    return AddCheckBlock(rest);
}

bool DecodeMonthTotals(const QByteArray& file, std::vector<sLogMonthTotal>& totals)
{
    totals.clear();
    QByteArray rest;
    if (!StripCheckBlock(file, rest))
        return false;
    hvDataGet get;
    get.SetData(rest);
    const int count = qMin(get.ReadWord(), kMaxMonthTotals);
    // The stored count is only an upper bound: reading also stops when fewer than the 20 bytes of
    // an entry (4 + 8 + 8) are left, and the entries read so far are still returned with true.
    for (int i = 0; i < count && get.Remaining() >= 20; ++i) {
        sLogMonthTotal t;
        t.month = get.ReadInt();
        t.users = get.ReadInt64();
        t.channels = get.ReadInt64();
        totals.push_back(t);
    }
    return true;
}

QByteArray EncodeImageIndex(qint32 nextPictureId, const std::vector<sLogImageIndexEntry>& entries)
{
    QByteArray rest;
    AppendInt(rest, nextPictureId);
    const int count = int(qMin<size_t>(entries.size(), kMaxImageIndexEntries));
    AppendWord(rest, count);
    for (int i = 0; i < count; ++i) {
        AppendInt(rest, entries[i].fileNumber);
        AppendInt(rest, entries[i].month);
        AppendByte(rest, entries[i].kind);
        AppendInt(rest, entries[i].bytes);
    }
    return AddCheckBlock(rest);
}

bool DecodeImageIndex(const QByteArray& file, qint32& nextPictureId, std::vector<sLogImageIndexEntry>& entries)
{
    entries.clear();
    // The value a failed read leaves behind; ImageStoreFileNumber puts picture 100 in file 1.
    nextPictureId = 100;
    QByteArray rest;
    if (!StripCheckBlock(file, rest) || rest.size() < 6)
        return false;
    hvDataGet get;
    get.SetData(rest);
    nextPictureId = get.ReadInt();
    const int count = qMin(get.ReadWord(), kMaxImageIndexEntries);
    for (int i = 0; i < count && get.Remaining() >= 13; ++i) {
        sLogImageIndexEntry e;
        e.fileNumber = get.ReadInt();
        e.month = get.ReadInt();
        e.kind = quint8(get.ReadByte());
        e.bytes = get.ReadInt();
        entries.push_back(e);
    }
    return true;
}

QByteArray EncodeClearingChanges(const std::vector<sClearingChange>& changes)
{
    QByteArray rest;
    // No count is stored and the decoder reads until the bytes run out, so the lead alone fixes
    // how many bytes follow: 9 after '<', 13 after 'F', none after another.
    for (const sClearingChange& c : changes) {
        AppendByte(rest, quint8(c.lead));
        if (c.lead == '<') {
            AppendByte(rest, c.kind);
            AppendInt(rest, c.month);
            AppendInt(rest, c.bytes);
        } else if (c.lead == 'F') {
            AppendInt(rest, c.fileNumber);
            AppendByte(rest, c.kind);
            AppendInt(rest, c.month);
            AppendInt(rest, c.bytes);
        }
    }
    return AddCheckBlock(rest);
}

bool DecodeClearingChanges(const QByteArray& file, std::vector<sClearingChange>& changes)
{
    changes.clear();
    QByteArray rest;
    if (!StripCheckBlock(file, rest))
        return false;
    hvDataGet get;
    get.SetData(rest);
    while (get.Remaining() > 0) {
        sClearingChange c;
        c.lead = char(get.ReadByte());
        if (c.lead == '<') {
            if (get.Remaining() < 9)
                break;
            c.kind = quint8(get.ReadByte());
            c.month = get.ReadInt();
            c.bytes = get.ReadInt();
        } else if (c.lead == 'F') {
            if (get.Remaining() < 13)
                break;
            c.fileNumber = get.ReadInt();
            c.kind = quint8(get.ReadByte());
            c.month = get.ReadInt();
            c.bytes = get.ReadInt();
        } else {
            continue;
        }
        changes.push_back(c);
    }
    return true;
}

QByteArray ReadCheckedPair(const QString& path0, const QString& path1)
{
    QByteArray rest;
    // The result keeps its check block, since the Decode functions strip it themselves; an empty
    // result fails there as too short. The first path wins whenever it verifies, even if the
    // second holds something different.
    const QByteArray first = ReadFileBytes(path0);
    if (StripCheckBlock(first, rest))
        return first;
    const QByteArray second = ReadFileBytes(path1);
    if (StripCheckBlock(second, rest))
        return second;
    return QByteArray();
}

void WriteCheckedPair(const QByteArray& bytes, const QString& path0, const QString& path1)
{
    // One copy after the other: while path0 is being written, path1 still holds the earlier bytes
    // for ReadCheckedPair to fall back on. The bytes must already carry their check block, or
    // neither copy will verify.
    WriteFileBytes(bytes, path0);
    WriteFileBytes(bytes, path1);
}

QByteArray EncodeImageRecord(qint32 pictureId, quint8 type, const QByteArray& picture)
{
    QByteArray out;
    out.reserve(9 + picture.size());
    AppendByte(out, 0x11);
    AppendInt(out, pictureId);
    // The length counts the type byte as well: a picture of 500 bytes gives 501, and the record
    // takes 509 bytes.
    AppendU24(out, picture.size() + 1);
    AppendByte(out, type);
    out += picture;
    return out;
}

bool ReadImageRecordHead(const QByteArray& file, qint64 offset, sImageRecordHead& head)
{
    if (offset < 0 || file.size() - offset < kImageRecordHeadSize)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(file.constData()) + offset;
    if (p[0] != 0x11)
        return false;
    const quint32 id = quint32(p[1]) | quint32(p[2]) << 8 | quint32(p[3]) << 16 | quint32(p[4]) << 24;
    const qint64 length = qint64(p[5]) | qint64(p[6]) << 8 | qint64(p[7]) << 16;
    // A length of 0 would leave no type byte. Requiring the whole record to lie inside the file
    // lets FindImageRecord take type and picture without bounds checks of its own.
    if (length < 1 || file.size() - offset - kImageRecordHeadSize < length)
        return false;
    head.pictureId = qint32(id);
    head.length = length;
    return true;
}

bool FindImageRecord(const QByteArray& file, qint32 pictureId, sLogImageRecord& record)
{
    sImageRecordHead head;
    // A start is known only from the lengths before it, so the walk ends at the first record that
    // does not read, and pictures behind it are not found. With a repeated id the first one is
    // returned.
    for (qint64 p = 0; ReadImageRecordHead(file, p, head); p += head.RecordSize()) {
        if (head.pictureId != pictureId)
            continue;
        record.pictureId = head.pictureId;
        record.type = quint8(file[p + kImageRecordHeadSize]);
        record.picture = file.mid(p + kImageRecordHeadSize + 1, head.length - 1);
        return true;
    }
    return false;
}

// Ids 200 to 299 share file 2.
qint32 ImageStoreFileNumber(qint32 pictureId) { return pictureId / 100; }

QString ImageStoreFolder(const QString& monthFolder, int kind)
{
    // No separator is added, so monthFolder must already end with one.
    return monthFolder + (kind == hlChannels ? QStringLiteral("Channels") : QStringLiteral("Users"));
}

QString ImageStorePath(const QString& monthFolder, int kind, qint32 fileNumber)
{
    return ImageStoreFolder(monthFolder, kind) + QStringLiteral("/images_%1.hvlid").arg(fileNumber);
}
