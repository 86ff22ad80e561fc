#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

// The main window's client area: every skinned piece lies on it, and the mouse events that no
// piece takes (the window's own surface) reach the form's handlers.
class SkinSurface : public QWidget {
public:
    explicit SkinSurface(QWidget* parent = nullptr);
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void()> OnResize;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// A view area painted with a skin background in one of the draw styles.
class SkinView : public QWidget {
public:
    explicit SkinView(QWidget* parent = nullptr);
    void SetBackground(const QImage& picture, const QString& drawStyle);
    const QImage& Background() const { return picture_; }
    const QString& DrawStyle() const { return style_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
    QString style_;
};
