#include "client/media/AudioPreprocess.h"

#include "platform/SystemLibraries.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <cstring>
#include <vector>

hvAudioPreprocess::hvAudioPreprocess() { Init(); }
hvAudioPreprocess::~hvAudioPreprocess() { Cleanup(); }

void hvAudioPreprocess::Init()
{
    echo_ = nullptr;
    preprocess_ = nullptr;
    Wanted = {true, true, true, true, true};
}

void hvAudioPreprocess::FreeStates()
{
    if (preprocess_)
        HV_LAZY(SpeexDspLibrary, speex_preprocess_state_destroy)(preprocess_);
    preprocess_ = nullptr;
    if (echo_)
        HV_LAZY(SpeexDspLibrary, speex_echo_state_destroy)(echo_);
    echo_ = nullptr;
}

void hvAudioPreprocess::Configure(int sampleRate, int frameBytes)
{
    if (preprocess_ && (frameBytes != frameBytes_ || Wanted != applied_))
        FreeStates();
    if (preprocess_)
        return;
    applied_ = Wanted;
    frameBytes_ = frameBytes;
    preprocess_ = HV_LAZY(SpeexDspLibrary, speex_preprocess_state_init)(frameBytes / 2, sampleRate);
    int on = applied_[Denoise] ? 1 : 0;
    HV_LAZY(SpeexDspLibrary, speex_preprocess_ctl)(preprocess_, SPEEX_PREPROCESS_SET_DENOISE, &on);
    on = applied_[Agc] ? 1 : 0;
    HV_LAZY(SpeexDspLibrary, speex_preprocess_ctl)(preprocess_, SPEEX_PREPROCESS_SET_AGC, &on);
    if (on) {
        // The gain control's own target turns a voice spoken at an ordinary level down by about
        // 10 dB: the partner heard it faint and his level bar barely moved. This target keeps
        // such a voice at about the level it was recorded at, and still raises a quiet one.
        float level = kAgcLevel;
        HV_LAZY(SpeexDspLibrary, speex_preprocess_ctl)(preprocess_, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    }
    // The preprocessor's voice detection only changes what a run returns, which nothing here
    // reads: its switch is kept and compared, but not handed to the library, whose setter prints
    // a warning about the detector on the standard error every time it is called.
    on = applied_[Dereverb] ? 1 : 0;
    HV_LAZY(SpeexDspLibrary, speex_preprocess_ctl)(preprocess_, SPEEX_PREPROCESS_SET_DEREVERB, &on);
}

void hvAudioPreprocess::Process(int sampleRate, int frameBytes, QByteArray& pcm)
{
    if (!Enabled) {
        if (preprocess_)
            FreeStates();
        return;
    }
    // Frames are whole 16-bit samples; a length that cannot be one leaves the buffer alone.
    if (frameBytes <= 0 || frameBytes % 2 != 0 || sampleRate <= 0)
        return;
    const qsizetype frames = pcm.size() / frameBytes;
    if (frames * frameBytes != pcm.size() || frames == 0)
        return;
    Configure(sampleRate, frameBytes);
    const int samplesPerFrame = frameBytes / 2;
    std::vector<spx_int16_t> frame(samplesPerFrame);
    for (qsizetype f = 0; f < frames; ++f) {
        char* at = pcm.data() + f * frameBytes;
        // Samples are little-endian in the buffer; this copy also keeps them aligned.
        for (int i = 0; i < samplesPerFrame; ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(at + 2 * i);
            frame[i] = static_cast<spx_int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
        }
        HV_LAZY(SpeexDspLibrary, speex_preprocess_run)(preprocess_, frame.data());
        for (int i = 0; i < samplesPerFrame; ++i) {
            const auto u = static_cast<uint16_t>(frame[i]);
            at[2 * i] = static_cast<char>(u & 0xFF);
            at[2 * i + 1] = static_cast<char>(u >> 8);
        }
    }
}
