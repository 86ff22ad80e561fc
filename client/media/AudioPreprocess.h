#pragma once
#include <QByteArray>
#include <array>

struct SpeexEchoState_;
struct SpeexPreprocessState_;

// Cleans captured speech before it is encoded: noise suppression, automatic gain control, voice
// activity detection and dereverberation from the Speex preprocessor, run frame by frame in place.
class hvAudioPreprocess {
public:
    enum Switch { EchoCancellation, Denoise, Agc, Vad, Dereverb, SwitchCount };
    using Switches = std::array<bool, SwitchCount>;

    hvAudioPreprocess();
    ~hvAudioPreprocess();
    hvAudioPreprocess(const hvAudioPreprocess&) = delete;
    hvAudioPreprocess& operator=(const hvAudioPreprocess&) = delete;

    void Init();
    // Runs the preprocessor over each frame of 16-bit PCM in place. Off, or a buffer that is not a
    // whole number of frames, leaves the buffer as it is (off also drops the state).
    void Process(int sampleRate, int frameBytes, QByteArray& pcm);
    // Builds the state, or builds it again when the frame length or a switch changed since.
    void Configure(int sampleRate, int frameBytes);
    void FreeStates();
    void Cleanup() { FreeStates(); }

    // Preprocessing on or off.
    bool Enabled = true;
    // Wanted switches; a change takes effect at the next buffer.
    Switches Wanted{true, true, true, true, true};

    // The loudness the automatic gain control aims at (the preprocessor's own measure).
    static constexpr float kAgcLevel = 24000.0f;

    bool HasState() const { return preprocess_ != nullptr; }
    // The switches and frame length the present state was built with.
    const Switches& Applied() const { return applied_; }
    int AppliedFrameBytes() const { return frameBytes_; }

private:
    // No echo canceller is built; the state is only released if ever set.
    SpeexEchoState_* echo_ = nullptr;
    SpeexPreprocessState_* preprocess_ = nullptr;
    Switches applied_{};
    int frameBytes_ = 0;
};
