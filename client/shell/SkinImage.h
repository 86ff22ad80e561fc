#pragma once
#include "client/foundation/dialogs/TImage.h"

#include <functional>

class QKeyEvent;
class QMouseEvent;

// An image control whose mouse events go to handlers that the skinned widgets bind, the way the
// form designer binds OnMouseEnter, OnMouseDown and friends. Events without a handler go on to
// the parent widget.
class SkinImage : public TImage {
public:
    explicit SkinImage(QWidget* parent = nullptr);

    int Tag = 0;
    std::function<void(SkinImage*)> OnMouseEnter;
    std::function<void(SkinImage*)> OnMouseLeave;
    std::function<void(SkinImage*, Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(SkinImage*, Qt::MouseButton, int x, int y)> OnMouseUp;
    std::function<void(SkinImage*, int x, int y)> OnMouseMove;
    std::function<void(SkinImage*)> OnClick;
    // A key pressed while the image has the focus (one that takes it); true when it was handled.
    std::function<bool(SkinImage*, QKeyEvent*)> OnKeyDown;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool pressedInside = false;
};
