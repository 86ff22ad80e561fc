#include "client/media/MediaPicture.h"

#include <QMouseEvent>
#include <QPainter>

MediaPicture::MediaPicture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MediaPicture::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void MediaPicture::SetPictureSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (picture_.width() == width && picture_.height() == height)
        return;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(Qt::black);
    if (!picture_.isNull() && width > 0 && height > 0) {
        QPainter p(&resized);
        p.drawImage(0, 0, picture_);
    }
    picture_ = resized;
    update();
}

void MediaPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Outside the picture the parent's background shows, as an image control's does.
    if (picture_.width() < width() || picture_.height() < height())
        p.fillRect(rect(), palette().window());
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

namespace {
int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return kMouseLeft;
    case Qt::RightButton: return kMouseRight;
    case Qt::MiddleButton: return kMouseMiddle;
    default: return 0;
    }
}
}  // namespace

void MediaPicture::mousePressEvent(QMouseEvent* e)
{
    pressedInside_ = e->button() == Qt::LeftButton;
    const QPoint p = e->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(buttonOf(e->button()), p.x(), p.y());
    else
        e->ignore();
}

void MediaPicture::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const bool click = pressedInside_ && e->button() == Qt::LeftButton && rect().contains(p);
    pressedInside_ = false;
    if (OnMouseUp)
        OnMouseUp(buttonOf(e->button()), p.x(), p.y());
    if (click && OnClick)
        OnClick();
    if (!OnMouseUp && !OnClick)
        e->ignore();
}

void MediaPicture::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(p.x(), p.y());
    else
        e->ignore();
}

void MediaPicture::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnDoubleClick) {
        pressedInside_ = false;
        OnDoubleClick();
        return;
    }
    mousePressEvent(e);
}

void MediaPicture::enterEvent(QEnterEvent*)
{
    if (OnMouseEnter)
        OnMouseEnter();
}

void MediaPicture::leaveEvent(QEvent*)
{
    if (OnMouseLeave)
        OnMouseLeave();
}
