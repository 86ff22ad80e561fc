/*
 * Packs single chat messages into bytes and keeps them in a counted list that holds the newest
 * ones. Appending takes the old list apart, adds the packed record, drops the oldest surplus and
 * writes the list anew; the list code treats a record as opaque bytes, so its layout is known to
 * the encoder and decoder alone.
 */
#include "client/chat/files/RecentPrivateFile.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

QByteArray EncodeRecentPrivateRecord(const sRecentPrivateRecord& r)
{
    QByteArray out;
    AppendByte(out, r.kind);
    AppendDouble(out, r.time);
    AppendStringW8(out, r.author);
    AppendStringW8(out, r.address);
    if (r.kind == 0 || r.kind == 1) {
        out += PackStringW24(r.text);
    } else {
        AppendStringA24(out, r.data);
        if (r.kind == 2)
            AppendStringA8(out, r.pictureRef);
    }
    return out;
}

bool DecodeRecentPrivateRecord(const QByteArray& bytes, sRecentPrivateRecord& r)
{
    hvDataGet get;
    get.SetData(bytes);
    // Kind (1), time (8) and the count bytes of two empty strings (1 + 1) make 11, the least a
    // record can take.
    if (get.Remaining() < 11)
        return false;
    r = sRecentPrivateRecord();
    r.kind = quint8(get.ReadByte());
    r.time = get.ReadDouble();
    r.author = get.ReadStringW8();
    r.address = get.ReadStringW8();
    if (r.kind == 0 || r.kind == 1) {
        r.text = get.ReadStringW24();
    } else {
        r.data = get.ReadStringA24();
        if (r.kind == 2)
            r.pictureRef = get.ReadStringA8();
    }
    // Bytes left over mean another layout, so the record is refused although r is already filled.
    return get.Remaining() == 0;
}

std::vector<QByteArray> SplitRecentPrivateFile(const QByteArray& file)
{
    std::vector<QByteArray> records;
    hvDataGet get;
    get.SetData(file);
    const int count = get.ReadWord();
    for (int i = 0; i < count && i < kMaxRecentPrivate; ++i) {
        if (get.Remaining() < 4)
            break;
        const qint32 length = get.ReadInt();
        // Records read before a damaged length are still returned.
        if (length < 0 || get.Remaining() < length)
            break;
        records.push_back(length > 0 ? get.ReadBytes(length) : QByteArray());
    }
    return records;
}

QByteArray AppendRecentPrivateRecord(const QByteArray& file, const QByteArray& record)
{
    std::vector<QByteArray> records = SplitRecentPrivateFile(file);
    records.push_back(record);
    // With ten records stored and one added, first is 1, so the oldest is left out and the count
    // written is 10.
    const size_t first = records.size() > size_t(kMaxRecentPrivate) ? records.size() - kMaxRecentPrivate : 0;
    QByteArray out;
    AppendWord(out, int(records.size() - first));
    for (size_t i = first; i < records.size(); ++i)
        AppendStringA32(out, records[i]);
    return out;
}
