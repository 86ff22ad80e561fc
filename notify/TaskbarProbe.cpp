// The task-bar probe of NotifierPresence: Xlib's macros (None, Status, Bool) stay in this file.
#include "notify/NotifierPresence.h"
#include "platform/X11Connection.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

// Enough for any desktop; a server that lists more is not walked to its end.
constexpr unsigned long kMostWindows = 4096;
// The thinnest panel that can show a task button, in pixels.
constexpr int kSmallestBar = 16;

std::vector<Window> windowList(Display* d, Window root, Atom property)
{
    std::vector<Window> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, property, 0, long(kMostWindows), False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success
        && data) {
        if (format == 32 && type == XA_WINDOW)
            out.assign(reinterpret_cast<Window*>(data), reinterpret_cast<Window*>(data) + count);
        XFree(data);
    }
    return out;
}

// A window the user sees: mapped, and large enough to hold a button (a window manager may keep
// a hidden dock window of one pixel for docked applets).
bool isShown(Display* d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width >= kSmallestBar
           && a.height >= kSmallestBar;
}

bool isDock(Display* d, Window w, Atom typeProperty, Atom dock)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, w, typeProperty, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (format == 32 && type == XA_ATOM) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !found; ++i)
                found = atoms[i] == dock;
        }
        XFree(data);
    }
    return found;
}

}  // namespace

bool NotifierPresence::DesktopShowsTaskbar()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && DisplayShowsTaskbar();
}

bool NotifierPresence::DisplayShowsTaskbar()
{
    X11Connection x11;
    if (!x11.Open())
        return false;
    Display* d = static_cast<Display*>(x11.Handle());
    // Panels and docks, which carry the task bars, say so in their window type, and are shown; a
    // desktop where no window ever did has not even made the name.
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", True);
    const Atom typeProperty = XInternAtom(d, "_NET_WM_WINDOW_TYPE", True);
    if (dock == 0 || typeProperty == 0)
        return false;
    const Window root = DefaultRootWindow(d);
    // The window manager's list of the windows it manages, and the top-level windows themselves
    // (a panel that the window manager does not list).
    std::vector<Window> windows;
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", True);
    if (clientList != 0)
        windows = windowList(d, root, clientList);
    Window rootBack = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &rootBack, &parent, &children, &count) && children) {
        // From the top of the stack down, where panels stand.
        for (unsigned int i = count; i > 0 && windows.size() < kWindowsLooked; --i)
            windows.push_back(children[i - 1]);
        XFree(children);
    }
    bool found = false;
    for (size_t i = 0; i < windows.size() && !found; ++i)
        found = isDock(d, windows[i], typeProperty, dock) && isShown(d, windows[i]);
    // A window that went away meanwhile is only an error counted, not an answer.
    x11.SyncFailed();
    return found;
}
