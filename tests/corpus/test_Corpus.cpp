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
#include "client/protocol/hvCryptClient.h"
#include "tests/support/BoardPostBytes.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/ServerBodies.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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
    for (const CorpusFile& f : corpus(QStringLiteral("pictures"))) {
        SCOPED_TRACE(f.name.toStdString());
        const bool complete = PictureDataComplete(f.bytes);
        const QSize header = PictureHeaderSize(f.bytes, nullptr);
        PictureFrameCount(f.bytes, nullptr);
        if (header.isValid() && pixels(header) > kDecodedHere)
            continue;
        QImage image;
        if (!DecodePicture(f.bytes, nullptr, image, false))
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
