#include "platform/RawKeyWatch.h"

#include "platform/SystemLibraries.h"
#include "platform/X11Connection.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

::Display* dpy(const X11Connection& c) { return static_cast<::Display*>(c.Handle()); }

}  // namespace

RawKeyWatch::RawKeyWatch() = default;

RawKeyWatch::~RawKeyWatch() { Stop(); }

bool RawKeyWatch::Start(unsigned long keysym, std::function<void()> onPress)
{
    Stop();
    if (!XInputLibrary.Available())
        return false;
    connection = std::make_unique<X11Connection>();
    if (!connection->Open()) {
        connection.reset();
        return false;
    }
    ::Display* d = dpy(*connection);
    int event = 0, error = 0;
    // Raw events came with version 2.0 of the extension; the server must be told which version
    // this client speaks before it sends any.
    int major = 2, minor = 0;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) ||
        HV_LAZY(XInputLibrary, XIQueryVersion)(d, &major, &minor) != Success || major < 2) {
        Stop();
        return false;
    }
    keycode = XKeysymToKeycode(d, KeySym(keysym));
    if (keycode == 0) {
        Stop();
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = int(sizeof(bits));
    mask.mask = bits;
    HV_LAZY(XInputLibrary, XISelectEvents)(d, DefaultRootWindow(d), &mask, 1);
    if (connection->SyncFailed()) {
        Stop();
        return false;
    }
    pressed = std::move(onPress);
    down = false;
    notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { read(); });
    // Events that arrived while the selection was made are already in Xlib's queue.
    read();
    return true;
}

void RawKeyWatch::Stop()
{
    notifier.reset();
    connection.reset();
    pressed = nullptr;
    opcode = -1;
    keycode = 0;
    down = false;
}

void RawKeyWatch::read()
{
    if (!connection)
        return;
    ::Display* d = dpy(*connection);
    // XPending reads what the socket holds; each event is taken from the queue before the
    // callback runs, which may stop this watch.
    while (connection && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(d, cookie))
            continue;
        bool press = false;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (unsigned(raw->detail) == keycode) {
                if (cookie->evtype == XI_RawKeyRelease) {
                    down = false;
                } else if (!down) {
                    down = true;
                    press = true;
                }
            }
        }
        XFreeEventData(d, cookie);
        if (press && pressed)
            pressed();
    }
}

const char* X11KeysymName(unsigned long keysym)
{
    const char* name = keysym ? XKeysymToString(KeySym(keysym)) : nullptr;
    return name ? name : "";
}
