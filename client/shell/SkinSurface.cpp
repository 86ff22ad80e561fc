/*
 * Paints the black ground of the window and the picture behind a view, and passes raw mouse and
 * resize events on to callbacks. SkinSurface holds no state but its three callbacks, and an unset
 * one drops its event. SkinView keeps a picture and a style word and draws both afresh at each
 * paint.
 */
#include "client/shell/SkinSurface.h"
#include "client/shell/SkinDraw.h"

#include <QMouseEvent>
#include <QPainter>

SkinSurface::SkinSurface(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and OnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    setAutoFillBackground(false);
}

void SkinSurface::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(e->button(), int(e->position().x()), int(e->position().y()));
}

void SkinSurface::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void SkinSurface::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (OnResize)
        OnResize();
}

void SkinSurface::paintEvent(QPaintEvent*)
{
    // The window's colour is black; the skinned pieces cover it wherever the skin draws.
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

SkinView::SkinView(QWidget* parent) : QWidget(parent) {}

void SkinView::SetBackground(const QImage& picture, const QString& drawStyle)
{
    // The word is kept as given, so DrawStyle() returns it unchanged; only paintEvent replaces an
    // unknown one.
    picture_ = picture;
    style_ = drawStyle;
    update();
}

void SkinView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The views' own background styles: unknown words stretch, and so does "none".
    QString style = style_;
    static const QStringList known = {QStringLiteral("tiled"),   QStringLiteral("stretched"),  QStringLiteral("centered"),
                                      QStringLiteral("topleft"), QStringLiteral("topright"),   QStringLiteral("bottomleft"),
                                      QStringLiteral("bottomright")};
    if (!known.contains(style))
        style = QStringLiteral("stretched");
    DrawSkinPicture(p, picture_, width(), height(), style);
}
