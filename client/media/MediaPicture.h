#pragma once
#include <QImage>
#include <QWidget>

#include <functional>

// An image control of the conference: it shows its picture (a bitmap drawn into by the program)
// at its top-left corner and hands its mouse events to the handlers the panel and the tiles bind.
class MediaPicture : public QWidget {
public:
    explicit MediaPicture(QWidget* parent = nullptr);

    // The picture shown; change it through Picture() and call update(), or set it whole.
    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    // Makes the picture exactly that size (content kept where it fits, the rest black).
    void SetPictureSize(int width, int height);

    int Tag = 0;
    std::function<void(int button, int x, int y)> OnMouseDown;
    std::function<void(int button, int x, int y)> OnMouseUp;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void()> OnClick;
    std::function<void()> OnDoubleClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QImage picture_;
    bool pressedInside_ = false;
};

// Mouse buttons as the handlers get them.
inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseMiddle = 4;
