#pragma once
#include <QByteArray>
#include <array>
#include <cstdint>

struct SpeexBits;

// Voice travels as a Speex frame sequence: for each encoded frame a 32-bit little-endian byte
// count n and then n bytes of Speex bit stream, nothing before the first frame or after the last.
// Every frame is 640 samples of 16-bit mono PCM (the ultra-wideband mode).

// The largest PCM byte count a received voice buffer may announce or decode to.
inline constexpr int kMaxVoicePcmBytes = 1000000;
// Samples per frame of the ultra-wideband mode, the only frame size a received sequence may use.
inline constexpr int kSpeexUwbFrameSize = 640;

// Speex encoder in the ultra-wideband mode.
class hvSpeexEnc {
public:
    hvSpeexEnc();
    ~hvSpeexEnc();
    hvSpeexEnc(const hvSpeexEnc&) = delete;
    hvSpeexEnc& operator=(const hvSpeexEnc&) = delete;

    void Init();
    // Keeps an encoder already open with this rate and quality; otherwise opens a new one.
    void Open(int sampleRate, int quality);
    void Close();
    // Samples per frame: the open encoder's, or that of one opened for the question and closed.
    int GetFrameSize(int sampleRate, int quality);
    // Encodes the whole frames of 16-bit little-endian mono PCM into a frame sequence in out
    // (replacing what it held); samples after the last whole frame are left out, and an odd byte
    // count gives an empty sequence.
    void Encode(const QByteArray& pcm, QByteArray& out, int quality, int sampleRate);

    bool IsOpen() const { return open_; }
    int SampleRate() const { return sampleRate_; }
    int Quality() const { return quality_; }
    int FrameSize() const { return frameSize_; }

private:
    int sampleRate_ = 0;
    int quality_ = 0;
    bool open_ = false;
    int frameSize_ = 0;
    void* state_ = nullptr;
    SpeexBits* bits_ = nullptr;
};

// Speex decoder in the ultra-wideband mode, perceptual enhancement off.
class hvSpeexDec {
public:
    hvSpeexDec();
    ~hvSpeexDec();
    hvSpeexDec(const hvSpeexDec&) = delete;
    hvSpeexDec& operator=(const hvSpeexDec&) = delete;

    void Init();
    void Open(int frameSize);
    void Close();
    // Decodes a received frame sequence into 16-bit PCM in out. The input comes from the network
    // and is checked before anything is decoded: the frame size must be the mode's 640 samples,
    // every record must be non-empty and lie wholly inside the input, and the decoded length
    // may not pass maxPcmBytes (the PCM byte count the sender announced, itself at most
    // kMaxVoicePcmBytes). Input that breaks any of these is refused whole: false, out empty.
    // An empty sequence decodes to empty output.
    bool Decode(QByteArrayView in, QByteArray& out, int frameSize, int maxPcmBytes);

    bool IsOpen() const { return open_; }
    int FrameSize() const { return frameSize_; }

private:
    int frameSize_ = 0;
    bool open_ = false;
    void* state_ = nullptr;
    SpeexBits* bits_ = nullptr;
};

// One decoder for each talker, by the talker's slot: a decoder's state follows the one stream it
// decodes, and two streams through one decoder garble both. Call peer i decodes in slot i; a
// conference's speakers get a set of their own.
class hvSpeexDecoders {
public:
    static constexpr int kTalkerCount = 32;
    // As hvSpeexDec::Decode with the talker's own decoder; false for a slot outside the set.
    bool Decode(int talker, QByteArrayView in, QByteArray& out, int frameSize, int maxPcmBytes);
    // The talker's stream ended (or begins anew): his next chunk starts a fresh decoder.
    void Close(int talker);
    void CloseAll();
    bool IsOpen(int talker) const;

private:
    static bool valid(int talker) { return talker >= 0 && talker < kTalkerCount; }
    std::array<hvSpeexDec, kTalkerCount> decoders_;
};
