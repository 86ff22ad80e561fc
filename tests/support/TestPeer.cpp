/*
 * Plays the server's end of a client connection on loopback. Arriving bytes gather in inbound, are
 * cut into frames, decoded by the current mode and recorded in frames, which TakePacket and
 * WaitForFrames search while they turn the event loop. Outgoing commands are encoded by mode,
 * given a four-byte header and written. Both directions share mode and sessionKey, which
 * SendCipherMode changes after announcing them; counter belongs to the incoming direction alone. A
 * new connection replaces the one before and starts in mode 1 with counter 0.
 */
#include "tests/support/TestPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>

namespace testpeer {

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        // The condition is asked once more at the deadline. With a timeout of 0 no events are
        // processed, and the answer is simply what holds now.
        if (timer.elapsed() >= timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        if (!cond())
            QThread::usleep(200);
    }
    return true;
}

void PumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // At least one turn, also when a loaded machine let the whole time pass before the first:
    // what is already queued always arrives.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        QThread::usleep(200);
    } while (timer.elapsed() < ms);
}

}

namespace {
// The caller makes sure that four bytes exist from at on. The quint8 casts keep bytes above 0x7F
// from being sign-extended: 00 A4 00 00 reads as 0xA400.
quint32 le32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
void putLe32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
}

TestPeer::TestPeer() : server(new QTcpServer(this)) {}

TestPeer::~TestPeer()
{
    if (client)
        client->abort();
}

bool TestPeer::Listen()
{
    // Port 0 lets the system choose a free port, which Port() then reports.
    if (!server->listen(QHostAddress::LocalHost, 0))
        return false;
    connect(server, &QTcpServer::newConnection, this, &TestPeer::onNewConnection);
    return true;
}

bool TestPeer::Listen(quint16 port)
{
    if (!server->listen(QHostAddress::LocalHost, port))
        return false;
    connect(server, &QTcpServer::newConnection, this, &TestPeer::onNewConnection);
    return true;
}

quint16 TestPeer::Port() const { return server->serverPort(); }
QString TestPeer::Address() const { return QStringLiteral("127.0.0.1:%1").arg(Port()); }
// Ends only the listening; a client already connected stays connected.
void TestPeer::StopListening() { server->close(); }

bool TestPeer::HasClient() const { return client && client->state() == QAbstractSocket::ConnectedState; }

bool TestPeer::WaitForClient(int timeoutMs)
{
    return testpeer::PumpUntil([this] { return HasClient(); }, timeoutMs);
}

bool TestPeer::WaitForDisconnect(int timeoutMs)
{
    return testpeer::PumpUntil([this] { return !HasClient(); }, timeoutMs);
}

// frames and taken are left alone, so packets of an earlier connection can still be taken until
// ClearFrames().
void TestPeer::resetConnectionState()
{
    inbound.clear();
    mode = 1;
    counter = 0;
    sessionKey.clear();
    fault.clear();
    hello = PeerHello();
}

void TestPeer::onNewConnection()
{
    while (QTcpSocket* s = server->nextPendingConnection()) {
        if (client) {
            // Signals are cut before the abort, so that the old socket cannot call back into the
            // state of the new connection. deleteLater leaves the object alive for handlers of it
            // that are still on the stack.
            client->disconnect(this);
            client->abort();
            client->deleteLater();
        }
        client = s;
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        readingStopped = false;
        ++connections;
        resetConnectionState();
        connect(client, &QTcpSocket::readyRead, this, &TestPeer::onReadyRead);
    }
}

void TestPeer::DropClient()
{
    if (client) {
        client->disconnect(this);
        client->disconnectFromHost();
        client->abort();
        client->deleteLater();
        // Null tells code further up the stack, such as processInbound or a split write under way,
        // that the connection is gone.
        client = nullptr;
    }
}

void TestPeer::writeToClient(const QByteArray& bytes)
{
    // client is passed by reference to the member itself, so the split write sees it change when
    // the event loop drops the client.
    testpeer::WriteToSocket(client, bytes, SplitWrites, 1);
}

void TestPeer::SendRaw(const QByteArray& bytes) { writeToClient(bytes); }

void TestPeer::SendCommand(int command, const QByteArray& payload)
{
    QByteArray body;
    body.append(char(command & 0xFF));
    body.append(payload);
    if (mode == 1) {
        // In mode 1 a body of 40000 bytes or more goes out unscrambled; handleFrame applies the
        // same limit to incoming ones.
        if (body.size() < 40000)
            body = ScrambleToClient(body);
    } else if (mode == 2) {
        body = AesEncrypt(sessionKey, body);
    }
    // The length is that of the encoded body, low byte first. Command 8 with a one-byte payload
    // has a body of 2 bytes: the header is D6 02 00 00 in mode 1, and D6 10 00 00 in mode 2, where
    // padding makes it 16.
    QByteArray frame;
    frame.append(char(0xD6));
    frame.append(char(body.size() & 0xFF));
    frame.append(char((body.size() >> 8) & 0xFF));
    frame.append(char((body.size() >> 16) & 0xFF));
    frame.append(body);
    writeToClient(frame);
}

void TestPeer::SendCipherMode(int newMode)
{
    QByteArray payload;
    payload.append(char(newMode));
    QByteArray key;
    if (newMode == 2) {
        key = QByteArray(16, '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 16);
        // 268 bytes is what WrapSessionKey gives for a 2048-bit key: 12 bytes of header and 256 of
        // wrapped key. The size fits, but the contents do not.
        QByteArray blob = CorruptSessionKey ? QByteArray(268, '\x5A')
                                            : WrapSessionKey(hello.publicKey, key, SessionAlgorithm);
        payload.append(char(blob.size() & 0xFF));
        payload.append(char((blob.size() >> 8) & 0xFF));
        payload.append(blob);
    }
    // Sent while mode still has its old value, so the announcement itself is encoded the old way.
    SendCommand(8, payload);
    // The client reads command 8 before it sends anything further, so both directions change
    // from here on.
    mode = newMode;
    // Stored only after the send: if mode 2 was already on, command 8 had to go out under the
    // previous key.
    if (newMode == 2)
        sessionKey = key;
}

void TestPeer::StopReading()
{
    readingStopped = true;
    if (client)
        client->setReadBufferSize(4096);
}

void TestPeer::onReadyRead()
{
    if (readingStopped)
        return;
    // A handler may answer with a split write, which runs the event loop; the guard keeps a second
    // readyRead from parsing inbound in the middle of that.
    readGuard.Run(client, [this] { processInbound(); });
}

void TestPeer::processInbound()
{
    if (!client)
        return;
    inbound.append(client->readAll());
    while (inbound.size() >= 4) {
        const quint8 type = quint8(inbound[0]);
        const int length = quint8(inbound[1]) | quint8(inbound[2]) << 8 | quint8(inbound[3]) << 16;
        if (type != 0xD6 && type != 0xD5 && type != 0xD7) {
            fault = QStringLiteral("bad frame type %1").arg(type);
            DropClient();
            return;
        }
        // Types 0xD5 and 0xD7 consist of the header alone.
        if (type != 0xD6 && length != 0) {
            fault = QStringLiteral("frame type %1 with a body").arg(type);
            DropClient();
            return;
        }
        if (inbound.size() < 4 + length)
            return;
        if (KeepLargePayloadsOnly && type == 0xD6 && (mode == 1 || mode == 2) && length >= 40000) {
            QByteArray frame;
            // When the buffer holds just this frame it is moved out without copying the large
            // body, and inbound gets a fresh value in place of the moved-from one.
            if (inbound.size() == 4 + length) {
                frame = std::move(inbound);
                inbound = QByteArray();
            } else {
                frame = inbound.left(4 + length);
                inbound.remove(0, 4 + length);
            }
            handleLargeFrame(std::move(frame));
            if (!client)
                return;
            continue;
        }
        const QByteArray wire = inbound.mid(4, length);
        // Taken out before handling, because a handler may run the event loop, and a connection
        // accepted there clears inbound.
        inbound.remove(0, 4 + length);
        handleFrame(type, wire);
        if (!client)
            return;
    }
}

void TestPeer::handleFrame(quint8 type, const QByteArray& wire)
{
    PeerFrame f;
    f.type = type;
    f.wireBody = wire;
    // Counter and mode are noted before decoding, as they were when the frame came.
    f.counterBefore = counter;
    f.modeAtArrival = mode;
    if (type == 0xD7) {
        // A void frame stands for a scrambled body that was cut out: the counter moves on.
        counter = NextCounter(counter);
    } else if (type == 0xD6) {
        QByteArray body = wire;
        if (mode == 1) {
            // A large body arrives plain and leaves the counter where it is. If the two sides
            // counted differently here, later bodies would be unscrambled with the wrong counter.
            if (body.size() < 40000) {
                body = UnscrambleFromClient(body, counter);
                counter = NextCounter(counter);
            }
        } else if (mode == 2) {
            bool ok = false;
            body = AesDecrypt(sessionKey, body, &ok);
            if (!ok) {
                fault = QStringLiteral("a body did not decrypt");
                // The frame is still recorded, with its wire bytes but no decoded body, before the
                // connection is dropped. taken grows with frames, since both use the same index.
                frames.append(f);
                taken.append(false);
                DropClient();
                return;
            }
        }
        f.body = body;
        // An empty body gets -1, which no command byte can equal.
        f.command = body.isEmpty() ? -1 : quint8(body[0]);
        f.payload = body.mid(1);
    }
    frameRecorded(f);
}

// Records a large frame with its payload only; body and wireBody stay unset. Decryption works
// inside the frame's own buffer, so no second copy of the body is made.
void TestPeer::handleLargeFrame(QByteArray frame)
{
    PeerFrame f;
    f.type = 0xD6;
    f.counterBefore = counter;
    f.modeAtArrival = mode;
    const int length = int(frame.size() - 4);
    bool ok = mode == 1 || (length > 0 && length % 16 == 0 && sessionKey.size() == 16);
    int n = mode == 1 ? length : 0, m = 0;
    if (ok && mode == 2) {
        unsigned char iv[16] = {};
        auto* data = reinterpret_cast<unsigned char*>(frame.data() + 4);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr,
                                reinterpret_cast<const unsigned char*>(sessionKey.constData()), iv) > 0
             && EVP_DecryptUpdate(ctx, data, &n, data, length) > 0 && EVP_DecryptFinal_ex(ctx, data + n, &m) > 0;
        EVP_CIPHER_CTX_free(ctx);
    }
    if (!ok || n + m < 1) {
        fault = QStringLiteral("a body did not decrypt");
        frames.append(f);
        taken.append(false);
        DropClient();
        return;
    }
    // The plain text starts behind the four header bytes. The command is read first, then header
    // and command are cut off as 5 bytes: 40000 encrypted bytes holding 39990 plain ones leave a
    // payload of 39989.
    f.command = quint8(frame[4]);
    frame.resize(4 + n + m);
    frame.remove(0, 5);
    f.payload = std::move(frame);
    frameRecorded(f);
}

void TestPeer::frameRecorded(PeerFrame& f)
{
    frames.append(f);
    taken.append(false);
    if (f.command == 244) {
        const QByteArray& p = f.payload;
        PeerHello h;
        if (p.size() >= 6) {
            h.build = quint8(p[0]) | quint8(p[1]) << 8;
            h.clientFlags = quint8(p[2]);
            h.helloFlags = quint8(p[3]);
            const int keyLength = quint8(p[4]) | quint8(p[5]) << 8;
            h.publicKey = p.mid(6, keyLength);
            // The key must fill the rest exactly: a 276-byte key makes a payload of 282 bytes.
            // mid() shortens a key that is cut off, and valid then stays false.
            h.valid = p.size() == 6 + keyLength;
        }
        hello = h;
        if (HelloReplyMode >= 0)
            SendCipherMode(HelloReplyMode);
    }
    // Called last, when the frame is recorded and any reply to command 244 has been sent, so a
    // callback that sends uses the new mode.
    if (OnFrame)
        OnFrame(f);
}

// Takes the oldest packet of this command not taken before. Others are passed over and stay
// available, so a test may take commands in another order than they came. A null out just marks
// the packet as taken.
bool TestPeer::TakePacket(int command, PeerFrame* out, int timeoutMs)
{
    int found = -1;
    testpeer::PumpUntil(
        [&] {
            for (int i = 0; i < frames.size(); ++i) {
                if (!taken[i] && frames[i].type == 0xD6 && frames[i].command == command) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (found < 0)
        return false;
    taken[found] = true;
    if (out)
        *out = frames[found];
    return true;
}

bool TestPeer::WaitForFrames(int count, int timeoutMs)
{
    // Counts everything recorded since the last ClearFrames(), including taken frames and those
    // without a body.
    return testpeer::PumpUntil([&] { return frames.size() >= count; }, timeoutMs);
}

int TestPeer::CountFrames(quint8 type) const
{
    return int(std::count_if(frames.begin(), frames.end(), [type](const PeerFrame& f) { return f.type == type; }));
}

void TestPeer::ClearFrames()
{
    frames.clear();
    taken.clear();
}

// XORs each byte with a mask made from the body's length and the byte's position. For a length of
// 2, frame is 19 and the positions give 7 and 38, so the masks are 0x14 and 0x35.
QByteArray TestPeer::ScrambleToClient(const QByteArray& body)
{
    QByteArray out = body;
    const unsigned L = unsigned(body.size());
    const unsigned frame = (L % 251) + 17;
    for (unsigned i = 0; i < L; ++i) {
        const unsigned position = ((i * 31) % 253) + 7;
        out[int(i)] = char(quint8(out[int(i)]) ^ quint8(frame ^ position));
    }
    return out;
}

QByteArray TestPeer::UnscrambleFromClient(const QByteArray& body, int c)
{
    QByteArray out = body;
    const unsigned L = unsigned(body.size());
    // This direction mixes in the counter as well. With counter 0 and length 2, frame is 5 ^ 13 =
    // 8, and the first mask is 8 ^ 3 = 0x0B.
    const unsigned frame = (((unsigned(c) * 13) % 241) + 5) ^ ((L % 239) + 11);
    for (unsigned i = 0; i < L; ++i) {
        const unsigned position = ((i * 29) % 247) + 3;
        out[int(i)] = char(quint8(out[int(i)]) ^ quint8(frame ^ position));
    }
    return out;
}

int TestPeer::NextCounter(int c)
{
    c += 1;
    // 60000 itself is still used and is followed by 3, so 0, 1 and 2 occur only at the start of a
    // connection.
    if (c > 60000)
        c = 3;
    return c;
}

QByteArray TestPeer::AesEncrypt(const QByteArray& key, const QByteArray& plain)
{
    if (key.size() != 16)
        return {};
    unsigned char iv[16] = {};
    // Padding adds 1 to 16 bytes, so a body of 16 becomes 32; the extra block leaves room for
    // that.
    QByteArray out(plain.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), iv);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + m);
    return out;
}

QByteArray TestPeer::AesDecrypt(const QByteArray& key, const QByteArray& cipher, bool* ok)
{
    *ok = false;
    // Padded output is always whole blocks and never empty. Failure is told through ok, since an
    // empty result can also be a valid empty text.
    if (key.size() != 16 || cipher.isEmpty() || cipher.size() % 16)
        return {};
    unsigned char iv[16] = {};
    QByteArray out(cipher.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    bool good = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), iv) > 0
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) > 0
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &m) > 0;
    EVP_CIPHER_CTX_free(ctx);
    if (!good)
        return {};
    out.resize(n + m);
    *ok = true;
    return out;
}

QByteArray TestPeer::WrapSessionKey(const QByteArray& blob, const QByteArray& key, quint32 algorithm)
{
    // PUBLICKEYBLOB: 06 02 0000, A400, "RSA1", bit length, exponent, modulus little-endian.
    if (blob.size() < 20 || quint8(blob[0]) != 0x06 || quint8(blob[1]) != 0x02 || le32(blob, 4) != 0xA400
        || blob.mid(8, 4) != "RSA1")
        return {};
    const quint32 bits = le32(blob, 12);
    const quint32 exponent = le32(blob, 16);
    // A 2048-bit key has 256 modulus bytes, so the whole blob must be 20 + 256 = 276 bytes.
    const int modulusBytes = int((bits + 7) / 8);
    if (blob.size() != 20 + modulusBytes)
        return {};
    QByteArray modulusBigEndian = blob.mid(20);
    // OpenSSL reads big numbers with the high byte first, the blob holds them low byte first.
    std::reverse(modulusBigEndian.begin(), modulusBigEndian.end());

    BIGNUM* n = BN_bin2bn(reinterpret_cast<const unsigned char*>(modulusBigEndian.constData()), modulusBytes, nullptr);
    BIGNUM* e = BN_new();
    BN_set_word(e, exponent);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pub = nullptr;
    EVP_PKEY_fromdata_init(fromData);
    EVP_PKEY_fromdata(fromData, &pub, EVP_PKEY_PUBLIC_KEY, params);
    QByteArray wrapped;
    if (pub) {
        EVP_PKEY_CTX* enc = EVP_PKEY_CTX_new(pub, nullptr);
        size_t outLength = 0;
        // The first encrypt call, with a null output, only asks how large the buffer must be.
        if (EVP_PKEY_encrypt_init(enc) > 0 && EVP_PKEY_CTX_set_rsa_padding(enc, RSA_PKCS1_PADDING) > 0
            && EVP_PKEY_encrypt(enc, nullptr, &outLength, reinterpret_cast<const unsigned char*>(key.constData()),
                                size_t(key.size())) > 0) {
            wrapped.resize(int(outLength));
            if (EVP_PKEY_encrypt(enc, reinterpret_cast<unsigned char*>(wrapped.data()), &outLength,
                                 reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size())) > 0)
                wrapped.resize(int(outLength));
            else
                wrapped.clear();
        }
        EVP_PKEY_CTX_free(enc);
        EVP_PKEY_free(pub);
    }
    EVP_PKEY_CTX_free(fromData);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(n);
    BN_free(e);
    if (wrapped.isEmpty())
        return {};
    // The wrapped key is turned back to low byte first, as the blob format has it.
    std::reverse(wrapped.begin(), wrapped.end());
    QByteArray out;
    out.append(char(0x01));
    out.append(char(0x02));
    out.append(2, '\0');
    putLe32(out, algorithm);
    putLe32(out, 0xA400);
    out.append(wrapped);
    return out;
}
