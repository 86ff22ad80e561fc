#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>

#include <memory>

// Copies of the desktop's screen for the screen-sharing threads. Each grabber has its own
// connection to the X server and is used by one thread at a time, so every sharing thread copies
// the screen on its own without touching the user-interface thread. Copies go through a shared
// memory segment (MIT-SHM) where the server offers one, else through the ordinary image request.
//
// X11 only: a Wayland session without XWayland has no screen to copy here (Grab fails).
class ScreenGrabber {
public:
    ScreenGrabber();
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // The whole screen into image as 32-bit RGB (0xFFRRGGBB), in the image's own memory when it
    // already has the screen's size and format. False when there is no screen to copy.
    bool Grab(QImage& image);
    // The size of the screen the last Grab copied; empty before.
    QSize LastSize() const { return lastSize; }
    // Where the pointer is on the screen; false when that cannot be told, and while the pointer
    // shows nothing: a program hid it (a player, an editor while the user types) by giving it a
    // picture without a visible pixel, and a hidden pointer is no place to show anyone.
    bool PointerPosition(QPoint& position);
    // Whether this session has a screen that can be copied at all: false without an X server
    // (a Wayland session without XWayland, a console), where sharing has nothing to send.
    static bool Available();
    // Whether copies go through shared memory (after the first Grab).
    bool UsesSharedMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QSize lastSize;
};
