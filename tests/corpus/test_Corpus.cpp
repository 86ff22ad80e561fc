// Every file of the corpus under tests/corpus/<parser>/ goes through its parser: the seeds written
// by make_seeds.py and every input that once found a fault (found-*). Run under the sanitizers, a
// crash or a read out of bounds fails the run by itself; the checks here are what must hold of
// what the parsers make of any input.
#include "client/chat/ChatStyles.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/language/hvLanguageFile.h"
#include "client/media/CallMedia.h"
#include "client/media/ConferencePackets.h"
#include "client/media/ScreenSharingWire.h"
#include "client/model/MessageStoreFiles.h"
#include "client/shell/SkinFiles.h"
#include "historyviewer/LogFiles.h"
#include "platform/IniFile.h"
#include "platform/TextLines.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/mainform/TfChatClient.h"
#include "client/messages/BoardPostPacket.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/model/ReceivedMessageText.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/hvCryptClient.h"
#include "tests/support/BoardPostBytes.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/ServerBodies.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/transfer/EnginePair.h"
#include "client/protocol/ConnectionPart.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// A date-time after every time in the corpus (the seeds' times lie shortly before 46000.5).
constexpr double kNow = 46001.0;
// Pictures claiming more than this are not decoded here: their header is what is checked, and
// decoding a legitimately large picture would only make the run slow under the sanitizers.
constexpr qint64 kDecodedHere = 4'000'000;

struct CorpusFile {
    QString name;
    QString path;
    QByteArray bytes;
};

// The files of one corpus folder, in name order; the folder must hold at least one.
std::vector<CorpusFile> corpus(const QString& parser)
{
    const QString folder = testenv::sourceDir() + QStringLiteral("tests/corpus/") + parser;
    std::vector<CorpusFile> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        files.push_back({name, f.fileName(), f.readAll()});
    }
    EXPECT_FALSE(files.empty()) << "no corpus in " << folder.toStdString();
    return files;
}

qint64 pixels(const QSize& s) { return s.isValid() ? qint64(s.width()) * s.height() : 0; }

// Repairing a month log keeps whole records back to back and is a fixed point.
void checkMonthLog(const QByteArray& bytes)
{
    const QByteArray once = LogFiles::RepairLogBytes(bytes, kNow);
    EXPECT_LE(once.size(), bytes.size());
    EXPECT_EQ(LogFiles::RepairLogBytes(once, kNow), once) << "a second repair changed the log";
    sLogRecord record;
    for (qint64 at = 0; at < once.size();) {
        qint64 used = 0;
        ASSERT_EQ(DecodeWholeLogRecord(once.constData() + at, once.size() - at, record, used), LogDecode::Record)
            << "the repaired log holds no whole record at " << at;
        at += used;
    }
    // The reader's own walk over the damaged bytes stays inside them.
    for (qint64 at = 0; at < bytes.size();) {
        qint64 used = 0;
        if (DecodeLogRecord(bytes.constData() + at, bytes.size() - at, record, used) != LogDecode::Record) {
            at = FindNextLogRecord(bytes.constData(), bytes.size(), at + 1, kNow);
            continue;
        }
        ASSERT_GT(used, 0);
        ASSERT_LE(used, bytes.size() - at);
        at += used;
    }
}

}  // namespace

TEST(Corpus, Pictures)
{
    // Pictures arrive declared as a kind that need not be theirs: each is tried as every kind.
    const char* const declared[] = {nullptr, "gif", "jpeg", "png", "bmp"};
    for (const CorpusFile& f : corpus(QStringLiteral("pictures"))) {
        for (const char* format : declared) {
            SCOPED_TRACE(f.name.toStdString() + " as " + (format ? format : "any"));
            const bool complete = PictureDataComplete(f.bytes);
            const QSize header = PictureHeaderSize(f.bytes, format);
            PictureFrameCount(f.bytes, format);
            if (header.isValid() && pixels(header) > kDecodedHere)
                continue;
            QImage image;
            if (!DecodePicture(f.bytes, format, image, false))
                continue;
            // What decodes is whole, and is the size its header said before anything was decoded.
            EXPECT_TRUE(complete);
            EXPECT_EQ(image.size(), header);
            EXPECT_LE(pixels(image.size()), MaxDecodedPixels);
            const int kind = DetectPictureKind(f.bytes);
            if (kind >= PictureKindGif && kind <= PictureKindPng)
                EXPECT_TRUE(VerifyPictureBytes(kind, f.bytes));
        }
    }
}

TEST(Corpus, EmoticonPacks)
{
    for (const CorpusFile& f : corpus(QStringLiteral("smilies"))) {
        SCOPED_TRACE(f.name.toStdString());
        hvSmilies pack;
        pack.PackData = f.bytes;
        if (!pack.ParsePack(false))
            continue;
        EXPECT_LE(pack.SmilieCount(), kMaxSmilies);
        EXPECT_LE(pack.GroupCount(), kMaxSmiliesGroups);
        qint64 packPixels = 0;
        for (const hvSmilies::sSmilie& s : pack.Smilies) {
            if (s.picture.isEmpty())
                continue;
            // A picture that is shown decodes to the size the pack noted, within its bounds.
            EXPECT_LE(s.picture.size(), kMaxSmiliePictureBytes);
            EXPECT_LE(pixels(s.size), kMaxSmiliePixels);
            QImage image;
            ASSERT_TRUE(s.type == 0 ? LoadGifFromBytes(s.picture, image) : LoadJpegFromBytes(s.picture, image));
            EXPECT_EQ(image.size(), s.size);
            packPixels += pixels(s.size) * PictureFrameCount(s.picture, s.type == 0 ? "gif" : "jpeg");
        }
        EXPECT_LE(packPixels, kMaxSmiliesPackPixels);
    }
}

TEST(Corpus, MonthLogs)
{
    for (const CorpusFile& f : corpus(QStringLiteral("monthlog"))) {
        SCOPED_TRACE(f.name.toStdString());
        checkMonthLog(f.bytes);
    }
}

TEST(Corpus, MessageStores)
{
    for (const CorpusFile& f : corpus(QStringLiteral("messagestore"))) {
        SCOPED_TRACE(f.name.toStdString());
        for (bool oldForm : {false, true}) {
            int end = -1;
            const QList<sStoredMessage> records = ParseStoreRecords(f.bytes, oldForm, 100000, &end);
            EXPECT_GE(end, 0);
            EXPECT_LE(end, f.bytes.size());
            for (const sStoredMessage& m : records)
                EXPECT_LE(m.Body.size() + m.Picture.size() + m.Files.size(), f.bytes.size());
        }
        const QByteArray once = RepairStoreBytes(f.bytes, kNow);
        EXPECT_LE(once.size(), f.bytes.size());
        EXPECT_EQ(RepairStoreBytes(once, kNow), once) << "a second repair changed the store";
    }
}

TEST(Corpus, SkinArchives)
{
    QTemporaryDir dir;
    for (const CorpusFile& f : corpus(QStringLiteral("skinzip"))) {
        SCOPED_TRACE(f.name.toStdString());
        hvSkinArchive archive;
        if (!archive.Bind(f.path))
            continue;
        for (const QString& name : archive.EntryNames()) {
            int extracted = -1;
            const QByteArray bytes = archive.Extract(name, &extracted);
            ASSERT_TRUE(extracted == 0 || extracted == 1);
            if (extracted == 0) {
                EXPECT_TRUE(bytes.isEmpty());
                continue;
            }
            // Read twice, the same bytes: the reader keeps no state from one entry to the next.
            EXPECT_EQ(archive.Extract(name), bytes);
            const QImage picture = DecodeSkinPicture(bytes);
            EXPECT_LE(pixels(picture.size()), MaxDecodedPixels);
        }
    }
}

TEST(Corpus, SettingsFiles)
{
    for (const CorpusFile& f : corpus(QStringLiteral("ini"))) {
        SCOPED_TRACE(f.name.toStdString());
        TMemIniFile ini;
        ini.SetStrings(SplitTextLines(TMemIniFile::DecodeFileText(f.bytes)));
        // What is written back reads as the same settings.
        TMemIniFile again;
        again.SetStrings(SplitTextLines(TMemIniFile::DecodeFileText(ini.ToFileBytes())));
        EXPECT_EQ(again.GetStrings(), ini.GetStrings());
        for (const QString& section : ini.ReadSections())
            for (const QString& key : ini.ReadSection(section))
                EXPECT_EQ(again.ReadString(section, key, QStringLiteral("\x01")), ini.ReadString(section, key, {}));
    }
}

TEST(Corpus, LanguageFiles)
{
    for (const CorpusFile& f : corpus(QStringLiteral("language"))) {
        SCOPED_TRACE(f.name.toStdString());
        hvLanguageFile language;
        language.LoadFromBytes(f.bytes);
        ASSERT_LE(language.LangGroupsCount, hvLanguageFile::MaxGroups);
        for (const QString& line : language.LanguageLines) {
            const QString section = hvLanguageFile::HeaderName(line);
            if (!section.isNull())
                for (int index : {-1, 0, 1, 1000000})
                    language.Lookup(section, index);
        }
    }
}

TEST(Corpus, ChatMarkup)
{
    RVStyle styleMain, styleMes, styleForum, styleInfo;
    ChatStyles::CreateTextStyles(styleMain, styleMes, styleForum, styleInfo);
    for (const CorpusFile& f : corpus(QStringLiteral("markup"))) {
        SCOPED_TRACE(f.name.toStdString());
        const QString text = QString::fromUtf8(f.bytes);
        for (bool quote : {false, true}) {
            RichView view;
            view.SetStyle(&styleMain);
            MarkupWriter writer;
            writer.AddMarkupText(view, text, quote, 0);
            view.Format();
            // Markup only takes tags away: the view holds no more text than it was given.
            qsizetype shown = 0;
            for (int i = 0; i < view.ItemCount(); ++i)
                if (view.GetItemType(i) == RVItemType::Text)
                    shown += view.GetItemText(i).size();
            EXPECT_LE(shown, text.size());
        }
    }
}

TEST(Corpus, CallRecords)
{
    for (const CorpusFile& f : corpus(QStringLiteral("callmedia"))) {
        SCOPED_TRACE(f.name.toStdString());
        for (const QByteArray& datagram : {f.bytes, callmedia::ParseRelayed(f.bytes).datagram.toByteArray()}) {
            const callmedia::Datagram d = callmedia::Parse(datagram);
            EXPECT_LE(d.body.size(), datagram.size());
            if (d.valid && (d.kind == callmedia::kKindPcm || d.kind == callmedia::kKindSpeex)) {
                EXPECT_GE(d.sampleRate, 1);
                EXPECT_LE(d.sampleRate, 44800);
                EXPECT_GE(d.bits, 8);
                EXPECT_LE(d.bits, 24);
            }
        }
    }
}

TEST(Corpus, ScreenRecords)
{
    for (const CorpusFile& f : corpus(QStringLiteral("screen"))) {
        SCOPED_TRACE(f.name.toStdString());
        const screenwire::sFrameRecord frame = screenwire::ParseFrameRecord(f.bytes);
        EXPECT_LE(frame.Jpeg.size(), f.bytes.size());
        const screenwire::sInputRecord input = screenwire::ParseInputRecord(f.bytes);
        for (double v : {input.X, input.Y, frame.CursorX, frame.CursorY}) {
            const int units = screenwire::AbsoluteUnits(v);
            EXPECT_GE(units, 0);
            EXPECT_LE(units, 65535);
        }
    }
}

TEST(Corpus, ConferenceRecords)
{
    for (const CorpusFile& f : corpus(QStringLiteral("conference"))) {
        SCOPED_TRACE(f.name.toStdString());
        const confwire::AudioRecord r = confwire::ParseAudioRecord(f.bytes);
        EXPECT_LE(r.data.size(), f.bytes.size());
        if (r.valid) {
            EXPECT_GE(r.sampleRate, 1);
            EXPECT_GE(r.halfBytes, 1);
            EXPECT_EQ(r.halfBytes % 2, 0);
        }
    }
}

namespace {

// A server frame in cipher mode 1, as the server sends it.
QByteArray serverFrame(quint8 command, const QByteArray& payload)
{
    QByteArray body(1, char(command));
    body += payload;
    if (body.size() < 40000)
        body = TestPeer::ScrambleToClient(body);
    QByteArray f(1, char(0xD6));
    for (int shift : {0, 8, 16})
        f.append(char((body.size() >> shift) & 0xFF));
    return f + body;
}

// A frames file holds the server's commands as plain records, each a command byte, a 3-byte
// length and the payload; what is left after the last whole record goes to the wire as it is.
QByteArray framesOf(const QByteArray& records, int* count)
{
    QByteArray wire;
    *count = 0;
    qsizetype at = 0;
    while (records.size() - at >= 4) {
        const qsizetype length = qsizetype(quint8(records[at + 1])) | qsizetype(quint8(records[at + 2])) << 8
                                 | qsizetype(quint8(records[at + 3])) << 16;
        if (length > records.size() - at - 4)
            break;
        wire += serverFrame(quint8(records[at]), records.mid(at + 4, length));
        ++*count;
        at += 4 + length;
    }
    return wire + records.mid(at);
}

QByteArray record(quint8 command, const QByteArray& payload)
{
    QByteArray r(1, char(command));
    for (int shift : {0, 8, 16})
        r.append(char((payload.size() >> shift) & 0xFF));
    return r + payload;
}

}  // namespace

// The frame reader, the command dispatcher and the commands' handlers (personal messages, board
// replies, user lists...) on the commands of each file, and the frame reader alone on the file's
// bytes taken as they came off the wire.
TEST(Corpus, ServerFrames)
{
    std::vector<CorpusFile> files = corpus(QStringLiteral("frames"));
    // Board replies as the server lays them out, made by the test server's own writer.
    boardbytes::Post post;
    post.comments = {boardbytes::Comment{}};
    post.answers = {boardbytes::Answer{QStringLiteral("yes"), 2, {}}};
    files.push_back({QStringLiteral("made: a board reply"), {}, record(80, QByteArray(1, '\x02') + boardbytes::Write(post))});
    files.push_back({QStringLiteral("made: a user online"), {}, record(20, testpeer::OnlineUserBody(QStringLiteral("ann")))});
    // The personal messages and board replies of their own folders, as the commands that carry them.
    for (const CorpusFile& f : corpus(QStringLiteral("personalmessages")))
        files.push_back({QStringLiteral("personal message: ") + f.name, {}, record(31, f.bytes)});
    for (const CorpusFile& f : corpus(QStringLiteral("boardreplies")))
        files.push_back({QStringLiteral("board reply: ") + f.name, {}, record(80, QByteArray(1, '\x02') + f.bytes)});

    ConnectionRig rig;
    ConnectionPart& c = rig.client->connectionPart();
    c.ReconnectEnabled = false;
    const auto feed = [&](const QByteArray& wire) {
        c.ReceiveBuffer.clear();
        c.ExpectedBodyLength = 0;
        CryptClient.Reset();
        CryptClient.SetMode(1);
        c.Connected = true;
        c.ReceiveBuffer.append(wire);
        c.ParseIncomingFrames();
        EXPECT_FALSE(c.ParsingFrames);
    };
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.name.toStdString());
        int count = 0;
        const QByteArray wire = framesOf(f.bytes, &count);
        const qsizetype before = rig.bodies.size();
        feed(wire);
        // Every whole frame reaches the dispatcher once, and nothing else does.
        EXPECT_LE(rig.bodies.size() - before, count);
        feed(f.bytes);
    }
    c.Connected = false;
    EXPECT_FALSE(rig.bodies.isEmpty()) << "no frame reached the dispatcher";
    EXPECT_FALSE(rig.Terminated());
}

namespace {

// ---- file transfer streams ----
using namespace transfertest;

// The records of a stream as this test reads them (a 3-byte length counting the type byte, the
// type, the body); a record cut short ends the list.
struct StreamRecord {
    int type;
    QByteArray body;
};
QList<StreamRecord> streamRecords(const QByteArray& stream)
{
    QList<StreamRecord> records;
    for (qsizetype at = 0; stream.size() - at >= 4;) {
        const qint64 n = qint64(quint8(stream[at])) | qint64(quint8(stream[at + 1])) << 8 | qint64(quint8(stream[at + 2])) << 16;
        if (n < 1 || n - 1 > stream.size() - at - 4)
            break;
        records.append({quint8(stream[at + 3]), stream.mid(at + 4, n - 1)});
        at += 3 + n;
    }
    return records;
}

// Every file and folder below root, relative, with its size (folders as -1).
QMap<QString, qint64> treeBelow(const QString& root)
{
    QMap<QString, qint64> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[path.mid(root.size())] = it.fileInfo().isDir() ? -1 : it.fileInfo().size();
    }
    return out;
}

struct ReceivedRun {
    bool offerTaken = false;
    QList<int> ended;
    bool allReceived = false;
    qint64 totalWritten = 0;
    QMap<QString, QByteArray> digests;
    QList<int> ops;
};

// A receiver offered count objects of total bytes takes the stream through the relay in pieces of
// the given size, checked after every piece.
ReceivedRun receive(qint32 count, qint64 total, const QByteArray& stream, qsizetype piece)
{
    ReceivedRun run;
    ScriptedRelaySender s;
    TransferEngine& e = s.bob.engine;
    s.bob.Receive(offerFromEve(count, total));
    run.offerTaken = !e.Idle;
    if (!run.offerTaken) {
        // Only an offer beyond the limits is ignored (its count and total are read unsigned).
        EXPECT_TRUE(quint32(count) > quint32(TransferEngine::kMaxFiles) || quint64(total) > quint64(TransferEngine::kMaxTotal));
        EXPECT_EQ(s.bob.offers, 0);
        return run;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.Accepted; }, 10000)) << "the offer was never accepted";
    s.bob.Receive(controlCode(20));
    EXPECT_TRUE(e.RelayMode);
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        QByteArray rest;
        AppendStringA24(rest, stream.mid(at, piece));
        s.bob.Receive(code83(20, QStringLiteral("eve"), rest));
        // Never more held than one header's start, or one record no longer than the limit.
        const bool held = e.HeaderRemainder.size() < 4 && e.ExpectedBodyLength <= 8000100
                          && e.ReceivedBodyLength <= e.ExpectedBodyLength && e.RecordBody.capacity() <= 8000100 + 64;
        EXPECT_TRUE(held) << "after byte " << at << ": header " << e.HeaderRemainder.size() << ", body "
                          << e.ReceivedBodyLength << " of " << e.ExpectedBodyLength << " in " << e.RecordBody.capacity();
        if (!held)
            break;
    }
    run.ended = s.bob.ended;
    run.allReceived = e.AllReceived;
    run.totalWritten = e.TotalWritten;
    run.ops = s.opsSent();
    const QString in = s.inFolder();
    run.digests = Digests(in);

    // Nothing outside the receive folder, and inside it only what the list named, no larger than
    // it said.
    const QMap<QString, qint64> all = treeBelow(s.bob.folder);
    for (auto it = all.begin(); it != all.end(); ++it)
        EXPECT_TRUE(it.key() == QStringLiteral("in") || it.key().startsWith(QStringLiteral("in/"))) << it.key().toStdString();
    const QMap<QString, qint64> received = treeBelow(in);
    EXPECT_LE(e.FileNames.size(), qMax(0, count));
    if (e.ListReceived) {
        EXPECT_EQ(e.FileNames.size(), count);
        EXPECT_EQ(std::accumulate(e.FileSizes.begin(), e.FileSizes.end(), qint64(0)), total);
    }
    qint64 onDisk = 0;
    for (auto it = received.begin(); it != received.end(); ++it) {
        if (it.value() < 0)
            continue;
        const int index = int(e.FileNames.indexOf(it.key()));
        EXPECT_GE(index, 0) << it.key().toStdString() << " was never listed";
        if (index >= 0)
            EXPECT_LE(it.value(), e.FileSizes[index]) << it.key().toStdString();
        onDisk += it.value();
    }
    EXPECT_LE(e.TotalWritten, total);
    EXPECT_EQ(onDisk, e.TotalWritten);
    EXPECT_LE(run.ended.size(), 1);
    if (!run.ended.isEmpty())
        EXPECT_FALSE(run.allReceived);
    if (run.allReceived) {
        // Everything offered is there, and it is the stream's data in the list's order.
        EXPECT_EQ(e.TotalWritten, total);
        QByteArray data;
        for (const StreamRecord& r : streamRecords(stream))
            if (r.type == 0)
                data += r.body;
        QByteArray files;
        for (int i = 0; i < e.FileNames.size(); ++i) {
            if (e.FileNames[i].endsWith(QLatin1Char('/'))) {
                EXPECT_EQ(received.value(e.FileNames[i].chopped(1), 0), -1) << "no folder " << e.FileNames[i].toStdString();
                continue;
            }
            QFile f(in + e.FileNames[i]);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << e.FileNames[i].toStdString();
            files += f.readAll();
        }
        EXPECT_EQ(files, data.left(total));
        EXPECT_TRUE(run.ops.contains(5));
    } else {
        EXPECT_FALSE(run.ops.contains(5)) << "all-received said of a transfer that is not complete";
    }
    return run;
}

}  // namespace

// The receiver's reader of the sender's stream (the file list and the blocks) on every stream of
// the corpus, taken whole and a byte at a time: the same outcome either way, nothing written but
// what the list named inside the receive folder, and no more held than the record limit.
TEST(Corpus, TransferStreamsToTheReceiver)
{
    // The folder holds whole transfers as well as broken ones: the checks of what a complete one
    // wrote must have run.
    bool someComplete = false, someEnded = false;
    for (const CorpusFile& f : corpus(QStringLiteral("transferreceive"))) {
        SCOPED_TRACE(f.name.toStdString());
        ASSERT_GE(f.bytes.size(), 12);
        hvDataGet head;
        head.SetData(f.bytes);
        const qint32 count = head.ReadInt();
        const qint64 total = head.ReadInt64();
        const QByteArray stream = f.bytes.mid(12);
        const ReceivedRun whole = receive(count, total, stream, stream.size() + 1);
        const ReceivedRun bytes = receive(count, total, stream, 1);
        EXPECT_EQ(bytes.offerTaken, whole.offerTaken);
        EXPECT_EQ(bytes.ended, whole.ended);
        EXPECT_EQ(bytes.allReceived, whole.allReceived);
        EXPECT_EQ(bytes.totalWritten, whole.totalWritten);
        EXPECT_EQ(bytes.digests, whole.digests);
        EXPECT_EQ(bytes.ops, whole.ops);
        someComplete = someComplete || whole.allReceived;
        someEnded = someEnded || !whole.ended.isEmpty();
    }
    EXPECT_TRUE(someComplete);
    EXPECT_TRUE(someEnded);
}

namespace {

// The files the sender of the corpus's control streams offered, in this order.
const QList<std::pair<QString, qint64>> kSentFiles = {
    {QStringLiteral("a.bin"), 40000}, {QStringLiteral("empty.bin"), 0}, {QStringLiteral("c.bin"), 70001}};

struct SentRun {
    QList<int> ended;
    QList<QByteArray> relayed;
    int finished = 0;
};

// A sender relaying the files above takes the receiver's control stream in pieces of the given
// size, checked after every piece.
SentRun send(const QByteArray& control, qsizetype piece)
{
    // A still clock: the block sizes follow the intervals between the receiver's requests.
    TestClock clock(TestClock::Still);
    SentRun run;
    FakePipe pipe;
    pipe.relayPolicy = 2;
    FakeSide ann{pipe, 0, QStringLiteral("ann")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    bob.scripted = true;
    ann.closeOnFinish = false;
    const QString src = ann.folder + QStringLiteral("out/");
    QStringList paths;
    QByteArray offered;
    for (const auto& [name, size] : kSentFiles) {
        WriteFile(src + name, size, int(paths.size()) + 1);
        QFile file(src + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        offered += file.readAll();
        paths.append(src + name);
    }
    ann.StartSendingTo(paths);
    QByteArray announce;
    AppendWord(announce, 0);
    AppendStringA8(announce, QByteArray(4, 0));
    AppendStringA8(announce, QByteArray());
    ann.Receive(code83(1, QStringLiteral("bob"), announce));
    TransferEngine& e = ann.engine;
    EXPECT_TRUE(e.RelayMode);
    for (qsizetype at = 0; at < control.size(); at += piece) {
        QByteArray rest;
        AppendStringA24(rest, control.mid(at, piece));
        ann.Receive(code83(20, QStringLiteral("bob"), rest));
        // A record is at most a length byte and 255 bytes: never more than that waits. The file
        // read next is one of the offer's.
        const bool held = e.ControlRemainder.size() <= 255 && e.TotalSent <= e.TotalSize
                          && (e.Idle || (e.CurrentFile >= 0 && e.CurrentFile < e.FileCount));
        EXPECT_TRUE(held) << "after byte " << at << ": " << e.ControlRemainder.size() << " bytes wait, "
                          << e.TotalSent << " of " << e.TotalSize << " sent, file " << e.CurrentFile;
        if (!held)
            break;
    }
    run.ended = ann.ended;
    run.finished = ann.finished;
    for (const StreamRecord& r : streamRecords(RelayedStream(ann.sent)))
        run.relayed.append(QByteArray(1, char(r.type)) + r.body);

    // Requests in the control stream, as this test reads it: each is answered by one block at most.
    int requests = 0;
    for (qsizetype at = 0; at < control.size();) {
        const int n = quint8(control[at]);
        if (n >= 1 && control.size() - at > n && QList<int>{7, 8, 10}.contains(quint8(control[at + 1])))
            ++requests;
        at += 1 + n;
    }
    EXPECT_LE(run.relayed.size(), 2 + requests);
    EXPECT_LE(run.ended.size(), 1);
    for (int i = 0; i < run.relayed.size(); ++i) {
        const QByteArray& r = run.relayed[i];
        // The list goes first; a resume from the start sends it again, the same list.
        if (i == 0 || quint8(r[0]) == 1) {
            EXPECT_EQ(r, run.relayed[0]) << "record " << i;
            EXPECT_EQ(quint8(r[0]), 1) << "the list goes first";
            continue;
        }
        // Blocks: no larger than the relay takes, and every byte of one is bytes of the files, in
        // their order.
        EXPECT_EQ(quint8(r[0]), 0) << "record " << i;
        EXPECT_GE(r.size(), 2);
        EXPECT_LE(r.size() - 1, TransferEngine::kRelayBlockMax);
        EXPECT_GE(offered.indexOf(r.mid(1)), 0) << "block " << i << " is not bytes of the offered files";
    }
    return run;
}

}  // namespace

// The sender's reader of the receiver's control stream (requests for the next block, the resume
// point, the end) on every stream of the corpus, taken whole and a byte at a time.
TEST(Corpus, TransferStreamsToTheSender)
{
    // Streams that take the transfer to its end and streams that end it early are both there.
    bool someFinished = false, someEnded = false;
    for (const CorpusFile& f : corpus(QStringLiteral("transfersend"))) {
        SCOPED_TRACE(f.name.toStdString());
        const SentRun whole = send(f.bytes, f.bytes.size() + 1);
        const SentRun bytes = send(f.bytes, 1);
        EXPECT_EQ(bytes.ended, whole.ended);
        EXPECT_EQ(bytes.finished, whole.finished);
        EXPECT_EQ(bytes.relayed, whole.relayed);
        someFinished = someFinished || whole.finished > 0;
        someEnded = someEnded || !whole.ended.isEmpty();
    }
    EXPECT_TRUE(someFinished);
    EXPECT_TRUE(someEnded);
}

// A personal message as the server passes it on (code 31) read for every server version that
// changes its layout, its text inflated and cut as the client does, the picture's place and the
// attachment list read.
TEST(Corpus, PersonalMessages)
{
    const QString notice = QStringLiteral("[cut after %NUM% characters]");
    const QString mark = QStringLiteral("[picture]");
    for (const CorpusFile& f : corpus(QStringLiteral("personalmessages"))) {
        SCOPED_TRACE(f.name.toStdString());
        for (int version : {530, 531, 550, 551}) {
            SCOPED_TRACE(version);
            hvDataGet d;
            d.SetData(f.bytes);
            const sIncomingPersonalMessage m = ReadPersonalMessage(d, version);
            // Every field is made of bytes the message holds.
            EXPECT_LE(2 * m.Sender.size() + m.CompressedText.size() + m.PictureField.size() + m.Attachments.size()
                          + m.PictureKey.size(),
                      f.bytes.size());
            EXPECT_LE(m.Sender.size(), 255);
            if (version <= 530)
                EXPECT_TRUE(m.Attachments.isEmpty());
            if (version <= 550)
                EXPECT_TRUE(m.PictureKey.isEmpty());

            bool cut = false;
            QByteArray packed = InflateReceivedText(m.CompressedText, MaxPersonalPackedText, &cut);
            EXPECT_LE(packed.size(), MaxPersonalPackedText);
            // The bounded inflater agrees with the plain one as far as it goes.
            const QByteArray plain = DecompressString(m.CompressedText);
            if (cut)
                EXPECT_EQ(packed, plain.left(MaxPersonalPackedText));
            else
                EXPECT_EQ(packed, plain);
            if (cut) {
                packed = CloseCutPackedText(packed, notice, MaxPersonalPackedText);
                EXPECT_LE(packed.size(), MaxPersonalPackedText);
                // The notice says where the text was cut, after the last item kept.
                EXPECT_TRUE(packed.contains(StringWToBin(QStringLiteral("[cut after "))));
            }
            const hvReceivedMessageText text(packed);
            EXPECT_LE(2 * text.MainText().size(), qMax<qsizetype>(0, packed.size() - 2));
            EXPECT_LE(2 * text.QuotedText().size(), qMax<qsizetype>(0, packed.size() - 4) + 8);

            QByteArray picture = m.PictureField;
            const int position = (m.Flags & 0x04) ? CutU24(picture) : -1;
            EXPECT_LE(position, 0xFFFFFF);
            QString shown;
            const bool inserted = text.MainTextWithInsertion(position, mark, shown);
            EXPECT_EQ(inserted, text.ItemCount() >= 1 && position >= 0 && position <= text.MainText().size());
            if (inserted)
                EXPECT_EQ(shown.size(), qMin<qsizetype>(text.MainText().size() + mark.size(), 0xFFFF));

            hvMesVis::sMessageVisual record;
            ReadAttachmentList(m.Attachments, record);
            EXPECT_GE(record.FileCount, 0);
            EXPECT_LE(record.FileCount, hvMesVis::MaxFiles);
            EXPECT_LE(record.FileCount, m.Attachments.isEmpty() ? 0 : quint8(m.Attachments[0]));
            qsizetype held = 0;
            for (int i = 0; i < hvMesVis::MaxFiles; ++i) {
                const hvMesVis::sMessageFile& file = record.Files[size_t(i)];
                EXPECT_LE(file.Downloaded, 1);
                if (i >= record.FileCount) {
                    EXPECT_TRUE(file.Id.isEmpty() && file.Name.isEmpty() && file.Size == 0 && file.Downloaded == 0);
                    continue;
                }
                EXPECT_LE(file.Id.size(), 255);
                EXPECT_LE(file.Name.size(), 255);
                held += file.Id.size() + 2 * file.Name.size();
            }
            EXPECT_LE(held, m.Attachments.size());
        }
    }
}

// The server's reply with one board post and a page of its comments: nothing made beyond what
// the bytes hold, and the counts within what the forms show.
TEST(Corpus, BoardReplies)
{
    // The fewest bytes a picture, a comment, a voter and an attachment take.
    constexpr qsizetype kPicture = 4, kComment = 28, kVoter = 4, kAttachment = 7;
    const auto inflatedBound = [](const QString& body, bool compressed, qsizetype bytes) {
        return compressed ? body.size() <= TZlib::kDefaultOutputLimit / 2 : 2 * body.size() <= bytes;
    };
    for (const CorpusFile& f : corpus(QStringLiteral("boardreplies"))) {
        SCOPED_TRACE(f.name.toStdString());
        const qsizetype n = f.bytes.size();
        hvDataGet d;
        d.SetData(f.bytes);
        const sBoardPost p = ReadBoardPost(d);
        EXPECT_LE(d.Remaining(), n);
        qsizetype bytesHeld = 2 * (p.SectionName.size() + p.Author.size() + p.Editor.size() + p.Title.size())
                              + p.AuthorAddress.size() + p.EditorAddress.size();
        EXPECT_TRUE(inflatedBound(p.Body, p.Flags & BoardPostCompressed, n));
        EXPECT_LE(p.Pictures.size(), qMin<qsizetype>(255, n / kPicture));
        for (const sBoardPicture& pic : p.Pictures)
            bytesHeld += pic.Id.size() + pic.Thumbnail.size();
        EXPECT_LE(p.Comments.size(), qMin<qsizetype>(65535, n / kComment));
        for (const sBoardComment& c : p.Comments) {
            EXPECT_TRUE(inflatedBound(c.Body, c.Flags & BoardCommentCompressed, n));
            EXPECT_LE(c.Pictures.size(), qMin<qsizetype>(255, n / kPicture));
            bytesHeld += 2 * (c.Author.size() + c.Editor.size()) + c.AuthorAddress.size() + c.EditorAddress.size();
            for (const sBoardPicture& pic : c.Pictures)
                bytesHeld += pic.Id.size() + pic.Thumbnail.size();
        }
        EXPECT_EQ(p.HasPoll, bool(p.Flags & BoardPostPoll));
        if (!p.HasPoll)
            EXPECT_TRUE(p.Poll.Answers.isEmpty());
        EXPECT_LE(p.Poll.Answers.size(), qMin(p.Poll.AnswerCount, BoardPollSlots));
        qsizetype voters = 0;
        for (const sBoardPollAnswer& a : p.Poll.Answers) {
            EXPECT_LE(a.Votes, 0xFFFFFFu);
            EXPECT_LE(quint32(a.Voters.size()), a.Votes);
            voters += a.Voters.size();
            if (!a.HasVotes)
                EXPECT_TRUE(a.Voters.isEmpty());
            for (const sBoardVoter& v : a.Voters)
                EXPECT_FALSE(v.Name.isEmpty());
        }
        EXPECT_LE(voters, n / kVoter);
        EXPECT_EQ(p.HasAttachments, bool(p.Flags & BoardPostAttachments));
        if (!p.HasAttachments)
            EXPECT_TRUE(p.Attachments.isEmpty());
        EXPECT_LE(p.Attachments.size(), qMin<qsizetype>(255, n / kAttachment));
        for (const sBoardAttachment& a : p.Attachments)
            bytesHeld += a.Id.size() + 2 * a.Name.size();
        // Every byte field was read from bytes the reply holds (inflated bodies aside).
        EXPECT_LE(bytesHeld, n);
        // The page links: one for every ten comments of the 16-bit total. A first comment past
        // the total marks no page as the one shown.
        const sBoardPaging paging = BoardPagingOf(p.CommentTotal, p.FirstComment);
        EXPECT_GE(paging.Pages, 1);
        EXPECT_LE(paging.Pages, (65535 + BoardPageSize - 1) / BoardPageSize);
        EXPECT_GE(paging.Current, 0);
        EXPECT_LE(paging.Current, 65535 / BoardPageSize);
    }
}
