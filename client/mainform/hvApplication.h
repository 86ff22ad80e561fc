#pragma once
#include <QApplication>
#include <QString>

#include <functional>

#include "client/parts/ApplicationState.h"


// The client's QApplication: no exception ever leaves an event handler; the ones that reach the
// event loop go to the main form's application-error line instead.
class hvApplication : public QApplication {
    Q_OBJECT
public:
    hvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one event delivery; an exception that comes out of it is reported instead of passed on.
bool GuardedNotify(QObject* receiver, const std::function<bool()>& deliver);

// Hands an exception that reached the event loop to the main form's handler (or drops it quietly
// when there is no main form yet).
void ReportUnhandledException(QObject* sender, const QString& message);
