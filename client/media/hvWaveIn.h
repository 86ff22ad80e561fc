#pragma once
#include "client/media/Microphone.h"
#include "client/media/SpeexCodec.h"

#include <QByteArray>

class hvAudioPreprocess;
class hvDirectSoundOut;

// The call microphone: records 16-bit mono PCM at 32000 Hz in buffers of a whole number of Speex
// frames, cleans each buffer with the call preprocessor, encodes it (or leaves it raw for old
// peers and compression 0) and hands the voice datagram to every connected peer of the call.
class hvWaveIn : public hvMicrophone {
public:
    // Speex quality of a compression setting: 1 -> 10, 2 -> 5, 3 -> 1; 0 for raw PCM and for any
    // other setting. A closed call microphone shows no level.
    static constexpr MicrophoneSettings kSettings{{0, 10, 5, 1}, 0, false, 0};

    explicit hvWaveIn(AudioBackend backend = DefaultAudioBackend()) : hvMicrophone(kSettings, backend) {}

    // Also zeroes the bytes-produced count.
    void Init() override;
    using hvMicrophone::CalcBufferLength;
    // Frame bytes and buffer bytes from the sample rate, bits and delay.
    void CalcBufferLength() { BufferBytes = CalcBufferLength(Delay); }
    static int QualityOf(int setting) { return kSettings.QualityOf(setting); }

    // Identifier of the wanted input device; empty is the system's default input.
    QByteArray DeviceId;
    int BufferBytes = 0;
    int Delay = 150;
    // 0 raw PCM, 1 high, 2 medium, 3 low quality.
    int Compression = 1;
    // Voice datagram bytes built since the statistics last read and zeroed this count.
    int BytesProduced = 0;

protected:
    // The device, rate, bits and buffer bytes set; a microphone that opens with no buffer length
    // yet computes it first.
    MicrophoneFormat Wanted(bool opening) override;
    // Preprocess, encode, send to the call's peers, show the level. Between sessions, or with
    // nobody to send to, nothing is sent and that is no failure: true.
    bool Send(const QByteArray& buffer) override;
};

// The call's audio objects, built once at start and kept until exit.
extern hvWaveIn CallWaveIn;
extern hvAudioPreprocess CallPreprocess;
extern hvDirectSoundOut CallSoundOut;
// The decoders of received call voice, one for each call peer (slot i for peer i).
extern hvSpeexDecoders CallSpeexDecoders;
