#include "client/media/AudioPreprocess.h"
#include "client/media/SpeexCodec.h"
#include "tests/support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray U32(uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

// Splits a frame sequence into its records, checking it is well formed.
QList<QByteArray> Records(const QByteArray& seq)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    while (at < seq.size()) {
        EXPECT_GE(seq.size() - at, 4);
        const auto* b = reinterpret_cast<const unsigned char*>(seq.constData() + at);
        const qsizetype n = b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24);
        EXPECT_GT(n, 0);
        EXPECT_LE(n, seq.size() - at - 4);
        out.append(seq.mid(at + 4, n));
        at += 4 + n;
    }
    return out;
}

}  // namespace

TEST(SpeexCodec, UltraWidebandFramesAre640Samples)
{
    hvSpeexEnc enc;
    EXPECT_EQ(enc.GetFrameSize(32000, 10), 640);
    EXPECT_FALSE(enc.IsOpen()) << "asking alone leaves no encoder open";
    enc.Open(32000, 5);
    EXPECT_EQ(enc.GetFrameSize(8000, 1), 640) << "the open encoder answers";
    EXPECT_EQ(enc.Quality(), 5);
    enc.Open(32000, 10);  // other values: opened again
    EXPECT_EQ(enc.Quality(), 10);
    enc.Close();
    EXPECT_FALSE(enc.IsOpen());
    EXPECT_EQ(enc.SampleRate(), 0);
}

TEST(SpeexCodec, WholeFramesAreEncodedAndTheRestLeftOut)
{
    struct Case {
        int bytes;
        int records;
    } cases[] = {{10240, 8}, {10239, 0}, {1280, 1}, {1279, 0}, {1281 + 1, 1}, {2558, 1}, {2560, 2}, {0, 0}};
    for (const Case& c : cases) {
        hvSpeexEnc enc;
        QByteArray out = "stale";
        enc.Encode(tone::Make(440, 6000, 32000, c.bytes / 2) + QByteArray(c.bytes % 2, 0), out, 10, 32000);
        EXPECT_EQ(Records(out).size(), c.records) << c.bytes;
        EXPECT_TRUE(enc.IsOpen());
    }
}

TEST(SpeexCodec, AToneKeepsItsFrequencyAndLevelThroughEncodeAndDecode)
{
    struct Case {
        double frequency;
        int amplitude;
        int quality;
    } cases[] = {{440, 8000, 10}, {1000, 12000, 10}, {700, 4000, 5}};
    for (const Case& c : cases) {
        hvSpeexEnc enc;
        hvSpeexDec dec;
        const QByteArray pcm = tone::Make(c.frequency, c.amplitude, 32000, 640 * 16);
        QByteArray encoded, decoded;
        enc.Encode(pcm, encoded, c.quality, 32000);
        EXPECT_LT(encoded.size(), pcm.size() / 4) << "compressed";
        ASSERT_TRUE(dec.Decode(encoded, decoded, 640, pcm.size()));
        ASSERT_EQ(decoded.size(), pcm.size());
        // The codec needs a few frames to settle; judge the second half. (Quality 1 keeps speech,
        // not a pure tone, so it is not judged this way.)
        const QByteArray settled = decoded.mid(pcm.size() / 2);
        EXPECT_NEAR(tone::Frequency(settled, 32000), c.frequency, c.frequency * 0.02) << c.frequency << " q" << c.quality;
        EXPECT_NEAR(tone::Rms(settled), c.amplitude / std::sqrt(2.0), c.amplitude * 0.25) << c.frequency << " q" << c.quality;
    }
}

TEST(SpeexCodec, EightRecordsDecodeTo10240BytesAndNothingToNothing)
{
    hvSpeexEnc enc;
    hvSpeexDec dec;
    QByteArray encoded, decoded = "stale";
    enc.Encode(tone::Make(500, 5000, 32000, 5120), encoded, 10, 32000);
    ASSERT_TRUE(dec.Decode(encoded, decoded, 640, 10240));
    EXPECT_EQ(decoded.size(), 10240);
    EXPECT_TRUE(dec.IsOpen());
    EXPECT_EQ(dec.FrameSize(), 640);
    ASSERT_TRUE(dec.Decode(QByteArray(), decoded, 640, 10240));
    EXPECT_TRUE(decoded.isEmpty());
    EXPECT_TRUE(dec.Decode(QByteArray(), decoded, 640, 0)) << "nothing announced, nothing sent";
    dec.Close();
    EXPECT_FALSE(dec.IsOpen());
}

TEST(SpeexCodec, HostileSequencesAreRefusedWhole)
{
    hvSpeexEnc enc;
    QByteArray good;
    enc.Encode(tone::Make(500, 5000, 32000, 1280), good, 10, 32000);  // two records
    const QList<QByteArray> recs = Records(good);
    ASSERT_EQ(recs.size(), 2);
    const QByteArray first = U32(recs[0].size()) + recs[0];
    struct Case {
        const char* what;
        QByteArray in;
        int frameSize;
        int maxPcm;
    } cases[] = {
        {"record runs one byte past the end", U32(recs[0].size() + 1) + recs[0], 640, 10240},
        {"huge record length", U32(0x7FFFFFFF) + recs[0], 640, 10240},
        {"negative record length", U32(0xFFFFFFFF) + recs[0], 640, 10240},
        {"empty record", U32(0) + first, 640, 10240},
        {"count cut short", first + QByteArray(3, 1), 640, 10240},
        {"frame size larger than the mode's", good, 641, 10240},
        {"frame size smaller than the mode's", good, 160, 10240},
        {"frame size zero", good, 0, 10240},
        {"more output than announced", good, 640, 2559},
        {"announced beyond the cap", good, 640, kMaxVoicePcmBytes + 1},
        {"announced negative", good, 640, -1},
    };
    for (const Case& c : cases) {
        hvSpeexDec dec;
        QByteArray out = "stale";
        EXPECT_FALSE(dec.Decode(c.in, out, c.frameSize, c.maxPcm)) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
    // The edges themselves are fine.
    hvSpeexDec dec;
    QByteArray out;
    EXPECT_TRUE(dec.Decode(good, out, 640, 2560));
    EXPECT_EQ(out.size(), 2560);
    EXPECT_TRUE(dec.Decode(first, out, 640, kMaxVoicePcmBytes));
    EXPECT_EQ(out.size(), 1280);
    // A one-byte record that exactly fills the input is taken as it is (the decoder copes).
    EXPECT_TRUE(dec.Decode(U32(1) + QByteArray(1, char(0xAB)), out, 640, 1280));
    EXPECT_EQ(out.size(), 1280);
}

TEST(SpeexCodec, GarbageBitStreamsDecodeWithinTheirFrames)
{
    // Records of random bytes: whatever they decode to, each fills exactly its frame.
    QByteArray in;
    uint32_t seed = 12345;
    for (int r = 0; r < 20; ++r) {
        const int n = 1 + static_cast<int>(seed % 200);
        in += U32(n);
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            in.append(static_cast<char>(seed >> 16));
        }
    }
    hvSpeexDec dec;
    QByteArray out;
    ASSERT_TRUE(dec.Decode(in, out, 640, kMaxVoicePcmBytes));
    EXPECT_EQ(out.size(), 20 * 1280);
}

TEST(AudioPreprocess, WholeFramesAreProcessedInPlaceAndPartBuffersLeftAlone)
{
    hvAudioPreprocess pre;
    QByteArray partial = tone::Make(440, 3000, 32000, 5000);  // 10000 bytes
    const QByteArray partialBefore = partial;
    pre.Process(32000, 1280, partial);
    EXPECT_EQ(partial, partialBefore);
    EXPECT_FALSE(pre.HasState());

    // Noise then a tone: the preprocessor changes the buffer and keeps its length.
    QByteArray whole = tone::Make(440, 3000, 32000, 5120);  // 10240 bytes, eight frames
    const QByteArray before = whole;
    pre.Process(32000, 1280, whole);
    EXPECT_TRUE(pre.HasState());
    EXPECT_EQ(pre.AppliedFrameBytes(), 1280);
    EXPECT_EQ(whole.size(), before.size());
    EXPECT_NE(whole, before);
}

TEST(AudioPreprocess, RefusesFrameLengthsThatAreNotWholeSamples)
{
    for (const int frameBytes : {0, -2, 1279}) {
        hvAudioPreprocess pre;
        QByteArray pcm = tone::Make(440, 3000, 32000, 1279);
        const QByteArray before = pcm;
        pre.Process(32000, frameBytes, pcm);
        EXPECT_EQ(pcm, before) << frameBytes;
        EXPECT_FALSE(pre.HasState()) << frameBytes;
    }
    hvAudioPreprocess noRate;
    QByteArray pcm = tone::Make(440, 3000, 32000, 640);
    const QByteArray before = pcm;
    noRate.Process(0, 1280, pcm);
    EXPECT_EQ(pcm, before);
    EXPECT_FALSE(noRate.HasState());
}

TEST(AudioPreprocess, ASwitchChangeRebuildsAtTheNextBufferAndOffDropsTheState)
{
    hvAudioPreprocess pre;
    QByteArray pcm = tone::Make(440, 3000, 32000, 1280);
    pre.Process(32000, 1280, pcm);
    EXPECT_TRUE(pre.Applied()[hvAudioPreprocess::Denoise]);
    pre.Wanted[hvAudioPreprocess::Denoise] = false;
    EXPECT_TRUE(pre.Applied()[hvAudioPreprocess::Denoise]) << "takes effect at the next buffer";
    pre.Process(32000, 1280, pcm);
    EXPECT_FALSE(pre.Applied()[hvAudioPreprocess::Denoise]);
    pre.Process(32000, 640, pcm);
    EXPECT_EQ(pre.AppliedFrameBytes(), 640);
    pre.Wanted[hvAudioPreprocess::EchoCancellation] = false;
    pre.Process(16000, 640, pcm);
    EXPECT_FALSE(pre.Applied()[hvAudioPreprocess::EchoCancellation]);

    pre.Enabled = false;
    const QByteArray before = pcm;
    pre.Process(32000, 640, pcm);
    EXPECT_FALSE(pre.HasState());
    EXPECT_EQ(pcm, before);
}

TEST(AudioPreprocess, TheEchoSwitchAloneDoesNotChangeTheSound)
{
    hvAudioPreprocess on, off;
    off.Wanted[hvAudioPreprocess::EchoCancellation] = false;
    QByteArray a = tone::Make(440, 3000, 32000, 5120), b = a;
    on.Process(32000, 1280, a);
    off.Process(32000, 1280, b);
    EXPECT_EQ(a, b);
}

TEST(AudioPreprocess, DenoiseOffChangesTheSound)
{
    hvAudioPreprocess all, noDenoise;
    noDenoise.Wanted[hvAudioPreprocess::Denoise] = false;
    QByteArray a = tone::Make(440, 3000, 32000, 5120), b = a;
    all.Process(32000, 1280, a);
    noDenoise.Process(32000, 1280, b);
    EXPECT_NE(a, b);
}

// A voice keeps about the level it is spoken at through the call's preprocessing with every
// switch on, as the settings start: the gain control brings a quiet one and a loud one to that
// level rather than turning every voice down to a faint one the partner's level bar hardly shows.
// The voice here is a tone in syllables (a steady tone is noise to the denoiser, and is meant to
// go).
TEST(AudioPreprocess, TheGainControlBringsQuietAndLoudVoicesToAnOrdinaryLevel)
{
    constexpr int kRate = 32000;
    constexpr int kBufferSamples = 5120;
    for (int amplitude : {1500, 6000, 16000}) {
        SCOPED_TRACE(amplitude);
        hvAudioPreprocess pre;
        int lastSecondPeak = 0;
        const int buffers = 4 * kRate / kBufferSamples;
        for (int b = 0; b < buffers; ++b) {
            QByteArray pcm = tone::Make(700.0, amplitude, kRate, kBufferSamples);
            auto* samples = reinterpret_cast<int16_t*>(pcm.data());
            for (int i = 0; i < kBufferSamples; ++i) {
                // 250 ms of voice, 150 ms of pause.
                const qint64 at = qint64(b) * kBufferSamples + i;
                if (at % (kRate * 4 / 10) >= kRate / 4)
                    samples[i] = 0;
            }
            pre.Process(kRate, 1280, pcm);
            if (b >= buffers - kRate / kBufferSamples)
                for (int i = 0; i < kBufferSamples; ++i)
                    lastSecondPeak = std::max(lastSecondPeak, std::abs(int(samples[i])));
        }
        EXPECT_GE(lastSecondPeak, 4000);
        EXPECT_LE(lastSecondPeak, 12000);
    }
}

namespace {

// What the process writes to its standard error while the object lives (the descriptor itself is
// redirected, so a library's own prints are caught too).
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(STDERR_FILENO);
        if (file_ && saved_ >= 0)
            dup2(fileno(file_), STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        restore();
        if (file_)
            std::fclose(file_);
    }
    QByteArray Text()
    {
        restore();
        QByteArray text;
        if (!file_)
            return "(no capture)";
        std::rewind(file_);
        char chunk[512];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
            text.append(chunk, qsizetype(n));
        return text;
    }

private:
    void restore()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace

// The voice-detection switch changes nothing in the sound (nothing reads the detector's answer),
// and building a preprocessor with it on or off prints nothing: a call or a conference that
// starts its microphone leaves the standard error clean.
TEST(AudioPreprocess, TheVoiceDetectionSwitchPrintsNothingAndLeavesTheSoundAsItIs)
{
    const QByteArray tone = tone::Make(440, 3000, 32000, 5120);
    QByteArray withVad = tone, withoutVad = tone;
    QByteArray printed;
    {
        StandardErrorCapture capture;
        hvAudioPreprocess on, off;
        off.Wanted[hvAudioPreprocess::Vad] = false;
        on.Process(32000, 1280, withVad);
        off.Process(32000, 1280, withoutVad);
        // A switch change rebuilds the state: that prints nothing either.
        on.Wanted[hvAudioPreprocess::Vad] = false;
        off.Wanted[hvAudioPreprocess::Vad] = true;
        QByteArray again = tone;
        on.Process(32000, 1280, again);
        off.Process(32000, 1280, again);
        EXPECT_TRUE(on.HasState() && off.HasState());
        EXPECT_TRUE(off.Applied()[hvAudioPreprocess::Vad]);
        printed = capture.Text();
    }
    EXPECT_TRUE(printed.isEmpty()) << printed.constData();
    EXPECT_NE(withVad, tone) << "the preprocessor ran";
    EXPECT_EQ(withVad, withoutVad);
}

// The set of talker decoders takes the slots 0..31 and nothing outside them; each slot keeps a
// stream of its own, and closing one leaves the others open.
TEST(SpeexCodec, TalkerDecodersTakeTheirOwnSlotsOnly)
{
    hvSpeexEnc encoder;
    QByteArray frames;
    encoder.Encode(tone::Make(600.0, 6000, 32000, 1280), frames, 10, 32000);
    hvSpeexDecoders decoders;
    struct Case {
        int talker;
        bool taken;
    };
    const Case cases[] = {{-1, false}, {0, true}, {hvSpeexDecoders::kTalkerCount - 1, true}, {hvSpeexDecoders::kTalkerCount, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.talker);
        QByteArray pcm("left over");
        EXPECT_EQ(decoders.Decode(k.talker, frames, pcm, kSpeexUwbFrameSize, 2560), k.taken);
        EXPECT_EQ(pcm.size(), k.taken ? 2560 : 0);
        EXPECT_EQ(decoders.IsOpen(k.talker), k.taken);
        decoders.Close(k.talker);
        EXPECT_FALSE(decoders.IsOpen(k.talker));
    }
    QByteArray out;
    ASSERT_TRUE(decoders.Decode(1, frames, out, kSpeexUwbFrameSize, 2560));
    QByteArray other;
    ASSERT_TRUE(decoders.Decode(2, frames, other, kSpeexUwbFrameSize, 2560));
    decoders.Close(1);
    EXPECT_FALSE(decoders.IsOpen(1));
    EXPECT_TRUE(decoders.IsOpen(2));
    decoders.CloseAll();
    EXPECT_FALSE(decoders.IsOpen(2));
}
