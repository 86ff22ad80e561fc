/*
 * Pins down the binary layouts of the history files, byte by byte, and how their readers treat
 * damage. Log records are encoded, decoded from whole and cut data, and searched for after damage,
 * where a head must first look plausible and then its fields must end where its length says. The
 * system files put a check block in front of their body, so the tests for bad contents add a valid
 * block to reach the parser behind it. Picture stores and the recent private messages have record
 * formats of their own and are tested in the same way.
 */
#include <gtest/gtest.h>

#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/HistorySystemFiles.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"

#include <QCryptographicHash>
#include <cmath>
#include <QTemporaryDir>

namespace {

const double kTime = 46000.5;   // a fixed date-time in 2025

QByteArray timeBytes(double t) { return DoubleToBin(t); }

// Widens ASCII to little-endian UTF-16, as the records hold text. It stops at the first zero byte,
// so it suits plain words and not binary data.
QByteArray w(const char* ascii)
{
    QByteArray out;
    for (const char* p = ascii; *p; ++p) {
        out.append(*p);
        out.append('\0');
    }
    return out;
}

TEST(HistoryLogRecord, SessionMarkerIsThirteenBytes)
{
    const QByteArray marker = EncodeSessionMarker(kTime);
    // A lead byte, a 24-bit length, the time and the kind. The length does not count the four
    // bytes up to its own end: 8 + 1 = 9 in a record of 13.
    EXPECT_EQ(marker, QByteArray("\xBC\x09\x00\x00", 4) + timeBytes(kTime) + QByteArray("m"));
}

TEST(HistoryLogRecord, ExactBytesOfEveryKind)
{
    struct Case {
        const char* what;
        sLogRecord record;
        QByteArray body;   // after the time
    };
    sLogRecord text;
    text.kind = LogKind::Text;
    text.flags = 0x09;
    text.name = QStringLiteral("ab");
    text.ipv4 = QByteArray("\x0A\x00\x00\x05", 4);
    text.text = QStringLiteral("hi");
    sLogRecord entered;
    entered.kind = LogKind::UserEntered;
    entered.flags = 1;
    entered.name = QStringLiteral("ab");
    entered.ipv4 = QByteArray("\x01\x02\x03", 3);   // wrong size: written as zeros
    sLogRecord state;
    state.kind = LogKind::UserState;
    state.name = QStringLiteral("ab");
    state.text = QStringLiteral("away");
    // An image record has no text; the picture id follows the address, lowest byte first, so
    // 0x01020304 is written as 04 03 02 01.
    sLogRecord image;
    image.kind = LogKind::Image;
    image.name = QStringLiteral("a");
    image.pictureId = 0x01020304;
    sLogRecord personal;
    personal.kind = LogKind::Personal;
    personal.flags = 1;
    personal.name = QStringLiteral("a");
    personal.text = QStringLiteral("x");
    // A personal message ends with two more 32-bit numbers, the position first and then the id: 7,
    // then 205 (CD).
    personal.picturePosition = 7;
    personal.pictureId = 205;
    // This kind carries no address: the text length follows the name directly.
    sLogRecord deleted;
    deleted.kind = LogKind::Deleted;
    deleted.name = QStringLiteral("ab");
    deleted.text = QStringLiteral("spam");
    // The common order is kind, flags, a one-byte name length, the name, four address bytes, a
    // 24-bit text length and the text. Both lengths count characters, not bytes, so "hi" has
    // length 2 and takes 4 bytes. The byte arrays are given their sizes because a literal would
    // otherwise end at its first zero.
    const std::vector<Case> cases = {
        {"n", text, QByteArray("n\x09\x02", 3) + w("ab") + QByteArray("\x0A\x00\x00\x05\x02\x00\x00", 7) + w("hi")},
        {"Z", entered, QByteArray("Z\x01\x02", 3) + w("ab") + QByteArray(4, '\0')},
        {"\\", state, QByteArray("\\\x00\x02", 3) + w("ab") + QByteArray(4, '\0') + QByteArray("\x04\x00\x00", 3) + w("away")},
        {"o", image, QByteArray("o\x00\x01", 3) + w("a") + QByteArray(4, '\0') + QByteArray("\x04\x03\x02\x01", 4)},
        {"p", personal, QByteArray("p\x01\x01", 3) + w("a") + QByteArray(4, '\0') + QByteArray("\x01\x00\x00", 3) + w("x")
                            + QByteArray("\x07\x00\x00\x00\xCD\x00\x00\x00", 8)},
        {"x", deleted, QByteArray("x\x00\x02", 3) + w("ab") + QByteArray("\x04\x00\x00", 3) + w("spam")},
    };
    // Taken by value, since the time is filled in here and the list is const.
    for (Case c : cases) {
        c.record.time = kTime;
        const QByteArray body = timeBytes(kTime) + c.body;
        QByteArray expected("\xBC", 1);
        // For the "Z" record this is 8 for the time, 3 for kind, flags and name length, 4 for the
        // name and 4 for the address: 19.
        expected += U24ToBin(body.size());
        expected += body;
        const QByteArray encoded = EncodeLogRecord(c.record);
        EXPECT_EQ(encoded.toHex(), expected.toHex()) << c.what;
        sLogRecord back;
        qint64 used = 0;
        ASSERT_EQ(DecodeLogRecord(encoded.constData(), encoded.size(), back, used), LogDecode::Record) << c.what;
        EXPECT_EQ(used, encoded.size()) << c.what;
        EXPECT_EQ(back.kind, c.record.kind);
        EXPECT_EQ(back.name, c.record.name);
        EXPECT_EQ(back.text, c.record.text);
        // Encoding the result again also covers the fields not compared above. The address could
        // not be compared directly for "Z", where three bytes went in and four zeros are stored.
        EXPECT_EQ(EncodeLogRecord(back), encoded) << c.what;
        // Every shorter prefix asks for more bytes and never reads past what it was given.
        for (qint64 cut = 0; cut < encoded.size(); ++cut) {
            QByteArray prefix = encoded.left(cut);
            EXPECT_EQ(DecodeLogRecord(prefix.constData(), prefix.size(), back, used), LogDecode::NeedMore) << c.what << cut;
        }
    }
}

TEST(HistoryLogRecord, LengthFormulaAndNameCut)
{
    sLogRecord r;
    r.time = kTime;
    r.kind = LogKind::Text;
    r.text = QString(10, QLatin1Char('t'));
    const QByteArray bytes = EncodeLogRecord(r);
    // Time, kind, flags, name length, address, text length and ten characters of two bytes: 38.
    EXPECT_EQ(BinToU24(bytes.mid(1, 3)), 8 + 1 + 1 + 1 + 4 + 3 + 2 * 10);
    r.name = QString(300, QLatin1Char('n'));
    const QByteArray cut = EncodeLogRecord(r);
    // The name length sits at offset 14, after the head (4), time (8), kind (1) and flags (1). It
    // is a single byte, so a name of 300 characters is cut to 255, which take 510 bytes.
    EXPECT_EQ(quint8(cut[14]), 255);
    EXPECT_EQ(BinToU24(cut.mid(1, 3)), 8 + 1 + 1 + 1 + 510 + 4 + 3 + 20);
}

TEST(HistoryLogRecord, DamageAndUnknownKinds)
{
    sLogRecord r;
    qint64 used = 0;
    const QByteArray notLead("\xBB\x09\x00\x00", 4);
    EXPECT_EQ(DecodeLogRecord(notLead.constData(), notLead.size(), r, used), LogDecode::Damaged);
    // A length of 8 covers the time but leaves no room for the kind.
    const QByteArray shortLength = QByteArray("\xBC\x08\x00\x00", 4) + timeBytes(kTime);
    EXPECT_EQ(DecodeLogRecord(shortLength.constData(), shortLength.size(), r, used), LogDecode::Damaged);
    // An unknown kind is stepped over by L.
    const QByteArray unknown = QByteArray("\xBC\x0C\x00\x00", 4) + timeBytes(kTime) + QByteArray("q\x01\x02\x03", 4);
    ASSERT_EQ(DecodeLogRecord(unknown.constData(), unknown.size(), r, used), LogDecode::Record);
    // 4 + 12: the fields of an unknown kind cannot be parsed, so the length is all there is to go
    // by.
    EXPECT_EQ(used, 16);
    // A known kind is stepped over by its fields, whatever L says.
    sLogRecord text;
    text.time = kTime;
    text.kind = LogKind::Text;
    text.text = QStringLiteral("abc");
    QByteArray lying = EncodeLogRecord(text);
    // The true length is 24, and 200 would reach far past the data. The fields still end after 28
    // bytes, and DecodeLogRecord goes by them; DecodeWholeLogRecord is the one that insists on the
    // length.
    lying[1] = char(200);
    ASSERT_EQ(DecodeLogRecord(lying.constData(), lying.size(), r, used), LogDecode::Record);
    EXPECT_EQ(used, EncodeLogRecord(text).size());
}

// Successive numbers give records 86.4 seconds apart, all less than a day after kTime for the
// small numbers used here.
QByteArray sampleRecord(int i)
{
    sLogRecord r;
    r.time = kTime + i / 1000.0;
    r.kind = LogKind::Text;
    r.flags = 0x09;
    r.name = QStringLiteral("user%1").arg(i);
    r.text = QStringLiteral("message number %1").arg(i);
    return EncodeLogRecord(r);
}

// Builds just the 13 bytes of a head, with a length that no body backs up. The length has to fit
// into 24 bits, as three bytes are written for it.
QByteArray headBytes(quint32 length, double t, char kind)
{
    QByteArray b("\xBC", 1);
    b.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF)).append(char(length >> 16));
    return b + timeBytes(t) + QByteArray(1, kind);
}

TEST(HistoryLogHead, LengthAndSizeEdges)
{
    sLogRecordHead head;
    // L = 9 is a session marker's whole body; 8 cannot hold the time and the kind.
    EXPECT_EQ(ReadLogRecordHead(headBytes(9, kTime, 'm').constData(), 13, head), LogHead::Head);
    EXPECT_EQ(head.length, 9u);
    // The size of the whole record is the length plus the four bytes in front of what it counts.
    EXPECT_EQ(head.Size(), 13);
    EXPECT_EQ(head.time, kTime);
    EXPECT_EQ(head.kind, 'm');
    EXPECT_EQ(ReadLogRecordHead(headBytes(8, kTime, 'm').constData(), 13, head), LogHead::Damaged);
    // A bad length is known from the first four bytes; the time and kind need all thirteen.
    EXPECT_EQ(ReadLogRecordHead(headBytes(8, kTime, 'm').constData(), 4, head), LogHead::Damaged);
    EXPECT_EQ(ReadLogRecordHead(headBytes(9, kTime, 'm').constData(), 3, head), LogHead::NeedMore);
    EXPECT_EQ(ReadLogRecordHead(headBytes(9, kTime, 'm').constData(), 12, head), LogHead::NeedMore);
    // A wrong lead byte is damage at once; waiting for more bytes could not mend it.
    EXPECT_EQ(ReadLogRecordHead("\xBB", 1, head), LogHead::Damaged);
    EXPECT_EQ(ReadLogRecordHead("", 0, head), LogHead::NeedMore);
    // The largest 24-bit length is read whole.
    ASSERT_EQ(ReadLogRecordHead(headBytes(0xFFFFFF, kTime, 'n').constData(), 13, head), LogHead::Head);
    // Reading the head sets no upper limit. That a length this large is not to be trusted is for
    // IsPlausibleLogHead to say.
    EXPECT_EQ(head.length, 0xFFFFFFu);
}

TEST(HistoryLogHead, PlausibilityEdges)
{
    const double now = kTime;
    // A head is plausible with a length from 9 to 999,999 and an age from zero up to, but not
    // including, 73,000 days. NaN needs its own case because comparisons such as < and > with it
    // are false, so a check that merely rejects values out of range would let it through.
    struct Case {
        quint32 length;
        double time;
        bool plausible;
    } cases[] = {
        {9, now, true},                       // written this instant
        {999999, now - 1, true},              // the longest trusted length
        {1000000, now - 1, false},
        {8, now - 1, false},
        {20, now + 1.0 / 86400000, false},   // a millisecond in the future
        {20, now - 72999.999, true},
        {20, now - 73000, false},             // 73,000 days old is too old
        {20, std::nan(""), false},
    };
    for (const Case& c : cases) {
        sLogRecordHead head;
        head.length = c.length;
        head.time = c.time;
        EXPECT_EQ(IsPlausibleLogHead(head, now), c.plausible) << c.length << " " << now - c.time;
    }
}

// DecodeWholeLogRecord is stricter than DecodeLogRecord: for a known kind the fields and the
// length must end at the same byte.
TEST(HistoryLogHead, WholeRecordMustEndWhereItsLengthSays)
{
    const QByteArray good = sampleRecord(1);
    sLogRecord r;
    qint64 used = 0;
    ASSERT_EQ(DecodeWholeLogRecord(good.constData(), good.size(), r, used), LogDecode::Record);
    EXPECT_EQ(used, good.size());
    EXPECT_EQ(r.text, QStringLiteral("message number 1"));
    // One byte missing: not yet there.
    EXPECT_EQ(DecodeWholeLogRecord(good.constData(), good.size() - 1, r, used), LogDecode::NeedMore);
    // A length one longer or one shorter than the fields: damage.
    for (int delta : {1, -1}) {
        // The four spare bytes make sure that a length one too long still lies within the data;
        // otherwise the answer would be NeedMore and not Damaged.
        QByteArray lying = good + QByteArray(4, 'z');
        lying[1] = char(quint8(lying[1]) + delta);
        EXPECT_EQ(DecodeWholeLogRecord(lying.constData(), lying.size(), r, used), LogDecode::Damaged) << delta;
    }
    // An unknown kind is whole by its length.
    const QByteArray unknown = headBytes(12, kTime, 'q') + QByteArray("\x01\x02\x03", 3);
    ASSERT_EQ(DecodeWholeLogRecord(unknown.constData(), unknown.size(), r, used), LogDecode::Record);
    // 13 bytes of head and 3 more, which agrees with 4 + 12.
    EXPECT_EQ(used, 16);
}

TEST(HistoryLogHead, ResynchronisesOnTheNextPlausibleWholeRecord)
{
    // One day after kTime, so the sample records lie in the past while the record at kTime + 10 is
    // nine days ahead.
    const double now = kTime + 1;
    sLogRecord future;
    future.time = kTime + 10;
    future.kind = LogKind::Text;
    const QByteArray good = sampleRecord(2);
    // A lead byte with an untrusted length, a record from the future, a plausible head whose
    // fields run past its length, and then the record to find.
    QByteArray lying = sampleRecord(3);
    // Two bytes less is one character: the head still looks plausible, and just decoding the
    // fields shows that they overrun the length.
    lying[1] = char(quint8(lying[1]) - 2);
    // The length bytes 40 42 0F are 0x0F4240 = 1,000,000, one more than the longest plausible
    // length. Each false start comes before the good record, so the search has to reject all of
    // them to arrive there.
    const QByteArray bytes = QByteArray("\x01", 1) + QByteArray("\xBC\x40\x42\x0F", 4) + QByteArray(8, '\0')
        + EncodeLogRecord(future) + lying + good;
    EXPECT_EQ(FindNextLogRecord(bytes.constData(), bytes.size(), 0, now), bytes.size() - good.size());
    // The search starts at `from` itself and gives the size when nothing follows.
    const qint64 at = bytes.size() - good.size();
    EXPECT_EQ(FindNextLogRecord(bytes.constData(), bytes.size(), at, now), at);
    // Starting one byte later misses the lead byte of the last record, and the size of the data
    // stands for "nothing found".
    EXPECT_EQ(FindNextLogRecord(bytes.constData(), bytes.size(), at + 1, now), bytes.size());
    // A torn record is never a place to resynchronise on.
    EXPECT_EQ(FindNextLogRecord(good.constData(), good.size() - 1, 0, now), good.size() - 1);
}

TEST(HistorySystemFiles, TotalsIndexAndChangesRoundTripExactly)
{
    // 5,000,000,000 does not fit into 32 bits, so a total narrowed anywhere on the way would show
    // up.
    const std::vector<sLogMonthTotal> totals = {{24301, 1000, 2}, {24302, 0, 5000000000LL}};
    const QByteArray t = EncodeMonthTotals(totals);
    QByteArray rest;
    AppendWord(rest, 2);
    AppendInt(rest, 24301);
    AppendInt64(rest, 1000);
    AppendInt64(rest, 2);
    AppendInt(rest, 24302);
    AppendInt64(rest, 0);
    AppendInt64(rest, 5000000000LL);
    // The check block takes 17 bytes: the byte 0x10 and the MD5 of all that follows. It stands in
    // front of the body.
    EXPECT_EQ(t, QByteArray("\x10", 1) + QCryptographicHash::hash(rest, QCryptographicHash::Md5) + rest);
    std::vector<sLogMonthTotal> back;
    ASSERT_TRUE(DecodeMonthTotals(t, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].channels, 5000000000LL);
    EXPECT_EQ(EncodeMonthTotals(back), t);

    const std::vector<sLogImageIndexEntry> index = {{1, 24301, 0, 900}, {2, 24301, 3, 12}};
    const QByteArray ix = EncodeImageIndex(250, index);
    // The check block, the next id, the count and two entries of 13 bytes (4 + 4 + 1 + 4), 49 in
    // all.
    EXPECT_EQ(ix.size(), 17 + 4 + 2 + 2 * 13);
    qint32 next = 0;
    std::vector<sLogImageIndexEntry> ixBack;
    ASSERT_TRUE(DecodeImageIndex(ix, next, ixBack));
    EXPECT_EQ(next, 250);
    EXPECT_EQ(EncodeImageIndex(next, ixBack), ix);

    const std::vector<sClearingChange> changes = {{'<', 0, 24301, 0, 100}, {'F', 3, 24301, 2, 12}};
    const QByteArray cc = EncodeClearingChanges(changes);
    // The two kinds of entry differ in layout. "<" writes its one-byte field, the 32-bit 24301 and
    // the byte count, 10 bytes, and leaves out the fourth member. "F" writes that fourth member
    // (2) first as 32 bits and then the same three, 14 bytes.
    EXPECT_EQ(cc.mid(17).toHex(), QByteArray("3c00ed5e000064000000" "4602000000" "03" "ed5e0000" "0c000000"));
    std::vector<sClearingChange> ccBack;
    ASSERT_TRUE(DecodeClearingChanges(cc, ccBack));
    EXPECT_EQ(EncodeClearingChanges(ccBack), cc);
}

TEST(HistorySystemFiles, DamagedCopiesFailTheirCheck)
{
    const QByteArray t = EncodeMonthTotals({{24301, 1, 1}});
    std::vector<sLogMonthTotal> back;
    QByteArray flipped = t;
    // The last byte belongs to the body, so the stored MD5 no longer fits.
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 1);
    EXPECT_FALSE(DecodeMonthTotals(flipped, back));
    EXPECT_FALSE(DecodeMonthTotals(QByteArray(), back));
    // 16 bytes are one short of the check block itself.
    EXPECT_FALSE(DecodeMonthTotals(t.left(16), back));

    // An index that claims more entries than it holds, or more than 3000, reads what fits.
    QByteArray rest;
    AppendInt(rest, 100);
    // Claims 65,535 entries while a single one follows.
    AppendWord(rest, 65535);
    AppendInt(rest, 1);
    AppendInt(rest, 24301);
    AppendByte(rest, 0);
    AppendInt(rest, 5);
    qint32 next = 0;
    std::vector<sLogImageIndexEntry> entries;
    // With a valid check block the decoder gets as far as the false count, and must stop at the
    // end of the data.
    ASSERT_TRUE(DecodeImageIndex(AddCheckBlock(rest), next, entries));
    EXPECT_EQ(entries.size(), 1u);

    // Unknown lead bytes are skipped one at a time; a torn last entry is dropped.
    QByteArray changes = QByteArray("??", 2) + EncodeClearingChanges({{'<', 1, 24301, 0, 7}}).mid(17) + QByteArray("F\x01", 2);
    std::vector<sClearingChange> parsed;
    ASSERT_TRUE(DecodeClearingChanges(AddCheckBlock(changes), parsed));
    // What remains is the one whole entry between the two question marks and the "F" that has just
    // one byte of its fields.
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].bytes, 7);

    QTemporaryDir dir;
    const QString p0 = dir.filePath(QStringLiteral("x_0")), p1 = dir.filePath(QStringLiteral("x_1"));
    WriteFileBytes(flipped, p0);
    WriteFileBytes(t, p1);
    // The first copy fails its check, so the second is given, check block included.
    EXPECT_EQ(ReadCheckedPair(p0, p1), t);
    WriteFileBytes(flipped, p1);
    // With both copies damaged the answer is empty; no unchecked bytes are handed on.
    EXPECT_TRUE(ReadCheckedPair(p0, p1).isEmpty());
}

TEST(HistorySystemFiles, PictureRecordsAreFoundById)
{
    const QByteArray file = EncodeImageRecord(100, 1, QByteArray("JPEG")) + EncodeImageRecord(101, 0, QByteArray("GIF89a"));
    // Lead byte 11, the id 100 in four bytes, a 24-bit length, the type and the picture. The
    // length counts the type byte as well: 1 + 4 = 5.
    EXPECT_EQ(file.left(13).toHex(), QByteArray("116400000005000001") + QByteArray("JPEG").toHex());
    sLogImageRecord r;
    ASSERT_TRUE(FindImageRecord(file, 101, r));
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.picture, QByteArray("GIF89a"));
    EXPECT_FALSE(FindImageRecord(file, 102, r));
    // The id is there, but the record lacks its last byte, and a partial picture is not given out.
    EXPECT_FALSE(FindImageRecord(file.left(file.size() - 1), 101, r));
}

// The one reader of a picture record's head: a whole record is read wherever it starts, and a
// head cut at any byte, a wrong lead byte, an empty record or one longer than the data is refused.
TEST(HistorySystemFiles, PictureRecordHeadIsReadOnlyWhenWholeAndInBounds)
{
    const QByteArray record = EncodeImageRecord(-2, 7, QByteArray("PNG"));
    // The first record takes 8 + 2 = 10 bytes, so the second starts at offset 10 in the cases
    // below. Its id of -2 shows that ids are read as signed.
    const QByteArray two = EncodeImageRecord(0x01020304, 1, QByteArray("J")) + record;
    struct Case {
        const char* what;
        QByteArray data;
        qint64 offset;
        bool ok;
        qint32 id;
        qint64 length;
    };
    // The smallest valid length is 1, the type byte without a picture. Zero is refused, and so is
    // a length of 3 with two bytes left. The case with 0x10000 bytes uses just the third length
    // byte, so a reader that took two bytes would see zero.
    std::vector<Case> cases = {
        {"whole", record, 0, true, -2, 4},
        {"second of two", two, 10, true, -2, 4},
        {"first of two", two, 0, true, 0x01020304, 2},
        {"wrong lead", QByteArray(1, 0x12) + record.mid(1), 0, false, 0, 0},
        {"empty record", QByteArray::fromHex("1164000000000000"), 0, false, 0, 0},
        {"one byte, type only", QByteArray::fromHex("116400000001000007"), 0, true, 100, 1},
        {"longer than the data by one", QByteArray::fromHex("11640000000300000741"), 0, false, 0, 0},
        {"length in the top byte", QByteArray::fromHex("1164000000000001") + QByteArray(0x10000, 'x'), 0, true,
         100, 0x10000},
        {"offset past the end", record, record.size(), false, 0, 0},
        {"offset before the start", record, -1, false, 0, 0},
    };
    // Cut at every byte: the head at each of its eight bytes, the record body at each of its own.
    for (qsizetype n = 0; n < record.size(); ++n)
        cases.push_back({"cut", record.left(n), 0, false, 0, 0});
    // From 10 on, the first record is whole and the cut falls at the start of the second or inside
    // it.
    for (qsizetype n = 10; n < two.size(); ++n)
        cases.push_back({"second cut", two.left(n), 10, false, 0, 0});
    for (const Case& c : cases) {
        sImageRecordHead head;
        // A value that none of the cases expects, so any write to the head on refusal can be seen.
        head.pictureId = 555;
        head.length = 555;
        const bool ok = ReadImageRecordHead(c.data, c.offset, head);
        EXPECT_EQ(ok, c.ok) << c.what << " size " << c.data.size();
        if (ok) {
            EXPECT_EQ(head.pictureId, c.id) << c.what;
            EXPECT_EQ(head.length, c.length) << c.what;
            // Eight bytes come before the part that the length counts: lead byte, id and the
            // 24-bit length.
            EXPECT_EQ(head.RecordSize(), 8 + c.length) << c.what;
        } else {
            // A refused head leaves the caller's record as it was.
            EXPECT_EQ(head.pictureId, 555) << c.what;
            EXPECT_EQ(head.length, 555) << c.what;
        }
    }
}

TEST(HistorySystemFiles, PictureStoreFilesAreNamedByHundredsOfIds)
{
    // The number is the id divided by 100 without the remainder: 100 to 199 share file 1, and 200
    // opens file 2.
    EXPECT_EQ(ImageStoreFileNumber(100), 1);
    EXPECT_EQ(ImageStoreFileNumber(199), 1);
    EXPECT_EQ(ImageStoreFileNumber(200), 2);
    EXPECT_EQ(ImageStorePath(QStringLiteral("/h/alice/2025_03/"), hlChannels, 3),
              QStringLiteral("/h/alice/2025_03/Channels/images_3.hvlid"));
    EXPECT_EQ(ImageStorePath(QStringLiteral("/h/alice/2025_03/"), hlPersonal, 12),
              QStringLiteral("/h/alice/2025_03/Users/images_12.hvlid"));
    // The folder is given without a slash at its end, unlike the month folder passed in.
    EXPECT_EQ(ImageStoreFolder(QStringLiteral("/h/a/2025_03/"), hlChannels), QStringLiteral("/h/a/2025_03/Channels"));
}

} // namespace

#include "client/chat/files/RecentPrivateFile.h"

namespace {

TEST(RecentPrivateFile, RecordsRoundTripAndTheLastTenStay)
{
    sRecentPrivateRecord text;
    text.kind = 0;
    text.time = kTime;
    text.author = QStringLiteral("ann");
    text.address = QStringLiteral("N/A");
    text.text = QStringLiteral("hi");
    const QByteArray bytes = EncodeRecentPrivateRecord(text);
    // Author and address have one-byte lengths, the message text a 24-bit one; all count UTF-16
    // characters. The leading 00 is the kind.
    EXPECT_EQ(bytes.toHex(), QByteArray("00") + DoubleToBin(kTime).toHex() + QByteArray("0361006e006e00") + QByteArray("034e002f004100")
                                 + QByteArray("02000068006900"));
    sRecentPrivateRecord picture;
    picture.kind = 2;
    picture.author = QStringLiteral("bob");
    picture.address = QStringLiteral("10.0.0.1");
    // The size is given explicitly, and the first byte is not text, so the data must pass through
    // as raw bytes.
    picture.data = QByteArray("\x01JPEG", 5);
    picture.pictureRef = QByteArray(16, 'r');
    sRecentPrivateRecord back;
    ASSERT_TRUE(DecodeRecentPrivateRecord(EncodeRecentPrivateRecord(picture), back));
    EXPECT_EQ(back.data, picture.data);
    EXPECT_EQ(back.pictureRef, picture.pictureRef);
    // A record that lacks its last byte is refused as a whole.
    EXPECT_FALSE(DecodeRecentPrivateRecord(bytes.left(bytes.size() - 1), back));

    QByteArray file;
    // Eleven records go in, m0 to m10, one more than the file keeps. The eleventh append pushes
    // out m0, so m1 becomes the first.
    for (int i = 0; i < 11; ++i) {
        text.text = QStringLiteral("m%1").arg(i);
        file = AppendRecentPrivateRecord(file, EncodeRecentPrivateRecord(text));
    }
    // The file begins with a two-byte count of its records.
    EXPECT_EQ(BinToWord(file.left(2)), 10);
    const auto records = SplitRecentPrivateFile(file);
    ASSERT_EQ(records.size(), 10u);
    ASSERT_TRUE(DecodeRecentPrivateRecord(records.front(), back));
    EXPECT_EQ(back.text, QStringLiteral("m1"));
    ASSERT_TRUE(DecodeRecentPrivateRecord(records.back(), back));
    EXPECT_EQ(back.text, QStringLiteral("m10"));
    // A damaged length ends the reading; nothing is read past the bytes.
    QByteArray damaged = file;
    // The first record's length follows the count. With these two bytes changed it points far
    // beyond the end, and as the later records are reached through it, none of them can be read
    // either.
    damaged[2] = char(0xFF);
    damaged[5] = char(0x7F);
    EXPECT_TRUE(SplitRecentPrivateFile(damaged).empty());
    // Appending to such a file keeps what can still be read, here nothing, so the new record
    // stands alone and the file is usable again.
    EXPECT_EQ(SplitRecentPrivateFile(AppendRecentPrivateRecord(damaged, records.back())).size(), 1u);
}

} // namespace
