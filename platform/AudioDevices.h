#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Which sound devices the audio layer uses. The test backend has no hardware behind it: its
// microphone "records" a generated tone and its speakers keep what they were given, so machines
// without sound devices run the whole path from capture to playback.
enum class AudioBackend {
    System,        // Qt Multimedia's devices
    Test,          // generated tone in, played samples kept
    TestNoDevice,  // the test backend on a machine where no device can be opened
};

// The backend chosen by the environment: HALVENOR_AUDIO=test selects the test backend,
// HALVENOR_AUDIO=test-nodevice the test backend without devices; anything else the system's.
AudioBackend DefaultAudioBackend();

// One input or output device as the device lists show it.
struct AudioDevice {
    QByteArray id;  // stable identifier to open the device with
    QString name;   // what the user sees
    bool isDefault = false;
};

QList<AudioDevice> AudioInputDevices(AudioBackend backend = DefaultAudioBackend());
QList<AudioDevice> AudioOutputDevices(AudioBackend backend = DefaultAudioBackend());

// Identifiers of the test backend's one input and one output device.
inline constexpr const char* kTestAudioInputId = "test-tone-in";
inline constexpr const char* kTestAudioOutputId = "test-speakers-out";

// Peak level of PCM for level meters, 0..128: with 16-bit samples the high byte of each sample
// taken as signed, with 8-bit samples each byte minus 128; the largest absolute value seen.
// Other sample sizes give 0.
int AudioPeakLevel(int bits, const QByteArray& data);
