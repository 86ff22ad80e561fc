#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>

// The datagrams that carry a one-to-one call's media, directly over UDP or relayed by the server.
// All integers are little-endian. Every datagram starts with the media marker 18, the receiver's
// own 4-byte call key and the kind.
namespace callmedia {

inline constexpr char kMediaMarker = 18;
inline constexpr char kKindVideo = 10;
inline constexpr char kKindPcm = 11;
inline constexpr char kKindSpeex = 12;
inline constexpr char kRelaySubKind = 10;
// Video flags.
inline constexpr uint8_t kWholeFrame = 0x01;
inline constexpr uint8_t kLastPiece = 0x02;
inline constexpr uint8_t kDesktop = 0x04;
// Video frames are cut into pieces of this many bytes (the last one shorter).
inline constexpr int kVideoPieceBytes = 65000;
// The largest frame that travels in pieces (two of them); a larger one goes whole through the
// server. A frame put together from pieces never grows past it.
inline constexpr int kLargestPiecedFrame = 129000;

// Bytes of PCM lasting ms milliseconds, in integer arithmetic.
int PcmMsToBytes(int ms, int sampleRate, int bits);
// Length of one capture buffer: delay's PCM bytes rounded up to whole Speex frames of frameBytes.
int VoiceBufferBytes(int delayMs, int sampleRate, int bits, int frameBytes);

QByteArray BuildVideo(const QByteArray& key, uint8_t flags, int32_t frameNumber, int32_t offset, const QByteArray& jpeg);
QByteArray BuildPcmVoice(const QByteArray& key, int32_t sampleRate, int bits, int32_t durationMs, const QByteArray& pcm);
QByteArray BuildSpeexVoice(const QByteArray& key, int32_t sampleRate, int bits, int32_t pcmBytes, int32_t frameSize,
                           const QByteArray& frames);
// Writes a peer's 4-byte key into bytes 1..4 of a built datagram.
void WriteKey(QByteArray& datagram, const QByteArray& key);

struct RelayPeer {
    QString name;
    QByteArray key;
};
// The payload of client packet 214 that asks the server to relay a datagram to the listed peers:
// [10][A16 of ([count][per peer: W8 name, A8 key])][datagram]. Empty when the list cannot be
// written (no peers, more than 255, a name over 255 code units, a key over 255 bytes, or a list
// over 65535 bytes).
QByteArray BuildRelayRequest(const QList<RelayPeer>& peers, const QByteArray& datagram);

// A relayed datagram from the server (command 74 after its command byte):
// [10][W8 sender's name][A8 sender's IPv4, 4 bytes][datagram].
// The datagram is read where it lies. Given a view, the result views the caller's bytes, which
// must outlive it; given a byte array, the result shares it (held) and so keeps its views valid.
struct RelayedMedia {
    bool valid = false;
    QString sender;
    QByteArray senderIp;
    QByteArrayView datagram;
    QByteArray held;
};
RelayedMedia ParseRelayed(QByteArrayView payload);
RelayedMedia ParseRelayed(QByteArray payload);

// One received datagram read as the receiver checks it. Fields missing at the end of a short
// datagram read as 0. Voice whose rate (1..44800), bits (8..24) or duration (1..500 ms) or PCM
// byte count (1..1000000) is out of range is not accepted.
struct Datagram {
    bool valid = false;      // marker 18, a known kind and, for voice, every field in range
    QByteArray key;          // bytes 1..4
    char kind = 0;
    uint8_t flags = 0;       // video
    int32_t frameNumber = 0; // video
    int32_t offset = 0;      // video
    int32_t sampleRate = 0;  // voice
    int bits = 0;            // voice
    int32_t durationMs = 0;  // raw PCM voice
    int32_t pcmBytes = 0;    // Speex voice: what the frames decode to
    int32_t frameSize = 0;   // Speex voice (not checked here; the decoder checks it)
    int payloadBytes = 0;    // bytes after the kind byte
    QByteArrayView body;     // JPEG bytes, PCM or the Speex frame sequence, where they lie
    QByteArray held;         // the datagram, when it was given as a byte array
};
// Reads the datagram in place: body views its bytes. A view's bytes must outlive the result; a
// byte array is shared with the result (held), never copied.
Datagram Parse(QByteArrayView datagram);
Datagram Parse(QByteArray datagram);

}  // namespace callmedia
