#include "client/accounts/hvClickLabel.h"

#include <QMouseEvent>

void hvClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void hvClickLabel::enterEvent(QEnterEvent* e) {
    emit entered();
    QLabel::enterEvent(e);
}

void hvClickLabel::leaveEvent(QEvent* e) {
    emit left();
    QLabel::leaveEvent(e);
}
