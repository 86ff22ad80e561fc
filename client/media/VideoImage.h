#pragma once
#include <QImage>
#include <QWidget>

#include <functional>

// A video picture: a bitmap of the widget's own size that frames are drawn into, shown as it is.
// The local picture, each peer's picture and the full-screen view are made of these. Mouse
// presses go to the owner (a press drags the window, a double press opens the full-screen view).
class TVideoImage : public QWidget {
public:
    TVideoImage(int tag, QWidget* parent);
    // 1000 for the local picture, the slot for a peer's.
    const int Tag;

    // The bitmap follows the widget's size; a resize keeps what fits of the old picture.
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    // Draws a frame at the top left of the bitmap and shows it.
    void DrawFrame(const QImage& frame);

    // Frames drawn since the picture was made.
    int FramesDrawn = 0;

    std::function<void(TVideoImage*, QMouseEvent*)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
