#pragma once
#include "client/media/Microphone.h"
#include "client/media/SpeexCodec.h"

#include <QByteArray>

class hvAudioPreprocess;
class hvDirectSoundOut;
struct CallVoice;

// The call microphone: records 16-bit mono PCM at 32000 Hz in buffers of a whole number of Speex
// frames, cleans each buffer with the call preprocessor, encodes it (or leaves it raw for old
// peers and compression 0) and hands the voice datagram to every connected peer of the call.
using hvWaveIn = hvMicrophone<CallVoice>;

// What the call microphone does its own way, and its settings.
struct CallVoice {
    // Identifier of the wanted input device; empty is the system's default input.
    QByteArray DeviceId;
    int BufferBytes = 0;
    int Delay = 150;
    // 0 raw PCM, 1 high, 2 medium, 3 low quality.
    int Compression = 1;
    // Voice datagram bytes built since the statistics last read and zeroed this count.
    int BytesProduced = 0;

    // Speex quality of a compression setting: 1 -> 10, 2 -> 5, 3 -> 1; 0 for raw PCM and for any
    // other setting.
    static constexpr MicrophoneQualities kQualities{{0, 10, 5, 1}, 0};
    // A closed call microphone shows no level.
    static constexpr bool kMeterWhileClosed = false;
    static constexpr bool kBufferFromDelay = true;
    static constexpr int kFrameBytesAtStart = 0;

    static QByteArray DeviceName(const QByteArray& id, AudioBackend) { return id; }
    // The device, rate, bits and buffer bytes set; a microphone that opens with no buffer length
    // yet computes it first.
    static MicrophoneFormat<QByteArray> Wanted(hvWaveIn& mic, bool opening);
    // Preprocess, encode, send to the call's peers, show the level. Between sessions, or with
    // nobody to send to, nothing is sent and that is no failure: true.
    static bool Send(hvWaveIn& mic, const QByteArray& buffer);
    // Init zeroes the bytes-produced count.
    static void Reset(hvWaveIn& mic);
};

// The call's audio objects, built once at start and kept until exit.
extern hvWaveIn CallWaveIn;
extern hvAudioPreprocess CallPreprocess;
extern hvDirectSoundOut CallSoundOut;
// The decoders of received call voice, one for each call peer (slot i for peer i).
extern hvSpeexDecoders CallSpeexDecoders;
