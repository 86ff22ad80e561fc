#include "platform/AudioDevices.h"
#include "platform/MultimediaModule.h"

#include <algorithm>
#include <cstdlib>

AudioBackend DefaultAudioBackend()
{
    const QByteArray wanted = qgetenv("HALVENOR_AUDIO");
    if (wanted == "test")
        return AudioBackend::Test;
    if (wanted == "test-nodevice")
        return AudioBackend::TestNoDevice;
    return AudioBackend::System;
}

QList<AudioDevice> AudioInputDevices(AudioBackend backend)
{
    switch (backend) {
    case AudioBackend::Test:
        return {AudioDevice{kTestAudioInputId, QStringLiteral("Test tone"), true}};
    case AudioBackend::TestNoDevice:
        return {};
    case AudioBackend::System:
        break;
    }
    multimedia::Module* module = SystemMultimedia();
    return module ? module->AudioInputs() : QList<AudioDevice>();
}

QList<AudioDevice> AudioOutputDevices(AudioBackend backend)
{
    switch (backend) {
    case AudioBackend::Test:
        return {AudioDevice{kTestAudioOutputId, QStringLiteral("Test speakers"), true}};
    case AudioBackend::TestNoDevice:
        return {};
    case AudioBackend::System:
        break;
    }
    multimedia::Module* module = SystemMultimedia();
    return module ? module->AudioOutputs() : QList<AudioDevice>();
}

int AudioPeakLevel(int bits, const QByteArray& data)
{
    int peak = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (bits == 16) {
        for (qsizetype i = 1; i < data.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<signed char>(bytes[i]))));
    } else if (bits == 8) {
        for (qsizetype i = 0; i < data.size(); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(bytes[i]) - 128));
    }
    return peak;
}
