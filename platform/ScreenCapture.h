#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>

#include <memory>

class PipeWireStream;

// Copies of the desktop's screen for the screen-sharing threads, made one of two ways, chosen when
// the grabber is made (once per share):
//  - X11: each grabber has its own connection to the X server and is used by one thread at a
//    time, so every sharing thread copies the screen on its own without touching the
//    user-interface thread. Copies go through a shared memory segment (MIT-SHM) where the server
//    offers one, else through the ordinary image request.
//  - Wayland, where no program may read the screen: the frames of the desktop portal's screen
//    cast (PipeWireStream), which whoever started the cast hands over with SetCastStream. Grab
//    then gives the newest frame, sharing its pixels; before the first frame it fails.
class ScreenGrabber {
public:
    enum class Way { X11, Portal };
    // The way of the session this process runs in: the portal when the session is Wayland
    // (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland), else X11.
    static Way SessionWay();
    // The stream that grabbers of the portal way read (null: none, Grab fails).
    static void SetCastStream(std::shared_ptr<PipeWireStream> stream);
    static std::shared_ptr<PipeWireStream> CastStream();

    explicit ScreenGrabber(Way way = SessionWay());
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
    // Whether this session has a screen that can be copied at all: on X11 false without an X
    // server (a console), where sharing has nothing to send; on Wayland false without libpipewire
    // or a session bus to reach the portal by (whether the desktop casts is known only once
    // asked).
    static bool Available();
    Way way() const { return way_; }
    // Whether copies go through shared memory (after the first Grab).
    bool UsesSharedMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QSize lastSize;
    Way way_;
    std::shared_ptr<PipeWireStream> cast;
};
