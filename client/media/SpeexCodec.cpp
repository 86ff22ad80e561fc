/*
 * Turns 16-bit PCM into length-prefixed Speex records and back, one record for each frame. Encoder
 * and decoder open their library objects on first use and keep them between calls, because the
 * codec's state runs on from frame to frame; a change of parameters or a Close starts afresh.
 * Decoding makes two passes, the first checking every length and the second relying on that check.
 * The set of decoders only picks the talker's slot and passes the call on.
 */
#include "client/media/SpeexCodec.h"

#include "platform/SystemLibraries.h"

#include <speex/speex.h>

#include <cstring>
#include <vector>

namespace {

void putU32(QByteArray& out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                       static_cast<char>((v >> 24) & 0xFF)};
    out.append(b, 4);
}

// Reads through unsigned char so that bytes from 0x80 up are not sign-extended into the higher
// ones. A prefix with its top bit set comes out negative, which Decode refuses.
int32_t getI32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

}  // namespace

hvSpeexEnc::hvSpeexEnc() { Init(); }
hvSpeexEnc::~hvSpeexEnc() { Close(); }

// Resets the fields without freeing anything, so it may run only while closed: with open_ false,
// Close would no longer release the library's objects.
void hvSpeexEnc::Init()
{
    sampleRate_ = 0;
    quality_ = 0;
    frameSize_ = 0;
    open_ = false;
}

// Keeping a matching encoder is what lets a voice stream continue across Encode calls; any other
// rate or quality discards the state built up so far.
void hvSpeexEnc::Open(int sampleRate, int quality)
{
    if (open_) {
        if (sampleRate_ == sampleRate && quality_ == quality)
            return;
        Close();
    }
    open_ = true;
    sampleRate_ = sampleRate;
    quality_ = quality;
    state_ = HV_LAZY(SpeexLibrary, speex_encoder_init)(HV_LAZY(SpeexLibrary, speex_lib_get_mode)(SPEEX_MODEID_UWB));
    HV_LAZY(SpeexLibrary, speex_encoder_ctl)(state_, SPEEX_SET_SAMPLING_RATE, &sampleRate);
    HV_LAZY(SpeexLibrary, speex_encoder_ctl)(state_, SPEEX_SET_QUALITY, &quality);
    HV_LAZY(SpeexLibrary, speex_encoder_ctl)(state_, SPEEX_GET_FRAME_SIZE, &frameSize_);
    bits_ = new SpeexBits;
    HV_LAZY(SpeexLibrary, speex_bits_init)(bits_);
}

// Does nothing when closed, so the destructor and repeated calls need no check. Unlike the
// decoder's Close, it leaves frameSize_ at its last value.
void hvSpeexEnc::Close()
{
    if (!open_)
        return;
    open_ = false;
    sampleRate_ = 0;
    quality_ = 0;
    HV_LAZY(SpeexLibrary, speex_bits_destroy)(bits_);
    delete bits_;
    bits_ = nullptr;
    HV_LAZY(SpeexLibrary, speex_encoder_destroy)(state_);
    state_ = nullptr;
}

// While an encoder is open the arguments are ignored and it stays open.
int hvSpeexEnc::GetFrameSize(int sampleRate, int quality)
{
    if (open_)
        return frameSize_;
    Open(sampleRate, quality);
    const int size = frameSize_;
    Close();
    return size;
}

void hvSpeexEnc::Encode(const QByteArray& pcm, QByteArray& out, int quality, int sampleRate)
{
    Open(sampleRate, quality);
    out.clear();
    // The frame size is a divisor below, so zero must not get past this line.
    if (pcm.size() % 2 != 0 || frameSize_ <= 0)
        return;
    // With 640 samples a frame, 3000 bytes are 1500 samples: two frames are encoded and 220
    // samples left out.
    const qsizetype frames = (pcm.size() / 2) / frameSize_;
    std::vector<spx_int16_t> samples(frameSize_);
    std::vector<char> packed;
    const auto* bytes = reinterpret_cast<const unsigned char*>(pcm.constData());
    for (qsizetype f = 0; f < frames; ++f) {
        const unsigned char* src = bytes + f * frameSize_ * 2;
        for (int i = 0; i < frameSize_; ++i)
            samples[i] = static_cast<spx_int16_t>(static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8)));
        // Empties the bit buffer so that each record holds one frame; otherwise the earlier frames
        // would be written again with it.
        HV_LAZY(SpeexLibrary, speex_bits_reset)(bits_);
        HV_LAZY(SpeexLibrary, speex_encode_int)(state_, samples.data(), bits_);
        const int n = HV_LAZY(SpeexLibrary, speex_bits_nbytes)(bits_);
        packed.resize(static_cast<size_t>(n));
        const int written = HV_LAZY(SpeexLibrary, speex_bits_write)(bits_, packed.data(), n);
        putU32(out, static_cast<uint32_t>(written));
        out.append(packed.data(), written);
    }
}

hvSpeexDec::hvSpeexDec() { Init(); }
hvSpeexDec::~hvSpeexDec() { Close(); }

void hvSpeexDec::Init()
{
    frameSize_ = 0;
    open_ = false;
}

// The frame size is only recorded, not passed to the library, whose mode fixes the real one;
// Decode therefore checks it before calling.
void hvSpeexDec::Open(int frameSize)
{
    if (open_) {
        if (frameSize_ == frameSize)
            return;
        Close();
    }
    open_ = true;
    frameSize_ = frameSize;
    state_ = HV_LAZY(SpeexLibrary, speex_decoder_init)(HV_LAZY(SpeexLibrary, speex_lib_get_mode)(SPEEX_MODEID_UWB));
    int enhance = 0;
    HV_LAZY(SpeexLibrary, speex_decoder_ctl)(state_, SPEEX_SET_ENH, &enhance);
    bits_ = new SpeexBits;
    HV_LAZY(SpeexLibrary, speex_bits_init)(bits_);
}

void hvSpeexDec::Close()
{
    if (!open_)
        return;
    open_ = false;
    frameSize_ = 0;
    HV_LAZY(SpeexLibrary, speex_bits_destroy)(bits_);
    delete bits_;
    bits_ = nullptr;
    HV_LAZY(SpeexLibrary, speex_decoder_destroy)(state_);
    state_ = nullptr;
}

bool hvSpeexDec::Decode(QByteArrayView in, QByteArray& out, int frameSize, int maxPcmBytes)
{
    out.clear();
    // The decoder always writes one frame of the mode's size; any other announced size would
    // make it write past the room kept for a frame.
    if (frameSize != kSpeexUwbFrameSize || maxPcmBytes < 0 || maxPcmBytes > kMaxVoicePcmBytes)
        return false;
    const qsizetype frameBytes = static_cast<qsizetype>(frameSize) * 2;
    // Walk the records before decoding anything, so hostile input costs no decoder work.
    qsizetype records = 0;
    for (qsizetype at = 0; at < in.size();) {
        // A record needs its four length bytes before they can be read.
        if (in.size() - at < 4)
            return false;
        const int32_t n = getI32(in.constData() + at);
        // Comparing n with the bytes left avoids adding an unchecked length to the position.
        // Refusing zero also keeps empty records out of the count.
        if (n <= 0 || n > in.size() - at - 4)
            return false;
        at += 4 + n;
        ++records;
        // A frame is 1280 bytes, so a maxPcmBytes of 3000 admits two records (2560) and refuses at
        // the third (3840), without walking the rest.
        if (records * frameBytes > maxPcmBytes)
            return false;
    }
    // Opened only after the whole input has passed, so a refused chunk leaves the talker's decoder
    // state as it was.
    Open(frameSize);
    out.resize(records * frameBytes);
    std::vector<spx_int16_t> samples(frameSize);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    qsizetype at = 0;
    for (qsizetype r = 0; r < records; ++r) {
        // The first pass has proved that this prefix and its n bytes lie inside the input.
        const int32_t n = getI32(in.constData() + at);
        HV_LAZY(SpeexLibrary, speex_bits_read_from)(bits_, in.constData() + at + 4, n);
        // A corrupt record decodes to whatever the decoder makes of it, within its frame.
        if (HV_LAZY(SpeexLibrary, speex_decode_int)(state_, bits_, samples.data()) < 0)
            std::fill(samples.begin(), samples.end(), 0);
        for (int i = 0; i < frameSize; ++i) {
            // Made unsigned before splitting, low byte first: -2 becomes 0xFFFE and is stored as
            // FE FF.
            const auto u = static_cast<uint16_t>(samples[i]);
            dst[2 * i] = static_cast<unsigned char>(u & 0xFF);
            dst[2 * i + 1] = static_cast<unsigned char>(u >> 8);
        }
        dst += frameBytes;
        at += 4 + n;
    }
    return true;
}

bool hvSpeexDecoders::Decode(int talker, QByteArrayView in, QByteArray& out, int frameSize, int maxPcmBytes)
{
    if (!valid(talker)) {
        // Clears out as a refusal by the decoder itself does, so a caller sees the same result for
        // a bad slot.
        out.clear();
        return false;
    }
    return decoders_[size_t(talker)].Decode(in, out, frameSize, maxPcmBytes);
}

// A slot outside the set is ignored. The slot's next accepted Decode opens a new decoder.
void hvSpeexDecoders::Close(int talker)
{
    if (valid(talker))
        decoders_[size_t(talker)].Close();
}

void hvSpeexDecoders::CloseAll()
{
    for (hvSpeexDec& d : decoders_)
        d.Close();
}

bool hvSpeexDecoders::IsOpen(int talker) const
{
    // The range test comes first and keeps the index inside the array.
    return valid(talker) && decoders_[size_t(talker)].IsOpen();
}
