#pragma once
#include "client/media/Microphone.h"

#include <QByteArray>

struct ConferenceVoice;

// The conference microphone: records 16-bit mono PCM at 32000 Hz in buffers of the length the
// server's conference settings give, cleans each buffer with the conference preprocessor and sends
// it to the server as one conference audio record (raw or Speex, by the settings' audio quality).
// The device controller of the conference opens and closes it; the user picks only the device.
// A stream begins anew (StartNewStream) when a participant joins (his decoders start now) and
// when the send buffer cut a buffer that waited (the others miss it).
using hvVideoConfWaveIn = hvMicrophone<ConferenceVoice>;

// What the conference microphone does its own way, and its settings.
struct ConferenceVoice {
    // The wave-input identifier of the chosen device: -1 the system's default input, k the k-th
    // input device the system lists (the settings' AudioCaptureDevice).
    int DeviceId = 0;

    // Speex quality of the settings' audio quality: 0 raw PCM, 1 -> 10, 2 -> 5, 3 -> 1, else 10.
    static constexpr MicrophoneQualities kQualities{{0, 10, 5, 1}, 10};
    // The meter shows every record sent, 16-bit PCM as the records are.
    static constexpr bool kMeterWhileClosed = true;
    // The buffer length comes from the server's conference settings.
    static constexpr bool kBufferFromDelay = false;
    // One Speex frame at 32000 Hz and quality 10.
    static constexpr int kFrameBytesAtStart = 1280;

    // The device the identifier stands for: empty for the default input; a name no device has
    // when the identifier is past the end of the list (such a device does not open).
    static QByteArray DeviceOf(int id, AudioBackend backend);
    static QByteArray DeviceName(int id, AudioBackend backend) { return DeviceOf(id, backend); }
    // The chosen device with the buffer length of the settings' audio buffer.
    static MicrophoneFormat<int> Wanted(hvVideoConfWaveIn& mic, bool opening);
    // Preprocess, encode by the settings' quality, send to the server, show the level. Between
    // sessions nothing is sent and the meter stays; always true.
    static bool Send(hvVideoConfWaveIn& mic, const QByteArray& buffer);
    // Init puts back the frame bytes of the start.
    static void Reset(hvVideoConfWaveIn& mic);
};

extern hvVideoConfWaveIn VideoConfWaveIn;
