// The multimedia module: the system backend of the audio layer, the cameras and the sound effects
// on Qt Multimedia, loaded by the program the first time it needs one of them
// (platform/MultimediaModule.h). Only this file sees Qt Multimedia.
#include "platform/MultimediaModule.h"
#include "platform/multimedia/AudioDeviceFormat.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdio>

namespace {

// ---- Audio --------------------------------------------------------------------------------------

QList<AudioDevice> fromQt(const QList<QAudioDevice>& devices, const QAudioDevice& preferred)
{
    QList<AudioDevice> out;
    for (const QAudioDevice& d : devices)
        out.append(AudioDevice{d.id(), d.description(), d.id() == preferred.id()});
    return out;
}

class QtAudioInput final : public multimedia::AudioInput {
public:
    explicit QtAudioInput(std::unique_ptr<QAudioSource> source) : source_(std::move(source)) {}
    ~QtAudioInput() override { source_->stop(); }

private:
    std::unique_ptr<QAudioSource> source_;
};

class QtAudioOutput final : public multimedia::AudioOutput {
public:
    QtAudioOutput(std::unique_ptr<QAudioSink> sink, QIODevice* io) : sink_(std::move(sink)), io_(io) {}
    ~QtAudioOutput() override { sink_->stop(); }
    qint64 Write(const char* data, qint64 size) override { return io_->write(data, size); }

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_;
};

// ---- Cameras ------------------------------------------------------------------------------------

QByteArray subtypeOf(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return CameraSubtypeRgb32();
    case QVideoFrameFormat::Format_YUYV:
        return CameraSubtypeYuy2();
    case QVideoFrameFormat::Format_YUV420P:
        return CameraSubtypeIyuv();
    case QVideoFrameFormat::Format_UYVY:
        return CameraSubtypeFourcc("UYVY");
    case QVideoFrameFormat::Format_NV12:
        return CameraSubtypeFourcc("NV12");
    case QVideoFrameFormat::Format_NV21:
        return CameraSubtypeFourcc("NV21");
    case QVideoFrameFormat::Format_YV12:
        return CameraSubtypeFourcc("YV12");
    case QVideoFrameFormat::Format_Jpeg:
        return CameraSubtypeFourcc("MJPG");
    default: {
        // A format of its own that no classic name covers: still told apart from the others.
        const char code[4] = {'Q', 'V', 'F', char('A' + int(format) % 26)};
        return CameraSubtypeFourcc(code);
    }
    }
}

QCameraDevice systemCamera(const QByteArray& id)
{
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (d.id() == id)
            return d;
    return QCameraDevice();
}

class QtVideoFrame final : public multimedia::VideoFrame {
public:
    explicit QtVideoFrame(const QVideoFrame& frame) : frame_(frame) {}
    QSize Size() const override { return frame_.size(); }
    bool ToImage(QImage& image) const override
    {
        if (!frame_.isValid())
            return false;
        QImage converted = frame_.toImage();
        if (converted.isNull())
            return false;
        if (converted.format() != QImage::Format_RGB32)
            converted = converted.convertToFormat(QImage::Format_RGB32);
        image = converted;
        return !image.isNull();
    }

private:
    const QVideoFrame& frame_;
};

class QtCameraStream final : public multimedia::CameraStream {
public:
    ~QtCameraStream() override
    {
        if (camera)
            camera->stop();
        session.reset();
        sink.reset();
        camera.reset();
    }

    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QVideoSink> sink;
};

// ---- Sound effects ------------------------------------------------------------------------------

struct Players {
    std::unique_ptr<QSoundEffect> wav;
    std::unique_ptr<QMediaPlayer> mp3;
    std::unique_ptr<QAudioOutput> output;
};
Players& players()
{
    static Players p;
    // Qt Multimedia keeps the effects' samples in a global of its own, which is gone by the time
    // this static is destroyed at process exit: freeing an effect then writes into freed memory.
    // The players are therefore freed with the application object.
    static const bool freedWithApplication = [] {
        qAddPostRoutine([] {
            Players& q = players();
            q.wav.reset();
            q.mp3.reset();
            q.output.reset();
        });
        return true;
    }();
    Q_UNUSED(freedWithApplication);
    return p;
}

// Whether the machine has somewhere to play to. Asked once, not for every sound: each effect
// or player started without a device has the sound system complain again. The answer is asked
// anew when the system reports that its outputs changed (a headset plugged in).
enum class DeviceAnswer { Unknown, Present, Absent };
DeviceAnswer& deviceAnswer()
{
    static DeviceAnswer answer = DeviceAnswer::Unknown;
    return answer;
}

bool outputPresent()
{
    static bool watching = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!watching && app) {
        watching = true;
        // Owned by the application, so that it goes before the sound system does.
        auto* devices = new QMediaDevices(app);
        QObject::connect(devices, &QMediaDevices::audioOutputsChanged, devices,
                         [] { deviceAnswer() = DeviceAnswer::Unknown; });
    }
    DeviceAnswer& answer = deviceAnswer();
    if (answer == DeviceAnswer::Unknown)
        answer = QMediaDevices::audioOutputs().isEmpty() ? DeviceAnswer::Absent : DeviceAnswer::Present;
    return answer == DeviceAnswer::Present;
}

// ---- The module ---------------------------------------------------------------------------------

class QtMultimedia final : public multimedia::Module {
public:
    QList<AudioDevice> AudioInputs() override
    {
        return fromQt(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
    }

    QList<AudioDevice> AudioOutputs() override
    {
        return fromQt(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
    }

    QByteArray ChooseAudioOutput(const QByteArray& wanted) override
    {
        QAudioDevice device;
        if (!wanted.isEmpty())
            device = AudioDeviceById(QMediaDevices::audioOutputs(), wanted);
        if (device.isNull())
            device = QMediaDevices::defaultAudioOutput();
        return device.isNull() ? QByteArray() : device.id();
    }

    std::unique_ptr<multimedia::AudioInput> OpenAudioInput(const QByteArray& deviceId, int sampleRate, int bits,
                                                           int deviceBufferBytes,
                                                           std::function<void(const char*, qint64)> onData) override
    {
        const QAudioDevice device = deviceId.isEmpty() ? QMediaDevices::defaultAudioInput()
                                                       : AudioDeviceById(QMediaDevices::audioInputs(), deviceId);
        QAudioFormat format;
        if (!MonoPcmFormat(device, sampleRate, bits, format))
            return nullptr;
        auto source = std::make_unique<QAudioSource>(device, format);
        source->setBufferSize(deviceBufferBytes);
        QIODevice* io = source->start();
        if (!io || source->error() != QAudio::NoError)
            return nullptr;
        // The receiver may close the device from inside onData: nothing is touched after it.
        QObject::connect(io, &QIODevice::readyRead, io, [io, onData = std::move(onData)] {
            const QByteArray data = io->readAll();
            onData(data.constData(), data.size());
        });
        return std::make_unique<QtAudioInput>(std::move(source));
    }

    std::unique_ptr<multimedia::AudioOutput> OpenAudioOutput(const QByteArray& deviceId, int sampleRate, int bits,
                                                             int deviceBufferBytes) override
    {
        const QAudioDevice device = AudioDeviceById(QMediaDevices::audioOutputs(), deviceId);
        QAudioFormat format;
        if (!MonoPcmFormat(device, sampleRate, bits, format))
            return nullptr;
        auto sink = std::make_unique<QAudioSink>(device, format);
        sink->setBufferSize(deviceBufferBytes);
        QIODevice* io = sink->start();
        if (!io)
            return nullptr;
        return std::make_unique<QtAudioOutput>(std::move(sink), io);
    }

    QList<CameraDevice> Cameras() override
    {
        QList<CameraDevice> out;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            out.append(CameraDevice{d.id(), d.description()});
        return out;
    }

    QList<CameraFormat> CameraFormats(const QByteArray& deviceId) override
    {
        QList<CameraFormat> out;
        const QCameraDevice device = systemCamera(deviceId);
        if (device.isNull())
            return out;
        for (const QCameraFormat& f : device.videoFormats())
            out.append(CameraFormat{f.resolution().width(), f.resolution().height(), subtypeOf(f.pixelFormat()),
                                    f.maxFrameRate()});
        return out;
    }

    std::unique_ptr<multimedia::CameraStream> StartCamera(const QByteArray& deviceId, const CameraFormat& format,
                                                          std::function<void(const multimedia::VideoFrame&)> onFrame) override
    {
        const QCameraDevice device = systemCamera(deviceId);
        if (device.isNull())
            return nullptr;
        QCameraFormat qtFormat;
        for (const QCameraFormat& f : device.videoFormats())
            if (f.resolution() == QSize(format.width, format.height) && subtypeOf(f.pixelFormat()) == format.subtype) {
                qtFormat = f;
                break;
            }
        auto stream = std::make_unique<QtCameraStream>();
        stream->camera = std::make_unique<QCamera>(device);
        if (!qtFormat.isNull())
            stream->camera->setCameraFormat(qtFormat);
        stream->session = std::make_unique<QMediaCaptureSession>();
        stream->sink = std::make_unique<QVideoSink>();
        stream->session->setCamera(stream->camera.get());
        stream->session->setVideoSink(stream->sink.get());
        // Straight from the thread that decodes the camera's frames: the handler drops frames it
        // cannot take, so nothing waits in the user-interface thread's queue.
        QObject::connect(
            stream->sink.get(), &QVideoSink::videoFrameChanged, stream->sink.get(),
            [onFrame = std::move(onFrame)](const QVideoFrame& frame) { onFrame(QtVideoFrame(frame)); },
            Qt::DirectConnection);
        stream->camera->start();
        if (stream->camera->error() != QCamera::NoError)
            return nullptr;
        return stream;
    }

    void PlayWav(const QString& path) override
    {
        if (!outputPresent())
            return;
        Players& p = players();
        // A new effect for every sound, so that a sound still playing is cut the way the system's
        // asynchronous playback cuts it.
        p.wav = std::make_unique<QSoundEffect>();
        p.wav->setSource(QUrl::fromLocalFile(path));
        p.wav->play();
    }

    void PlayMp3(const QString& path, std::function<void()> finished) override
    {
        if (!outputPresent())
            return;
        Players& p = players();
        if (!p.mp3) {
            p.mp3 = std::make_unique<QMediaPlayer>();
            p.output = std::make_unique<QAudioOutput>();
            p.mp3->setAudioOutput(p.output.get());
        }
        QObject::disconnect(p.mp3.get(), &QMediaPlayer::mediaStatusChanged, nullptr, nullptr);
        QObject::connect(p.mp3.get(), &QMediaPlayer::mediaStatusChanged, p.mp3.get(),
                         [finished](QMediaPlayer::MediaStatus s) {
                             if (s == QMediaPlayer::EndOfMedia && finished)
                                 finished();
                         });
        p.mp3->setSource(QUrl::fromLocalFile(path));
        p.mp3->play();
    }

    void StopSounds() override
    {
        Players& p = players();
        if (p.wav)
            p.wav->stop();
        if (p.mp3) {
            p.mp3->stop();
            p.mp3->setSource(QUrl());
        }
    }
};

// ---- The sound server's absence --------------------------------------------------------------

// Qt's sound-server backend writes a line to the standard error whenever it finds no server to
// connect to, which on a machine or session without one is every start. The program then simply
// has no sound devices and tells the user so where it matters (a call without sound); that one
// line is dropped, everything else goes on to the handler that was there before.
QtMessageHandler previousMessageHandler = nullptr;

void dropNoSoundServerLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("PulseAudioService: pa_context_connect() failed")))
        return;
    if (previousMessageHandler) {
        previousMessageHandler(type, context, message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) multimedia::Module* hvMultimediaModule(int interfaceVersion)
{
    if (interfaceVersion != multimedia::kInterfaceVersion)
        return nullptr;
    // Never destroyed: device objects held by the program's globals may outlive any static here.
    static auto* module = [] {
        // Before anything of Qt Multimedia runs: the server is looked for when it first does.
        previousMessageHandler = qInstallMessageHandler(dropNoSoundServerLine);
        return new QtMultimedia;
    }();
    return module;
}
