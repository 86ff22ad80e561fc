#include "platform/ScreenCapture.h"

#include "platform/PipeWireStream.h"
#include "platform/SessionBus.h"
#include "platform/SystemLibraries.h"
#include "platform/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <mutex>

namespace {

// Bits to shift a channel mask right by to bring its top bit to bit 7, and the channel's width.
struct Channel {
    int shift = 0;
    int bits = 0;
};

Channel channelOf(unsigned long mask)
{
    Channel c;
    if (!mask)
        return c;
    int low = 0;
    while (!(mask & 1UL)) {
        mask >>= 1;
        ++low;
    }
    while (mask & 1UL) {
        mask >>= 1;
        ++c.bits;
    }
    c.shift = low;
    return c;
}

int scaleChannel(unsigned long pixel, const Channel& c)
{
    if (c.bits <= 0)
        return 0;
    const unsigned long value = (pixel >> c.shift) & ((1UL << c.bits) - 1);
    if (c.bits >= 8)
        return int(value >> (c.bits - 8));
    // Widen a narrow channel (16-bit screens) to the full 0..255 range.
    return int((value * 255 + ((1UL << c.bits) - 1) / 2) / ((1UL << c.bits) - 1));
}

// The X image's pixels into the 32-bit image, which has the same size.
void convert(XImage* x, QImage& out)
{
    const int w = out.width(), h = out.height();
    const bool plain = x->bits_per_pixel == 32 && x->red_mask == 0xFF0000 && x->green_mask == 0xFF00
                       && x->blue_mask == 0xFF && x->byte_order == LSBFirst;
    if (plain) {
        // The usual 24-bit screen: blue, green, red and an unused byte, which becomes opaque.
        for (int y = 0; y < h; ++y) {
            const auto* src = reinterpret_cast<const quint32*>(x->data + qsizetype(y) * x->bytes_per_line);
            auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
            for (int i = 0; i < w; ++i)
                dst[i] = src[i] | 0xFF000000u;
        }
        return;
    }
    const Channel r = channelOf(x->red_mask), g = channelOf(x->green_mask), b = channelOf(x->blue_mask);
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(x, i, y);
            dst[i] = qRgb(scaleChannel(p, r), scaleChannel(p, g), scaleChannel(p, b));
        }
    }
}

}  // namespace

struct ScreenGrabber::Impl {
    X11Connection connection;
    // The shared segment and its image, made for one screen size.
    XImage* shmImage = nullptr;
    XShmSegmentInfo shm{};
    QSize shmSize;
    bool shmRefused = false;   // the server cannot share memory with us (remote display)
    // Whether the server tells the pointer's picture (XFixes), asked once per connection.
    int fixesKnown = -1;
    QByteArray fixesAskedOf;

    ~Impl() { dropShared(); }

    ::Display* display() const { return static_cast<::Display*>(connection.Handle()); }

    void dropShared()
    {
        if (!shmImage)
            return;
        if (connection.IsOpen()) {
            HV_LAZY(XExtLibrary, XShmDetach)(display(), &shm);
            XSync(display(), False);
        }
        XDestroyImage(shmImage);   // frees the image structure only; the data is the segment
        shmdt(shm.shmaddr);
        shmImage = nullptr;
        shm = XShmSegmentInfo{};
        shmSize = QSize();
    }

    bool makeShared(int w, int h)
    {
        ::Display* d = display();
        const int screen = DefaultScreen(d);
        XImage* image = HV_LAZY(XExtLibrary, XShmCreateImage)(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap,
                                        nullptr, &shm, unsigned(w), unsigned(h));
        if (!image)
            return false;
        shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            XDestroyImage(image);
            return false;
        }
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(shm.shmid, IPC_RMID, nullptr);
            image->data = nullptr;
            XDestroyImage(image);
            return false;
        }
        const bool attached = HV_LAZY(XExtLibrary, XShmAttach)(d, &shm) && !connection.SyncFailed();
        // Marked for removal at once: the segment goes when both sides have detached, even if
        // this program dies.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(shm.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            shm = XShmSegmentInfo{};
            return false;
        }
        shmImage = image;
        shmSize = QSize(w, h);
        return true;
    }
};

namespace {

std::mutex castLock;
std::shared_ptr<PipeWireStream>& castStream()
{
    static std::shared_ptr<PipeWireStream> stream;
    return stream;
}

}  // namespace

ScreenGrabber::Way ScreenGrabber::SessionWay()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return Way::Portal;
    return Way::X11;
}

void ScreenGrabber::SetCastStream(std::shared_ptr<PipeWireStream> stream)
{
    std::lock_guard g(castLock);
    castStream() = std::move(stream);
}

std::shared_ptr<PipeWireStream> ScreenGrabber::CastStream()
{
    std::lock_guard g(castLock);
    return castStream();
}

ScreenGrabber::ScreenGrabber(Way way) : d(std::make_unique<Impl>()), way_(way) {}

ScreenGrabber::~ScreenGrabber() = default;

bool ScreenGrabber::Grab(QImage& image)
{
    if (way_ == Way::Portal) {
        // The stream of the cast running now; a new cast (after the last ended) is taken up.
        cast = CastStream();
        quint64 frames = 0;
        QPoint pointer;
        if (!cast || !cast->Latest(image, frames, pointer))
            return false;
        lastSize = image.size();
        return true;
    }
    const char* env = std::getenv("DISPLAY");
    if (d->connection.IsOpen() && d->connection.Name() != QByteArray(env ? env : "")) {
        // Another display: the segment shared with the old one goes before its connection.
        d->dropShared();
        d->shmRefused = false;
    }
    if (!d->connection.Open())
        return false;
    ::Display* dp = d->display();
    const ::Window root = DefaultRootWindow(dp);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dp, root, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return false;
    const int w = attributes.width, h = attributes.height;
    if (image.size() != QSize(w, h) || image.format() != QImage::Format_RGB32)
        image = QImage(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return false;

    bool copied = false;
    if (!d->shmRefused) {
        if (d->shmImage && d->shmSize != QSize(w, h))
            d->dropShared();
        if (!d->shmImage && (!HV_LAZY(XExtLibrary, XShmQueryExtension)(dp) || !d->makeShared(w, h)))
            d->shmRefused = true;
        if (d->shmImage && HV_LAZY(XExtLibrary, XShmGetImage)(dp, root, d->shmImage, 0, 0, AllPlanes) && !d->connection.SyncFailed()) {
            convert(d->shmImage, image);
            copied = true;
        }
    }
    if (!copied) {
        XImage* x = XGetImage(dp, root, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!x)
            return false;
        convert(x, image);
        XDestroyImage(x);
    }
    lastSize = QSize(w, h);
    return true;
}

namespace {

// True when the picture has a pixel that is not fully transparent.
bool showsAnything(const XFixesCursorImage* image)
{
    const size_t pixels = size_t(image->width) * size_t(image->height);
    for (size_t i = 0; i < pixels; ++i)
        if ((image->pixels[i] >> 24) & 0xFF)
            return true;
    return false;
}

}  // namespace

bool ScreenGrabber::PointerPosition(QPoint& position)
{
    if (way_ == Way::Portal) {
        // The pointer as the desktop's metadata placed it; unknown where it is drawn into the
        // picture.
        QImage frame;
        quint64 frames = 0;
        QPoint pointer;
        if (!cast || !cast->Latest(frame, frames, pointer) || pointer.x() < 0 || pointer.y() < 0)
            return false;
        position = pointer;
        return true;
    }
    if (!d->connection.Open())
        return false;
    ::Display* dp = d->display();
    if (d->fixesAskedOf != d->connection.Name()) {
        int event = 0, error = 0;
        d->fixesKnown = HV_LAZY(XFixesLibrary, XFixesQueryExtension)(dp, &event, &error) ? 1 : 0;
        d->fixesAskedOf = d->connection.Name();
    }
    if (d->fixesKnown == 1) {
        // The picture the pointer shows now, wherever it is: the one of the window under it.
        XFixesCursorImage* image = HV_LAZY(XFixesLibrary, XFixesGetCursorImage)(dp);
        if (image) {
            const bool shown = showsAnything(image);
            XFree(image);
            if (!shown)
                return false;
        }
    }
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(dp, DefaultRootWindow(dp), &root, &child, &rootX, &rootY, &winX, &winY, &mask))
        return false;
    position = QPoint(rootX, rootY);
    return true;
}

bool ScreenGrabber::Available()
{
    if (SessionWay() == Way::Portal)
        return SessionBusAvailable() && PipeWireStream::LibraryAvailable();
    X11Connection connection;
    if (!connection.Open())
        return false;
    ::Display* dp = static_cast<::Display*>(connection.Handle());
    XWindowAttributes attributes{};
    return XGetWindowAttributes(dp, DefaultRootWindow(dp), &attributes) != 0;
}

bool ScreenGrabber::UsesSharedMemory() const
{
    return d->shmImage != nullptr;
}
