#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The conference's packets. The client sends command 198 and the server answers with command 99;
// both carry a sub-kind byte first. All integers are little-endian; W8 is a UTF-16 string after a
// one-byte count of code units, A8 and A24 byte strings after a one- and a three-byte length.
namespace confwire {

// Sub-kinds of client packet 198 and of server command 99.
enum SubKind : quint8 {
    kSettings = 0,        // server only: the conference settings record
    kParticipantPicture = 1,
    kSpeakerPicture = 2,
    kTribune = 3,
    kParticipant = 4,     // client: join or leave; server: a participant joined or left
    kAudio = 5,
    kRemoved = 6,         // server only
    kNotice = 7,          // server only
};

// [3][W8 channel][state]: the speak button takes (1) or gives up (0) the tribune.
QByteArray BuildSpeak(const QString& channel, bool take);
// [3][W8 channel][0 release, 1 invite][W8 user]: tribune management of another user.
QByteArray BuildTribuneManagement(const QString& channel, bool invite, const QString& user);
// [4][W8 channel][joined]: joins (1) or leaves (0) the conference of a channel.
QByteArray BuildJoin(const QString& channel, bool joined);
// [1][A24 JPEG]: the own participant picture; an empty JPEG tells that there is no camera.
QByteArray BuildParticipantPicture(const QByteArray& jpeg);
// [2][W8 channel][A24 JPEG][A8 cursor][desktop byte]: the speaker picture of a channel.
QByteArray BuildSpeakerPicture(const QString& channel, const QByteArray& jpeg, const QByteArray& cursor, bool desktop);
// The cancellation keys under which pictures wait in the send buffer: [1] for the participant
// picture, [2][W8 channel] for a channel's speaker picture.
QByteArray ParticipantPictureKey();
QByteArray SpeakerPictureKey(const QString& channel);
// [5][A24 record]: one conference audio record. Its cancellation key is the single byte 5.
QByteArray BuildAudio(const QByteArray& record);
QByteArray AudioKey();

// The cursor field of a desktop picture: x then y as 8-byte doubles, fractions of the screen's
// width and height; empty when either is negative.
QByteArray BuildCursor(double x, double y);
// Reads a cursor field back; false (and nothing set) unless it holds exactly two doubles, both
// finite and within 0..1.
bool ReadCursor(const QByteArray& field, double& x, double& y);

// The conference audio record.
inline constexpr quint8 kAudioPcm = 0;
inline constexpr quint8 kAudioSpeex = 1;
// The sender's rate; a record may carry any rate within 1..kMaxAudioRate.
inline constexpr int kAudioRate = 32000;
inline constexpr int kMaxAudioRate = 44800;
inline constexpr int kMaxPcmDurationMs = 2000;
// The most PCM one record may stand for, raw or decoded: two seconds at the highest rate, 16 bits.
// A Speex record announces its decoded size itself, and the receiver sizes the speaker's playback
// halves by it; a larger announcement is refused rather than allocated.
inline constexpr int kMaxRecordPcmBytes = kMaxPcmDurationMs * kMaxAudioRate * 2 / 1000;

// Kind 0: [0][u24 rate 32000][u16 duration ms][A24 PCM]; the duration is the PCM's, in whole ms.
QByteArray BuildPcmRecord(const QByteArray& pcm);
// Kind 1: [1][u24 rate 32000][i32 PCM byte count][i32 frame size][A24 Speex frame sequence].
QByteArray BuildSpeexRecord(qint32 pcmBytes, qint32 frameSize, const QByteArray& frames);

// A received record as the receiver checks it.
struct AudioRecord {
    bool valid = false;
    quint8 kind = 0;
    int sampleRate = 0;
    int durationMs = 0;    // kind 0
    int halfBytes = 0;     // PCM bytes one playback half holds: the duration's (kind 0) or the count (kind 1)
    qint32 frameSize = 0;  // kind 1 (the decoder checks it)
    QByteArray data;       // the PCM (kind 0) or the Speex frame sequence (kind 1)
};
// Valid only with a known kind, a rate within 1..kMaxAudioRate, for kind 0 a duration within
// 1..kMaxPcmDurationMs, and a half of 1..kMaxRecordPcmBytes bytes that is a whole number of
// 16-bit samples.
AudioRecord ParseAudioRecord(const QByteArray& record);

// The largest side of a conference picture, received or made here: a received picture whose header
// names more is refused before any pixel memory is taken, and the sizes the server's settings give
// the tiles and the speaker picture are held to it.
inline constexpr int kMaxPictureSide = 4096;

// Markers of pictures in flight, as the display pipeline keeps them.
QByteArray TileMarker(const QString& user);                                    // [1][W8 user]
QByteArray SpeakerMarker(const QString& channel, const QString& user);         // [2][W8 channel][W8 user]
QByteArray ScaleMarker(const QString& channel, const QString& user);           // [20][W8 channel][W8 user]
inline constexpr quint8 kMarkerTile = 1;
inline constexpr quint8 kMarkerSpeaker = 2;
inline constexpr quint8 kMarkerScale = 20;

}  // namespace confwire
