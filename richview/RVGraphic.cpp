/*
 * Turns picture bytes or images into graphics made of one or more frames, and steps the animated
 * ones from a single timer. The three factories return a graphic with at least one frame whatever
 * the input, and CurrentPixmap and CurrentImage rely on that. A widget hands its pictures to
 * SetVisible, which starts their clocks and arms the timer. Tick then advances the graphics that
 * are due, asks the widgets to repaint the rectangles concerned and arms the timer for the next
 * frame.
 */
#include "richview/RVGraphic.h"

#include "client/foundation/pictures/PictureDecoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

QImage PlaceholderImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(230, 230, 230));
    QPainter p(&image);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return image;
}

} // namespace

std::shared_ptr<RVGraphic> RVGraphic::Placeholder(QSize size)
{
    auto g = std::make_shared<RVGraphic>();
    // A side of zero or less would give a null image with nothing to paint on, so such a size
    // becomes 16 by 16.
    if (!size.isValid() || size.isEmpty())
        size = QSize(16, 16);
    g->size = size;
    g->placeholder = true;
    g->frames.push_back(Frame{PlaceholderImage(size), {}, 0});
    return g;
}

std::shared_ptr<RVGraphic> RVGraphic::FromImage(const QImage& image)
{
    if (image.isNull())
        return Placeholder();
    auto g = std::make_shared<RVGraphic>();
    g->size = image.size();
    g->frames.push_back(Frame{image, {}, 0});
    return g;
}

std::shared_ptr<RVGraphic> RVGraphic::FromBytes(const QByteArray& bytes, const char* format)
{
    // The foundation's guard first: a claimed size beyond the limit or cut-off data never
    // reaches the decoder.
    const QSize headerSize = PictureHeaderSize(bytes, format);
    // The product is taken in 64 bits: 65536 by 65536 would overflow an int and could pass the
    // limit.
    if (bytes.isEmpty() || !headerSize.isValid() || headerSize.isEmpty()
        || qint64(headerSize.width()) * headerSize.height() > std::min<qint64>(MaxPixels, MaxDecodedPixels)
        || !PictureDataComplete(bytes))
        return Placeholder();

    auto g = std::make_shared<RVGraphic>();
    g->source = bytes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    g->sourceFormat = reader.format();
    // imageCount() may be 0 when the reader can't tell, so only exactly 1 counts as still. A file
    // that then yields a single frame is not animated, since IsAnimated() goes by the frames.
    const bool animated = reader.supportsAnimation() && reader.imageCount() != 1;
    if (!animated) {
        QImage image;
        if (!DecodePicture(bytes, format, image, false)) {
            auto p = Placeholder();
            p->source = bytes;
            return p;
        }
        g->size = image.size();
        g->frames.push_back(Frame{image, {}, 0});
        return g;
    }
    // Animation frames: the header was checked above; all frames together stay under a budget.
    reader.setAutoTransform(false);
    qint64 pixels = 0;
    do {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            break;
        if (frame.size() != headerSize)
            frame = frame.copy(QRect(QPoint(0, 0), headerSize));
        pixels += qint64(frame.width()) * frame.height();
        // The first frame is kept whatever its size, so the list can't end up empty here. With
        // frames of 1000 by 1000, 32 fit the budget and the 33rd ends the loop.
        if (!g->frames.empty() && pixels > MaxAnimationPixels)
            break;
        const int delay = reader.nextImageDelay();
        // Delays of 10 ms or less become 100, longer ones stay: 0 gives 100, 20 gives 20.
        g->frames.push_back(Frame{frame, {}, delay > 10 ? delay : 100});
    } while (reader.canRead());
    if (g->frames.empty()) {
        auto p = Placeholder();
        p->source = bytes;
        return p;
    }
    g->size = g->frames.front().image.size();
    return g;
}

const QPixmap& RVGraphic::CurrentPixmap() const
{
    const Frame& f = frames[size_t(std::clamp(current, 0, int(frames.size()) - 1))];
    // The pixmap is made when a frame is first shown and then kept with it.
    if (f.pixmap.isNull())
        f.pixmap = QPixmap::fromImage(f.image);
    return f.pixmap;
}

QImage RVGraphic::CurrentImage() const
{
    return frames[size_t(std::clamp(current, 0, int(frames.size()) - 1))].image;
}

void RVGraphic::StartIfIdle(qint64 nowMs)
{
    // A negative nextDue means the clock has not started. A second widget showing the same graphic
    // leaves a running clock alone.
    if (IsAnimated() && nextDue < 0)
        nextDue = nowMs + frames[size_t(current)].delayMs;
}

bool RVGraphic::Advance(qint64 nowMs)
{
    if (!IsAnimated() || nextDue < 0 || nowMs < nextDue)
        return false;
    // A long sleep (nothing visible for a while) skips frames instead of racing through them.
    int guard = 0;
    // At most one round through the frames. Three frames of 100 ms, due at 100 and called at 1000,
    // move nextDue to 400; the line after the loop then sets it to 1100.
    while (nowMs >= nextDue && guard++ < int(frames.size())) {
        current = (current + 1) % int(frames.size());
        nextDue += frames[size_t(current)].delayMs;
    }
    if (nowMs >= nextDue)
        nextDue = nowMs + frames[size_t(current)].delayMs;
    return true;
}

RVAnimator& RVAnimator::Instance()
{
    static RVAnimator* animator = new RVAnimator;   // lives until exit, like the application
    return *animator;
}

RVAnimator::RVAnimator()
{
    clock.start();
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &RVAnimator::Tick);
}

void RVAnimator::SetVisible(QWidget* widget, std::vector<Visible> list)
{
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.widget == widget; });
    if (list.empty()) {
        if (it != entries.end())
            entries.erase(it);
    } else {
        const qint64 now = NowMs();
        for (auto& v : list)
            v.graphic->StartIfIdle(now);
        if (it != entries.end())
            it->list = std::move(list);
        else
            entries.push_back(Entry{widget, std::move(list)});
    }
    Schedule();
}

void RVAnimator::Forget(QWidget* widget)
{
    // Entries hold a plain widget pointer that Tick calls through, so a widget must be forgotten
    // before it is destroyed.
    SetVisible(widget, {});
}

void RVAnimator::Schedule()
{
    qint64 due = -1;
    for (const auto& e : entries)
        for (const auto& v : e.list)
            if (v.graphic->NextDueMs() >= 0 && (due < 0 || v.graphic->NextDueMs() < due))
                due = v.graphic->NextDueMs();
    if (due < 0) {
        timer.stop();
        return;
    }
    timer.start(int(std::max<qint64>(0, due - NowMs())));
}

void RVAnimator::Tick()
{
    const qint64 now = NowMs();
    std::vector<RVGraphic*> advanced;
    for (auto& e : entries) {
        for (auto& v : e.list) {
            RVGraphic* g = v.graphic.get();
            // A graphic shown in several places advances once per tick, yet each place needs its
            // update: a second Advance would return false and leave that rectangle with the old
            // frame.
            const bool already = std::find(advanced.begin(), advanced.end(), g) != advanced.end();
            if (already || g->Advance(now)) {
                if (!already)
                    advanced.push_back(g);
                e.widget->update(v.rect);
            }
        }
    }
    Schedule();
}
