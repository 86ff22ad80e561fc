/*
 * Runs a private Xvfb server and plays the parts around a program on its screen: window manager,
 * taskbar, tray, other programs' windows, and the user's mouse and keyboard. Start() must succeed
 * first; until then the methods return empty results or do nothing. They share one Xlib
 * connection, whose event queue holds clicks, keys, held windows and tray requests until the
 * matching method takes them out. Requests are followed by XSync where the caller relies on the
 * server having handled them. The two environment classes point programs, or this process, at the
 * display for as long as they live.
 */
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

namespace testx11 {

namespace {

::Display* dpy(void* d) { return static_cast<::Display*>(d); }

// Xlib's own handler ends the program on an error. This one is set for the whole process, so
// errors on Qt's connection may come here too.
int ignoreXErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay()
{
    // The connection is closed before the server ends: Xlib exits the program when a connection it
    // still holds breaks.
    if (display)
        XCloseDisplay(dpy(display));
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(3000))
            server.kill();
        server.waitForFinished(1000);
    }
}

// True once a connection stands. Up to three servers are tried one after the other; a missing Xvfb
// or one that cannot be started ends it at once.
bool VirtualDisplay::Start(QSize screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    // Windows of programs that stop responding must not stop the test: their errors are ignored.
    XSetErrorHandler(ignoreXErrors);
    // The server picks a free display number itself and tells it once it takes connections: a
    // number chosen here could be taken by another test program starting its own server at the
    // same moment, and this one would then connect to that program's server (and lose its
    // display when that program ends).
    for (int attempt = 0; attempt < 3 && !display; ++attempt) {
        server.setProgram(xvfb);
        // The display number is written to descriptor 1, the standard output read below. The depth
        // of 24 is what ShowPictureWindow() and GrabWindow() require.
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        server.setStandardErrorFile(QProcess::nullDevice());
        server.setReadChannel(QProcess::StandardOutput);
        server.start();
        if (!server.waitForStarted(3000))
            return false;
        QByteArray announced;
        QElapsedTimer t;
        t.start();
        // The number counts only with its line end: of "12" and a newline, a first read may bring
        // just the "1", which would name another display.
        while (!announced.contains('\n') && t.elapsed() < 10000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(100);
            announced += server.readAllStandardOutput();
        }
        bool numbered = false;
        const int n = announced.trimmed().toInt(&numbered);
        if (announced.contains('\n') && numbered) {
            name = QStringLiteral(":%1").arg(n);
            const QByteArray local = name.toLatin1();
            // The limit of 15 seconds is counted from the server's start and includes the wait for
            // the number.
            while (!display && t.elapsed() < 15000 && server.state() == QProcess::Running) {
                display = XOpenDisplay(local.constData());
                if (!display)
                    QThread::msleep(20);
            }
        }
        // The same QProcess is used for the next attempt, so the server that failed must have
        // ended.
        if (!display && server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(1000);
        }
    }
    return display != nullptr;
}

// Looks at the root's direct children only, from the bottom of the stack up, and returns the first
// whose process id and title both match, or 0. A window inside another program's frame is not
// found.
unsigned long VirtualDisplay::FindWindow(qint64 pid, const QString& title) const
{
    if (!display)
        return 0;
    ::Display* d = dpy(display);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success && value) {
            // Xlib hands out 32-bit property items as unsigned long, also where that type has 64
            // bits, so the value is read as one.
            const bool ours = format == 32 && items == 1 && qint64(*reinterpret_cast<unsigned long*>(value)) == pid;
            XFree(value);
            if (ours && Title(children[i]) == title)
                found = children[i];
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Asks over the connection of this program's own Qt application, not that of a VirtualDisplay.
// False without a Qt application on X11, or when the window is not a shown top-level window of
// this process.
bool StandsInFrontOfTheProgramsWindows(unsigned long window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    ::Display* d = x11 ? x11->display() : nullptr;
    if (!d)
        return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    // Hidden windows do not count, though they keep their place in the stack.
    auto ours = [&](::Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        bool mine = false;
        if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value) == Success
            && value) {
            mine = format == 32 && items == 1 && qint64(*reinterpret_cast<unsigned long*>(value)) == qint64(getpid());
            XFree(value);
        }
        XWindowAttributes a;
        return mine && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    };
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count))
        return false;
    // The children come bottom first: none of the program's shown windows may follow this one.
    int at = -1;
    bool inFront = false;
    for (unsigned int i = 0; i < count; ++i)
        if (children[i] == window)
            at = int(i);
    if (at >= 0 && ours(children[at])) {
        inFront = true;
        // With the children A, window, B from the bottom up, only B is asked. Windows of other
        // programs above do not matter.
        for (unsigned int i = unsigned(at) + 1; i < count && inFront; ++i)
            inFront = !ours(children[i]);
    }
    if (children)
        XFree(children);
    return inFront;
}

// Reads the UTF-8 title only; a window without that property gives an empty string.
QString VirtualDisplay::Title(unsigned long window) const
{
    if (!display)
        return QString();
    ::Display* d = dpy(display);
    const Atom nameAtom = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    QString title;
    // The length is in units of four bytes, so up to 16384 bytes of title are read.
    if (XGetWindowProperty(d, window, nameAtom, 0, 4096, False, utf8, &type, &format, &items, &after, &value)
            == Success && value) {
        if (format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char*>(value), int(items));
        XFree(value);
    }
    return title;
}

// Writes the state property as a window manager would, without unmapping the window. It does not
// wait for the program to notice, which is why RestoreFromTaskbar() adds a ping.
void VirtualDisplay::SetIconic(unsigned long window, bool iconic) const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    // Format 32 takes an array of long, whatever the size of long. The second item is the icon
    // window, here none.
    const long state[2] = {iconic ? IconicState : NormalState, 0};
    XChangeProperty(d, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    XFlush(d);
}

// Marks the window iconic, waits for the program to answer a ping, then marks it normal. Without
// an answer in time it returns false and the window stays iconic.
bool VirtualDisplay::RestoreFromTaskbar(unsigned long window, int timeoutMs) const
{
    if (!display)
        return false;
    ::Display* d = dpy(display);
    const ::Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    // A program reads the window-manager state when it takes the change, not the state it was
    // changed to: iconic and normal again before it got to the first change read normal twice,
    // and it saw no restore (a loaded machine is late by more than any fixed pause). A window
    // manager's ping sent after the change is answered (to the root window's structure
    // listeners) only once the change before it has been taken; then the window may come back.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(d, root, &rootAttributes);
    // XSelectInput replaces the whole mask of this connection. The old one is kept so that new
    // windows stay held if HoldNewWindows() was called before.
    const long rootMask = rootAttributes.your_event_mask;
    XSelectInput(d, root, rootMask | StructureNotifyMask);
    SetIconic(window, true);
    static long pings = 0;
    // A new number for each call, so that a late answer to an earlier ping is not taken for this
    // one.
    const long token = ++pings;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = token;   // where a window manager puts its time: echoed unchanged
    event.xclient.data.l[2] = long(window);
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
    struct Echo {
        Atom protocols, ping;
        long token;
        ::Window window;
    } echo{protocols, ping, token, window};
    // The answer comes back addressed to the root window, so the pinged window is recognised by
    // the third data item.
    const auto isEcho = [](::Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* want = reinterpret_cast<const Echo*>(arg);
        return e->type == ClientMessage && e->xclient.message_type == want->protocols
               && e->xclient.data.l[0] == long(want->ping) && e->xclient.data.l[1] == want->token
               && e->xclient.data.l[2] == long(want->window);
    };
    bool answered = false;
    QElapsedTimer t;
    t.start();
    while (!answered && t.elapsed() < timeoutMs) {
        XEvent reply{};
        // Takes out the matching event only; clicks and held requests keep their place in the
        // queue.
        answered = XCheckIfEvent(d, &reply, isEcho, reinterpret_cast<XPointer>(&echo));
        if (!answered) {
            // The pinged window may belong to this process, which can answer only while its events
            // are handled.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            XSync(d, False);
        }
    }
    // The root's own structure changes seen meanwhile are nobody's business, nor a late echo;
    // what the test listened for there before (a held window's request) stays queued.
    XSelectInput(d, root, rootMask);
    XSync(d, False);
    // Unlike the test above this accepts any ping answer, whatever its number, and structure
    // events reported on the root.
    const auto isOurs = [](::Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* want = reinterpret_cast<const Echo*>(arg);
        switch (e->type) {
        case CreateNotify: case DestroyNotify: case UnmapNotify: case MapNotify: case ReparentNotify:
        case ConfigureNotify: case GravityNotify: case CirculateNotify:
            return e->xany.window == DefaultRootWindow(e->xany.display);
        case ClientMessage:
            return e->xclient.message_type == want->protocols && e->xclient.data.l[0] == long(want->ping);
        default:
            return False;
        }
    };
    XEvent dropped{};
    while (XCheckIfEvent(d, &dropped, isOurs, reinterpret_cast<XPointer>(&echo))) {
    }
    if (!answered)
        return false;
    SetIconic(window, false);
    return true;
}

// Asks the program to close the window, as the close button of a frame does. The program may
// refuse or ask the user first, and this does not wait for it.
void VirtualDisplay::RequestClose(unsigned long window) const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XFlush(d);
}

// The window stays until DestroyWindow() or the end of the connection. Clicks on it are collected
// for TakeButtonPresses().
unsigned long VirtualDisplay::ShowColourWindow(const QRect& rect, QRgb colour) const
{
    if (!display)
        return 0;
    ::Display* d = dpy(display);
    XSetWindowAttributes attributes{};
    // Keeps window managers out of it, so the window stands exactly where it was asked for.
    attributes.override_redirect = True;
    // Drops the alpha byte: 0xFF3366CC becomes the pixel 0x3366CC.
    attributes.background_pixel = colour & 0xFFFFFF;
    attributes.event_mask = ButtonPressMask;
    const ::Window w = XCreateWindow(d, DefaultRootWindow(d), rect.x(), rect.y(), unsigned(rect.width()),
                                     unsigned(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
}

// A strip 28 pixels high along the bottom edge, marked as a dock: on a screen 768 high it starts
// at 740.
unsigned long VirtualDisplay::ShowTaskbar() const
{
    if (!display)
        return 0;
    ::Display* d = dpy(display);
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, height - 28, unsigned(width), 28, 0, 0, 0x404040);
    Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dock), 1);
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

// Makes this connection the system tray of the screen. Returns the window that receives the icons'
// requests, to be handed to TakeDockRequests(), or 0 if the tray could not be taken over.
unsigned long VirtualDisplay::StartTrayHost() const
{
    if (!display)
        return 0;
    ::Display* d = dpy(display);
    const ::Window root = DefaultRootWindow(d);
    const ::Window host = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.constData(), False);
    XSetSelectionOwner(d, selection, host, CurrentTime);
    // Setting the owner reports no failure, so the result has to be asked for.
    if (XGetSelectionOwner(d, selection) != host)
        return 0;
    // Tells programs already running that a tray has appeared; those listening on the root window
    // can then dock their icons.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(d, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = long(selection);
    manager.xclient.data.l[2] = long(host);
    XSendEvent(d, root, False, StructureNotifyMask, &manager);
    XSync(d, False);
    return host;
}

// Returns as soon as at least one request is there, or an empty list when the time is up. The
// queue is looked at once even with a timeout of 0. Requests returned are gone from the queue.
QList<unsigned long> VirtualDisplay::TakeDockRequests(unsigned long host, int timeoutMs) const
{
    QList<unsigned long> windows;
    if (!display || !host)
        return windows;
    ::Display* d = dpy(display);
    const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        XSync(d, False);
        XEvent event{};
        // Messages sent straight to the host's window reach it whatever it selected.
        while (XCheckTypedWindowEvent(d, ::Window(host), ClientMessage, &event)) {
            // Opcode 0 asks for docking, and the next item is the icon's window. Other tray
            // messages are dropped.
            if (event.xclient.message_type == opcode && event.xclient.data.l[1] == 0)
                windows << static_cast<unsigned long>(event.xclient.data.l[2]);
        }
        if (!windows.isEmpty() || clock.elapsed() >= timeoutMs)
            return windows;
        // Lets a tray icon of this same process send its request.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

void VirtualDisplay::HidePointerOver(unsigned long window) const
{
    if (!display || !window)
        return;
    ::Display* d = dpy(display);
    // A cursor of one pixel that its mask leaves out: what a program shows to hide the pointer.
    static const char blank[1] = {0};
    const Pixmap pixels = XCreateBitmapFromData(d, ::Window(window), blank, 1, 1);
    XColor black{};
    // One empty bitmap serves as both shape and mask. The mask decides which pixels are drawn, so
    // none is.
    const Cursor cursor = XCreatePixmapCursor(d, pixels, pixels, &black, &black, 0, 0);
    XDefineCursor(d, ::Window(window), cursor);
    // The server keeps the cursor for as long as the window uses it; only our handle is given up.
    XFreeCursor(d, cursor);
    XFreePixmap(d, pixels);
    XSync(d, False);
}

// The picture becomes the window's background, so the server repaints it by itself after it was
// covered and nobody has to handle expose events. Returns 0 for an empty picture or a screen of
// another depth.
unsigned long VirtualDisplay::ShowPictureWindow(const QPoint& at, const QImage& picture) const
{
    if (!display || picture.isNull())
        return 0;
    ::Display* d = dpy(display);
    const int screen = DefaultScreen(d);
    if (DefaultDepth(d, screen) != 24)
        return 0;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const ::Window root = DefaultRootWindow(d);
    const Pixmap pixmap = XCreatePixmap(d, root, unsigned(pixels.width()), unsigned(pixels.height()), 24);
    // The picture's rows as the server takes 24-bit pixels: 32 bits each, blue first.
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(pixels.constBits())),
                                 unsigned(pixels.width()), unsigned(pixels.height()), 32, int(pixels.bytesPerLine()));
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, unsigned(pixels.width()), unsigned(pixels.height()));
    XFreeGC(d, gc);
    // XDestroyImage would otherwise free them a second time.
    image->data = nullptr;   // the pixels belong to the QImage
    XDestroyImage(image);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = pixmap;
    attributes.event_mask = ButtonPressMask;
    const ::Window w = XCreateWindow(d, root, at.x(), at.y(), unsigned(pixels.width()), unsigned(pixels.height()), 0,
                                     24, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask,
                                     &attributes);
    // The window keeps the background's contents, so our handle can go.
    XFreePixmap(d, pixmap);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
}

// Gives what the screen shows at the window's place, including anything lying over it. Empty for a
// window that is not viewable or lies wholly off the screen.
QImage VirtualDisplay::GrabWindow(unsigned long window) const
{
    if (!display)
        return {};
    ::Display* d = dpy(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    // Read from the screen, where the window lies on it: a read of the window itself fails for
    // a window that reaches past the screen's edge.
    const ::Window root = DefaultRootWindow(d);
    XWindowAttributes screen{};
    XGetWindowAttributes(d, root, &screen);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child);
    // Only the part on the screen is read: a window of 100x50 at x = -10 gives a picture 90 wide,
    // without its left 10 columns.
    const QRect shown = QRect(x, y, attributes.width, attributes.height) & QRect(0, 0, screen.width, screen.height);
    if (shown.isEmpty() || screen.depth != 24)
        return {};
    XImage* image = XGetImage(d, root, shown.x(), shown.y(), unsigned(shown.width()), unsigned(shown.height()), AllPlanes,
                              ZPixmap);
    if (!image)
        return {};
    QImage picture(shown.size(), QImage::Format_RGB32);
    // Pixels of the screen carry no alpha, so each is made opaque.
    for (int row = 0; row < shown.height(); ++row)
        for (int column = 0; column < shown.width(); ++column)
            picture.setPixel(column, row, QRgb(XGetPixel(image, column, row)) | 0xFF000000u);
    XDestroyImage(image);
    return picture;
}

void VirtualDisplay::MoveWindow(unsigned long window, const QPoint& to) const
{
    if (!display)
        return;
    XMoveWindow(dpy(display), window, to.x(), to.y());
    XSync(dpy(display), False);
}

void VirtualDisplay::DestroyWindow(unsigned long window) const
{
    if (!display)
        return;
    XDestroyWindow(dpy(display), window);
    XSync(dpy(display), False);
}

void VirtualDisplay::SetBackground(QRgb colour) const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    XSetWindowBackground(d, DefaultRootWindow(d), colour & 0xFFFFFF);
    // A new background shows only where the root is painted again, so all of it is cleared.
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);
}

// From here on, other clients' requests to show or resize top-level windows arrive in this queue
// instead of taking effect, until ShowHeldWindows(). Windows that bypass the window manager still
// appear.
void VirtualDisplay::HoldNewWindows() const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    // The one client that redirects the root's children's requests is the window manager.
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
    XSync(d, False);
}

void VirtualDisplay::ShowHeldWindows() const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    // Holding no more first: every request redirected before then is in the queue after the sync.
    XSelectInput(d, DefaultRootWindow(d), NoEventMask);
    XSync(d, False);
    XEvent event{};
    // Sizes and places first, as asked, then the windows themselves.
    while (XCheckTypedEvent(d, ConfigureRequest, &event)) {
        const XConfigureRequestEvent& r = event.xconfigurerequest;
        XWindowChanges changes{};
        changes.x = r.x;
        changes.y = r.y;
        changes.width = r.width;
        changes.height = r.height;
        changes.border_width = r.border_width;
        changes.sibling = r.above;
        changes.stack_mode = r.detail;
        // The value mask names the fields the program really asked for; the others are not
        // applied.
        XConfigureWindow(d, r.window, unsigned(r.value_mask), &changes);
    }
    while (XCheckTypedEvent(d, MapRequest, &event))
        XMapWindow(d, event.xmaprequest.window);
    XSync(d, False);
}

// Relative to the root window; (-1, -1) without a display.
QPoint VirtualDisplay::Pointer() const
{
    if (!display)
        return QPoint(-1, -1);
    ::Display* d = dpy(display);
    ::Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    return QPoint(x, y);
}

int VirtualDisplay::ButtonsHeld() const
{
    if (!display)
        return 0;
    ::Display* d = dpy(display);
    ::Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    // Left is 1, middle 2, right 4: left and right together give 5.
    return ((mask & Button1Mask) ? 1 : 0) | ((mask & Button2Mask) ? 2 : 0) | ((mask & Button3Mask) ? 4 : 0);
}

bool VirtualDisplay::KeyHeld(unsigned long keysym) const
{
    if (!display)
        return false;
    ::Display* d = dpy(display);
    // No key of the present keyboard layout gives this symbol: reported as not held.
    const KeyCode code = XKeysymToKeycode(d, keysym);
    if (!code)
        return false;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    // One bit for each key code: code 38 is bit 6 of byte 4.
    return (keys[code / 8] >> (code % 8)) & 1;
}

// The button numbers in order of pressing, each reported once. Only windows on which this
// connection selected button presses deliver any, such as those it shows itself.
QList<int> VirtualDisplay::TakeButtonPresses(unsigned long window) const
{
    QList<int> presses;
    if (!display)
        return presses;
    ::Display* d = dpy(display);
    XSync(d, False);
    XEvent event{};
    while (XCheckWindowEvent(d, window, ButtonPressMask, &event))
        presses << int(event.xbutton.button);
    return presses;
}

void VirtualDisplay::FocusWindow(unsigned long window) const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    // The mask is replaced as a whole, so the button presses are named again or
    // TakeButtonPresses() would get no more of them.
    XSelectInput(d, window, ButtonPressMask | KeyPressMask);
    // The server refuses the focus to a window that is not viewable.
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
}

QList<unsigned long> VirtualDisplay::TakeKeyPresses(unsigned long window) const
{
    QList<unsigned long> keys;
    if (!display)
        return keys;
    ::Display* d = dpy(display);
    XSync(d, False);
    XEvent event{};
    // Index 0 is the key without modifiers: Shift and A give the symbol of a small a.
    while (XCheckWindowEvent(d, window, KeyPressMask, &event))
        keys << XLookupKeysym(&event.xkey, 0);
    return keys;
}

// The key stays down on the server until a second call with down set to false, and KeyHeld() sees
// it meanwhile. False when the server lacks the XTest extension.
bool VirtualDisplay::HoldKey(unsigned long keysym, bool down) const
{
    if (!display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy(display), &event, &error, &major, &minor))
        return false;
    XTestFakeKeyEvent(dpy(display), XKeysymToKeycode(dpy(display), KeySym(keysym)), down ? True : False, CurrentTime);
    XSync(dpy(display), False);
    return true;
}

void VirtualDisplay::MovePointer(const QPoint& to) const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, to.x(), to.y());
    XSync(d, False);
}

// Clicks the middle of the window: one of 200x100 at (50, 30) is clicked at (150, 80). The press
// goes to whatever lies on top there, so a covered window does not get it.
bool VirtualDisplay::ClickWindow(unsigned long window) const
{
    if (!display)
        return false;
    ::Display* d = dpy(display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2, &x, &y, &child))
        return false;
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    // The pointer must have arrived before the button goes down.
    XSync(d, False);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return true;
}

// Programs started while this object lives inherit the display and Qt's X11 platform. Nested
// objects must end in reverse order, since each puts back what it found.
ProgramsOnDisplay::ProgramsOnDisplay(const VirtualDisplay& display)
    : oldDisplay(qgetenv("DISPLAY")), oldPlatform(qgetenv("QT_QPA_PLATFORM")),
      hadDisplay(qEnvironmentVariableIsSet("DISPLAY")), hadPlatform(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
{
    qputenv("DISPLAY", display.Name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

ProgramsOnDisplay::~ProgramsOnDisplay()
{
    // An unset variable and an empty one both read as empty, so the flag decides between setting
    // and removing it.
    if (hadDisplay)
        qputenv("DISPLAY", oldDisplay);
    else
        qunsetenv("DISPLAY");
    if (hadPlatform)
        qputenv("QT_QPA_PLATFORM", oldPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
}

// Shift goes down before the key and up after it, so that the program sees it held for the whole
// stroke.
bool VirtualDisplay::PressKey(unsigned long keysym, bool withShift) const
{
    if (!display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy(display), &event, &error, &major, &minor))
        return false;
    const KeyCode key = XKeysymToKeycode(dpy(display), KeySym(keysym));
    const KeyCode shift = XKeysymToKeycode(dpy(display), XK_Shift_L);
    if (withShift)
        XTestFakeKeyEvent(dpy(display), shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy(display), key, True, CurrentTime);
    XTestFakeKeyEvent(dpy(display), key, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent(dpy(display), shift, False, CurrentTime);
    XSync(dpy(display), False);
    return true;
}

// Takes the key for this connection, as a program with a global hotkey does: presses no longer
// reach the focused window. The grab applies only without modifiers, and the server refuses it if
// another client holds the same key.
void VirtualDisplay::GrabKey(unsigned long keysym) const
{
    if (!display)
        return;
    const KeyCode key = XKeysymToKeycode(dpy(display), KeySym(keysym));
    XGrabKey(dpy(display), key, 0, DefaultRootWindow(dpy(display)), False, GrabModeAsync, GrabModeAsync);
    XSync(dpy(display), False);
}

// Changes the display for this process and leaves the Qt platform as it is. Qt reads the variable
// when the application object is made, so this object has to exist before.
ThisProcessOnDisplay::ThisProcessOnDisplay(const VirtualDisplay& display)
    : oldDisplay(qgetenv("DISPLAY")), hadDisplay(qEnvironmentVariableIsSet("DISPLAY"))
{
    qputenv("DISPLAY", display.Name().toLatin1());
}

ThisProcessOnDisplay::~ThisProcessOnDisplay()
{
    if (hadDisplay)
        qputenv("DISPLAY", oldDisplay);
    else
        qunsetenv("DISPLAY");
}

}  // namespace testx11
