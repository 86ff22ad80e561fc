#pragma once
#include <QByteArray>

// One connection to the X server of the desktop, for the layers that talk to it directly: the
// screen copies of the sharing threads (one connection per thread), the remote-control input and
// the keyboard layout. Xlib's headers stay out of this one: their macros (None, Status, Bool)
// would reach every file that includes it.
//
// An X error never ends the program: the process-wide handler installed with the first
// connection only counts it for the thread that made the request, and SyncFailed tells.
class X11Connection {
public:
    X11Connection() = default;
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Opens the display named by DISPLAY as it is now; when DISPLAY changed since the last open
    // (a test moved to another display), the old connection is closed first. False when there
    // is no X server to talk to (a Wayland session without XWayland, a console).
    bool Open();
    void Close();
    bool IsOpen() const { return display != nullptr; }
    // The Xlib display (a Display*), null when closed.
    void* Handle() const { return display; }
    QByteArray Name() const { return name; }
    // Waits until the server handled every request sent so far; true when one of them failed.
    bool SyncFailed();

private:
    void* display = nullptr;
    QByteArray name;
};
