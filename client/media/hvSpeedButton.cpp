#include "client/media/hvSpeedButton.h"

#include "client/foundation/pictures/PictureScaling.h"
#include "platform/AccessibleRoles.h"

#include <QMouseEvent>
#include <QPixmap>

hvSpeedButtonImage::hvSpeedButtonImage(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void hvSpeedButtonImage::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter();
}

void hvSpeedButtonImage::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave();
}

void hvSpeedButtonImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnMouseDown)
        OnMouseDown();
    event->accept();
}

void hvSpeedButtonImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (OnMouseUp)
        OnMouseUp();
    // A click is a release over the control.
    if (rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
    event->accept();
}

hvSpeedButton::hvSpeedButton(QWidget* owner) : Control(new hvSpeedButtonImage(owner))
{
    Control->resize(0, 0);
    SetKeyboardButton(Control);
    Control->OnMouseEnter = [this] { MouseEnter(); };
    Control->OnMouseLeave = [this] { MouseLeave(); };
    Control->OnMouseDown = [this] { MouseDown(); };
    Control->OnMouseUp = [this] { MouseUp(); };
}

hvSpeedButton::~hvSpeedButton()
{
    delete Control;
}

void hvSpeedButton::SetImages(const QImage& normal, const QImage* hover, const QImage* pressed)
{
    NormalImage = std::make_unique<QImage>(normal);
    HoverImage = std::make_unique<QImage>(hover ? *hover : normal);
    PressedImage = std::make_unique<QImage>(pressed ? *pressed : normal);
    NormalScaled.reset();
    HoverScaled.reset();
    PressedScaled.reset();
    Control->resize(normal.size());
    show(NormalImage, NormalScaled);
}

void hvSpeedButton::SetSize(int width, int height)
{
    const QSize size(width, height);
    const auto fit = [&](const std::unique_ptr<QImage>& image, std::unique_ptr<QImage>& scaled) {
        if (!image)
            return;
        if (image->size() == size) {
            scaled.reset();
            return;
        }
        if (!scaled)
            scaled = std::make_unique<QImage>();
        ResizePngKeepAlpha(*image, *scaled, width, height);
    };
    fit(NormalImage, NormalScaled);
    fit(HoverImage, HoverScaled);
    fit(PressedImage, PressedScaled);
    if (NormalScaled)
        Control->resize(NormalScaled->size());
    else if (NormalImage)
        Control->resize(NormalImage->size());
    show(NormalImage, NormalScaled);
}

void hvSpeedButton::show(const std::unique_ptr<QImage>& image, const std::unique_ptr<QImage>& scaled)
{
    const QImage* picture = scaled ? scaled.get() : image.get();
    if (picture)
        Control->setPixmap(QPixmap::fromImage(*picture));
}

void hvSpeedButton::MouseEnter()
{
    Hover = true;
    show(HoverImage, HoverScaled);
}

void hvSpeedButton::MouseLeave()
{
    Hover = false;
    show(NormalImage, NormalScaled);
}

void hvSpeedButton::MouseDown()
{
    Pressed = true;
    show(PressedImage, PressedScaled);
}

void hvSpeedButton::MouseUp()
{
    Pressed = false;
    if (Hover)
        show(HoverImage, HoverScaled);
    else
        show(NormalImage, NormalScaled);
}
