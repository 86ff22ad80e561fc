/*
 * Wraps Qt's event delivery in a catch-all, so whatever a handler throws ends as a report and the
 * delivery returns false.
 */
#include "client/mainform/hvApplication.h"
#include "client/parts/Links.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainForm.h"

#include <QWidget>
#include <exception>

hvApplication::hvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool hvApplication::notify(QObject* receiver, QEvent* event)
{
    // The qualified call reaches Qt's own delivery; an unqualified one would recurse into this
    // override.
    return GuardedNotify(receiver, [&] { return QApplication::notify(receiver, event); });
}

bool GuardedNotify(QObject* receiver, const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        ReportUnhandledException(receiver, QString::fromUtf8(e.what()));
    } catch (...) {
        // A thrown value outside std::exception has no what() to pass on.
        ReportUnhandledException(receiver, QString());
    }
    return false;
}

void ReportUnhandledException(QObject* sender, const QString& message)
{
    if (!MainFormWindow())
        return;
    // Called from GuardedNotify's catch handlers, where a second exception would escape into Qt's
    // event loop.
    try {
        hvLinks::OfMainForm()->formFacts().ApplicationException(sender, message);
    } catch (...) {
        // The error line itself failed; there is nowhere left to report it.
    }
}
