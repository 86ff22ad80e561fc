#include "platform/UserActivity.h"

#include "platform/SystemLibraries.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace {

// Talks to the X server of $DISPLAY through its own connection, opened on first use.
class X11UserActivity final : public UserActivitySource {
public:
    ~X11UserActivity() override {
        if (display) XCloseDisplay(display);
    }

    uint64_t IdleMilliseconds() override {
        if (!open() || !hasScreenSaver) return 0;
        XScreenSaverInfo* info = HV_LAZY(XScreenSaverLibrary, XScreenSaverAllocInfo)();
        if (!info) return 0;
        uint64_t idle = 0;
        if (HV_LAZY(XScreenSaverLibrary, XScreenSaverQueryInfo)(display, DefaultRootWindow(display), info)) idle = info->idle;
        XFree(info);
        return idle;
    }

    ForegroundWindowInfo ForegroundWindow() override {
        ForegroundWindowInfo result;
        if (!open()) return result;
        const Window active = windowProperty(DefaultRootWindow(display), activeWindowAtom);
        if (active == None) return result;
        result.Present = true;
        result.ProcessId = static_cast<int64_t>(cardinalProperty(active, pidAtom));
        return result;
    }

private:
    bool open() {
        if (triedOpen) return display != nullptr;
        triedOpen = true;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        int eventBase = 0, errorBase = 0;
        hasScreenSaver = HV_LAZY(XScreenSaverLibrary, XScreenSaverQueryExtension)(display, &eventBase, &errorBase) != 0;
        activeWindowAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        return true;
    }

    // First 32-bit item of a property, or 0 when it is missing or of another shape.
    unsigned long longProperty(Window w, Atom property, Atom type) {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;
        if (XGetWindowProperty(display, w, property, 0, 1, False, type, &actualType, &actualFormat,
                               &items, &after, &data) == Success) {
            if (data && actualType == type && actualFormat == 32 && items >= 1)
                value = reinterpret_cast<unsigned long*>(data)[0];
        }
        if (data) XFree(data);
        return value;
    }

    Window windowProperty(Window w, Atom property) { return longProperty(w, property, XA_WINDOW); }
    unsigned long cardinalProperty(Window w, Atom property) { return longProperty(w, property, XA_CARDINAL); }

    Display* display = nullptr;
    bool triedOpen = false;
    bool hasScreenSaver = false;
    Atom activeWindowAtom = None;
    Atom pidAtom = None;
};

UserActivitySource* replacement = nullptr;

}  // namespace

UserActivitySource& CurrentUserActivity() {
    if (replacement) return *replacement;
    static X11UserActivity x11;
    return x11;
}

void SetUserActivitySource(UserActivitySource* source) { replacement = source; }
