#include "platform/Camera.h"

#include "platform/TestCameraPattern.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

CameraBackend DefaultCameraBackend()
{
    const QByteArray wanted = qgetenv("HALVENOR_CAMERA");
    if (wanted == "test")
        return CameraBackend::Test;
    if (wanted == "test-two")
        return CameraBackend::TestTwoCameras;
    if (wanted == "test-nodevice")
        return CameraBackend::TestNoDevice;
    return CameraBackend::System;
}

// ---- Subtypes -----------------------------------------------------------------------------------

namespace {

QByteArray guid(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8])
{
    QByteArray g(16, '\0');
    for (int i = 0; i < 4; ++i)
        g[i] = char((d1 >> (8 * i)) & 0xFF);
    g[4] = char(d2 & 0xFF);
    g[5] = char(d2 >> 8);
    g[6] = char(d3 & 0xFF);
    g[7] = char(d3 >> 8);
    std::memcpy(g.data() + 8, d4, 8);
    return g;
}

// The classic RGB subtypes share one tail; every FOURCC subtype has its code in the first field
// and the same fixed rest.
constexpr uint8_t kRgbTail[8] = {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70};
constexpr uint8_t kFourccTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

QByteArray CameraSubtypeRgb24() { return guid(0xE436EB7D, 0x524F, 0x11CE, kRgbTail); }
QByteArray CameraSubtypeRgb32() { return guid(0xE436EB7E, 0x524F, 0x11CE, kRgbTail); }
QByteArray CameraSubtypeFourcc(const char code[4])
{
    const uint32_t d1 = uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                        uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
    return guid(d1, 0x0000, 0x0010, kFourccTail);
}
QByteArray CameraSubtypeYuy2() { return CameraSubtypeFourcc("YUY2"); }
QByteArray CameraSubtypeIyuv() { return CameraSubtypeFourcc("IYUV"); }
QByteArray CameraSubtypeYvu9() { return CameraSubtypeFourcc("YVU9"); }

bool IsAnyCameraSubtype(const QByteArray& subtype)
{
    return subtype.isEmpty() || subtype.count('\0') == subtype.size();
}

QString CameraSubtypeName(const QByteArray& subtype)
{
    if (subtype == CameraSubtypeRgb24())
        return QStringLiteral("RGB24");
    if (subtype == CameraSubtypeRgb32())
        return QStringLiteral("RGB32");
    if (subtype == CameraSubtypeYuy2())
        return QStringLiteral("YUY2");
    if (subtype == CameraSubtypeIyuv())
        return QStringLiteral("IYUV");
    if (subtype == CameraSubtypeYvu9())
        return QStringLiteral("YVU9");
    return QStringLiteral("N/A");
}

namespace {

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

int testCameraCount(CameraBackend backend)
{
    switch (backend) {
    case CameraBackend::Test: return 1;
    case CameraBackend::TestTwoCameras: return 2;
    default: return 0;
    }
}

QByteArray testCameraId(int index) { return "test-camera-" + QByteArray::number(index + 1); }

// The camera number of a test camera's id; -1 for anything else.
int testCameraIndex(CameraBackend backend, const QByteArray& id)
{
    for (int i = 0; i < testCameraCount(backend); ++i)
        if (id == testCameraId(i))
            return i;
    return -1;
}

QList<CameraFormat> testCameraFormats()
{
    QList<CameraFormat> out;
    const QSize sizes[] = {{640, 480}, {320, 240}, {160, 120}, {1280, 720}};
    for (const QByteArray& subtype : {CameraSubtypeYuy2(), CameraSubtypeRgb32()})
        for (QSize s : sizes)
            out.append(CameraFormat{s.width(), s.height(), subtype, 30});
    return out;
}

QCameraDevice systemCamera(const QByteArray& id)
{
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (d.id() == id)
            return d;
    return QCameraDevice();
}

}  // namespace

QList<CameraDevice> CameraDevices(CameraBackend backend)
{
    QList<CameraDevice> out;
    if (backend != CameraBackend::System) {
        const int n = testCameraCount(backend);
        for (int i = 0; i < n; ++i)
            out.append(CameraDevice{testCameraId(i), n == 1 ? QStringLiteral("Test camera") : QStringLiteral("Test camera %1").arg(i + 1)});
        return out;
    }
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        out.append(CameraDevice{d.id(), d.description()});
    return out;
}

QList<CameraFormat> CameraFormats(const QByteArray& deviceId, CameraBackend backend)
{
    if (backend != CameraBackend::System)
        return testCameraIndex(backend, deviceId) >= 0 ? testCameraFormats() : QList<CameraFormat>();
    QList<CameraFormat> out;
    const QCameraDevice device = systemCamera(deviceId);
    if (device.isNull())
        return out;
    for (const QCameraFormat& f : device.videoFormats())
        out.append(CameraFormat{f.resolution().width(), f.resolution().height(), subtypeOf(f.pixelFormat()), f.maxFrameRate()});
    return out;
}

// ---- Frames -------------------------------------------------------------------------------------

struct CameraFrame::Data {
    const QImage* image = nullptr;       // test backend
    const QVideoFrame* video = nullptr;  // system backend
};

QSize CameraFrame::Size() const
{
    if (data_.image)
        return data_.image->size();
    if (data_.video)
        return data_.video->size();
    return QSize();
}

bool CameraFrame::ToImage(QImage& image) const
{
    if (data_.image) {
        if (data_.image->isNull())
            return false;
        image = *data_.image;
        return true;
    }
    if (!data_.video || !data_.video->isValid())
        return false;
    QImage converted = data_.video->toImage();
    if (converted.isNull())
        return false;
    if (converted.format() != QImage::Format_RGB32)
        converted = converted.convertToFormat(QImage::Format_RGB32);
    image = converted;
    return !image.isNull();
}

// ---- Capture ------------------------------------------------------------------------------------

struct CameraCapture::Impl {
    CameraBackend backend;
    // Held while the handler runs, and by Stop while it takes the handler away.
    std::mutex handlerLock;
    FrameHandler handler;
    CameraFormat current;
    bool running = false;

    // Test backend: a thread that draws the frames at the camera's rate.
    std::thread generator;
    std::mutex generatorLock;
    std::condition_variable generatorWake;
    bool stopGenerator = false;

    // System backend.
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QVideoSink> sink;

    void deliver(const CameraFrame::Data& data)
    {
        std::lock_guard lock(handlerLock);
        if (handler)
            handler(CameraFrame(data));
    }

    void generate(int cameraIndex, QSize size, int fps)
    {
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::microseconds(1000000 / std::max(1, fps));
        auto next = clock::now();
        for (uint32_t counter = 0;; ++counter) {
            const QImage frame = DrawTestCameraFrame(size, counter, cameraIndex);
            CameraFrame::Data data;
            data.image = &frame;
            deliver(data);
            next += period;
            std::unique_lock lock(generatorLock);
            // A generator that fell behind (a slow machine) starts its rhythm again rather than
            // delivering a burst of late frames.
            if (next < clock::now())
                next = clock::now();
            if (generatorWake.wait_until(lock, next, [this] { return stopGenerator; }))
                return;
        }
    }
};

CameraCapture::CameraCapture(CameraBackend backend) : impl_(std::make_unique<Impl>())
{
    impl_->backend = backend;
}

CameraCapture::~CameraCapture()
{
    Stop();
}

bool CameraCapture::Start(const QByteArray& deviceId, QSize size, const QByteArray& subtype, int fps, FrameHandler handler)
{
    Stop();
    const QList<CameraFormat> formats = CameraFormats(deviceId, impl_->backend);
    if (formats.isEmpty())
        return false;
    int chosen = -1;
    if (size.width() > 0 && size.height() > 0)
        for (int i = 0; i < formats.size() && chosen < 0; ++i)
            if (formats[i].width == size.width() && formats[i].height == size.height() &&
                (IsAnyCameraSubtype(subtype) || formats[i].subtype == subtype))
                chosen = i;
    // No format of that size: the camera's own, which is its first.
    if (chosen < 0)
        chosen = 0;
    const CameraFormat format = formats[chosen];
    {
        std::lock_guard lock(impl_->handlerLock);
        impl_->handler = std::move(handler);
    }
    const int rate = std::max(1, std::min(fps, int(format.maxFps > 0 ? format.maxFps : fps)));
    if (impl_->backend != CameraBackend::System) {
        const int index = testCameraIndex(impl_->backend, deviceId);
        impl_->stopGenerator = false;
        impl_->generator = std::thread([impl = impl_.get(), index, format, rate] {
            impl->generate(index, QSize(format.width, format.height), rate);
        });
    } else {
        const QCameraDevice device = systemCamera(deviceId);
        QCameraFormat qtFormat;
        for (const QCameraFormat& f : device.videoFormats())
            if (f.resolution() == QSize(format.width, format.height) && subtypeOf(f.pixelFormat()) == format.subtype) {
                qtFormat = f;
                break;
            }
        impl_->camera = std::make_unique<QCamera>(device);
        if (!qtFormat.isNull())
            impl_->camera->setCameraFormat(qtFormat);
        impl_->session = std::make_unique<QMediaCaptureSession>();
        impl_->sink = std::make_unique<QVideoSink>();
        impl_->session->setCamera(impl_->camera.get());
        impl_->session->setVideoSink(impl_->sink.get());
        Impl* impl = impl_.get();
        // Straight from the thread that decodes the camera's frames: the handler drops frames it
        // cannot take, so nothing waits in the user-interface thread's queue.
        QObject::connect(
            impl_->sink.get(), &QVideoSink::videoFrameChanged, impl_->sink.get(),
            [impl](const QVideoFrame& frame) {
                CameraFrame::Data data;
                data.video = &frame;
                impl->deliver(data);
            },
            Qt::DirectConnection);
        impl_->camera->start();
        if (impl_->camera->error() != QCamera::NoError) {
            Stop();
            return false;
        }
    }
    impl_->current = format;
    impl_->running = true;
    return true;
}

void CameraCapture::Stop()
{
    {
        std::lock_guard lock(impl_->handlerLock);
        impl_->handler = nullptr;
    }
    if (impl_->generator.joinable()) {
        {
            std::lock_guard lock(impl_->generatorLock);
            impl_->stopGenerator = true;
            impl_->generatorWake.notify_all();
        }
        impl_->generator.join();
    }
    if (impl_->camera)
        impl_->camera->stop();
    impl_->session.reset();
    impl_->sink.reset();
    impl_->camera.reset();
    impl_->running = false;
    impl_->current = CameraFormat();
}

bool CameraCapture::Running() const
{
    return impl_->running;
}

CameraFormat CameraCapture::CurrentFormat() const
{
    return impl_->current;
}
