#pragma once
#include <QByteArray>
#include <QtGlobal>

// The transport cipher of the server connection. Mode 1 is the built-in keyless scrambler every
// connection starts with; mode 2 encrypts with a session key that the server wraps for our RSA
// exchange key; any other mode lets bodies pass unchanged. Error codes: 0 success, 1 container,
// 2 key generation, 3 and 4 key export, 5 session-key import, 6 decrypt, 7 and 8 encrypt, 50 key
// exchange disabled for this run.
class hvCryptClient {
public:
    // Bodies this long or longer are never scrambled in mode 1.
    static constexpr int ScramblerSizeLimit = 40000;

    hvCryptClient() { Init(); }
    ~hvCryptClient() { Cleanup(); }
    hvCryptClient(const hvCryptClient&) = delete;
    hvCryptClient& operator=(const hvCryptClient&) = delete;

    void Init();
    void Cleanup();
    // Mode 1, counter 0, every key and the container released.
    void Reset();
    int BeginKeyExchange(QByteArray& publicKeyBlob);
    int ImportSessionKey(const QByteArray& sessionKeyBlob);
    int Decrypt(QByteArray& body);
    int Encrypt(QByteArray& body);
    // The same for the body that starts at that offset of a frame; the frame grows by the mode 2
    // padding, within its capacity when the caller reserved room for it.
    int EncryptFrom(QByteArray& frame, qsizetype from);
    // The same on raw memory, for the receive path that decrypts inside its buffer; the length
    // may shrink (mode 2 padding).
    int DecryptInPlace(char* data, int& length);
    // Decrypts length bytes at data into body (which is replaced), in one pass over the bytes.
    int DecryptTo(const char* data, int length, QByteArray& body);

    int Mode() const { return mode; }
    void SetMode(int m) { mode = m; }
    int OutgoingCounter() const { return outgoingCounter; }
    bool KeyExchangeDisabled() const { return keyExchangeDisabled != 0; }
    void DisableKeyExchange() { keyExchangeDisabled = 1; }
    QByteArray KeyContainerName;

    // The scrambler itself, exposed for the tests and the benchmark. Incoming bodies depend on
    // their length only; outgoing bodies on their length and the counter.
    static void UnscrambleIncoming(char* data, int length);
    static void UnscrambleIncomingTo(const char* data, int length, char* out);
    static void ScrambleOutgoing(char* data, int length, int counter);
    // The counter after one more scrambled outgoing body.
    static int NextCounter(int counter);

private:
    int outgoingCounter = 0;
    quint8 keyExchangeDisabled = 0;
    int mode = 1;
    quintptr provider = 0;
    quintptr exchangeKey = 0;
    quintptr sessionKey = 0;
};

extern hvCryptClient CryptClient;
