#include "client/messages/PersonalMessagePackets.h"

#include <QBuffer>
#include <QFile>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/parts/ServerLink.h"
#include "client/protocol/PacketInPlace.h"

#include <cmath>

hvPendingPersonalMessages PendingPersonalMessages;

namespace {

// The payload of 242, in place for the connection's frame when inPlace is set; empty when the
// compressed text would not fit.
QByteArray writePersonalMessage(const sPersonalMessageOut& m, bool inPlace)
{
    const QByteArray stream = CompressString(m.PackedText);
    if (!FitsPersonalTextStream(stream.size()))
        return {};
    // Sized once: a picture of megabytes is copied into the packet and nowhere else.
    const qsizetype size = 64 + m.RecipientList.size() + 2 * m.Recipient.size() + stream.size()
                           + m.PicturePart.size() + m.Attachments.size() + m.PictureId.size();
    QByteArray p;
    if (inPlace)
        p = NewPacketInPlace(size);
    else
        p.reserve(size);
    AppendByte(p, (m.ToList ? 0x01 : 0) | (m.Important ? 0x02 : 0) | (m.HasPicture ? 0x04 : 0));
    if (m.ToList)
        AppendStringA24(p, m.RecipientList);
    else
        AppendStringW8(p, m.Recipient);
    AppendStringA16(p, stream);
    if (m.HasPicture) {
        // The counted field of the position and the picture, written in place (as
        // AppendStringA24 would write their concatenation, cut at the field's limit).
        const qint64 n = qMin<qint64>(3 + m.PicturePart.size(), 0xFFFFFF);
        AppendU24(p, n);
        AppendU24(p, m.PicturePosition);
        p.append(m.PicturePart.constData(), qsizetype(n - 3));
    }
    AppendStringA16(p, m.Attachments.isEmpty() ? QByteArray(1, '\0') : m.Attachments);
    if (m.HasPicture)
        AppendStringA8(p, m.PictureId);
    return p;
}

}  // namespace

QByteArray BuildPersonalMessagePacket(const sPersonalMessageOut& m)
{
    return writePersonalMessage(m, false);
}

bool PersonalMessageFits(const sPersonalMessageOut& m)
{
    return FitsPersonalTextStream(CompressString(m.PackedText).size());
}

bool SendPersonalMessage(hvServerLink& connection, const sPersonalMessageOut& m)
{
    QByteArray payload = writePersonalMessage(m, true);
    if (payload.isEmpty())
        return false;
    // A message to one user may be asked for again (code 60 sub 2); the list keeps the message,
    // whose picture shares the sender's bytes, rather than a second copy of the packet. The
    // connection then holds the payload alone and makes its frame where it lies.
    if (!m.ToList)
        PendingPersonalMessages.Add(m);
    connection.SendPacket(242, std::move(payload));
    return true;
}

QByteArray CutPackedMessageText(const QByteArray& packed, int maxBytes)
{
    hvDataGet d;
    d.SetData(packed);
    const int count = d.ReadWord();
    QList<QString> kept;
    int used = 2;
    if (maxBytes < 2)
        return {};
    for (int i = 0; i < count; ++i) {
        QString item = d.ReadStringW16();
        const int room = (maxBytes - used - 2) / 2;  // code units that still fit with their count
        if (room <= 0)
            break;
        if (item.size() > room) {
            item.truncate(room);
            // Half of a surrogate pair is no character: it goes with the cut.
            if (!item.isEmpty() && item.back().isHighSurrogate())
                item.chop(1);
            kept.append(item);
            used += 2 + 2 * int(item.size());
            break;
        }
        kept.append(item);
        used += 2 + 2 * int(item.size());
    }
    QByteArray out;
    AppendWord(out, kept.size());
    for (const QString& item : kept)
        AppendStringW16(out, item);
    return out;
}

QByteArray InflateReceivedText(const QByteArray& stream, int limit, bool* cut)
{
    *cut = false;
    if (stream.isEmpty())
        return {};
    QByteArray source = stream;
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    QByteArray target;
    QBuffer output(&target);
    output.open(QIODevice::WriteOnly);
    TZlib zlib;
    zlib.SetOutputLimit(limit);
    const int rc = zlib.Decompress(input, output);
    output.close();
    if (rc == 0)
        return target;
    // The engine stops one chunk after the limit: a text with more than that was cut, whatever
    // follows in its stream; one that stopped short of it was broken.
    if (target.size() > limit) {
        *cut = true;
        target.truncate(limit);
        return target;
    }
    return QByteArrayLiteral("0");
}

QByteArray CloseCutPackedText(const QByteArray& head, const QString& notice, int maxBytes)
{
    // Read by hand: the item that the cut went through is shorter than its count says, and the
    // forgiving reader would take it for empty.
    const auto* data = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype size = head.size();
    struct Item {
        QString text;
        bool cut = false;   // shorter than its length said
    };
    QList<Item> items;
    qsizetype at = 2;
    const int count = size >= 2 ? data[0] | data[1] << 8 : 0;
    for (int i = 0; i < count && size - at >= 2; ++i) {
        const qsizetype declared = data[at] | data[at + 1] << 8;
        const qsizetype length = qMin<qsizetype>(declared, (size - at - 2) / 2);
        // An item the cut left nothing of is no item.
        if (length == 0 && declared > 0)
            break;
        items.append({QString::fromUtf16(reinterpret_cast<const char16_t*>(head.constData() + at + 2), length),
                      length < declared});
        at += 2 + 2 * length;
    }
    // Room for the notice with the longest count of characters it can give, then the items
    // that fit before it.
    const QString gap = QStringLiteral("\n\n");
    // The count replaces five characters with at most ten digits.
    const qsizetype noticeBytes = notice.isEmpty() ? 0 : 2 * (gap.size() + notice.size() + 5);
    const qsizetype budget = maxBytes - noticeBytes;
    QList<QString> kept;
    qsizetype used = 2;
    qint64 characters = 0;
    for (const Item& whole : items) {
        QString item = whole.text;
        const qsizetype free = budget - used - 2;
        if (free < 0)
            break;
        const bool hadText = !item.isEmpty();
        const bool cut = whole.cut || item.size() > free / 2;
        item.truncate(free / 2);
        // Half of a pair is no character: it goes with the cut.
        if (cut && !item.isEmpty() && item.back().isHighSurrogate())
            item.chop(1);
        if (hadText && item.isEmpty())
            break;
        used += 2 + 2 * item.size();
        characters += item.size();
        kept.append(item);
    }
    const QString said = ReplaceFirst(notice, QStringLiteral("%NUM%"), QString::number(characters));
    if (!said.isEmpty()) {
        if (characters == 0)
            kept = {said};
        else
            kept.back() += gap + said;
    }
    QByteArray out;
    AppendWord(out, int(kept.size()));
    for (const QString& item : kept)
        AppendStringW16(out, item);
    return out;
}

sIncomingPersonalMessage ReadPersonalMessage(hvDataGet& d, int serverVersion)
{
    sIncomingPersonalMessage m;
    m.Flags = d.ReadByte();
    m.Sender = d.ReadStringW8();
    m.Time = d.ReadDouble();
    m.CompressedText = d.ReadStringA16();
    m.PictureField = d.ReadStringA24();
    if (serverVersion > 530)
        m.Attachments = d.ReadStringA16();
    if (serverVersion > 550)
        m.PictureKey = d.ReadStringA8();
    return m;
}

bool PersonalMessageWantsReceipt(int flags) { return (flags & (0x01 | 0x08 | 0x10)) == 0; }

QByteArray BuildPictureBlock(int position, const QByteArray& key, const QByteArray& kindedPicture)
{
    QByteArray b;
    AppendU24(b, position);
    AppendByte(b, 100);
    AppendStringA8(b, key);
    AppendStringA24(b, kindedPicture);
    return b;
}

static QByteArray withSub(int sub, const QByteArray& fields)
{
    QByteArray p;
    AppendByte(p, sub);
    return p + fields;
}

QByteArray BuildPictureAnnounce(const QByteArray& id, qint32 totalSize)
{
    QByteArray f;
    AppendStringA8(f, id);
    AppendInt(f, totalSize);
    return withSub(0, f);
}

QByteArray BuildPictureCancel(const QByteArray& id) { return withSub(3, PackStringA8(id)); }

QByteArray BuildPictureFetch(const QByteArray& id, qint32 offset)
{
    QByteArray f;
    AppendStringA8(f, id);
    AppendInt(f, offset);
    return withSub(4, f);
}

QByteArray BuildFileAnnounce(const QByteArray& id, qint32 totalSize, int store)
{
    QByteArray f;
    AppendStringA8(f, id);
    AppendInt(f, totalSize);
    AppendByte(f, store);
    return withSub(0, f);
}

QByteArray BuildFilePiece(const QByteArray& id, const QByteArray& bytes)
{
    QByteArray f;
    AppendStringA8(f, id);
    AppendStringA24(f, bytes);
    return withSub(1, f);
}

QByteArray BuildFileRelease(const QByteArray& id) { return withSub(3, PackStringA8(id)); }

void hvPendingPersonalMessages::Add(const QString& recipient, const QByteArray& payload)
{
    items.append({recipient, payload, {}, false});
    if (items.size() > Capacity)
        items.removeFirst();
}

void hvPendingPersonalMessages::Add(const sPersonalMessageOut& message)
{
    items.append({message.Recipient, {}, message, true});
    if (items.size() > Capacity)
        items.removeFirst();
}

QList<QByteArray> hvPendingPersonalMessages::TakeForResend(const QString& name, int n)
{
    QList<QByteArray> out;
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const Item& item = items[i];
        if (item.Recipient != name)
            continue;
        out.append(item.Built ? BuildPersonalMessagePacket(item.Message) : item.Payload);
        items.removeAt(i);
        --n;
        if (n <= 0)
            break;
    }
    return out;
}

QByteArray hvAttachmentUpload::Start(const QList<sUploadFile>& files)
{
    Files = files;
    UploadIndex = 0;
    if (Files.isEmpty())
        return {};
    return BuildFileAnnounce(Files[0].Id, qint32(Files[0].Size), Store);
}

sUploadStep hvAttachmentUpload::Next(qint32 offset, int barPosition)
{
    sUploadStep step;
    if (UploadIndex < 0 || UploadIndex >= Files.size() || offset < 0)
        return step;
    const sUploadFile& file = Files[UploadIndex];
    const qint64 length = file.Size;
    if (offset < length) {
        const qint64 piece = offset + PieceSize >= length ? length - offset : PieceSize;
        // Only the asked piece is read: a large attachment never sits in memory whole.
        QFile source(file.Path);
        QByteArray bytes;
        if (source.open(QIODevice::ReadOnly) && source.seek(offset))
            bytes = source.read(piece);
        if (bytes.size() != piece) {
            step.Failed = true;
            return step;
        }
        step.Command = 201;
        step.Payload = BuildFilePiece(file.Id, bytes);
        qint64 total = 0, before = 0;
        for (int i = 0; i < Files.size(); ++i) {
            total += Files[i].Size;
            if (i < UploadIndex)
                before += Files[i].Size;
        }
        if (total < 1)
            total = 1;
        const double exact = double(offset + piece + before) * 100.0 / double(total);
        const int percent = TruncatePercent ? int(exact) : int(std::lround(exact));
        if (percent != barPosition)
            step.Percent = percent;
        return step;
    }
    // The server holds the whole file (perhaps from before): on to the next one.
    ++UploadIndex;
    if (UploadIndex >= Files.size()) {
        step.Completed = true;
        return step;
    }
    step.Command = 201;
    step.Payload = BuildFileAnnounce(Files[UploadIndex].Id, qint32(Files[UploadIndex].Size), Store);
    return step;
}
