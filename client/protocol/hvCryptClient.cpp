/*
 * Scrambles, encrypts and decrypts message bodies according to the current mode. In mode 1 the
 * bytes are XORed with a precomputed position table and one value per body, taken from the length
 * and, for outgoing bodies, also from a counter. For mode 2, BeginKeyExchange must first succeed
 * and yield the public key, then ImportSessionKey unwraps the session key with the matching
 * private key, and the caller switches over with SetMode. Reset releases the keys and returns to
 * mode 1.
 */
#include "client/protocol/hvCryptClient.h"

#include "platform/CryptoApi.h"

#include <array>
#include <cstring>

// CryptClient is built with the other support objects of the main form, in their fixed order
// (client/parts/SupportObjects.h).

namespace {

// The position values repeat with the period of their modulus, so both sides keep them in a
// table many periods long and combine whole blocks at once (word-wide XOR the compiler turns
// into vector code).
template <int Multiplier, int Modulus, int Offset>
struct PositionTable {
    static constexpr int Periods = 64;
    static constexpr int Size = Modulus * Periods;
    std::array<quint8, Size> bytes{};
    PositionTable()
    {
        // The sum may pass 255 and wraps when narrowed: in the incoming table a remainder of 252
        // plus 7 gives 259, stored as 3.
        for (int i = 0; i < Size; ++i)
            bytes[size_t(i)] = quint8(((i * Multiplier) % Modulus) + Offset);
    }
};

const PositionTable<31, 253, 7>& incomingTable()
{
    static const PositionTable<31, 253, 7> table;
    return table;
}
const PositionTable<29, 247, 3>& outgoingTable()
{
    static const PositionTable<29, 247, 3> table;
    return table;
}

template <typename Table>
void xorWithKeystream(const char* source, int length, quint8 frameValue, const Table& table, char* target)
{
    const auto* s = reinterpret_cast<const quint8*>(source);
    auto* p = reinterpret_cast<quint8*>(target);
    const quint8* t = table.bytes.data();
    while (length > 0) {
        // Every chunk starts at table index 0 again, which continues the pattern only because Size
        // is a whole number of periods: 253 * 64 = 16192 for incoming bodies.
        int chunk = length < Table::Size ? length : Table::Size;
        int i = 0;
        // Eight bytes at a time; the compiler widens this further.
        const quint64 frameWord = 0x0101010101010101ULL * frameValue;
        for (; i + 8 <= chunk; i += 8) {
            quint64 a, b;
            // Each word is read in full before it is written back, so source and target may be the
            // same buffer; memcpy allows any alignment.
            std::memcpy(&a, s + i, 8);
            std::memcpy(&b, t + i, 8);
            a ^= b ^ frameWord;
            std::memcpy(p + i, &a, 8);
        }
        for (; i < chunk; ++i)
            p[i] = quint8(s[i] ^ t[i] ^ frameValue);
        s += chunk;
        p += chunk;
        length -= chunk;
    }
}

}

void hvCryptClient::Init()
{
    mode = 1;
    outgoingCounter = 0;
    keyExchangeDisabled = 0;
}

void hvCryptClient::Cleanup() { Reset(); }

// The keys go before the provider they belong to. Unlike Init, this leaves keyExchangeDisabled
// alone, so a disabled exchange stays disabled.
void hvCryptClient::Reset()
{
    mode = 1;
    outgoingCounter = 0;
    if (sessionKey)
        CryptDestroyKey(sessionKey);
    if (exchangeKey)
        CryptDestroyKey(exchangeKey);
    if (provider)
        CryptReleaseContext(provider, 0);
    sessionKey = exchangeKey = provider = 0;
}

int hvCryptClient::BeginKeyExchange(QByteArray& publicKeyBlob)
{
    // Resetting before the check means that even a refused exchange leaves the client in mode 1
    // with no keys.
    Reset();
    if (keyExchangeDisabled)
        return 50;
    const QByteArray name = KeyContainerName;
    // An existing container of that name is opened; a new one is created only when that fails.
    if (!CryptAcquireContextA(&provider, name.constData(), nullptr, PROV_RSA_AES, 0)
        && !CryptAcquireContextA(&provider, name.constData(), nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET)) {
        provider = 0;
        return 1;
    }
    if (!CryptGenKey(provider, AT_KEYEXCHANGE, 0, &exchangeKey)) {
        Reset();
        return 2;
    }
    quint32 size = 0;
    if (!CryptExportKey(exchangeKey, 0, PUBLICKEYBLOB, 0, nullptr, &size)) {
        Reset();
        return 3;
    }
    publicKeyBlob.resize(int(size));
    if (!CryptExportKey(exchangeKey, 0, PUBLICKEYBLOB, 0, reinterpret_cast<quint8*>(publicKeyBlob.data()), &size)) {
        publicKeyBlob.clear();
        Reset();
        return 4;
    }
    publicKeyBlob.resize(int(size));
    return 0;
}

// Needs the provider and exchange key left by a successful BeginKeyExchange. The mode is not
// touched, so the new key is used only once mode 2 is set.
int hvCryptClient::ImportSessionKey(const QByteArray& sessionKeyBlob)
{
    if (sessionKey) {
        CryptDestroyKey(sessionKey);
        sessionKey = 0;
    }
    if (!CryptImportKey(provider, reinterpret_cast<const quint8*>(sessionKeyBlob.constData()),
                        quint32(sessionKeyBlob.size()), exchangeKey, 0, &sessionKey)) {
        sessionKey = 0;
        return 5;
    }
    return 0;
}

void hvCryptClient::UnscrambleIncoming(char* data, int length)
{
    // Length 300 gives 300 % 251 + 17 = 66; length 250 gives 267, which narrows to 11.
    const quint8 frameValue = quint8((length % 251) + 17);
    xorWithKeystream(data, length, frameValue, incomingTable(), data);
}

void hvCryptClient::UnscrambleIncomingTo(const char* data, int length, char* out)
{
    const quint8 frameValue = quint8((length % 251) + 17);
    xorWithKeystream(data, length, frameValue, incomingTable(), out);
}

void hvCryptClient::ScrambleOutgoing(char* data, int length, int counter)
{
    // Counter 100 and length 300 give 100 ^ 72 = 44.
    const quint8 frameValue = quint8((((counter * 13) % 241) + 5) ^ ((length % 239) + 11));
    xorWithKeystream(data, length, frameValue, outgoingTable(), data);
}

int hvCryptClient::NextCounter(int counter)
{
    ++counter;
    // The count goes from 60000 back to 3, so 0, 1 and 2 do not come round again until the counter
    // is reset.
    return counter > 60000 ? 3 : counter;
}

int hvCryptClient::DecryptInPlace(char* data, int& length)
{
    if (mode == 1) {
        if (length < ScramblerSizeLimit)
            UnscrambleIncoming(data, length);
        return 0;
    }
    if (mode == 2) {
        quint32 n = quint32(length);
        // The final flag is set because each body is a complete message with its own padding; n
        // comes back as the plain length.
        if (!CryptDecrypt(sessionKey, 0, true, 0, reinterpret_cast<quint8*>(data), &n))
            return 6;
        length = int(n);
    }
    return 0;
}

int hvCryptClient::DecryptTo(const char* data, int length, QByteArray& body)
{
    // The body is resized, not replaced: a caller that hands the same array frame after frame
    // decrypts into storage it already has.
    if (mode == 1 && length < ScramblerSizeLimit) {
        body.resize(length);
        UnscrambleIncomingTo(data, length, body.data());
        return 0;
    }
    if (mode == 2) {
        body.resize(length + 16);
        quint32 n = 0;
        if (!hvCryptDecryptTo(sessionKey, reinterpret_cast<const quint8*>(data), quint32(length),
                              reinterpret_cast<quint8*>(body.data()), &n)) {
            body.clear();
            return 6;
        }
        body.resize(int(n));
        return 0;
    }
    // Reached by mode 1 bodies of 40000 bytes or more and by modes other than 1 and 2: the bytes
    // are copied as they are.
    body.resize(length);
    if (length > 0)
        std::memcpy(body.data(), data, size_t(length));
    return 0;
}

int hvCryptClient::Decrypt(QByteArray& body)
{
    int length = int(body.size());
    int rc = DecryptInPlace(body.data(), length);
    if (rc == 0 && length != body.size())
        body.truncate(length);
    return rc;
}

int hvCryptClient::Encrypt(QByteArray& body) { return EncryptFrom(body, 0); }

int hvCryptClient::EncryptFrom(QByteArray& frame, qsizetype from)
{
    if (from < 0 || from > frame.size())
        return 7;
    const int length = int(frame.size() - from);
    if (mode == 1) {
        if (length < ScramblerSizeLimit) {
            ScrambleOutgoing(frame.data() + from, length, outgoingCounter);
            // The counter moves only for a scrambled body, an empty one included; a body at or
            // over the size limit leaves it alone.
            outgoingCounter = NextCounter(outgoingCounter);
        }
        return 0;
    }
    if (mode == 2) {
        quint32 plain = quint32(length);
        quint32 size = plain;
        // The null buffer makes this a size query: with 16-byte blocks, 32 plain bytes need 48.
        // The frame has to grow to that size before it is encrypted in place.
        if (!CryptEncrypt(sessionKey, 0, true, 0, nullptr, &size, 0))
            return 7;
        frame.resize(from + qsizetype(size));
        quint32 n = plain;
        if (!CryptEncrypt(sessionKey, 0, true, 0, reinterpret_cast<quint8*>(frame.data() + from), &n, size))
            return 8;
        frame.resize(from + qsizetype(n));
    }
    return 0;
}
