#pragma once
#include <QString>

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
