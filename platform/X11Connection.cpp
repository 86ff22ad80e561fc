#include "platform/X11Connection.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>

namespace {

// Errors reported on this thread since its last SyncFailed.
thread_local int errorsSeen = 0;

int countError(::Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}

::Display* dpy(void* d) { return static_cast<::Display*>(d); }

}  // namespace

X11Connection::~X11Connection()
{
    Close();
}

bool X11Connection::Open()
{
    const char* env = std::getenv("DISPLAY");
    const QByteArray wanted = env ? QByteArray(env) : QByteArray();
    if (display && wanted == name)
        return true;
    Close();
    if (wanted.isEmpty())
        return false;
    static std::once_flag setUp;
    // Each connection is used by one thread at a time, but several threads use their own at
    // once; Xlib must know before anything else is asked of it.
    std::call_once(setUp, [] { XInitThreads(); });
    // Set again each time: another part of the process may have put a handler of its own.
    XSetErrorHandler(countError);
    display = XOpenDisplay(wanted.constData());
    if (!display)
        return false;
    name = wanted;
    return true;
}

void X11Connection::Close()
{
    if (display)
        XCloseDisplay(dpy(display));
    display = nullptr;
    name.clear();
}

bool X11Connection::SyncFailed()
{
    if (!display)
        return true;
    XSetErrorHandler(countError);
    XSync(dpy(display), False);
    const bool failed = errorsSeen > 0;
    errorsSeen = 0;
    return failed;
}
