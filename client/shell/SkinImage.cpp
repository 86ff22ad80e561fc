/*
 * Turns Qt's mouse and key events into calls of the bound handlers, passing positions in the
 * image's own coordinates. A click is put together from a left press remembered until the next
 * release.
 */
#include "client/shell/SkinImage.h"

#include <QKeyEvent>
#include <QMouseEvent>

SkinImage::SkinImage(QWidget* parent) : TImage(parent)
{
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    // Skin pictures carry their own alpha: whatever lies below shows through their clear pixels.
    SetTransparent(true);
    PaintPictureItself();
}

void SkinImage::enterEvent(QEnterEvent* e)
{
    if (OnMouseEnter)
        OnMouseEnter(this);
    TImage::enterEvent(e);
}

void SkinImage::leaveEvent(QEvent* e)
{
    if (OnMouseLeave)
        OnMouseLeave(this);
    TImage::leaveEvent(e);
}

void SkinImage::mousePressEvent(QMouseEvent* e)
{
    // Set before the handler check, as OnClick needs it even with no OnMouseDown bound. Pressing
    // another button meanwhile cancels the click.
    pressedInside = e->button() == Qt::LeftButton;
    if (!OnMouseDown) {
        e->ignore();
        return;
    }
    const QPoint p = e->position().toPoint();
    OnMouseDown(this, e->button(), p.x(), p.y());
    e->accept();
}

void SkinImage::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Settled before OnMouseUp runs, so disabling the image there doesn't cancel OnClick. In a
    // 100-pixel-wide image, x = 99 counts, 100 doesn't.
    const bool click = pressedInside && e->button() == Qt::LeftButton && rect().contains(p) && isEnabled();
    pressedInside = false;
    if (OnMouseUp)
        OnMouseUp(this, e->button(), p.x(), p.y());
    if (click && OnClick)
        OnClick(this);
    if (!OnMouseUp && !OnClick)
        e->ignore();
}

void SkinImage::mouseMoveEvent(QMouseEvent* e)
{
    if (!OnMouseMove) {
        e->ignore();
        return;
    }
    const QPoint p = e->position().toPoint();
    OnMouseMove(this, p.x(), p.y());
}

void SkinImage::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown && OnKeyDown(this, e)) {
        e->accept();
        return;
    }
    TImage::keyPressEvent(e);
}
