#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGui/qrgb.h>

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
    bool Start(QSize screen = QSize(800, 600));
    QString Name() const { return name; }

    // The top-level window of that process with that title; 0 when there is none (yet).
    unsigned long FindWindow(qint64 pid, const QString& title) const;
    // What a window manager does for a taskbar button.
    void SetIconic(unsigned long window, bool iconic) const;
    void RequestClose(unsigned long window) const;
    // The user's click on the window's taskbar button: iconic, and once the program has taken
    // that (it answered a ping sent after it), normal again. False when the program took nothing
    // within the time.
    bool RestoreFromTaskbar(unsigned long window, int timeoutMs = 10000) const;
    // The window's title as the program set it.
    QString Title(unsigned long window) const;
    // Presses and releases the key of an X keysym as a keyboard would (XTest), with Shift held
    // around it when asked; false without the XTest extension.
    bool PressKey(unsigned long keysym, bool withShift = false) const;
    // A passive grab of the key on the root window by the test's own connection, as another
    // program holding that key would have.
    void GrabKey(unsigned long keysym) const;

    // What a desktop shows and where the user's hands are, for tests of screen copies and of
    // input played into the display. A plain window of one colour, shown at once and not managed
    // (it stays where it is put); its number, or 0.
    unsigned long ShowColourWindow(const QRect& rect, QRgb colour) const;
    // Makes the pointer show nothing while it is over the window, as a program hides it.
    void HidePointerOver(unsigned long window) const;
    // The same with a picture as its contents (the picture's size is the window's).
    unsigned long ShowPictureWindow(const QPoint& at, const QImage& picture) const;
    void MoveWindow(unsigned long window, const QPoint& to) const;
    void DestroyWindow(unsigned long window) const;
    // The root window's background colour.
    void SetBackground(QRgb colour) const;
    // A panel along the bottom of the screen, as a desktop with a taskbar has: the notification
    // programs then stand as taskbar buttons (minimised) rather than open; its number, or 0.
    unsigned long ShowTaskbar() const;
    // Plays the desktop's tray host (the notification area icons dock into): takes the system
    // tray's selection of the screen with a window of its own and announces itself on the root
    // window, as a panel that starts does. Its window, or 0.
    unsigned long StartTrayHost() const;
    // The windows that asked the tray host to dock them since the last call, in order; waits up
    // to timeoutMs for the first.
    QList<unsigned long> TakeDockRequests(unsigned long host, int timeoutMs) const;
    // Plays a window manager that has not put the programs' new windows on the screen yet: from
    // this call on, a program's request to show a top-level window waits here (nothing of the
    // window is shown, so nothing of it is painted) until ShowHeldWindows().
    void HoldNewWindows() const;
    // Shows the windows held back, as asked meanwhile, and holds no more.
    void ShowHeldWindows() const;
    // The pointer's place on the screen and the buttons held (1 left, 2 middle, 4 right).
    QPoint Pointer() const;
    int ButtonsHeld() const;
    // Whether the key that types that keysym is held down.
    bool KeyHeld(unsigned long keysym) const;
    // Moves the pointer there, as the user's mouse would.
    void MovePointer(const QPoint& to) const;
    // Clicks the left button in the middle of the window, as the user's mouse would (XTest);
    // false without the XTest extension or while the window is not on the screen.
    bool ClickWindow(unsigned long window) const;
    // What the window shows on the screen now, the part of it that lies on the screen (a null
    // picture when the window is not shown or the screen is not of 24-bit colour).
    QImage GrabWindow(unsigned long window) const;
    // The buttons pressed on a colour window since the last call, in order (4 and 5: the wheel
    // turned away from and towards the user).
    QList<int> TakeButtonPresses(unsigned long window) const;
    // Gives a colour window the keyboard, as a click into another program would.
    void FocusWindow(unsigned long window) const;
    // The keys (as keysyms) a focused colour window got since the last call, in order.
    QList<unsigned long> TakeKeyPresses(unsigned long window) const;
    // Presses (down) or lets go of the key of a keysym without the other half, as a held key
    // does; false without the XTest extension.
    bool HoldKey(unsigned long keysym, bool down) const;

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

// While it lives, this process's own X connections opened meanwhile (a key grab's) go to the
// display; the old DISPLAY comes back at the end.
class ThisProcessOnDisplay {
public:
    explicit ThisProcessOnDisplay(const VirtualDisplay& display);
    ~ThisProcessOnDisplay();

private:
    QByteArray oldDisplay;
    bool hadDisplay;
};

}  // namespace testx11
