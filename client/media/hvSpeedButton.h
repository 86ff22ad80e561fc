#pragma once
#include <QImage>
#include <QLabel>

#include <functional>
#include <memory>

class QWidget;

// The image control a speed button shows its pictures in: it reports the pointer entering and
// leaving, left presses and releases, and a click (a left release over it).
class hvSpeedButtonImage : public QLabel {
public:
    explicit hvSpeedButtonImage(QWidget* parent);
    std::function<void()> OnMouseEnter, OnMouseLeave, OnMouseDown, OnMouseUp;
    // The owner's click handler.
    std::function<void()> OnClick;
    int Tag = 0;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A button made of one image control that shows one of three pictures of a graphics pack: at
// rest, under the pointer and while the left button is held on it, optionally scaled to a display
// size. It only switches pictures: the owner places the control and sets its tag and click.
class hvSpeedButton {
public:
    // Creates the control (0 x 0) as a child of the owner.
    explicit hvSpeedButton(QWidget* owner);
    ~hvSpeedButton();
    hvSpeedButton(const hvSpeedButton&) = delete;
    hvSpeedButton& operator=(const hvSpeedButton&) = delete;

    // Copies of the pictures; a missing hover or pressed picture is the normal one. The control
    // takes the normal picture's size and shows it.
    void SetImages(const QImage& normal, const QImage* hover = nullptr, const QImage* pressed = nullptr);
    // Shows the pictures at that size: a picture of another natural size gets a scaled copy
    // (colour and transparency stretched apart); one of that size keeps none.
    void SetSize(int width, int height);

    void MouseEnter();
    void MouseLeave();
    void MouseDown();
    void MouseUp();

    bool Hover = false;
    bool Pressed = false;
    hvSpeedButtonImage* Control = nullptr;
    // The pictures and their scaled copies (null when there is none).
    std::unique_ptr<QImage> NormalImage, HoverImage, PressedImage;
    std::unique_ptr<QImage> NormalScaled, HoverScaled, PressedScaled;

private:
    void show(const std::unique_ptr<QImage>& image, const std::unique_ptr<QImage>& scaled);
};
