/*
 * Tests the CryptoAPI-style calls, which work on top of a libcrypto loaded at run time. Exchange
 * plays the client: it makes a key pair and exports the public half, TestPeer wraps a session key
 * for that blob as a server would, and the imported key must then agree with what TestPeer
 * encrypts and decrypts on its own. Containers and the library seam are shared by the whole
 * process, so names and resets matter when tests are repeated.
 */
#include "platform/CryptoApi.h"
#include "platform/LibCrypto.h"
#include "tests/support/TestPeer.h"

#include <gtest/gtest.h>

namespace {
struct Exchange {
    HCRYPTPROV prov = 0;
    HCRYPTKEY pair = 0;
    QByteArray blob;
    // The plain acquire fails while the process has no container of this name; then
    // CRYPT_NEWKEYSET makes it. Later instances find it by the first call.
    Exchange()
    {
        if (!CryptAcquireContextA(&prov, "crypto-test", nullptr, PROV_RSA_AES, 0))
            CryptAcquireContextA(&prov, "crypto-test", nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET);
        CryptGenKey(prov, AT_KEYEXCHANGE, 0, &pair);
        quint32 n = 0;
        // Without a buffer the call only puts the needed size into n; the second call takes n as
        // the room available.
        CryptExportKey(pair, 0, PUBLICKEYBLOB, 0, nullptr, &n);
        blob.resize(int(n));
        CryptExportKey(pair, 0, PUBLICKEYBLOB, 0, reinterpret_cast<quint8*>(blob.data()), &n);
    }
    // Frees the pair before the container it belongs to. Session keys from import() are not kept
    // here; the tests destroy them.
    ~Exchange()
    {
        CryptDestroyKey(pair);
        CryptReleaseContext(prov, 0);
    }
    // Unwraps with the private half of pair. A refused blob leaves k at 0, which the tests take as
    // the sign of failure.
    HCRYPTKEY import(const QByteArray& sessionBlob)
    {
        HCRYPTKEY k = 0;
        CryptImportKey(prov, reinterpret_cast<const quint8*>(sessionBlob.constData()), quint32(sessionBlob.size()), pair, 0, &k);
        return k;
    }
};
quint32 le32(const QByteArray& b, int at)
{
    // Each byte goes through quint8 first, as a signed char such as 0xA4 would spread its sign
    // over the higher bits. The bytes 00 A4 00 00 give 0xA400. The caller sees to it that four
    // bytes are there.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
}

TEST(CryptoApi, ContainerIsCreatedOnlyWithNewKeySet)
{
    // Containers live as long as the process: a repeated run needs a name not made before.
    static int run = 0;
    const QByteArray name = "never-made-" + QByteArray::number(++run);
    HCRYPTPROV p = 0;
    EXPECT_FALSE(CryptAcquireContextA(&p, name.constData(), nullptr, PROV_RSA_AES, 0));
    EXPECT_TRUE(CryptAcquireContextA(&p, name.constData(), nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET));
    HCRYPTPROV q = 0;
    // Making a container that exists already fails, even with p still open on it; opening it a
    // second time works.
    EXPECT_FALSE(CryptAcquireContextA(&q, name.constData(), nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET));
    EXPECT_TRUE(CryptAcquireContextA(&q, name.constData(), nullptr, PROV_RSA_AES, 0));
    CryptReleaseContext(p, 0);
    CryptReleaseContext(q, 0);
}

TEST(CryptoApi, PublicKeyBlobHasTheDocumentedLayout)
{
    Exchange x;
    // 20 bytes of headers, then the modulus: 2048 bits are 256 bytes.
    ASSERT_EQ(x.blob.size(), 20 + 256);
    EXPECT_EQ(quint8(x.blob[0]), 0x06);
    EXPECT_EQ(quint8(x.blob[1]), 0x02);
    EXPECT_EQ(x.blob.mid(2, 2), QByteArray(2, '\0'));
    EXPECT_EQ(le32(x.blob, 4), 0xA400u);
    EXPECT_EQ(x.blob.mid(8, 4), "RSA1");
    EXPECT_EQ(le32(x.blob, 12), 2048u);
    EXPECT_EQ(le32(x.blob, 16), 65537u);
    EXPECT_NE(quint8(x.blob[20 + 255]) & 0x80, 0) << "modulus is little-endian: top byte last";
}

TEST(CryptoApi, SessionKeyFromTheServerSideDecryptsWhatTheServerEncrypts)
{
    Exchange x;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    HCRYPTKEY k = x.import(TestPeer::WrapSessionKey(x.blob, key, CALG_AES_128));
    ASSERT_NE(k, 0u);
    // Lengths on both sides of the 16-byte block, and one of many blocks.
    for (int len : {1, 15, 16, 17, 1000}) {
        QByteArray plain(len, 'q');
        plain[0] = char(len);
        QByteArray wire = TestPeer::AesEncrypt(key, plain);
        // Goes in as the length of the ciphertext and comes out as that of the plain text; the
        // data is decrypted in place.
        quint32 n = quint32(wire.size());
        ASSERT_TRUE(CryptDecrypt(k, 0, true, 0, reinterpret_cast<quint8*>(wire.data()), &n));
        EXPECT_EQ(wire.left(int(n)), plain) << len;
        // And the other way, twice, to see that every call starts with a fresh IV.
        for (int round = 0; round < 2; ++round) {
            quint32 size = quint32(plain.size());
            ASSERT_TRUE(CryptEncrypt(k, 0, true, 0, nullptr, &size, 0));
            // Padding always adds 1 to 16 bytes: 15 becomes 16, 16 becomes 32 and 1000 becomes
            // 1008.
            EXPECT_EQ(size, quint32((len / 16 + 1) * 16));
            QByteArray buf = plain;
            // Encryption is in place too, so the buffer needs room for the padding; m carries the
            // plain length in and the encrypted length out.
            buf.resize(int(size));
            quint32 m = quint32(plain.size());
            ASSERT_TRUE(CryptEncrypt(k, 0, true, 0, reinterpret_cast<quint8*>(buf.data()), &m, size));
            bool ok = false;
            EXPECT_EQ(TestPeer::AesDecrypt(key, buf.left(int(m)), &ok), plain);
            EXPECT_TRUE(ok);
        }
    }
    CryptDestroyKey(k);
}

TEST(CryptoApi, BadBlobsAndUnknownAlgorithmsAreRefused)
{
    Exchange x;
    const QByteArray key16(16, '\x11');
    EXPECT_EQ(x.import(QByteArray()), 0u);
    // As long as a genuine blob for this key, 12 header bytes and 256 encrypted ones, so the
    // length alone does not give it away.
    EXPECT_EQ(x.import(QByteArray(268, '\x5A')), 0u);
    EXPECT_EQ(x.import(TestPeer::WrapSessionKey(x.blob, key16, 0x6609)), 0u) << "unknown algorithm";
    EXPECT_EQ(x.import(TestPeer::WrapSessionKey(x.blob, key16, CALG_AES_256)), 0u) << "key length does not fit";
    QByteArray flipped = TestPeer::WrapSessionKey(x.blob, key16, CALG_AES_128);
    // Byte 40 lies behind the 12 header bytes, in the encrypted key: the header still reads well,
    // and the refusal has to come from the unwrapping.
    flipped[40] = char(flipped[40] ^ 0x40);
    EXPECT_EQ(x.import(flipped), 0u);
}

TEST(CryptoApi, WrongPaddingFailsToDecrypt)
{
    Exchange x;
    const QByteArray key(16, '\x22');
    HCRYPTKEY k = x.import(TestPeer::WrapSessionKey(x.blob, key, CALG_AES_128));
    ASSERT_NE(k, 0u);
    // 32 bytes are two whole blocks, so only the padding found after decrypting can be wrong; the
    // 17 bytes further down are no whole number of blocks.
    QByteArray junk(32, '\x01');
    quint32 n = 32;
    EXPECT_FALSE(CryptDecrypt(k, 0, true, 0, reinterpret_cast<quint8*>(junk.data()), &n));
    QByteArray odd(17, '\x01');
    n = 17;
    EXPECT_FALSE(CryptDecrypt(k, 0, true, 0, reinterpret_cast<quint8*>(odd.data()), &n));
    CryptDestroyKey(k);
}

TEST(CryptoApi, Rc4AndTripleDesRoundTripWithFreshStateEachCall)
{
    Exchange x;
    for (ALG_ID alg : {CALG_RC4, CALG_3DES, CALG_AES_192, CALG_AES_256}) {
        // 3DES and AES-192 both take 24 bytes.
        const int keyLength = alg == CALG_RC4 ? 16 : alg == CALG_AES_256 ? 32 : 24;
        HCRYPTKEY k = x.import(TestPeer::WrapSessionKey(x.blob, QByteArray(keyLength, '\x33'), alg));
        ASSERT_NE(k, 0u) << alg;
        const QByteArray plain("the same text twice");
        QByteArray first, second;
        for (QByteArray* out : {&first, &second}) {
            quint32 size = quint32(plain.size());
            ASSERT_TRUE(CryptEncrypt(k, 0, true, 0, nullptr, &size, 0));
            *out = plain;
            out->resize(int(size));
            quint32 m = quint32(plain.size());
            ASSERT_TRUE(CryptEncrypt(k, 0, true, 0, reinterpret_cast<quint8*>(out->data()), &m, size));
            out->resize(int(m));
        }
        // An RC4 stream that ran on, or a chained block left from the first call, would make the
        // second result differ.
        EXPECT_EQ(first, second) << "state restarts for every call";
        EXPECT_NE(first.left(plain.size()), plain);
        quint32 n = quint32(first.size());
        // Overwrites first with the plain text, so the comparisons of the ciphertext have to come
        // before.
        ASSERT_TRUE(CryptDecrypt(k, 0, true, 0, reinterpret_cast<quint8*>(first.data()), &n));
        EXPECT_EQ(first.left(int(n)), plain);
        CryptDestroyKey(k);
    }
}

// RC4 session keys are 5 to 32 bytes long; one byte outside either end is refused.
TEST(CryptoApi, Rc4KeysAreTakenFromFiveToThirtyTwoBytes)
{
    Exchange x;
    for (int length : {4, 5, 32, 33}) {
        const HCRYPTKEY k = x.import(TestPeer::WrapSessionKey(x.blob, QByteArray(length, '\x44'), CALG_RC4));
        EXPECT_EQ(k != 0, length >= 5 && length <= 32) << length;
        CryptDestroyKey(k);
    }
}

// libcrypto is loaded when the first container is acquired. A library that is missing, or that
// lacks one of the functions, is refused whole: the container cannot be had (what the connection
// reports as a failed key exchange), and the reason names the library.
TEST(CryptoApi, WithoutAUsableLibraryNoContainerIsHad)
{
    struct Case {
        const char* library;
        const char* reason;
    } cases[] = {
        {"libhalvenor-no-such-library.so.0", "libhalvenor-no-such-library.so.0"},
        // A real library without OpenSSL's functions: the first one looked up is missing.
        {"libz.so.1", "libz.so.1: no function BN_bn2lebinpad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // The lambda refers to c, so the seam is taken out again before the round ends.
        testseams::SetLibCryptoSeam([&c] { return QString::fromLatin1(c.library); });
        // Starts non-zero to show that a failed acquire sets the handle to 0.
        HCRYPTPROV prov = 1234;
        EXPECT_FALSE(CryptAcquireContextA(&prov, "crypto-test-nolib", nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET));
        EXPECT_EQ(prov, 0u);
        EXPECT_EQ(LoadLibCrypto(), nullptr);
        const QString error = LibCryptoError();
        EXPECT_TRUE(error.startsWith(QStringLiteral("the encryption library is unavailable: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        testseams::SetLibCryptoSeam(nullptr);
    }
    // The system's library again: the container is had, and no reason is kept.
    HCRYPTPROV prov = 0;
    // The failed rounds made no container, so the first call fails in a first run and the second
    // makes it; a repeated run in the same process finds it at once.
    EXPECT_TRUE(CryptAcquireContextA(&prov, "crypto-test-nolib", nullptr, PROV_RSA_AES, 0)
                || CryptAcquireContextA(&prov, "crypto-test-nolib", nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET));
    EXPECT_NE(prov, 0u);
    EXPECT_TRUE(LibCryptoError().isEmpty());
    const LibCrypto* library = LoadLibCrypto();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->EVP_EncryptUpdate, nullptr);
    EXPECT_NE(library->OSSL_PROVIDER_load, nullptr) << "the last function of the list is looked up too";
    CryptReleaseContext(prov, 0);
}
