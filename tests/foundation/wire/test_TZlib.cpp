#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray RandomBytes(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(random.bounded(256));
    return b;
}

// A zlib stream that inflates to `size` zero bytes, built by streaming so the test itself stays
// small in memory.
QByteArray ZerosStream(qint64 size)
{
    z_stream z {};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE);
    static const char zeros[65536] = {};
    QByteArray out;
    char chunk[65536];
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = qMin<qint64>(left, sizeof zeros);
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros));
        z.avail_in = uInt(n);
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            deflate(&z, flush);
            out.append(chunk, int(sizeof chunk - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

} // namespace

TEST(TZlib, RoundTripsAndWritesLevelFiveZlibStreams)
{
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("a"),
        QByteArray(100000, 'x'),
        RandomBytes(4095, 1),
        RandomBytes(4096, 2),
        RandomBytes(50000, 3),
        StringWToBin(QStringLiteral("Привет, мир! ") .repeated(500)),
    };
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.size());
        const QByteArray packed = CompressString(input);
        ASSERT_GE(packed.size(), 2);
        EXPECT_EQ(uchar(packed[0]), 0x78) << "zlib header, default window";
        EXPECT_EQ((uchar(packed[0]) * 256 + uchar(packed[1])) % 31, 0);
        EXPECT_EQ(DecompressString(packed), input);
        // zlib itself reads it back the same.
        uLongf size = uLongf(input.size() + 1);
        QByteArray check(qsizetype(size), '\0');
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(check.data()), &size,
                             reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size())),
                  Z_OK);
        EXPECT_EQ(check.left(qsizetype(size)), input);
    }
    EXPECT_EQ(CompressString(QByteArray(100000, 'x')),
              [] {
                  const QByteArray in(100000, 'x');
                  uLongf size = compressBound(uLong(in.size()));
                  QByteArray out(qsizetype(size), '\0');
                  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 5);
                  return out.left(qsizetype(size));
              }())
        << "the same bytes as zlib at level 5";
}

TEST(TZlib, BrokenStreamsGiveZero)
{
    const QByteArray text = StringWToBin(QStringLiteral("hello hello hello"));
    const QByteArray packed = CompressString(text);
    const QByteArray big = CompressString(RandomBytes(20000, 9));
    struct Case {
        const char* name;
        QByteArray input;
        QByteArray expected;
    };
    QByteArray flipped = packed;
    flipped[packed.size() - 1] = char(flipped[packed.size() - 1] ^ 0x01);
    const Case cases[] = {
        {"empty", QByteArray(), QByteArray()},
        {"cut by one", packed.left(packed.size() - 1), "0"},
        {"cut mid-way", big.left(big.size() / 2), "0"},
        {"header only", packed.left(2), "0"},
        {"not zlib", QByteArray("plain text, not a stream"), "0"},
        {"bad checksum", flipped, "0"},
        {"single byte", QByteArray("\x78"), "0"},
        {"trailing bytes", packed + "garbage after the end", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecompressString(c.input), c.expected);
    }
    // A text field that failed to decompress reads as an empty text.
    EXPECT_TRUE(BinToStringW(DecompressString(packed.left(5))).isEmpty());
}

TEST(TZlib, DecompressionStopsAtItsOutputLimit)
{
    struct Case {
        qint64 size;
        int result;
    };
    const Case cases[] = {{1000, 0}, {1001, Z_BUF_ERROR}, {5000, Z_BUF_ERROR}, {0, 0}};
    for (const Case& c : cases) {
        QByteArray source = ZerosStream(c.size);
        QBuffer input(&source);
        input.open(QIODevice::ReadOnly);
        QByteArray target;
        QBuffer output(&target);
        output.open(QIODevice::WriteOnly);
        TZlib zlib;
        zlib.SetOutputLimit(1000);
        EXPECT_EQ(zlib.Decompress(input, output), c.result) << c.size;
        if (c.result == 0) {
            EXPECT_EQ(target, QByteArray(c.size, '\0'));
        }
    }
    // The string form uses 64 MiB: one byte more is a failed decompression.
    EXPECT_EQ(TZlib::kDefaultOutputLimit, 64LL * 1024 * 1024);
    EXPECT_EQ(DecompressString(ZerosStream(TZlib::kDefaultOutputLimit + 1)), QByteArray("0"));
}

TEST(TZlib, ReportsProgressResultsAndAbort)
{
    EXPECT_EQ(TZlib::PercentOf(10000000, 20000000), 50);
    EXPECT_EQ(TZlib::PercentOf(0, 0), 100);
    EXPECT_EQ(TZlib::PercentOf(5000000, 10000000), 50);
    EXPECT_EQ(TZlib::PercentOf(3, 7), 42);
    EXPECT_EQ(TZlib::PercentOf(4000000000ULL, 4000000000ULL), 100) << "no overflow above 10,000,000";

    QByteArray source = RandomBytes(3 * TZlib::kChunk + 100, 5);
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    QByteArray target;
    QBuffer output(&target);
    output.open(QIODevice::WriteOnly);
    TZlib zlib;
    QList<int> percents;
    QString lastText;
    int lastCode = 99;
    zlib.OnProgress = [&](TZlib*, int percent) { percents.append(percent); };
    zlib.OnMessage = [&](TZlib*, const QString& text, int code) {
        lastText = text;
        lastCode = code;
    };
    EXPECT_EQ(zlib.Compress(input, output, 5), 0);
    EXPECT_EQ(lastText, QStringLiteral("Success"));
    EXPECT_EQ(lastCode, 0);
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    // Aborting from the progress handler ends the call with -7 and "User Abort".
    input.seek(0);
    output.close();
    target.clear();
    output.open(QIODevice::WriteOnly);
    zlib.OnProgress = [&](TZlib* sender, int) { sender->SetAbort(true); };
    EXPECT_EQ(zlib.Compress(input, output, 5), TZlib::kAborted);
    EXPECT_EQ(lastText, QStringLiteral("User Abort"));
    EXPECT_EQ(lastCode, -7);
    EXPECT_EQ(zlib.Status(), -7);

    // A failed decompression names zlib's error.
    QByteArray junk = "definitely not zlib";
    QBuffer junkInput(&junk);
    junkInput.open(QIODevice::ReadOnly);
    zlib.OnProgress = nullptr;
    EXPECT_EQ(zlib.Decompress(junkInput, output), Z_DATA_ERROR);
    EXPECT_EQ(lastText, QStringLiteral("Zlib Error"));
    EXPECT_EQ(lastCode, Z_DATA_ERROR);
}
