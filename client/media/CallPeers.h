#pragma once
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>

class QLabel;
class QProgressBar;
class TVideoImage;
class QSlider;
class QToolButton;
class QWidget;

// One call peer: a user this client is in a one-to-one call with. The slot index (0..31) is also
// the Tag of the peer's window and the slot of the call playback that plays the peer's voice.
struct sVoiceVideoRemoteUsers {
    QWidget* window = nullptr;          // the peer window; none while the slot is free
    TVideoImage* videoImage = nullptr;  // the peer's picture
    QWidget* levelPanel = nullptr;      // frame of the level gauge
    QProgressBar* levelGauge = nullptr; // level of the peer's voice, 0..128
    QSlider* volumeBar = nullptr;       // playback volume of the peer, 0..100
    QLabel* statisticsLabel = nullptr;
    QToolButton* acceptButton = nullptr;  // only while an incoming call rings
    bool inUse = false;
    // The peer's UDP address: 4 IPv4 bytes in text order, then the port (16-bit little-endian).
    // Empty for an outgoing call until it is answered.
    QByteArray address;
    QString name;
    QByteArray frameBuffer;  // the video frame being put together from pieces
    int32_t frameNumber = -1;
    int32_t framesReceived = 0;
    int32_t videoBytesReceived = 0;
    int32_t audioBytesReceived = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    // Width over height of the peer's frames as the picture last took it; 0 before the first.
    double frameAspect = 0;
    bool noSignalShown = true;
    uint32_t lastFrameTick = 0;
    uint32_t lastAudioTick = 0;
    QString audioInfo;
    bool endedRemotely = false;  // the call ends without a hang-up packet
    bool ringing = false;        // incoming call not yet noticed
    bool accepted = false;       // media may flow
    bool relay = false;          // media for this peer go through the server
    // Voice went to the peer on the path it takes now. Until it has, the next voice begins a new
    // encoder stream: a decoder that joins a stream in the middle can stay out of step with the
    // encoder for good, and a steady sound then comes out of it ever louder.
    bool voiceSent = false;
    uint32_t acceptTick = 0;     // while the relay fallback is pending; 0 otherwise
    QByteArray ownKey;           // the 4 bytes the peer puts into every datagram it sends here
    QByteArray peerKey;          // the 4 bytes this client puts into every datagram it sends there
    // The user was already told that the call has no sound on this machine.
    bool soundFailureShown = false;
};

// A peer that media go to: answered, with an address and a key to put into the datagrams.
inline bool CallPeerTakesMedia(const sVoiceVideoRemoteUsers& peer)
{
    return peer.inUse && peer.accepted && peer.address.size() == 6 && peer.peerKey.size() == 4;
}

// The shapes a peer's picture takes, width over height: from a phone held upright to three screens
// side by side, the range the remembered shape is read back in. Frames of any other shape come
// from no camera or screen (a frame of 1 x 4096 would make a picture 320 x 1,310,720): they are
// shown at the nearest bound, and their shape is never remembered.
inline constexpr double kNarrowestPeerAspect = 0.5;
inline constexpr double kWidestPeerAspect = 3.0;

// The shape a peer's picture takes for its frames of width x height, or for `fallback` while no
// frame size is known.
inline double ShownFrameAspect(int width, int height, double fallback)
{
    const double a = width > 0 && height > 0 ? double(width) / height : fallback;
    return std::clamp(a, kNarrowestPeerAspect, kWidestPeerAspect);
}

inline constexpr int kCallPeerCount = 32;
extern std::array<sVoiceVideoRemoteUsers, kCallPeerCount> CallPeers;
