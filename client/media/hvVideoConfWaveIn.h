#pragma once
#include "client/media/SpeexCodec.h"
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class AudioCapture;

// The conference microphone: records 16-bit mono PCM at 32000 Hz in buffers of the length the
// server's conference settings give, cleans each buffer with the conference preprocessor and sends
// it to the server as one conference audio record (raw or Speex, by the settings' audio quality).
// The device controller of the conference opens and closes it; the user picks only the device.
class hvVideoConfWaveIn : public QObject {
    Q_OBJECT
public:
    explicit hvVideoConfWaveIn(AudioBackend backend = DefaultAudioBackend());
    ~hvVideoConfWaveIn() override;

    void Init();
    // Bytes of one capture buffer for that many milliseconds: the PCM bytes rounded up to whole
    // Speex frames. Also sets FrameBytes, the bytes of one frame.
    int CalcBufferLength(int milliseconds);
    // Opens the device chosen by DeviceId with the buffer length of the settings' audio buffer;
    // true when it records (or already did).
    bool Open();
    void Close();
    // Reopens an open microphone whose buffer length or device differ from what it opened with.
    void ReopenIfChanged();
    // The next buffer begins a new encoder stream. A speech decoder that starts in the middle of a
    // stream, or misses part of it, falls out of step with the encoder for good (a steady sound
    // comes out of it ever louder), and the first buffer of a new stream brings any decoder back
    // into step (its first frame comes out slightly rough). So a stream begins anew when a
    // participant joins (his decoders start now) and when the send buffer cut a buffer that waited
    // (the others miss it).
    void StartNewStream();
    // One filled capture buffer: preprocess, encode by the settings' quality, send, show the level.
    // False only when the buffer could not be handed back to the device (never, with this layer).
    bool SendCapturedBuffer(const QByteArray& buffer);
    // Peak level of 16-bit PCM, 0..128.
    static int PeakLevel(const QByteArray& data);
    // Speex quality of the settings' audio quality: 0 raw PCM, 1 -> 10, 2 -> 5, 3 -> 1, else 10.
    static int QualityOf(int audioQuality);

    bool IsOpen() const { return open_; }
    int OpenedBufferBytes() const { return openedBufferBytes_; }
    int OpenedDeviceId() const { return openedDeviceId_; }

    // Bytes of one Speex frame at 32000 Hz and quality 10.
    int FrameBytes = 1280;
    // The wave-input identifier of the chosen device: -1 the system's default input, k the k-th
    // input device the system lists (the settings' AudioCaptureDevice).
    int DeviceId = 0;
    // Which sound devices are used; tests choose the test backend and its tone.
    AudioBackend Backend;
    double TestToneFrequency = 1000.0;
    int TestToneAmplitude = 8000;

    // The device the identifier stands for: empty for the default input; a name no device has
    // when the identifier is past the end of the list (such a device does not open).
    static QByteArray DeviceOf(int id, AudioBackend backend);

private:
    std::unique_ptr<AudioCapture> capture_;
    bool open_ = false;
    int openedBufferBytes_ = 0;
    int openedDeviceId_ = 0;
    hvSpeexEnc encoder_;
};

extern hvVideoConfWaveIn VideoConfWaveIn;
