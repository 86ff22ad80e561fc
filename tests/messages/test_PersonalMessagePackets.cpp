// Packet 242, the upload and fetch packets, the pending list that code 60 sub 2 asks for again,
// and the composer's upload driven by the server's offsets (code 95 sub 1).
#include "tests/messages/MessagesFixture.h"

#include <QDialog>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include "client/composer/hvComposer.h"
#include "client/foundation/wire/TZlib.h"

// One upload object shared by the whole program: the composer test further down calls Start on it
// before it dispatches anything, so that no state of an earlier upload counts.
extern hvAttachmentUpload ComposerUpload;

namespace {

using msgtest::Packed;

// The spaces let an expected packet be written field by field; they are removed before the digits
// are decoded.
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The upload reads its files from disk: each content goes into a file of its own.
struct UploadFiles {
    // The folder and its files go when this object is destroyed, so it has to outlive the uploads
    // that read from it: the files are opened again at the later calls of Next.
    QTemporaryDir dir;
    // Gives each file a name of its own, so two files of one test don't overwrite each other even
    // with equal ids.
    int made = 0;
    // The size recorded is that of the data given here, not read back from the disk later. The
    // file is closed, and so flushed, by the time the caller has the result.
    sUploadFile operator()(const QByteArray& id, const QByteArray& data) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(made++));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(data);
        return {id, path, data.size()};
    }
};

// Field order without a picture: the flags byte, the recipient as a one-byte count of UTF-16 code
// units and their little-endian bytes, the compressed text, the attachment list. Here 00 is the
// flags and 03 counts the letters of "ann".
TEST(PersonalMessagePacket, OneRecipientPlainMessage) {
    sPersonalMessageOut m;
    m.Recipient = QStringLiteral("ann");
    m.PackedText = Packed({"hi"});
    const QByteArray p = BuildPersonalMessagePacket(m);
    const QByteArray zlib = CompressString(Packed({"hi"}));
    QByteArray expected = Hex("00 03 6100 6e00 6e00");
    AppendStringA16(expected, zlib);
    // An empty attachment list still takes a field: the 16-bit length 1 and a single zero byte.
    expected += Hex("0100 00");
    EXPECT_EQ(p.toHex(), expected.toHex());
    // The stream is a level-5 zlib stream of the packed text.
    EXPECT_EQ(quint8(zlib[0]), 0x78);
    EXPECT_EQ(DecompressString(zlib), Packed({"hi"}));
}

TEST(PersonalMessagePacket, RecipientListImportantAndAttachments) {
    sPersonalMessageOut m;
    m.ToList = true;
    m.Important = true;
    QByteArray list;
    // The list begins with the number of names in three little-endian bytes, 03 00 00 for the
    // three names here; each name follows with its own count.
    AppendU24(list, 3);
    for (const char* n : {"a", "b", "c"}) AppendStringW8(list, n);
    m.RecipientList = list;
    m.PackedText = Packed({"x"});
    m.Attachments = msgtest::Attachments({{QByteArray(16, '\x11'), "f", 7}});
    const QByteArray p = BuildPersonalMessagePacket(m);
    hvDataGet d;
    d.SetData(p);
    // List and important together give 0x03. With a list, a field counted in 24 bits stands where
    // the single recipient's name would be.
    EXPECT_EQ(d.ReadByte(), 0x03);
    const QByteArray a24 = d.ReadStringA24();
    EXPECT_EQ(a24, list);
    EXPECT_EQ(a24.left(3), Hex("030000"));
    EXPECT_EQ(DecompressString(d.ReadStringA16()), Packed({"x"}));
    EXPECT_EQ(d.ReadStringA16(), m.Attachments);
    // Nothing follows the attachments when HasPicture is not set: neither the picture field nor
    // the picture's id is written.
    EXPECT_EQ(d.Remaining(), 0);
}

TEST(PersonalMessagePacket, PictureWithCancelledOriginalEndsInAnEmptyId) {
    sPersonalMessageOut m;
    m.Recipient = QStringLiteral("b");
    m.PackedText = Packed({"ab"});
    m.HasPicture = true;
    m.PicturePosition = 1;
    m.PicturePart = QByteArray("\x01JPG", 4);
    const QByteArray p = BuildPersonalMessagePacket(m);
    hvDataGet d;
    d.SetData(p);
    EXPECT_EQ(d.ReadByte(), 0x04);
    EXPECT_EQ(d.ReadStringW8(), "b");
    // The text is read here just to move on to the picture field, which comes between the text and
    // the attachments.
    d.ReadStringA16();
    // The position goes in front of the picture inside the same counted field: position 1 is 01 00
    // 00, and the picture's bytes follow.
    EXPECT_EQ(d.ReadStringA24(), Hex("010000") + QByteArray("\x01JPG", 4));
    EXPECT_EQ(d.ReadStringA16(), QByteArray(1, '\0'));
    // An empty PictureId is still written, as its length byte 0, so a reader finds the field in
    // either case. With an id of 16 bytes the packet ends in 10 and those bytes.
    EXPECT_EQ(d.GetRest(), QByteArray(1, '\0'));
    m.PictureId = QByteArray(16, '\x22');
    EXPECT_TRUE(BuildPersonalMessagePacket(m).endsWith(Hex("10") + QByteArray(16, '\x22')));
}

TEST(PersonalMessagePacket, ATextWhoseStreamIsTooLongIsNeverBuilt) {
    // Scattered characters hardly compress: about two bytes per code unit.
    QString text;
    // A fixed seed makes the same text on each run, so the stream sizes checked below don't vary.
    quint32 x = 12345;
    for (int i = 0; i < 40000; ++i) {
        x = x * 1103515245u + 12345u;
        // The characters lie between 0x4E00 and 0x9DFF, which is below the surrogates. Cutting the
        // text at 20000 code units further down therefore can't split a pair.
        text += QChar(char16_t(0x4E00 + (x >> 16) % 0x5000));
    }
    sPersonalMessageOut m;
    m.Recipient = "a";
    m.PackedText = Packed({text});
    // Checks the premise first: if the text compressed to less than the limit, the empty packet
    // expected next would prove nothing about the refusal.
    ASSERT_GT(CompressString(m.PackedText).size(), MaxPersonalTextStream);
    // A refused message comes back as an empty packet, so callers have to test for that before
    // they send.
    EXPECT_TRUE(BuildPersonalMessagePacket(m).isEmpty());
    m.PackedText = Packed({text.left(20000)});
    ASSERT_LE(CompressString(m.PackedText).size(), MaxPersonalTextStream);
    EXPECT_FALSE(BuildPersonalMessagePacket(m).isEmpty());
    EXPECT_TRUE(FitsPersonalTextStream(65530));
    EXPECT_FALSE(FitsPersonalTextStream(65531));
}

// A packed text is a two-byte count of items, then for each item a two-byte length and two bytes
// per code unit. "ab" and "quote" thus take 2 + (2 + 4) + (2 + 10) = 20 bytes, which is why 20
// keeps everything and 19 loses the last letter.
TEST(PersonalMessagePacket, CutsAtWholeCodeUnitsAndWholeItems) {
    const QString pair = QString::fromUtf16(u"\U0001F600");  // two code units
    const struct {
        QByteArray packed;
        // Counted in bytes of the whole packed result, the counts and lengths included.
        int limit;
        // The item count in front is rewritten as well: when the second item is dropped, the
        // result equals a text packed with one item.
        QByteArray expected;
    } cases[] = {
        {Packed({"abcd"}), 12, Packed({"abcd"})},
        {Packed({"abcd"}), 11, Packed({"abc"})},   // an odd limit never splits a code unit
        {Packed({"abcd"}), 10, Packed({"abc"})},
        {Packed({"ab" + pair}), 9, Packed({"ab"})},        // the pair's first half would be alone
        {Packed({"ab" + pair}), 10, Packed({"ab"})},
        {Packed({"ab" + pair}), 12, Packed({"ab" + pair})},
        {Packed({"ab", "quote"}), 8, Packed({"ab"})},      // no room for the second item's count
        {Packed({"ab", "quote"}), 10, Packed({"ab"})},     // an item cut to nothing is left out
        {Packed({"ab", "quote"}), 11, Packed({"ab"})},
        {Packed({"ab", "quote"}), 12, Packed({"ab", "q"})},
        {Packed({"ab", "quote"}), 13, Packed({"ab", "q"})},
        {Packed({"ab", "quote"}), 18, Packed({"ab", "quot"})},
        {Packed({"ab", "quote"}), 19, Packed({"ab", "quot"})},
        {Packed({"ab", "quote"}), 20, Packed({"ab", "quote"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutPackedMessageText(c.packed, c.limit).toHex(), c.expected.toHex()) << c.limit;
    for (const auto& c : cases) EXPECT_LE(CutPackedMessageText(c.packed, c.limit).size(), c.limit);
}

TEST(PersonalMessagePacket, AReceivedTextInflatesToItsLimitAndSaysWhetherItWasCut) {
    const QByteArray text = Packed({QString(50, QLatin1Char('x'))});   // 104 bytes
    const struct {
        const char* name;
        QByteArray stream;
        // The limit applies to the inflated bytes: the stream of a mebibyte of 'z' gives back its
        // first 100 bytes and reports a cut.
        int limit;
        // No stream at all gives an empty text, while a damaged or incomplete one gives the text
        // "0". Neither counts as cut.
        QByteArray expected;
        bool cut;
    } cases[] = {
        {"within the limit", CompressString(text), int(text.size()) + 1, text, false},
        {"exactly the limit", CompressString(text), int(text.size()), text, false},
        {"one byte over", CompressString(text), int(text.size()) - 1, text.left(text.size() - 1), true},
        {"far over", CompressString(QByteArray(1 << 20, 'z')), 100, QByteArray(100, 'z'), true},
        {"no stream", QByteArray(), 100, QByteArray(), false},
        {"not a stream", QByteArray("not zlib"), 100, QByteArray("0"), false},
        {"a stream cut short", CompressString(text).left(6), 1000, QByteArray("0"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a case passes only if the function writes
        // the flag itself, also when nothing was cut.
        bool cut = !c.cut;
        EXPECT_EQ(InflateReceivedText(c.stream, c.limit, &cut), c.expected);
        EXPECT_EQ(cut, c.cut);
    }
}

// The head is the beginning of a packed text that was cut at some byte. The number in the notice
// is the code units kept in all items together: for the cut quote, 80000 - 2 - (2 + 60000) - 2
// leaves 9997 units, less 19 for the notice is 9978, and 30000 + 9978 = 39978.
TEST(PersonalMessagePacket, ACutTextKeepsWholeItemsAndSaysWhereItWasCut) {
    const QString notice = QStringLiteral("[cut: %NUM%]");
    // Half of a surrogate pair on its own. At the cut such a half is dropped, but inside an item
    // that arrived whole it stays and is counted.
    const QString high = QString(QChar(0xD83D));
    const QString pair = QString::fromUtf16(u"\U0001F600");
    QByteArray threeItems = Packed({"xy"});
    threeItems[0] = 3;   // the count says three; the stream was cut inside the second's length
    // Just one of the two bytes of the second item's length is there, so the item is dropped and
    // the count of three has to come down to one.
    threeItems += '\x05';
    const struct {
        const char* name;
        QByteArray head;
        QString notice;
        int maxBytes;
        QByteArray expected;
    } cases[] = {
        // 80,000 bytes less the count and the item's length are 39,998 code units; the notice
        // takes 19 of them (its 12 characters with a count of up to ten digits, and the gap).
        {"one long item", Packed({QString(50000, 'a')}).left(80000), notice, 80000,
         Packed({QString(39979, 'a') + "\n\n[cut: 39979]"})},
        {"one long item, no notice", Packed({QString(50000, 'a')}).left(80000), QString(), 80000,
         Packed({QString(39998, 'a')})},
        {"cut in the quote", Packed({QString(30000, 'a'), QString(30000, 'q')}).left(80000), notice, 80000,
         Packed({QString(30000, 'a'), QString(9978, 'q') + "\n\n[cut: 39978]"})},
        {"half a pair at the cut", Packed({"ab" + pair}).left(4 + 6), notice, 1000, Packed({"ab\n\n[cut: 2]"})},
        {"a pair kept whole", Packed({"ab" + pair}).left(4 + 8), notice, 1000,
         Packed({"ab" + pair + "\n\n[cut: 4]"})},
        // A whole item keeps what it held, an unpaired half included.
        {"a whole item before the cut", Packed({"ab" + high, "c"}).left(4 + 6 + 3), notice, 1000,
         Packed({"ab" + high + "\n\n[cut: 3]"})},
        {"the next item cut to nothing", threeItems, notice, 1000, Packed({"xy\n\n[cut: 2]"})},
        {"no item at all", QByteArray(16, '\0'), notice, 1000, Packed({"[cut: 0]"})},
        {"no count either", QByteArray(1, '\x01'), notice, 1000, Packed({"[cut: 0]"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray closed = CloseCutPackedText(c.head, c.notice, c.maxBytes);
        EXPECT_EQ(closed.size(), c.expected.size());
        // Compared as a truth value, so a failure shows the two sizes from the line above and not
        // two texts of up to 80,000 bytes.
        EXPECT_TRUE(closed == c.expected);
        EXPECT_LE(closed.size(), c.maxBytes);
    }
}

// All of these begin with a byte for the kind and the id behind its length 10 (16 bytes). Sizes
// and offsets take four little-endian bytes: 300000 is 0x000493E0 and goes out as e0 93 04 00.
TEST(PersonalMessagePacket, UploadAndFetchPackets) {
    const QByteArray id(16, '\x0a');
    EXPECT_EQ(BuildPictureAnnounce(id, 300000), Hex("00 10") + id + Hex("e0930400"));
    EXPECT_EQ(BuildPictureCancel(id), Hex("03 10") + id);
    EXPECT_EQ(BuildPictureFetch(id, 131072), Hex("04 10") + id + Hex("00000200"));
    EXPECT_EQ(BuildFileAnnounce(id, 5, 0), Hex("00 10") + id + Hex("05000000 00"));
    // The length of a piece takes three bytes; a full piece of 131072 bytes would not fit a count
    // of two.
    EXPECT_EQ(BuildFilePiece(id, "xyz"), Hex("01 10") + id + Hex("030000") + "xyz");
    EXPECT_EQ(BuildFileRelease(id), Hex("03 10") + id);
}

TEST(PersonalMessagePacket, PictureBlockOfTheStore) {
    // The order is the position in three bytes, the byte 64, the id behind a one-byte length and
    // the picture behind a three-byte length. Empty parts keep their zero lengths, as the next
    // case shows.
    EXPECT_EQ(BuildPictureBlock(5, QByteArray(16, 'k'), QByteArray("\x01J", 2)),
              Hex("050000 64 10") + QByteArray(16, 'k') + Hex("020000 01") + "J");
    EXPECT_EQ(BuildPictureBlock(0, QByteArray(), QByteArray()), Hex("000000 64 00 000000"));
}

TEST(PersonalMessagePacket, ReceiptRule) {
    for (int flags : {0x00, 0x02, 0x04, 0x06, 0x20}) EXPECT_TRUE(PersonalMessageWantsReceipt(flags)) << flags;
    // One refusing bit is enough: 0x02 alone wants a receipt, but 0x03, which adds 0x01, does not.
    for (int flags : {0x01, 0x08, 0x10, 0x03}) EXPECT_FALSE(PersonalMessageWantsReceipt(flags)) << flags;
}

TEST(PendingList, KeepsTheLastTwentyAndResendsNewestFirst) {
    hvPendingPersonalMessages list;
    for (int i = 1; i <= 21; ++i) list.Add("ann", QByteArray::number(i));
    EXPECT_EQ(list.Count(), 20);
    // Taking also removes: a limit of 100 hands out all twenty, newest first, and leaves the list
    // empty.
    const QList<QByteArray> all = list.TakeForResend("ann", 100);
    ASSERT_EQ(all.size(), 20);
    EXPECT_EQ(all.first(), "21");
    EXPECT_EQ(all.last(), "2");  // the first message was pushed out
    EXPECT_EQ(list.Count(), 0);
}

TEST(PendingList, ResendTakesOnlyThatNameAndAtLeastOne) {
    hvPendingPersonalMessages list;
    list.Add("ann", "a1");
    // Names are compared with their case, so "Ann" is somebody else and her message stays when
    // "ann" is asked for.
    list.Add("Ann", "other");
    list.Add("ann", "a2");
    list.Add("bob", "b1");
    list.Add("ann", "a3");
    EXPECT_EQ(list.TakeForResend("ann", 2), QList<QByteArray>({"a3", "a2"}));
    EXPECT_EQ(list.Count(), 3);
    // A limit of 0 is treated as 1 and still gives up one message.
    EXPECT_EQ(list.TakeForResend("ann", 0), QList<QByteArray>({"a1"}));
    EXPECT_TRUE(list.TakeForResend("ann", 5).isEmpty());
    EXPECT_EQ(list.TakeForResend("Ann", 1), QList<QByteArray>({"other"}));
    EXPECT_EQ(list.Count(), 1);
}

TEST(PendingList, KeptMessagesAreResentAsTheirPacketsBesidePayloadsAndCountAlike) {
    // Messages kept whole and payloads kept as bytes share one list: order, the name filter and
    // the limit of twenty treat them alike, and a kept message goes out as the packet built from it.
    hvPendingPersonalMessages list;
    // Filled by prepending, which puts the newest first, the order in which TakeForResend returns
    // them.
    QList<QByteArray> expected;
    sPersonalMessageOut other;
    other.Recipient = QStringLiteral("bob");
    other.PackedText = Packed({"not ann's"});
    for (int i = 1; i <= 21; ++i) {
        if (i % 2) {
            sPersonalMessageOut m;
            m.Recipient = QStringLiteral("ann");
            m.PackedText = Packed({QStringLiteral("text %1").arg(i)});
            m.HasPicture = true;
            m.PicturePosition = i;
            // Size and filling differ for each i, so a message swapped with another or kept in
            // part gives a different packet.
            m.PicturePart = QByteArray(1000 + i, char(i));
            m.PicturePart[0] = '\x01';
            m.PictureId = QByteArray(16, char('a' + i));
            list.Add(m);
            expected.prepend(BuildPersonalMessagePacket(m));
        } else {
            list.Add("ann", QByteArray::number(i));
            expected.prepend(QByteArray::number(i));
        }
        // Bob's message goes in between ann's tenth and eleventh, so it is recent enough to
        // survive when the oldest are pushed out.
        if (i == 10) list.Add(other);
    }
    // Twenty-two went in: ann's two oldest were pushed out.
    EXPECT_EQ(list.Count(), 20);
    // The limit of twenty is for the whole list, not per name: of the 22 added, ann's 1 and 2 are
    // gone, which leaves her 19 and bob's one.
    EXPECT_EQ(list.TakeForResend("ann", 100), expected.mid(0, 19));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.TakeForResend("bob", 1), QList<QByteArray>({BuildPersonalMessagePacket(other)}));
}

TEST(AttachmentUpload, TheServersOffsetsDriveThePieces) {
    hvAttachmentUpload up;
    UploadFiles file;
    QByteArray big(300000, 'x');
    // The term i * 7 alone repeats every 256 bytes, and the piece size is a multiple of 256, so
    // all full pieces would look alike. i / 251 shifts the pattern, by 522 at offset 131072, so
    // bytes read from a wrong offset show up.
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
    const QByteArray small(10, 'y');
    const QByteArray idA(16, 'A'), idB(16, 'B');
    // Start returns the announcement of the first file; no piece is made until the server's offset
    // is given to Next.
    EXPECT_EQ(up.Start({file(idA, big), file(idB, small)}), BuildFileAnnounce(idA, 300000, 0));
    const struct {
        qint32 offset;
        // A piece is 131072 bytes or what is left of the file, whichever is less: 300000 - 262144
        // = 37856.
        int pieceBytes;
    } pieces[] = {{0, 131072}, {131072, 131072}, {262144, 37856}, {299999, 1}};
    for (const auto& p : pieces) {
        // The offset alone decides what is sent, so the server can also go back. The second
        // argument is the percentage shown so far, -1 for none yet.
        const sUploadStep s = up.Next(p.offset, -1);
        EXPECT_EQ(s.Command, 201);
        EXPECT_EQ(s.Payload, BuildFilePiece(idA, big.mid(p.offset, p.pieceBytes))) << p.offset;
        EXPECT_FALSE(s.Completed);
    }
    // The progress counts the bytes sent of all files.
    EXPECT_EQ(up.Next(262144, -1).Percent, int(std::lround(300000.0 * 100 / 300010)));
    // The piece just made counts as sent: 131072 of 300010 bytes is 43.69 percent, rounded to 44.
    EXPECT_EQ(up.Next(0, 43).Percent, 44);
    EXPECT_EQ(up.Next(0, 44).Percent, -1);  // unchanged: the bar is left alone
    // The end of the file announces the next one.
    sUploadStep s = up.Next(300000, -1);
    EXPECT_EQ(s.Payload, BuildFileAnnounce(idB, 10, 0));
    EXPECT_EQ(up.UploadIndex, 1);
    // An offset equal to the last file's size ends the upload: Completed is set, and command 0
    // means there is nothing to send.
    s = up.Next(10, -1);
    EXPECT_TRUE(s.Completed);
    EXPECT_EQ(s.Command, 0);
}

TEST(AttachmentUpload, AFileTheServerHoldsIsSkippedWithoutItsBytes) {
    hvAttachmentUpload up;
    UploadFiles file;
    up.Start({file(QByteArray(16, 'A'), QByteArray(50, 'a')), file(QByteArray(16, 'B'), QByteArray(7, 'b'))});
    // The server's first answer already names the full size, so the upload goes straight on to
    // announcing the second file.
    const sUploadStep s = up.Next(50, -1);
    EXPECT_EQ(s.Payload, BuildFileAnnounce(QByteArray(16, 'B'), 7, 0));
    EXPECT_TRUE(up.Next(7, -1).Completed);
    // A last piece of exactly the piece size.
    hvAttachmentUpload exact;
    exact.Start({file(QByteArray(16, 'C'), QByteArray(2 * 131072, 'c'))});
    EXPECT_EQ(exact.Next(131072, -1).Payload.size(), BuildFilePiece(QByteArray(16, 'C'), QByteArray(131072, 'c')).size());
    // A negative offset yields no packet.
    EXPECT_EQ(exact.Next(-1, -1).Command, 0);
}

TEST(AttachmentUpload, AFileThatShrankOrWentAwayFailsInsteadOfSendingShortPieces) {
    hvAttachmentUpload up;
    UploadFiles file;
    const sUploadFile f = file(QByteArray(16, 'A'), QByteArray(1000, 'a'));
    up.Start({f});
    // The upload still has the size of 1000 it was started with; the file on the disk now falls
    // one byte short, and even the piece at offset 0 is refused.
    QFile::resize(f.Path, 999);
    sUploadStep s = up.Next(0, -1);
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(s.Command, 0);
    // The last byte alone is still a piece of one byte while the file is whole.
    {
        // The inner block closes the file, which puts its bytes on the disk before Next reads
        // them.
        QFile whole(f.Path);
        ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
        whole.write(QByteArray(1000, 'a'));
    }
    // A failure does not end the upload object: once the file is whole again, the same offset
    // request is served.
    s = up.Next(999, -1);
    EXPECT_FALSE(s.Failed);
    EXPECT_EQ(s.Payload, BuildFilePiece(QByteArray(16, 'A'), QByteArray(1, 'a')));
    QFile::remove(f.Path);
    EXPECT_TRUE(up.Next(0, -1).Failed);
}

class ComposerUploadTest : public MessagesTest {};

TEST_F(ComposerUploadTest, Code95Sub1ReachesTheComposerOnlyWhileItsProgressWindowIsOpen) {
    Composer.UploadOwner = 0;
    UploadFiles file;
    ComposerUpload.Start({file(QByteArray(16, 'A'), QByteArray(5, 'a'))});
    // The body is the sub-code 1 and the offset as a 32-bit number.
    QByteArray offset0;
    AppendByte(offset0, 1);
    AppendInt(offset0, 0);
    Dispatch(95, offset0);
    EXPECT_TRUE(SentWith(201).empty());

    QDialog progress;
    // The composer is handed just the dialog, so the bar has to be its child to be found and
    // moved.
    auto* bar = new QProgressBar(&progress);
    bar->setRange(0, 100);
    bar->setValue(0);
    Composer.ServerFileProgressForm = &progress;
    Composer.ServerFileDone = false;
    // Runs once exec has started its event loop, because the answers have to arrive while the
    // window is open. Offset 0 brings the one piece; offset 5, the file's size, completes the
    // upload and lets exec return.
    QTimer::singleShot(0, [&] {
        Dispatch(95, offset0);
        QByteArray end;
        AppendByte(end, 1);
        AppendInt(end, 5);
        Dispatch(95, end);
    });
    progress.exec();
    // The dialog is a local object, so the pointer to it must not outlive this test.
    Composer.ServerFileProgressForm = nullptr;
    const auto sent = SentWith(201);
    // One packet for two answers: the completing offset sends nothing more.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, BuildFilePiece(QByteArray(16, 'A'), QByteArray(5, 'a')));
    EXPECT_EQ(bar->value(), 100);
    EXPECT_TRUE(Composer.ServerFileDone);
    Composer.UploadOwner = 1;
}

TEST_F(ComposerUploadTest, Code60Sub2ResendsThePendingMessages) {
    PendingPersonalMessages.Add("ann", "p1");
    PendingPersonalMessages.Add("ann", "p2");
    QByteArray body;
    AppendByte(body, 2);
    AppendStringW8(body, "ann");
    // How many messages the server wants back, here one per request. The same body sent three
    // times gets p2, then p1, then nothing, as each resend takes its message off the list.
    AppendByte(body, 1);
    Dispatch(60, body);
    const auto sent = SentWith(242);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, "p2");
    Dispatch(60, body);
    ASSERT_EQ(SentWith(242).size(), 2u);
    Dispatch(60, body);
    EXPECT_EQ(SentWith(242).size(), 2u);
}

}  // namespace

// The picture field counts the position and the picture in 24 bits: a picture that fills it
// exactly goes whole, one byte more is cut at the field's end, and the fields after it follow.
TEST(PersonalMessagePacket, APictureFillingTheCountedFieldGoesWholeAndOneByteMoreIsCut) {
    for (const int extra : {0, 1}) {
        sPersonalMessageOut m;
        m.Recipient = QStringLiteral("b");
        m.PackedText = Packed({"pic"});
        m.HasPicture = true;
        m.PicturePosition = 0x0A0B0C;
        // The field holds at most 0xFFFFFF bytes and the position takes three of them, which
        // leaves 16,777,212 for the picture.
        m.PicturePart = QByteArray(0xFFFFFF - 3 + extra, 'j');
        m.PicturePart[0] = '\x01';
        // Marks the picture's last byte: the field ends in 'z' if the picture went whole, and in
        // 'j' if its last byte was cut off.
        m.PicturePart[m.PicturePart.size() - 1] = 'z';
        m.PictureId = QByteArray(16, '\x33');
        const QByteArray p = BuildPersonalMessagePacket(m);
        hvDataGet d;
        d.SetData(p);
        EXPECT_EQ(d.ReadByte(), 0x04);
        EXPECT_EQ(d.ReadStringW8(), "b");
        d.ReadStringA16();
        const QByteArray field = d.ReadStringA24();
        // Stops here on a wrong size, since the checks below look at the field's first and last
        // bytes.
        ASSERT_EQ(field.size(), 0xFFFFFF) << extra;
        EXPECT_EQ(field.left(4), Hex("0C0B0A01"));
        EXPECT_EQ(field.back(), extra ? 'j' : 'z') << extra;
        // If the length written did not match the bytes written, the attachments, the id and the
        // end of the packet would not be found where they are read here.
        EXPECT_EQ(d.ReadStringA16(), QByteArray(1, '\0'));
        EXPECT_EQ(d.ReadStringA8(), QByteArray(16, '\x33'));
        EXPECT_EQ(d.Remaining(), 0);
    }
}
