#pragma once
#include <QApplication>
#include <QShowEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace testwindows {

// A window brought back from the task bar: its show event comes from the window system, marked
// as such, not as one the program sent (Qt would mark a sent event as not spontaneous).
inline void RestoreFromTaskBar(QWidget* window)
{
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    qApp->notify(window, &restored);
}

}  // namespace testwindows
