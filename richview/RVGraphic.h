#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <memory>
#include <vector>

class QWidget;

// A picture as the view shows it. Pictures come from outside (emoticon packs, peers' pictures),
// so they are decoded only through the foundation's guarded decoding: a picture that claims a
// huge size, is cut off or does not decode becomes a placeholder of a fixed size instead.
// One object is shared by every item and every view showing the same picture, so the frames of
// an animated picture are decoded once and advance once, however many items show them.
class RVGraphic {
public:
    // format: "gif", "jpeg", "png", "bmp", "ico" or nullptr to go by the content.
    static std::shared_ptr<RVGraphic> FromBytes(const QByteArray& bytes, const char* format = nullptr);
    static std::shared_ptr<RVGraphic> FromImage(const QImage& image);
    static std::shared_ptr<RVGraphic> Placeholder(QSize size = QSize(16, 16));

    bool IsPlaceholder() const { return placeholder; }
    bool IsAnimated() const { return frames.size() > 1; }
    int FrameCount() const { return int(frames.size()); }
    int CurrentFrameIndex() const { return current; }
    QSize Size() const { return size; }
    const QPixmap& CurrentPixmap() const;
    QImage CurrentImage() const;
    // The original bytes and their format when the picture came from bytes (for the writers).
    const QByteArray& SourceBytes() const { return source; }
    const QByteArray& SourceFormat() const { return sourceFormat; }

    // Frame advance, driven by RVAnimator; true when the shown frame changed.
    bool Advance(qint64 nowMs);
    qint64 NextDueMs() const { return nextDue; }
    void StartIfIdle(qint64 nowMs);

    // The largest picture we decode, in pixels, and the most pixels all frames of one animated
    // picture may hold together (further frames are dropped, the animation loops over the rest).
    static constexpr qint64 MaxPixels = 100'000'000;
    static constexpr qint64 MaxAnimationPixels = 32'000'000;

private:
    struct Frame {
        QImage image;
        mutable QPixmap pixmap;
        int delayMs = 100;
    };
    std::vector<Frame> frames;
    QSize size;
    bool placeholder = false;
    int current = 0;
    qint64 nextDue = -1;
    QByteArray source;
    QByteArray sourceFormat;
};

// Drives animated pictures. A view reports after each paint which animated pictures it shows and
// where; only those advance, on one timer that sleeps until the earliest frame is due and stops
// when nothing animated is visible anywhere.
class RVAnimator : public QObject {
    Q_OBJECT
public:
    static RVAnimator& Instance();
    struct Visible {
        std::shared_ptr<RVGraphic> graphic;
        QRect rect;   // in the widget's coordinates
    };
    void SetVisible(QWidget* widget, std::vector<Visible> list);
    void Forget(QWidget* widget);
    bool IsRunning() const { return timer.isActive(); }
    qint64 NowMs() const { return clock.elapsed(); }

private:
    RVAnimator();
    void Tick();
    void Schedule();
    struct Entry {
        QWidget* widget;
        std::vector<Visible> list;
    };
    std::vector<Entry> entries;
    QTimer timer;
    QElapsedTimer clock;
};
