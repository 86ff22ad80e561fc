#include "platform/Camera.h"

#include "platform/MultimediaModule.h"
#include "platform/TestCameraPattern.h"
#include "platform/WorkerThread.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <mutex>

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

namespace {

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
    multimedia::Module* module = SystemMultimedia();
    return module ? module->Cameras() : out;
}

QList<CameraFormat> CameraFormats(const QByteArray& deviceId, CameraBackend backend)
{
    if (backend != CameraBackend::System)
        return testCameraIndex(backend, deviceId) >= 0 ? testCameraFormats() : QList<CameraFormat>();
    multimedia::Module* module = SystemMultimedia();
    return module ? module->CameraFormats(deviceId) : QList<CameraFormat>();
}

// ---- Frames -------------------------------------------------------------------------------------

struct CameraFrame::Data {
    const QImage* image = nullptr;                   // test backend
    const multimedia::VideoFrame* video = nullptr;  // system backend
};

QSize CameraFrame::Size() const
{
    if (data_.image)
        return data_.image->size();
    if (data_.video)
        return data_.video->Size();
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
    return data_.video && data_.video->ToImage(image);
}

// ---- Capture ------------------------------------------------------------------------------------

struct CameraCapture::Impl {
    CameraBackend backend;
    // Held while the handler runs, and by Stop while it takes the handler away.
    std::mutex handlerLock;
    FrameHandler handler;
    CameraFormat current;
    bool running = false;

    // Test backend: a worker whose one long job draws the frames at the camera's rate until the
    // worker stops.
    std::unique_ptr<WorkerThread> generator;

    // System backend.
    std::unique_ptr<multimedia::CameraStream> stream;

    void deliver(const CameraFrame::Data& data)
    {
        std::lock_guard lock(handlerLock);
        if (handler)
            handler(CameraFrame(data));
    }

    void generate(WorkerThread& worker, int cameraIndex, QSize size, int fps)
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
            // A generator that fell behind (a slow machine) starts its rhythm again rather than
            // delivering a burst of late frames.
            if (next < clock::now())
                next = clock::now();
            if (!worker.SleepUntil(next))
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
        impl_->generator = std::make_unique<WorkerThread>();
        impl_->generator->Offer([impl = impl_.get(), worker = impl_->generator.get(), index, format, rate] {
            impl->generate(*worker, index, QSize(format.width, format.height), rate);
        });
    } else {
        multimedia::Module* module = SystemMultimedia();
        Impl* impl = impl_.get();
        if (module)
            impl_->stream = module->StartCamera(deviceId, format, [impl](const multimedia::VideoFrame& frame) {
                CameraFrame::Data data;
                data.video = &frame;
                impl->deliver(data);
            });
        if (!impl_->stream) {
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
    if (impl_->generator) {
        impl_->generator->Stop();
        impl_->generator.reset();
    }
    impl_->stream.reset();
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
