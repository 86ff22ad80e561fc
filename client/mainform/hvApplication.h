#pragma once
#include <QApplication>
#include <QString>

#include <functional>

// What the program knows about its application object, whether or not the running QApplication is
// our own subclass (tests run on a plain one): the title, whether the main form is shown when the
// message loop starts, and the request to end the message loop.
class hvApplicationState {
public:
    QString Title;
    bool ShowMainForm = true;

    // Asks the message loop to end; when it is not running yet it ends at once on entry.
    void Terminate();
    bool Terminated() const { return terminated; }
    // The program entry marks the message loop while it runs.
    void SetMessageLoopRunning(bool running) { loopRunning = running; }
    bool MessageLoopRunning() const { return loopRunning; }
    // True while a modal window of the program is open.
    bool ModalWindowOpen() const;
    // Hides, shows, minimises and restores the program's taskbar presence (its visible windows).
    void Minimize();
    void Restore();
    bool Minimized() const;
    // Clears the state between tests.
    void ResetForTest();

private:
    bool terminated = false;
    bool loopRunning = false;
};

extern hvApplicationState Application;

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
