#include "tests/protocol/SessionFixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include "client/chat/files/FileCache.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/dialogs/TImage.h"
#include "tests/support/TestPictures.h"
#include "client/shell/Banners.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/hvGraphics.h"

#include <array>

namespace {

QByteArray PngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray KeyOf(int n) { return QByteArray(16, char('A' + n)); }

class BannersTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        SetVclClock([this] { return today; });
        SetCacheFolder(cache.path() + QLatin1Char('/'));
        client->resize(800, 600);
        // The frame the skin layout reserved for the banner row: right of a 53-pixel main panel,
        // below a 34-pixel band, with margins of 4, 2, 5 and 3 around a 30-pixel row.
        hvBorders& frame = MainGraphics.borders[hvGraphics::bAdvertising];
        saved = {frame.outerLeft, frame.outerTop, frame.outerWidth, frame.outerHeight,
                 frame.leftWidth, frame.topHeight, frame.rightWidth, frame.bottomHeight};
        SetFrame({53, 34, 800 - 53, 2 + 30 + 3, 4, 2, 5, 3});
    }
    void TearDown() override {
        SetFrame(saved);
        SessionTest::TearDown();
        SetCacheFolder(QString());
        SetVclClock({});
    }
    static void SetFrame(const std::array<int, 8>& m) {
        hvBorders& frame = MainGraphics.borders[hvGraphics::bAdvertising];
        frame.outerLeft = m[0];
        frame.outerTop = m[1];
        frame.outerWidth = m[2];
        frame.outerHeight = m[3];
        frame.leftWidth = m[4];
        frame.topHeight = m[5];
        frame.rightWidth = m[6];
        frame.bottomHeight = m[7];
    }
    // The inner corner of the frame, where a banner at (0, 0) of the row goes.
    static constexpr int kRowLeft = 53 + 4;
    static constexpr int kRowTop = 34 + 2;

    // Where banner n's picture is kept in the file cache.
    static QString CachePath(int n) {
        return CacheFolder() + QString::fromLatin1(BannerCacheKey(KeyOf(n))) + QStringLiteral(".hvad");
    }
    // Puts a picture into the cache folder as a file the index does not know (the cache still
    // finds such a file), so that a test may replace it with other bytes.
    void Cache(int n, const QByteArray& bytes) {
        QFile f(CachePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray Row(int height, int count, const QString& link = QString(), int kind = 3) {
        QByteArray p;
        AppendByte(p, height);
        AppendByte(p, count);
        for (int i = 0; i < count && count <= 16; ++i) {
            AppendByte(p, 0);
            AppendByte(p, kind);
            AppendStringA8(p, KeyOf(i));
            AppendStringW16(p, link);
            AppendWord(p, i * 50);
            AppendByte(p, 2);
        }
        return p;
    }

    static QByteArray Piece(int index, int offset, bool last, const QByteArray& bytes, int keyOf = -1) {
        QByteArray p;
        AppendByte(p, index);
        AppendStringA8(p, KeyOf(keyOf < 0 ? index : keyOf));
        AppendU24(p, offset);
        AppendByte(p, last ? 1 : 0);
        AppendStringA24(p, bytes);
        return p;
    }

    // (index, offset) of every packet 215 sent.
    std::vector<std::pair<int, int>> Requests() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& p : SentWith(215)) {
            hvDataGet d;
            d.SetData(p.second);
            const int index = d.ReadByte();
            d.ReadStringA8();
            out.emplace_back(index, d.ReadU24());
        }
        return out;
    }

    QTemporaryDir cache;
    double today = 46000;
    std::array<int, 8> saved{};
};

TEST_F(BannersTest, CachedPicturesLoadWithoutRequests) {
    for (int i = 0; i < 3; ++i) Cache(i, PngBytes(40, 20));
    Dispatch(58, Row(30, 3));
    EXPECT_TRUE(Requests().empty());
    for (int i = 0; i < 3; ++i) {
        QLabel* label = client->shellSkinPart().Banners().Controls[i];
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), QRect(kRowLeft + i * 50, kRowTop + 2, 40, 20));
    }
}

TEST_F(BannersTest, MissingPictureIsFetchedPieceByPieceThenTheRestLoadsFromCache) {
    const QByteArray picture = PngBytes(30, 10);
    for (int i : {0, 1, 3, 4}) Cache(i, picture);
    Dispatch(58, Row(30, 5));
    EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{2, 0}}));

    const int half = picture.size() / 2;
    Dispatch(59, Piece(2, 0, false, picture.left(half)));
    EXPECT_EQ(Requests().back(), std::make_pair(2, half));
    Dispatch(59, Piece(2, 100000, false, QByteArray("junk")));  // wrong offset: dropped
    Dispatch(59, Piece(2, half, false, QByteArray("junk"), 1));  // wrong key: dropped
    EXPECT_EQ(client->shellSkinPart().Banners().Objects[2].Data.size(), half);
    sent.clear();
    Dispatch(59, Piece(2, half, true, picture.mid(half)));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(QFile::exists(CachePath(2)));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client->shellSkinPart().Banners().Controls[i]->width(), 30) << i;
}

// Two 1 x 1 frames, looping: a GIF that animates.
QByteArray TwoFrameGif() {
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
    gif += QByteArray("!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const QByteArray frame("!\xf9\x04\x00\x0a\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 23);
    return gif + frame + frame + ";";
}

TEST_F(BannersTest, PicturesLoadByTheirKindAndAnimatedGifsAnimate) {
    Cache(0, TwoFrameGif());
    Dispatch(58, Row(30, 1, QString(), 0));
    TImage* gif = client->shellSkinPart().Banners().Controls[0];
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->PictureKind(), TImage::GraphicKind::Gif);
    EXPECT_TRUE(gif->IsAnimating());
    EXPECT_TRUE(gif->Transparent());
    EXPECT_EQ(gif->geometry(), QRect(kRowLeft, kRowTop + 2, 1, 1));

    // The kind decides the decoder: PNG bytes said to be a JPEG do not load.
    Cache(0, PngBytes(40, 20));
    Dispatch(58, Row(30, 1, QString(), 1));
    TImage* wrong = client->shellSkinPart().Banners().Controls[0];
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->PictureKind(), TImage::GraphicKind::None);
    EXPECT_EQ(wrong->width(), 0);

    // The decode guards apply: a PNG whose header claims a giant picture is refused.
    QByteArray giant = PngBytes(4, 4);
    giant[16] = char(0x7f);  // width's top byte
    Cache(0, giant);
    Dispatch(58, Row(30, 1));
    EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->PictureKind(), TImage::GraphicKind::None);
}

TEST_F(BannersTest, MoreThanSixteenRemovesTheOldRowOnly) {
    Dispatch(58, Row(30, 2));
    QPointer<TImage> old = client->shellSkinPart().Banners().Controls[0];
    ASSERT_FALSE(old.isNull());
    Dispatch(58, Row(30, 17));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(client->shellSkinPart().Banners().BannerCount, 0);
    Dispatch(59, Piece(0, 0, true, PngBytes(5, 5)));  // no banner 0 any more
    EXPECT_FALSE(QFile::exists(CachePath(0)));
}

TEST_F(BannersTest, RowHeightZeroLeavesControlsUnplaced) {
    Cache(0, PngBytes(40, 20));
    Dispatch(58, Row(0, 1));
    ASSERT_NE(client->shellSkinPart().Banners().Controls[0], nullptr);
    EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->width(), 0);
}

// A banner is clipped to the frame's inside: to the right margin of the window and to the
// frame's bottom margin, one pixel less of either side's room being one pixel less of picture.
TEST_F(BannersTest, PicturesAreClippedToTheFrame) {
    struct Case {
        int width, height;
        QRect expected;
    };
    const int roomWidth = 800 - 5 - kRowLeft;     // 738
    const int roomHeight = 34 + 35 - 3 - (kRowTop + 2);  // 28
    for (const Case& c : {Case{2000, 100, QRect(kRowLeft, kRowTop + 2, roomWidth, roomHeight)},
                          Case{roomWidth, roomHeight, QRect(kRowLeft, kRowTop + 2, roomWidth, roomHeight)},
                          Case{roomWidth + 1, roomHeight + 1, QRect(kRowLeft, kRowTop + 2, roomWidth, roomHeight)},
                          Case{roomWidth - 1, roomHeight - 1, QRect(kRowLeft, kRowTop + 2, roomWidth - 1, roomHeight - 1)}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Cache(0, PngBytes(c.width, c.height));
        Dispatch(58, Row(30, 1));
        EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->geometry(), c.expected);
    }
    // A banner whose own place is beyond the frame's room gets no size.
    QByteArray far;
    AppendByte(far, 30);
    AppendByte(far, 1);
    AppendByte(far, 0);
    AppendByte(far, 3);
    AppendStringA8(far, KeyOf(0));
    AppendStringW16(far, QString());
    AppendWord(far, 900);
    AppendByte(far, 40);
    Dispatch(58, far);
    EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->geometry(), QRect(kRowLeft + 900, kRowTop + 40, 0, 0));
}

TEST_F(BannersTest, RightClickMenuCopiesTheLinkOfALinkedBanner) {
    Cache(0, PngBytes(40, 20));
    Dispatch(58, Row(30, 1));
    QTest::mouseClick(client->shellSkinPart().Banners().Controls[0], Qt::RightButton);
    EXPECT_TRUE(client->shellSkinPart().Banners().pmAdvObject.isNull());  // no link, no menu
    EXPECT_EQ(client->shellSkinPart().Banners().MenuTag, -1);

    Dispatch(58, Row(30, 1, QStringLiteral("[url]x[/url]")));
    EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->toolTip(), QStringLiteral("[url]x[/url]"));
    QTest::mouseClick(client->shellSkinPart().Banners().Controls[0], Qt::RightButton);
    ASSERT_FALSE(client->shellSkinPart().Banners().pmAdvObject.isNull());
    EXPECT_EQ(client->shellSkinPart().Banners().MenuTag, 0);
    QAction* copy = client->shellSkinPart().Banners().pmAdvObject->findChild<QAction*>(QStringLiteral("nCopyLink"));
    ASSERT_NE(copy, nullptr);
    QApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("[url]x[/url]"));
    client->shellSkinPart().Banners().pmAdvObject->hide();
}

// A downloaded banner goes into the file cache as every cached download does: entered in its
// index with its size and the time, so that it expires, gives way when the cache is full and is
// checked when it is read again.
TEST_F(BannersTest, ADownloadedPictureIsEnteredInTheFileCacheIndex) {
    const QByteArray picture = PngBytes(30, 10);
    Dispatch(58, Row(30, 1));
    ASSERT_EQ(Requests(), (std::vector<std::pair<int, int>>{{0, 0}}));
    Dispatch(59, Piece(0, 0, true, picture));
    const QString name = QString::fromLatin1(BannerCacheKey(KeyOf(0))) + QStringLiteral(".hvad");
    EXPECT_EQ(name, QStringLiteral("41414141414141414141414141414141.hvad"));
    ASSERT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(CacheFiles()[0].name, name);
    EXPECT_EQ(CacheFiles()[0].size, picture.size());
    EXPECT_EQ(CacheFiles()[0].lastUse, today);

    // Shown again from the cache a day later: no request, and its last use is that day.
    sent.clear();
    today += 1;
    Dispatch(58, Row(30, 1));
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->PictureWidth(), 30);
    ASSERT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(CacheFiles()[0].lastUse, today);
}

// A cached picture whose size is not the one its index entry holds is damaged: it is removed and
// fetched again instead of being shown.
TEST_F(BannersTest, ACachedPictureOfAnotherSizeThanItsEntryIsFetchedAgain) {
    const QByteArray picture = PngBytes(30, 10);
    StoreCachedFile(picture, BannerCacheKey(KeyOf(0)), QStringLiteral("hvad"));
    Cache(0, picture.left(picture.size() - 1));
    Dispatch(58, Row(30, 1));
    EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_FALSE(QFile::exists(CachePath(0)));
    EXPECT_TRUE(CacheFiles().empty());
    Dispatch(59, Piece(0, 0, true, picture));
    EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->PictureWidth(), 30);
    ASSERT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(CacheFiles()[0].size, picture.size());
}

// Only a 16-byte key names a cached picture: a shorter or longer one is fetched each time and
// leaves nothing in the cache.
TEST_F(BannersTest, OnlySixteenByteKeysAreCached) {
    const QByteArray picture = PngBytes(30, 10);
    for (int length : {15, 16, 17}) {
        SCOPED_TRACE(length);
        SetCacheFolder(cache.path() + QLatin1Char('/'));
        for (const QString& f : QDir(cache.path()).entryList(QDir::Files)) QFile::remove(cache.path() + QLatin1Char('/') + f);
        const QByteArray key(length, 'k');
        QByteArray row;
        AppendByte(row, 30);
        AppendByte(row, 1);
        AppendByte(row, 0);
        AppendByte(row, 3);
        AppendStringA8(row, key);
        AppendStringW16(row, QString());
        AppendWord(row, 0);
        AppendByte(row, 0);
        for (int round = 0; round < 2; ++round) {
            sent.clear();
            Dispatch(58, row);
            const bool fromCache = length == 16 && round == 1;
            ASSERT_EQ(Requests().size(), fromCache ? 0u : 1u) << round;
            if (!fromCache) {
                QByteArray piece;
                AppendByte(piece, 0);
                AppendStringA8(piece, key);
                AppendU24(piece, 0);
                AppendByte(piece, 1);
                AppendStringA24(piece, picture);
                Dispatch(59, piece);
            }
            EXPECT_EQ(client->shellSkinPart().Banners().Controls[0]->PictureWidth(), 30) << round;
        }
        EXPECT_EQ(CacheFiles().size(), length == 16 ? 1u : 0u);
        EXPECT_EQ(QDir(cache.path()).entryList({QStringLiteral("*.hvad")}, QDir::Files).size(), length == 16 ? 1 : 0);
    }
}

}  // namespace

// Banners are bounded by the pixels their headers claim, each and the row together; a banner past
// the bounds stays empty and the others still show.
TEST_F(BannersTest, BannersAreBoundedInPixelsEachAndInTheRow) {
    struct Case {
        const char* what;
        std::vector<QSize> sizes;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"one banner of the most pixels", {{2000, 2000}}, {true}},
        {"one pixel row more", {{2000, 2001}}, {false}},
        {"two of them fill the row", {{2000, 2000}, {2000, 2000}}, {true, true}},
        {"a third is past the row", {{2000, 2000}, {2000, 2000}, {1, 1}}, {true, true, false}},
        {"one too large, the rest shown", {{4000, 1001}, {100, 50}, {40, 20}}, {false, true, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int count = int(k.sizes.size());
        for (int i = 0; i < count; ++i) Cache(i, PngBytes(k.sizes[size_t(i)].width(), k.sizes[size_t(i)].height()));
        Dispatch(58, Row(30, count));
        for (int i = 0; i < count; ++i) {
            TImage* label = client->shellSkinPart().Banners().Controls[i];
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->PictureWidth() > 0, k.shown[size_t(i)]) << i;
        }
    }
}

// A GIF declared as a PNG, a JPEG or a bitmap is not decoded as the GIF it is (onto its whole
// screen, which the size read for the declared kind did not show); declared a GIF it is bounded
// by its screen.
TEST_F(BannersTest, AGifIsShownOnlyAsAGifAndBoundedByItsScreen) {
    struct Case {
        int kind;
        QSize screen;
        bool shown;
    };
    const Case cases[] = {
        {0, {4000, 1000}, true}, {0, {4000, 1001}, false}, {3, {4000, 1000}, false},
        {1, {4000, 1000}, false}, {2, {4000, 1000}, false}, {3, {40, 20}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.kind << " " << k.screen.width() << "x" << k.screen.height());
        Cache(0, testpeer::GifOnScreen(quint16(k.screen.width()), quint16(k.screen.height())));
        Dispatch(58, Row(30, 1, QString(), k.kind));
        TImage* label = client->shellSkinPart().Banners().Controls[0];
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->PictureWidth() > 0, k.shown);
    }
}
