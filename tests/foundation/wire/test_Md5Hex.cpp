#include "client/foundation/wire/Md5Hex.h"
#include "tests/foundation/wire/HexBytes.h"

#include <gtest/gtest.h>

TEST(Md5Hex, ReproducesTheReferenceSuite)
{
    struct Case {
        QByteArray input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {QByteArray("\0\0", 2), "c4103f122d27677c9db144cae1394a66"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MD5Hex(c.input), QByteArray(c.digest)) << c.input.toStdString();
        char out[33];
        std::memset(out, 'x', sizeof out);
        MD5HexOfBuffer(c.input.constData(), c.input.size(), out);
        EXPECT_EQ(QByteArray(out), QByteArray(c.digest));
    }
}

TEST(Md5Hex, TextIsHashedInTheAnsiCodePage)
{
    const bool had = qEnvironmentVariableIsSet("HALVENOR_ANSI_CODEPAGE");
    const QByteArray old = qgetenv("HALVENOR_ANSI_CODEPAGE");
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    EXPECT_EQ(MD5Hex(QStringLiteral("пароль")), QByteArray("749789e4982b0c563f6729aac100a614"));
    EXPECT_EQ(MD5Hex(QStringLiteral("пароль")), MD5Hex(Hex("efe0f0eeebfc")));
    EXPECT_EQ(MD5Hex(QStringLiteral("abc")), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    if (had)
        qputenv("HALVENOR_ANSI_CODEPAGE", old);
    else
        qunsetenv("HALVENOR_ANSI_CODEPAGE");
}

TEST(Md5Hex, SixteenByteValues)
{
    const QByteArray lower = "900150983cd24fb0d6963f7d28e17f72";
    const QByteArray raw = HexToBin16(lower);
    EXPECT_EQ(raw, Hex("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(HexToBin16(lower.toUpper()), raw);
    EXPECT_EQ(BinToHex16(raw), lower);
    EXPECT_EQ(BinToHex16(raw + "extra"), lower) << "only the first 16 bytes count";
    EXPECT_EQ(BinToHex16(Hex("0a00")), QByteArray("0a00").append(28, '0')) << "short input padded";
    // Decoding stops at the end or at a non-digit; the rest stays zero and the size stays 16.
    EXPECT_EQ(HexToBin16("0a0b"), Hex("0a0b").append(14, '\0'));
    EXPECT_EQ(HexToBin16("0a0bzz0c"), Hex("0a0b").append(14, '\0'));
    EXPECT_EQ(HexToBin16(QByteArray()).size(), 16);
}

TEST(Md5Hex, IntegersAndByteRuns)
{
    struct IntCase {
        qint32 value;
        const char* hex;
    };
    const IntCase ints[] = {
        {1, "01000000"}, {305419896, "78563412"}, {-1, "ffffffff"}, {0, "00000000"},
        {std::numeric_limits<qint32>::min(), "00000080"},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(IntToHex8(c.value), QString::fromLatin1(c.hex));
        EXPECT_EQ(Hex8ToInt(c.hex), c.value);
        EXPECT_EQ(Hex8ToInt(QByteArray(c.hex).toUpper()), c.value);
    }
    EXPECT_EQ(Hex8ToInt("0100"), 1) << "missing digits count as zero";

    EXPECT_TRUE(HexToBytes("abc").isEmpty());
    EXPECT_EQ(HexToBytes("0A0b"), Hex("0a0b"));
    EXPECT_TRUE(HexToBytes("").isEmpty());
    EXPECT_EQ(HexToBytes("0Ag0"), Hex("0a00"));
    EXPECT_EQ(BytesToHex(Hex("0aff")), QByteArray("0AFF"));
    EXPECT_EQ(BytesToHex(QByteArray()), QByteArray());
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}
