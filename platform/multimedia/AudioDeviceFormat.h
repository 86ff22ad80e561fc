#pragma once
#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QList>

// The device with an id among a list; a null device when none has it.
inline QAudioDevice AudioDeviceById(const QList<QAudioDevice>& devices, const QByteArray& id)
{
    for (const QAudioDevice& d : devices)
        if (d.id() == id)
            return d;
    return QAudioDevice();
}

// The mono PCM format (8 bits unsigned or 16 bits signed) that capture and playback use; false
// when the device is missing or does not take it.
inline bool MonoPcmFormat(const QAudioDevice& device, int sampleRate, int bits, QAudioFormat& format)
{
    if (device.isNull())
        return false;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(bits == 16 ? QAudioFormat::Int16 : QAudioFormat::UInt8);
    return device.isFormatSupported(format);
}
