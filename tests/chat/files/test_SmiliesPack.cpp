/*
 * Builds emoticon packs in memory with EncodeSmiliesPack and checks what hvSmilies makes of them.
 * A pack reaches it by two routes: its bytes are put in PackData and ParsePack is called, or it is
 * announced through SelectPack, asked for with StartDownload and delivered by ReceiveChunk. State
 * shows the progress: 1 after an announcement that needs a download, 2 while pieces are awaited, 3
 * once the pack is ready and 4 after a failure. The fixture points the shared file cache into its
 * own temporary folder, so a second hvSmilies in the same test finds what the first one cached.
 */
#include <gtest/gtest.h>

#include "tests/support/TestPictures.h"
#include "tests/support/TestEnvironment.h"

#include "client/chat/files/FileCache.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/IniFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A 1 x 1 GIF drawn by hand: header, screen, two-colour table, one image with a 2-bit LZW stream.
QByteArray tinyGif()
{
    // The whole picture is 35 bytes. Bytes 6 to 9 hold the screen's width and height as
    // little-endian 16-bit numbers, which a later test overwrites to claim a gigantic screen.
    return QByteArray::fromHex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b");
}

// DamagedPacksFail searches an encoded pack for these bytes, so two calls have to give identical
// data.
QByteArray tinyJpeg() { return testpeer::SolidJpeg(4, 4, Qt::red); }

// A record is group, code, picture type (0 for GIF, 1 for JPEG) and picture. Parsing moves the
// groups up by one, because Groups[0] is kept for the favourites: "Faces" is group 0 here and
// Groups[1] afterwards. Other tests rely on there being four records.
sSmiliesPackSource samplePack()
{
    sSmiliesPackSource pack;
    pack.width = 320;
    pack.height = 120;
    pack.groups = {QStringLiteral("Faces"), QStringLiteral("More")};
    pack.smilies.push_back({0, QStringLiteral(":)"), 0, tinyGif()});
    pack.smilies.push_back({1, QStringLiteral(":D"), 1, tinyJpeg()});
    // 255 plus one wraps to 0 in a byte, which puts this emoticon in the hidden group.
    pack.smilies.push_back({255, QStringLiteral(";)"), 0, tinyGif()});
    pack.smilies.push_back({9, QStringLiteral(":|"), 0, tinyGif()});   // group 10 >= 3 groups: group 1
    return pack;
}

class SmiliesPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetVclClock([] { return 46000.0; });
        // The folder names end in a slash because file names are appended to them directly.
        smilies.ProgramFolder = dir.path() + QStringLiteral("/program/");
        smilies.DataFolder = dir.path() + QStringLiteral("/data/");
        smilies.HistoryFolder = dir.path() + QStringLiteral("/data/History/");
        QDir().mkpath(smilies.ProgramFolder);
        QDir().mkpath(smilies.DataFolder + QStringLiteral("Cache"));
        QDir().mkpath(smilies.DataFolder + QStringLiteral("Config"));
        QDir().mkpath(smilies.HistoryFolder);
        // The cache folder is set through a free function and is not part of hvSmilies, so it
        // applies to any other instance a test creates.
        SetCacheFolder(smilies.DataFolder + QStringLiteral("Cache/"));
        smilies.EnableButtons = [this] { ++enabled; };
    }
    void TearDown() override
    {
        // The clock and the cache folder outlive the fixture; left as they are, the next test
        // would inherit a folder that is deleted together with dir.
        SetVclClock({});
        SetCacheFolder(QString());
    }
    // An announcement is the 16-byte identifier followed by the pack's size in four bytes. The
    // size is signed, so a test can announce a negative one.
    QByteArray announce(const QByteArray& id, qint32 size) { return id + IntToBin(size); }

    // Declared before smilies and therefore destroyed after it, so the folders exist as long as
    // the object that uses them.
    QTemporaryDir dir;
    hvSmilies smilies;
    int enabled = 0;
};

TEST_F(SmiliesPackTest, ExactHeaderBytes)
{
    sSmiliesPackSource pack;
    pack.width = 300;
    pack.height = 100;
    pack.groups = {QStringLiteral("A")};
    pack.smilies.push_back({0, QStringLiteral("x"), 0, QByteArray("PIC")});
    // The first word counts the header bytes after it: 2 + 2 for width and height, 1 for the group
    // count, 3 for the name and 2 for the emoticon count make 10. The 09 does the same for a
    // record and stops short of the picture: 1 + 3 + 1 + 4. Numbers are little-endian, so 300
    // becomes 2c01. A text is a length byte counting characters, then UTF-16.
    EXPECT_EQ(EncodeSmiliesPack(pack).toHex(),
              QByteArray("0a00" "2c01" "6400" "01" "014100" "0100"   // header
                         "09" "00" "017800" "00" "03000000" "504943"));
}

TEST_F(SmiliesPackTest, ParsesGroupsCodesAndPictures)
{
    smilies.PackData = EncodeSmiliesPack(samplePack());
    ASSERT_TRUE(smilies.ParsePack(false));
    EXPECT_EQ(smilies.State, 3);
    EXPECT_EQ(smilies.Width, 320);
    EXPECT_EQ(smilies.GroupCount(), 3);
    EXPECT_EQ(smilies.Groups[1].name, QStringLiteral("Faces"));
    EXPECT_EQ(smilies.Groups[0].name, QStringLiteral("hidden"));
    // Three groups exist, but the hidden one is not counted while there are no favourites.
    EXPECT_EQ(smilies.VisibleGroupCount, 2);
    ASSERT_EQ(smilies.SmilieCount(), 4);
    EXPECT_EQ(smilies.Smilies[0].group, 1);
    EXPECT_EQ(smilies.Smilies[1].group, 2);
    EXPECT_EQ(smilies.Smilies[2].group, 0);
    EXPECT_EQ(smilies.Smilies[3].group, 1);
    EXPECT_FALSE(smilies.Smilies[1].size.isEmpty());
    EXPECT_EQ(smilies.Smilies[0].size, QSize(1, 1));
}

TEST_F(SmiliesPackTest, HeaderEdgesAreClamped)
{
    struct Case {
        // The first four values describe the pack as sent, the last three what the parser should
        // make of it. Width is held to 100..500 and height to 100..300, and the wanted group count
        // includes the hidden group.
        int width, height, groups, namesWritten;
        int wantWidth, wantHeight, wantGroups;
    };
    // A count byte of 0 still reads one name; 20 is clamped to 11 groups, so 10 names are read.
    const std::vector<Case> cases = {{50, 400, 0, 1, 100, 300, 2}, {501, 99, 10, 10, 500, 100, 11}, {300, 100, 20, 10, 300, 100, 11}};
    for (const Case& c : cases) {
        sSmiliesPackSource pack;
        pack.width = c.width;
        pack.height = c.height;
        for (int g = 0; g < c.namesWritten; ++g)
            pack.groups << QStringLiteral("Group name longer than sixteen %1").arg(g);
        QByteArray bytes = EncodeSmiliesPack(pack);
        // The encoder writes the true number of names, so the byte is patched afterwards to make
        // the two disagree. It sits at offset 6, behind the length word, the width and the height.
        bytes[6] = char(c.groups);   // the named-group count byte
        smilies.PackData = bytes;
        ASSERT_TRUE(smilies.ParsePack(false)) << c.groups;
        EXPECT_EQ(smilies.Width, c.wantWidth);
        EXPECT_EQ(smilies.Height, c.wantHeight);
        EXPECT_EQ(smilies.GroupCount(), c.wantGroups);
        EXPECT_EQ(smilies.Groups[1].name.size(), 16);
    }
}

TEST_F(SmiliesPackTest, OversizedPictureIsSkippedAndCountIsCapped)
{
    sSmiliesPackSource pack;
    pack.groups = {QStringLiteral("A")};
    pack.smilies.push_back({0, QStringLiteral("big"), 0, QByteArray(500001, 'x')});
    for (int i = 0; i < 1199; ++i)
        pack.smilies.push_back({0, QStringLiteral("s%1").arg(i), 0, tinyGif()});
    smilies.PackData = EncodeSmiliesPack(pack);
    ASSERT_TRUE(smilies.ParsePack(false));
    // The pack holds 1,200 records and the oversized one counts towards the 999, so the last one
    // kept is "s997".
    EXPECT_EQ(smilies.SmilieCount(), 999);
    EXPECT_TRUE(smilies.Smilies[0].size.isEmpty());
    EXPECT_EQ(smilies.Smilies[1].code, QStringLiteral("s0"));
    EXPECT_FALSE(smilies.Smilies[1].size.isEmpty());
}

TEST_F(SmiliesPackTest, DamagedPacksFail)
{
    const QByteArray good = EncodeSmiliesPack(samplePack());
    QByteArray badPicture = good;
    // The replacement has the same length, so the lengths in the record stay right and only
    // decoding the picture can fail.
    badPicture.replace(tinyJpeg(), QByteArray(tinyJpeg().size(), 'z'));
    // An emoticon whose picture is a GIF though its type says JPEG cannot be decoded as its type:
    // it is never decoded as the GIF (onto its whole screen, 3,000 x 30 here, past an emoticon's
    // bound, though the reader's own size said 1 x 30).
    sSmiliesPackSource gifAsJpeg = samplePack();
    gifAsJpeg.smilies[1].picture = testpeer::GifOnScreen(3000, 30);
    // In order: the last picture one byte short, a header cut off after three bytes, no data at
    // all, an undecodable picture, a header length of 65,535 with one byte behind it, and a
    // picture of the wrong type.
    const std::vector<QByteArray> cases = {good.left(good.size() - 1), good.left(3), QByteArray(), badPicture,
                                           QByteArray("\xFF\xFF\x01", 3), EncodeSmiliesPack(gifAsJpeg)};
    for (const QByteArray& data : cases) {
        smilies.PackData = data;
        EXPECT_FALSE(smilies.ParsePack(false)) << data.size();
        EXPECT_EQ(smilies.State, 4);
        EXPECT_EQ(smilies.SmilieCount(), 0);
        // A failed pack leaves no emoticons, not even those read before the damage, but two groups
        // remain, of which one is visible.
        EXPECT_EQ(smilies.GroupCount(), 2);
        EXPECT_EQ(smilies.VisibleGroupCount, 1);
    }
}

TEST_F(SmiliesPackTest, DownloadInPiecesIsParsedThenCached)
{
    const QByteArray pack = EncodeSmiliesPack(samplePack());
    const QByteArray id = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    smilies.SelectPack(announce(id, pack.size()));
    EXPECT_EQ(smilies.State, 1);
    // A request is the offset to continue from, in four bytes: zero for the start, then 10 once
    // ten bytes have arrived.
    EXPECT_EQ(smilies.StartDownload(), QByteArray(4, '\0'));
    EXPECT_EQ(smilies.State, 2);
    QByteArray request;
    ASSERT_EQ(smilies.ReceiveChunk(pack.left(10), request), hvSmilies::ChunkResult::RequestMore);
    EXPECT_EQ(request, IntToBin(10));
    ASSERT_EQ(smilies.ReceiveChunk(pack.mid(10), request), hvSmilies::ChunkResult::Complete);
    EXPECT_EQ(smilies.State, 3);
    EXPECT_EQ(smilies.LoadedIdentifier, id);
    QByteArray cached;
    // The cache names the file by the identifier in hexadecimal, so the same identifier leads back
    // to it.
    EXPECT_EQ(LoadCachedFile(cached, BinToHex16(id), QStringLiteral("hvpack")), 1);
    EXPECT_EQ(cached, pack);
    TMemIniFile ini(smilies.HistoryFolder + QStringLiteral("ViewerSettings.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("CurrentSmiliesPack"), {}),
              smilies.DataFolder + QStringLiteral("Cache/0102030405060708090a0b0c0d0e0f10.hvpack"));
    // The same identifier again: ready at once, nothing parsed.
    smilies.SelectPack(announce(id, pack.size()));
    EXPECT_EQ(smilies.State, 3);
    // A fresh client finds it in the cache.
    hvSmilies fresh;
    fresh.SelectPack(announce(id, pack.size()));
    EXPECT_EQ(fresh.State, 3);
    EXPECT_EQ(fresh.SmilieCount(), 4);
}

TEST_F(SmiliesPackTest, OvershootFailsAndIsNotCached)
{
    const QByteArray pack = EncodeSmiliesPack(samplePack());
    const QByteArray id = QByteArray::fromHex("1102030405060708090a0b0c0d0e0f10");
    smilies.SelectPack(announce(id, pack.size()));
    smilies.StartDownload();
    QByteArray request;
    ASSERT_EQ(smilies.ReceiveChunk(pack.left(pack.size() - 1), request), hvSmilies::ChunkResult::RequestMore);
    // One byte was still due and two arrive, so the total passes the announced size by one.
    EXPECT_EQ(smilies.ReceiveChunk(QByteArray("ab"), request), hvSmilies::ChunkResult::Failed);
    EXPECT_EQ(smilies.State, 4);
    // The first piece left a request in this variable, so the failing call has to clear it;
    // otherwise a caller could send the old one again.
    EXPECT_TRUE(request.isEmpty());
    EXPECT_FALSE(IsFileCached(BinToHex16(id), QStringLiteral("hvpack")));
}

TEST_F(SmiliesPackTest, DamagedDownloadIsNeitherCachedNorKept)
{
    QByteArray pack = EncodeSmiliesPack(samplePack());
    pack.chop(1);
    const QByteArray id = QByteArray::fromHex("2102030405060708090a0b0c0d0e0f10");
    // The shortened length is announced, so the byte count matches and it is the parsing that
    // fails.
    smilies.SelectPack(announce(id, pack.size()));
    smilies.StartDownload();
    QByteArray request;
    EXPECT_EQ(smilies.ReceiveChunk(pack, request), hvSmilies::ChunkResult::Failed);
    EXPECT_EQ(smilies.State, 4);
    EXPECT_FALSE(IsFileCached(BinToHex16(id), QStringLiteral("hvpack")));
    // Announced again, it is fetched again rather than taken as loaded.
    smilies.SelectPack(announce(id, pack.size()));
    EXPECT_EQ(smilies.State, 1);
}

TEST_F(SmiliesPackTest, DefaultPackComesFromTheProgramFolder)
{
    WriteFileBytes(EncodeSmiliesPack(samplePack()), smilies.ProgramFolder + QStringLiteral("DefaultSmilies.hvpack"));
    // The announced size of 1 is far from the file's real size and does not matter for the default
    // identifier: the pack is ready at once, without a download.
    smilies.SelectPack(announce(DefaultSmiliesPackId(), 1));
    EXPECT_EQ(smilies.State, 3);
    EXPECT_EQ(smilies.SmilieCount(), 4);
    EXPECT_GT(enabled, 0);
}

TEST_F(SmiliesPackTest, ShippedDefaultPackParses)
{
    smilies.PackData = ReadFileBytes(testenv::sourceDir() + QStringLiteral("data/DefaultSmilies.hvpack"));
    ASSERT_FALSE(smilies.PackData.isEmpty());
    ASSERT_TRUE(smilies.ParsePack(false));
    EXPECT_GE(smilies.SmilieCount(), 8);
    for (const auto& s : smilies.Smilies)
        EXPECT_FALSE(s.size.isEmpty()) << s.code.toStdString();
}

TEST_F(SmiliesPackTest, FavouritesNameGroupZeroAndRoundTrip)
{
    smilies.FavouritesGroupName = QStringLiteral("Favourites");
    smilies.PackData = EncodeSmiliesPack(samplePack());
    ASSERT_TRUE(smilies.ParsePack(false));
    smilies.Favourites << QStringLiteral(":D");
    smilies.UpdateFavouritesGroup();
    EXPECT_EQ(smilies.Groups[0].name, QStringLiteral("Favourites"));
    // With a favourite present, group 0 takes the favourites' name and is counted as visible, so 2
    // becomes 3.
    EXPECT_EQ(smilies.VisibleGroupCount, 3);
    smilies.SaveFavourites();
    // The file is UTF-16 with a byte order mark and a CR LF after each code. The length of 10 is
    // given because the text contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(ReadFileBytes(smilies.DataFolder + QStringLiteral("Config/FavoriteSmilies.txt")),
              QByteArray("\xFF\xFE:\0D\0\r\0\n\0", 10));
    smilies.Favourites.clear();
    smilies.UpdateFavouritesGroup();
    EXPECT_EQ(smilies.Groups[0].name, QStringLiteral("hidden"));
    smilies.LoadFavourites();
    EXPECT_EQ(smilies.Favourites, QStringList{QStringLiteral(":D")});
    // Without a byte order mark the file is read as 8-bit text, and a last line without a line end
    // still counts. Loading replaces the list, so ":D" is gone afterwards.
    WriteFileBytes(QByteArray(":)\r\n;)"), smilies.DataFolder + QStringLiteral("Config/FavoriteSmilies.txt"));
    smilies.LoadFavourites();
    EXPECT_EQ(smilies.Favourites, (QStringList{QStringLiteral(":)"), QStringLiteral(";)")}));
}

} // namespace

namespace {

// An animated GIF drawn by hand: a screen of width x height and `frames` one-pixel images.
QByteArray animatedGif(int width, int height, int frames)
{
    QByteArray g = QByteArray::fromHex("474946383961");
    // GIF stores the screen size low byte first: a width of 2010 (0x07DA) is written as DA 07.
    g += char(width & 0xFF);
    g += char(width >> 8);
    g += char(height & 0xFF);
    g += char(height >> 8);
    g += QByteArray::fromHex("800000000000ffffff");
    // Each frame is a graphic control block, a one-pixel image at the top left corner and the zero
    // byte that ends its data. The frames stay tiny whatever the screen size, so large pixel
    // counts cost few bytes.
    for (int i = 0; i < frames; ++i)
        g += QByteArray::fromHex("21f904000a0000002c00000000010001000002024401") + QByteArray(1, '\0');
    g += char(0x3b);
    return g;
}

}

TEST_F(SmiliesPackTest, PicturesAreBoundedInPixelsFromTheHeaderBeforeDecoding)
{
    // The last bytes of the too-large JPEG are cut off: decoding it would fail the whole pack, so
    // a pack that parses shows that only its header was read.
    QByteArray huge = testpeer::SolidJpeg(300, 300, Qt::blue);
    huge.chop(16);
    struct Case {
        const char* what;
        quint8 type;
        QByteArray picture;
        bool shown;
    };
    // Two bounds meet here. A single frame may have 256 x 256 = 65,536 pixels, and the frames of
    // an animation 2,000,000 together, which 50 x 200 x 200 reaches exactly. The 2010 x 995 screen
    // has 1,999,950 pixels, under the second bound, so it is the first that refuses it.
    const std::vector<Case> cases = {
        {"256 x 256, the largest", 1, testpeer::SolidJpeg(256, 256, Qt::red), true},
        {"257 x 256", 1, testpeer::SolidJpeg(257, 256, Qt::red), false},
        {"a cut-off picture whose header is too large", 1, huge, false},
        {"50 frames of 200 x 200, the most", 0, animatedGif(200, 200, 50), true},
        {"51 frames of 200 x 200", 0, animatedGif(200, 200, 51), false},
        // A GIF decodes to its whole screen, however small its frames: the screen is the picture.
        {"one frame on a screen of 256 x 256", 0, animatedGif(256, 256, 1), true},
        {"one frame on a screen of 256 x 257", 0, animatedGif(256, 257, 1), false},
        {"one frame on a screen of 2010 x 995", 0, animatedGif(2010, 995, 1), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sSmiliesPackSource pack;
        pack.groups = {QStringLiteral("A")};
        pack.smilies.push_back({0, QStringLiteral("x"), k.type, k.picture});
        pack.smilies.push_back({0, QStringLiteral("next"), 0, tinyGif()});
        smilies.PackData = EncodeSmiliesPack(pack);
        ASSERT_TRUE(smilies.ParsePack(false));
        ASSERT_EQ(smilies.SmilieCount(), 2);
        EXPECT_EQ(!smilies.Smilies[0].picture.isEmpty(), k.shown);
        EXPECT_EQ(!smilies.Smilies[0].size.isEmpty(), k.shown);
        EXPECT_EQ(smilies.Smilies[1].size, QSize(1, 1)) << "the next record is still found";
    }
}

TEST_F(SmiliesPackTest, AllPicturesOfAPackTogetherStayWithinTheirPixels)
{
    // Eight animations of two million pixels each fill the pack's budget exactly; a picture of
    // one pixel more is not shown, and the next animation neither.
    sSmiliesPackSource pack;
    pack.groups = {QStringLiteral("A")};
    for (int i = 0; i < 8; ++i)
        pack.smilies.push_back({0, QStringLiteral("a%1").arg(i), 0, animatedGif(200, 200, 50)});
    pack.smilies.push_back({0, QStringLiteral("small"), 0, tinyGif()});
    pack.smilies.push_back({0, QStringLiteral("a8"), 0, animatedGif(200, 200, 50)});
    smilies.PackData = EncodeSmiliesPack(pack);
    ASSERT_TRUE(smilies.ParsePack(false));
    // Pictures over the budget lose their image but keep their record, so all ten are counted.
    ASSERT_EQ(smilies.SmilieCount(), 10);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(smilies.Smilies[size_t(i)].picture.isEmpty()) << i;
    EXPECT_TRUE(smilies.Smilies[8].picture.isEmpty());
    EXPECT_TRUE(smilies.Smilies[9].picture.isEmpty());
}

TEST_F(SmiliesPackTest, AnAnnouncedSizeBeyondAnyPackIsNotDownloaded)
{
    struct Case {
        qint32 size;
        int state;
    };
    const Case cases[] = {
        {kMaxSmiliesPackBytes, 1},
        {kMaxSmiliesPackBytes + 1, 4},
        {0x7FFFFFFF, 4},
        {-1, 4},
    };
    // Goes into the identifier's last byte, so every case announces a pack not seen before.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        const QByteArray id = QByteArray::fromHex("3102030405060708090a0b0c0d0e0f") + char(++n);
        smilies.SelectPack(announce(id, k.size));
        EXPECT_EQ(smilies.State, k.state);
        // A refused size is not kept: ExpectedSize is 0, as if nothing were awaited.
        EXPECT_EQ(smilies.ExpectedSize, k.state == 1 ? k.size : 0);
    }
}

// The server sends a pack of ten 35-byte GIFs, each a single pixel on a screen of 10,000 x 10,000
// (400 MB apiece once decoded): every one is refused from its header, the rest of the pack reads.
TEST_F(SmiliesPackTest, TinyGifsOnAGiganticScreenAreRefusedFromTheirHeader)
{
    QByteArray bomb = tinyGif();
    ASSERT_EQ(bomb.size(), 35);
    // 0x2710, low byte first, is 10,000; it is written once for the width and once for the height.
    bomb[6] = char(0x10);
    bomb[7] = char(0x27);
    bomb[8] = char(0x10);
    bomb[9] = char(0x27);
    sSmiliesPackSource source;
    source.groups = {QStringLiteral("A")};
    for (int i = 0; i < 10; ++i)
        source.smilies.push_back({0, QStringLiteral("b%1").arg(i), 0, bomb});
    source.smilies.push_back({0, QStringLiteral("fine"), 0, tinyGif()});
    const QByteArray pack = EncodeSmiliesPack(source);
    const QByteArray id = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabacadaeafb0");
    smilies.SelectPack(announce(id, pack.size()));
    smilies.StartDownload();
    QByteArray request;
    // The pack is 533 bytes: a header of 12, ten records of 47 and a last one of 51. That makes
    // five pieces of 100 and one of 33, since mid() returns what is left at the end. Pieces
    // therefore split records and pictures anywhere, and only the last may report Complete.
    for (qsizetype at = 0; at < pack.size(); at += 100) {
        const hvSmilies::ChunkResult r = smilies.ReceiveChunk(pack.mid(at, 100), request);
        ASSERT_EQ(r, at + 100 >= pack.size() ? hvSmilies::ChunkResult::Complete : hvSmilies::ChunkResult::RequestMore);
    }
    ASSERT_EQ(smilies.SmilieCount(), 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(smilies.Smilies[size_t(i)].picture.isEmpty()) << i;
        EXPECT_TRUE(smilies.Smilies[size_t(i)].size.isEmpty()) << i;
    }
    EXPECT_EQ(smilies.Smilies[10].size, QSize(1, 1));
    // Cached whole, and read the same from the cache at the next start.
    hvSmilies fresh;
    fresh.SelectPack(announce(id, pack.size()));
    ASSERT_EQ(fresh.SmilieCount(), 11);
    EXPECT_TRUE(fresh.Smilies[0].picture.isEmpty());
    EXPECT_EQ(fresh.Smilies[10].size, QSize(1, 1));
}
