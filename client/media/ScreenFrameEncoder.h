#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>

// The picture work of a screen-sharing thread, apart from the thread: what it can run on its own
// is tested and measured on its own.

class ScreenGrabber;

// What the worker keeps between records: the image as the viewer has it after the last record and
// the mode that record was made in.
class ScreenFrameEncoder {
public:
    // The bounding rectangle of the pixels that differ between two 32-bit images of one size;
    // empty when none does.
    static QRect ChangedRect(const QImage& reference, const QImage& capture);
    // The JPEG of the capture's rectangle at the quality, made again at lower qualities (10 less
    // each time, never below 3) while it is larger than the record limit.
    static QByteArray EncodeWithinLimit(const QImage& capture, const QRect& rect, int quality);

    // One record's picture: the whole capture when the size or mode changed, else the rectangle
    // that changed since the last record; empty data when nothing changed. The reference is then
    // the capture itself (its pixels shared, not copied).
    void Encode(const QImage& capture, int mode, QByteArray& data, int& x, int& y);
    const QImage& Reference() const { return reference; }

private:
    QImage reference;
    int previousMode = 0;
};

// The screen copied for one record, reduced to the stream size of a mode.
struct sScreenCapture {
    QImage image;   // 32-bit RGB at the stream size; null when nothing could be copied
    double cursorX = -1.0, cursorY = -1.0;
};
// Copies the screen (the grabber's full screen) and reduces it to the mode's size; the cursor as
// fractions of the full screen, -1 when control is on or unknown.
void CaptureScreenForMode(ScreenGrabber& grabber, QImage& screen, int mode, bool controlOn, sScreenCapture& out);

