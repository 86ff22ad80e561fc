// The image viewer showing a 24-megapixel camera photo fitted into a 1920 x 1080 window: the time
// from the start of reading and decoding the file to the window's first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "client/foundation/pictures/PictureCodec.h"
#include "bench/BenchMain.h"
#include "imageviewer/TfMainWindow.h"

namespace {

// 6000 x 4000 with smooth gradients and fine detail, so that it compresses like a photo rather
// than like a flat drawing.
QByteArray photoJpeg()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) & 31);
            line[x] = qRgb((x * 255 / 6000 + n) & 255, (y * 255 / 4000 + n) & 255, ((x + y) / 40 + n) & 255);
        }
    }
    QByteArray jpeg;
    EncodeHBitmapToJpeg(image, jpeg, 90);
    return jpeg;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TfMainWindow> window;

    Fixture()
    {
        path = dir.path() + "/photo.jpg";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(photoJpeg());
        file.close();
        window = std::make_unique<TfMainWindow>(QStringList{"halvenor-image-viewer", "-halvenor", path});
        window->resize(1920, 1080);
        window->show();
        QApplication::processEvents();
    }
};

Fixture& fixture()
{
    static Fixture* f = [] {
        auto* made = new Fixture;
        RunBeforeApplicationEnds([made] { delete made; });
        return made;
    }();
    return *f;
}

void BM_ImageViewerFitted24MegapixelToFirstPaint(benchmark::State& state)
{
    Fixture& f = fixture();
    TfMainWindow& w = *f.window;
    if (w.Terminated() || w.width() != 1920 || w.height() != 1080) {
        state.SkipWithError("the viewer did not open the picture in a 1920 x 1080 window");
        return;
    }
    for (auto _ : state) {
        // What stepping to a file does: load (read, decode for the fit), fit, render, paint.
        if (!w.LoadImage()) {
            state.SkipWithError("the picture did not load");
            return;
        }
        w.FitScale();
        w.RequestRender(false);
        w.repaint();
    }
    state.counters["decoded_width"] = w.Picture.Detail(w.Scale).width();
    state.counters["frame_width"] = w.Frame.width();
    state.counters["frame_height"] = w.Frame.height();
}
BENCHMARK(BM_ImageViewerFitted24MegapixelToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading and decoding alone, for a 1920 x 1080 fit: what is left of the above is render and paint.
void BM_ImageViewerScaledDecode24Megapixel(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        ViewerPicture picture;
        picture.Load(f.path, QSize(1920, 1080));
        benchmark::DoNotOptimize(picture.Detail(0.27).width());
    }
}
BENCHMARK(BM_ImageViewerScaledDecode24Megapixel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same photo decoded whole, as a viewer without the scaled decode would: the reference.
void BM_ImageViewerFullDecode24Megapixel(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        ViewerPicture picture;
        picture.Load(f.path, QSize());
        benchmark::DoNotOptimize(picture.FullSize().width());
    }
}
BENCHMARK(BM_ImageViewerFullDecode24Megapixel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
