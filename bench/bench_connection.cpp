// The receive path of the server connection: cutting, decrypting and dispatching frames that
// arrived in one read. Dispatch goes to a command code nobody handles, so what is measured is the
// connection's own work. Mode 2 is compared with OpenSSL's AES-128-CBC on the same bodies.
#include "client/mainform/TfChatClient.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/protocol/hvCryptClient.h"
#include "tests/support/TestPeer.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include "client/protocol/ConnectionPart.h"

namespace {

TfChatClient& mainForm()
{
    // The form lives until the process ends: tearing it down in the exit handlers would run after
    // the benchmark main's QApplication is gone.
    static TfChatClient* form = nullptr;
    if (!form) {
        form = new TfChatClient();
        form->connectionPart().Connected = true;
    }
    return *form;
}

const QByteArray sessionKey = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

void useMode(int mode)
{
    mainForm();
    if (mode == 2) {
        static bool imported = false;
        if (!imported || CryptClient.Mode() != 2) {
            QByteArray blob;
            CryptClient.BeginKeyExchange(blob);
            CryptClient.ImportSessionKey(TestPeer::WrapSessionKey(blob, sessionKey, 0x660E));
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
    // The server's side comes from the in-tree test peer, written independently of the client.
    if (mode == 1)
        wire = TestPeer::ScrambleToClient(body);
    else
        wire = TestPeer::AesEncrypt(sessionKey, body);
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

// Bodies that reached the command table's handler for code 0 (which has none of its own).
int dispatchedBodies = 0;
void countBody(hvLinks&, hvDataGet&) { ++dispatchedBodies; }

void parse(benchmark::State& state, int mode, int count, int bodySize)
{
    useMode(mode);
    TfChatClient& c = mainForm();
    const QByteArray stream = makeStream(mode, count, bodySize);
    dispatchedBodies = 0;
    const ServerCommandHandler own = ReplaceServerCommandHandler(0, countBody);
    for (auto _ : state) {
        c.connectionPart().ReceiveBuffer = stream;
        c.connectionPart().ParseIncomingFrames();
        benchmark::DoNotOptimize(dispatchedBodies);
    }
    ReplaceServerCommandHandler(0, own);
    if (dispatchedBodies != count * int(state.iterations()))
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
    const QByteArray cipher = TestPeer::AesEncrypt(sessionKey, QByteArray(bodySize, '\x5A'));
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

// OpenSSL's AES-128-CBC over the very bodies the mode-2 frames carry, where they lie in the same
// stream, each into one reused buffer: the same bytes read from the same memory as the connection
// reads them. The loop above decrypts one body again and again, which stays in the processor's
// cache however many bodies it stands for; a stream of a thousand 32 KB frames does not.
void openSslDecryptStream(benchmark::State& state, int count, int bodySize)
{
    const QByteArray stream = makeStream(2, count, bodySize);
    const int frameSize = int(stream.size()) / count;
    const int cipherSize = frameSize - 4;
    QByteArray buffer(cipherSize + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char iv[16] = {};
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(sessionKey.constData()), iv);
    int plain = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const auto* body = reinterpret_cast<const unsigned char*>(stream.constData()) + qsizetype(i) * frameSize + 4;
            int n = 0, m = 0;
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(buffer.data()), &n, body, cipherSize);
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(buffer.data()) + n, &m);
            plain = n + m;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    if (plain != bodySize)
        state.SkipWithError("the bodies did not decrypt");
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

void BM_OpenSsl_Aes128Cbc_SmallFrameStream(benchmark::State& s) { openSslDecryptStream(s, 100000, 60); }
void BM_OpenSsl_Aes128Cbc_LargeFrameStream(benchmark::State& s) { openSslDecryptStream(s, 1000, 32 * 1024 - 20); }

}

BENCHMARK(BM_Mode1_SmallFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode1_LargeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode2_SmallFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mode2_LargeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSsl_Aes128Cbc_SmallBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSsl_Aes128Cbc_LargeBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSsl_Aes128Cbc_SmallFrameStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSsl_Aes128Cbc_LargeFrameStream)->Unit(benchmark::kMillisecond);
