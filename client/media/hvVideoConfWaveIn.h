#pragma once
#include "client/media/Microphone.h"

#include <QByteArray>

// The conference microphone: records 16-bit mono PCM at 32000 Hz in buffers of the length the
// server's conference settings give, cleans each buffer with the conference preprocessor and sends
// it to the server as one conference audio record (raw or Speex, by the settings' audio quality).
// The device controller of the conference opens and closes it; the user picks only the device.
// A stream begins anew (StartNewStream) when a participant joins (his decoders start now) and
// when the send buffer cut a buffer that waited (the others miss it).
class hvVideoConfWaveIn : public hvMicrophone {
public:
    // Speex quality of the settings' audio quality: 0 raw PCM, 1 -> 10, 2 -> 5, 3 -> 1, else 10.
    // The meter shows every record sent, 16-bit PCM as the records are. Before any buffer length,
    // one Speex frame at 32000 Hz and quality 10.
    static constexpr MicrophoneSettings kSettings{{0, 10, 5, 1}, 10, true, 1280};

    explicit hvVideoConfWaveIn(AudioBackend backend = DefaultAudioBackend()) : hvMicrophone(kSettings, backend) {}

    // Also puts back the frame bytes of the start.
    void Init() override;
    static int QualityOf(int setting) { return kSettings.QualityOf(setting); }
    // The device the identifier stands for: empty for the default input; a name no device has
    // when the identifier is past the end of the list (such a device does not open).
    static QByteArray DeviceOf(int id, AudioBackend backend);

    // The wave-input identifier of the chosen device: -1 the system's default input, k the k-th
    // input device the system lists (the settings' AudioCaptureDevice).
    int DeviceId = 0;
    // The identifier the microphone last opened (or tried to open) with.
    int OpenedDeviceId() const { return openingId_; }

protected:
    // The device the identifier stands for, looked up when it opens (the same identifier keeps
    // that device while it is open), with the buffer length of the settings' audio buffer.
    MicrophoneFormat Wanted(bool opening) override;
    // Preprocess, encode by the settings' quality, send to the server, show the level. Between
    // sessions nothing is sent and the meter stays; always true.
    bool Send(const QByteArray& buffer) override;

private:
    int openingId_ = 0;
};

extern hvVideoConfWaveIn VideoConfWaveIn;
