#pragma once
#include <functional>
#include <memory>

// One key taken from the whole desktop: pressed anywhere, it reaches the program even when none of
// its windows has the focus. On X11 (also under XWayland) this is a passive key grab on the root
// window through a connection of its own; elsewhere there is no such grab and Grab answers false.
class GlobalHotkey {
public:
    GlobalHotkey();
    ~GlobalHotkey();
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    // Whether this desktop offers key grabs at all.
    static bool Available();
    // Grabs the key of that virtual-key code (letters, digits, F1 to F24 and the named keys the
    // program knows), letting an earlier grab go; 0 only lets go. False when nothing is grabbed:
    // no grab on this desktop, a code without a key, or another program holds the key already.
    bool Grab(int virtualKey);
    void Release();
    int GrabbedKey() const { return grabbed_; }

    // Runs on the user-interface thread for every press of the grabbed key (not for its repeats
    // while held, nor with Ctrl, Alt, Shift or the logo key down).
    std::function<void()> OnPressed;

    // The X keysym of a virtual-key code; 0 when the code names no key.
    static unsigned long KeysymOf(int virtualKey);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
    int grabbed_ = 0;
};
