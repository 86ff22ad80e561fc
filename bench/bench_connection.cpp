// The receive path of the server connection: cutting, decrypting and dispatching frames that
// arrived in one read. Dispatch goes to a command code nobody handles, so what is measured is the
// connection's own work. Mode 2 is compared with OpenSSL's AES-128-CBC on the same bodies.
#include "client/foundation/TfChatClient.h"
#include "client/protocol/hvCryptClient.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>

namespace {

TfChatClient& mainForm()
{
    static int argc = 1;
    static char name[] = "bench_connection";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    static std::unique_ptr<TfChatClient> form;
    if (!form) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        form = std::make_unique<TfChatClient>();
        form->Connected = true;
    }
    return *form;
}

const QByteArray sessionKey = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

QByteArray aesEncrypt(const QByteArray& plain)
{
    unsigned char iv[16] = {};
    QByteArray out(plain.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(sessionKey.constData()), iv);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + m);
    return out;
}

// The server's half of the key exchange: the session key wrapped for our public-key blob.
QByteArray wrapForClient(const QByteArray& blob)
{
    QByteArray modulus = blob.mid(20);
    std::reverse(modulus.begin(), modulus.end());
    BIGNUM* n = BN_bin2bn(reinterpret_cast<const unsigned char*>(modulus.constData()), int(modulus.size()), nullptr);
    BIGNUM* e = BN_new();
    BN_set_word(e, 65537);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pub = nullptr;
    EVP_PKEY_fromdata_init(fromData);
    EVP_PKEY_fromdata(fromData, &pub, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX* enc = EVP_PKEY_CTX_new(pub, nullptr);
    EVP_PKEY_encrypt_init(enc);
    EVP_PKEY_CTX_set_rsa_padding(enc, RSA_PKCS1_PADDING);
    size_t length = 512;
    QByteArray wrapped(512, '\0');
    EVP_PKEY_encrypt(enc, reinterpret_cast<unsigned char*>(wrapped.data()), &length,
                     reinterpret_cast<const unsigned char*>(sessionKey.constData()), size_t(sessionKey.size()));
    wrapped.resize(int(length));
    std::reverse(wrapped.begin(), wrapped.end());
    EVP_PKEY_CTX_free(enc);
    EVP_PKEY_free(pub);
    EVP_PKEY_CTX_free(fromData);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(n);
    BN_free(e);
    return QByteArray("\x01\x02\x00\x00\x0E\x66\x00\x00\x00\xA4\x00\x00", 12) + wrapped;
}

void useMode(int mode)
{
    mainForm();
    if (mode == 2) {
        static bool imported = false;
        if (!imported || CryptClient.Mode() != 2) {
            QByteArray blob;
            CryptClient.BeginKeyExchange(blob);
            CryptClient.ImportSessionKey(wrapForClient(blob));
            imported = true;
        }
    }
    CryptClient.SetMode(mode);
}

// count frames whose bodies are bodySize bytes long (command byte included), in one read.
QByteArray makeStream(int mode, int count, int bodySize)
{
    QByteArray body(bodySize, '\x5A');
    body[0] = char(0);  // a command code without a handler
    QByteArray wire;
    if (mode == 1) {
        // The server's scrambler, written out here so that the bench stands alone.
        wire = body;
        const unsigned frame = (unsigned(bodySize) % 251) + 17;
        for (int i = 0; i < bodySize; ++i)
            wire[i] = char(quint8(wire[i]) ^ quint8(frame ^ (((unsigned(i) * 31) % 253) + 7)));
    } else {
        wire = aesEncrypt(body);
    }
    QByteArray frame;
    frame.append(char(0xD6));
    frame.append(char(wire.size() & 0xFF));
    frame.append(char((wire.size() >> 8) & 0xFF));
    frame.append(char((wire.size() >> 16) & 0xFF));
    frame.append(wire);
    QByteArray stream;
    stream.reserve(frame.size() * count);
    for (int i = 0; i < count; ++i)
        stream.append(frame);
    return stream;
}

void parse(benchmark::State& state, int mode, int count, int bodySize)
{
    useMode(mode);
    TfChatClient& c = mainForm();
    const QByteArray stream = makeStream(mode, count, bodySize);
    int bodies = 0;
    c.ServerBodyHook = [&bodies](const QByteArray&) { ++bodies; };
    for (auto _ : state) {
        c.ReceiveBuffer = stream;
        c.ParseIncomingFrames();
        benchmark::DoNotOptimize(bodies);
    }
    c.ServerBodyHook = nullptr;
    if (bodies != count * int(state.iterations()))
        state.SkipWithError("not every frame was dispatched");
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

void BM_Mode1_SmallFrames(benchmark::State& s) { parse(s, 1, 100000, 60); }
void BM_Mode1_LargeFrames(benchmark::State& s) { parse(s, 1, 1000, 32 * 1024 - 4); }
void BM_Mode2_SmallFrames(benchmark::State& s) { parse(s, 2, 100000, 60); }
void BM_Mode2_LargeFrames(benchmark::State& s) { parse(s, 2, 1000, 32 * 1024 - 20); }

// OpenSSL's own AES-128-CBC decryption of the same bodies, one final call per body.
void openSslDecrypt(benchmark::State& state, int count, int bodySize)
{
    const QByteArray cipher = aesEncrypt(QByteArray(bodySize, '\x5A'));
    QByteArray buffer(cipher.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char iv[16] = {};
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(sessionKey.constData()), iv);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            int n = 0, m = 0;
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(buffer.data()), &n,
                              reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()));
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(buffer.data()) + n, &m);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetBytesProcessed(int64_t(state.iterations()) * count * (cipher.size() + 4));
}

void BM_OpenSsl_Aes128Cbc_SmallBodies(benchmark::State& s) { openSslDecrypt(s, 100000, 60); }
void BM_OpenSsl_Aes128Cbc_LargeBodies(benchmark::State& s) { openSslDecrypt(s, 1000, 32 * 1024 - 20); }

}

BENCHMARK(BM_Mode1_SmallFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode1_LargeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode2_SmallFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode2_LargeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSsl_Aes128Cbc_SmallBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSsl_Aes128Cbc_LargeBodies)->Unit(benchmark::kMillisecond);
