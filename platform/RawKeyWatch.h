#pragma once
#include <functional>
#include <memory>

class QSocketNotifier;
class X11Connection;

// One key watched on the X display through the server's raw key events (XInput 2), on a
// connection of its own that the event loop reads when the server writes to it. No grab is
// made: the program in front still gets the key. Xlib stays in the source file.
class RawKeyWatch {
public:
    RawKeyWatch();
    ~RawKeyWatch();
    RawKeyWatch(const RawKeyWatch&) = delete;
    RawKeyWatch& operator=(const RawKeyWatch&) = delete;

    // Starts watching the key of that X keysym; onPress runs on this thread for each press (a
    // key held down counts once, however often it repeats). False when there is no X display,
    // the display lacks XInput 2 or its keyboard has no such key.
    bool Start(unsigned long keysym, std::function<void()> onPress);
    void Stop();

private:
    void read();

    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> pressed;
    int opcode = -1;
    unsigned int keycode = 0;
    bool down = false;
};

// The name the X keyboard gives a keysym ("F9", "space", "a"), as desktops write shortcuts; empty
// for a keysym without one. Needs no display.
const char* X11KeysymName(unsigned long keysym);
