/*
 * Takes one key for the whole X display and calls OnPressed once each time it goes down. Grab
 * translates the key code to a keysym and then a keycode, opens a connection of its own on first
 * need and asks the server for the key. A socket notifier then reads that connection's events from
 * the Qt event loop. Release gives up the key but leaves the connection open for the next Grab;
 * the destructor closes it. A nonzero grabbed_ marks a key as held.
 */
#include "platform/GlobalHotkey.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace {

// Set by the error handler while a grab is checked: another client holds that key.
bool grabRefused = false;

// Stands in for Xlib's default handler, which would end the program on a refused grab.
int recordGrabError(Display*, XErrorEvent* e)
{
    if (e->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

// The lock modifiers a grab must not depend on: Caps Lock and Num Lock (Mod2 on common layouts).
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// A press with one of these held is another shortcut, not the speak key.
constexpr unsigned int kCommandModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

}  // namespace

struct GlobalHotkey::Connection {
    Display* display = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    int keycode = 0;
    bool pressed = false;
};

GlobalHotkey::GlobalHotkey() = default;

GlobalHotkey::~GlobalHotkey()
{
    Release();
    if (x_ && x_->display) {
        // The notifier watches the connection's descriptor, so it goes before the descriptor is
        // closed.
        x_->notifier.reset();
        XCloseDisplay(x_->display);
    }
}

bool GlobalHotkey::Available()
{
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

// Letters, digits and function keys map by offset: 'C' gives XK_c and 0x74 gives XK_F5. Zero means
// the key has no mapping here, and Grab refuses it.
unsigned long GlobalHotkey::KeysymOf(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + (vk - 0x70);
    switch (vk) {
    case 0x09: return XK_Tab;
    case 0x13: return XK_Pause;
    case 0x14: return XK_Caps_Lock;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x91: return XK_Scroll_Lock;
    default: return 0;
    }
}

bool GlobalHotkey::Grab(int virtualKey)
{
    if (virtualKey == grabbed_ && grabbed_ != 0)
        return true;
    // The old key is given up before the new one is tried, so a failed Grab leaves none held.
    Release();
    const unsigned long sym = KeysymOf(virtualKey);
    if (virtualKey == 0 || sym == 0 || !Available())
        return false;
    if (!x_) {
        x_ = std::make_unique<Connection>();
        x_->display = XOpenDisplay(nullptr);
        if (x_->display) {
            // Repeats of a held key come as presses only, so a key held down is one press.
            Bool supported = False;
            XkbSetDetectableAutoRepeat(x_->display, True, &supported);
            x_->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(x_->display), QSocketNotifier::Read);
            QObject::connect(x_->notifier.get(), &QSocketNotifier::activated, x_->notifier.get(), [this] {
                Display* d = x_->display;
                // One wake-up may stand for several events, and those already in Xlib's queue no
                // longer make the socket readable, so the queue is emptied.
                while (XPending(d) > 0) {
                    XEvent e;
                    XNextEvent(d, &e);
                    // While the grabbed key is down the server sends the other keys here too; they
                    // are skipped.
                    if (e.xkey.keycode != unsigned(x_->keycode))
                        continue;
                    if (e.type == KeyRelease) {
                        x_->pressed = false;
                    } else if (e.type == KeyPress && !x_->pressed) {
                        // Marked even when a modifier keeps OnPressed from running, so letting go
                        // of the modifier with the key still down starts nothing.
                        x_->pressed = true;
                        if (!(e.xkey.state & kCommandModifiers) && OnPressed)
                            OnPressed();
                    }
                }
            });
        }
    }
    Display* d = x_->display;
    if (!d)
        return false;
    const int keycode = XKeysymToKeycode(d, KeySym(sym));
    if (keycode == 0)
        return false;
    grabRefused = false;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    const Window root = DefaultRootWindow(d);
    for (unsigned int locks : kLockVariants)
        XGrabKey(d, keycode, locks, root, False, GrabModeAsync, GrabModeAsync);
    // Grab requests are only queued and their errors arrive later. The round trip brings them in
    // while recordGrabError is still installed.
    XSync(d, False);
    XSetErrorHandler(previous);
    if (grabRefused) {
        // Some of the four lock variants may have been granted before one was refused, so all are
        // given back.
        for (unsigned int locks : kLockVariants)
            XUngrabKey(d, keycode, locks, root);
        XFlush(d);
        return false;
    }
    x_->keycode = keycode;
    x_->pressed = false;
    grabbed_ = virtualKey;
    return true;
}

void GlobalHotkey::Release()
{
    if (grabbed_ == 0 || !x_ || !x_->display)
        return;
    // The same variants as in Grab, since each was a separate grab on the server.
    const Window root = DefaultRootWindow(x_->display);
    for (unsigned int locks : kLockVariants)
        XUngrabKey(x_->display, x_->keycode, locks, root);
    XFlush(x_->display);
    x_->keycode = 0;
    grabbed_ = 0;
}
