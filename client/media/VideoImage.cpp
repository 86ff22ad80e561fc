/*
 * Keeps one bitmap per widget and paints it unscaled from the top left corner, with black where it
 * does not reach. SetPicture and DrawFrame change the bitmap and ask for a repaint; paintEvent
 * runs later, so frames drawn between two paints show up together.
 */
#include "client/media/VideoImage.h"

#include <QMouseEvent>
#include <QPainter>

TVideoImage::TVideoImage(int tag, QWidget* parent) : QWidget(parent), Tag(tag)
{
    // The picture covers the whole widget; nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TVideoImage::DrawFrame(const QImage& frame)
{
    if (frame.isNull())
        return;
    if (picture_.size() != size() || picture_.isNull()) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::black);
    }
    // A frame of the bitmap's own size replaces it, sharing its pixels; a 320 x 240 frame on a 640
    // x 480 bitmap covers just that corner.
    if (frame.size() == picture_.size()) {
        picture_ = frame;
    } else {
        QPainter p(&picture_);
        p.drawImage(0, 0, frame);
    }
    ++FramesDrawn;
    update();
}

void TVideoImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.drawImage(0, 0, picture_);
    if (picture_.width() < width())
        p.fillRect(picture_.width(), 0, width() - picture_.width(), height(), Qt::black);
    if (picture_.height() < height())
        p.fillRect(0, picture_.height(), picture_.width(), height() - picture_.height(), Qt::black);
}

void TVideoImage::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(this, event);
    else
        QWidget::mousePressEvent(event);
}
