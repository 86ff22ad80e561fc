#pragma once
#include <QLabel>

// A picture that reacts to clicks and to the mouse entering and leaving it.
class hvClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit hvClickLabel(QWidget* parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
signals:
    void clicked();
    void entered();
    void left();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};
