#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

// A virtual X display of the test's own (Xvfb, installed by the set-up script), for tests of a
// separately started program's window: while a ProgramsOnDisplay scope lives, the programs that
// the client starts get this display as their desktop, the way they would in a real session.
//
// Without a window manager on it, the test plays that part for the programs' windows: it finds a
// program's window by its process and title, tells it that the user restored it from the
// taskbar (the window-manager state going from iconic to normal) or closed it (the delete-window
// request), which is all a taskbar does with a window button.
namespace testx11 {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    // False when Xvfb is missing or would not come up; the tests that need it then skip.
    bool Start();
    QString Name() const { return name; }

    // The top-level window of that process with that title; 0 when there is none (yet).
    unsigned long FindWindow(qint64 pid, const QString& title) const;
    // What a window manager does for a taskbar button.
    void SetIconic(unsigned long window, bool iconic) const;
    void RequestClose(unsigned long window) const;
    // The window's title as the program set it.
    QString Title(unsigned long window) const;

private:
    QProcess server;
    QString name;
    void* display = nullptr;   // the test's own connection
};

// In a program shown on an X display: whether the top-level window stands in front of every other
// shown top-level window of this same program. False when the program is not on X or the
// window is not shown.
bool StandsInFrontOfTheProgramsWindows(unsigned long window);

// While it lives, the process environment names the display and the X platform, so the programs
// started in the meantime inherit them; the test itself stays on its own platform.
class ProgramsOnDisplay {
public:
    explicit ProgramsOnDisplay(const VirtualDisplay& display);
    ~ProgramsOnDisplay();

private:
    QByteArray oldDisplay, oldPlatform;
    bool hadDisplay, hadPlatform;
};

}  // namespace testx11
