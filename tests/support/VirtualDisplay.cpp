#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace testx11 {

namespace {

::Display* dpy(void* d) { return static_cast<::Display*>(d); }

// A display number nobody holds: its lock file is absent.
int freeDisplayNumber()
{
    for (int n = 90 + int(getpid() % 400); n < 1000; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return n;
    return -1;
}

int ignoreXErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay()
{
    if (display)
        XCloseDisplay(dpy(display));
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(3000))
            server.kill();
        server.waitForFinished(1000);
    }
}

bool VirtualDisplay::Start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    // Windows of programs that stop responding must not stop the test: their errors are ignored.
    XSetErrorHandler(ignoreXErrors);
    for (int attempt = 0; attempt < 3 && !display; ++attempt) {
        const int n = freeDisplayNumber();
        if (n < 0)
            return false;
        name = QStringLiteral(":%1").arg(n);
        server.setProgram(xvfb);
        server.setArguments({name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start();
        if (!server.waitForStarted(3000))
            return false;
        QElapsedTimer t;
        t.start();
        const QByteArray local = name.toLatin1();
        while (!display && t.elapsed() < 5000 && server.state() == QProcess::Running) {
            display = XOpenDisplay(local.constData());
            if (!display)
                QThread::msleep(20);
        }
        if (!display && server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(1000);
        }
    }
    return display != nullptr;
}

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

bool StandsInFrontOfTheProgramsWindows(unsigned long window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    ::Display* d = x11 ? x11->display() : nullptr;
    if (!d)
        return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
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
        for (unsigned int i = unsigned(at) + 1; i < count && inFront; ++i)
            inFront = !ours(children[i]);
    }
    if (children)
        XFree(children);
    return inFront;
}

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
    if (XGetWindowProperty(d, window, nameAtom, 0, 4096, False, utf8, &type, &format, &items, &after, &value)
            == Success && value) {
        if (format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char*>(value), int(items));
        XFree(value);
    }
    return title;
}

void VirtualDisplay::SetIconic(unsigned long window, bool iconic) const
{
    if (!display)
        return;
    ::Display* d = dpy(display);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    const long state[2] = {iconic ? IconicState : NormalState, 0};
    XChangeProperty(d, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    XFlush(d);
}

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

ProgramsOnDisplay::ProgramsOnDisplay(const VirtualDisplay& display)
    : oldDisplay(qgetenv("DISPLAY")), oldPlatform(qgetenv("QT_QPA_PLATFORM")),
      hadDisplay(qEnvironmentVariableIsSet("DISPLAY")), hadPlatform(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
{
    qputenv("DISPLAY", display.Name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

ProgramsOnDisplay::~ProgramsOnDisplay()
{
    if (hadDisplay)
        qputenv("DISPLAY", oldDisplay);
    else
        qunsetenv("DISPLAY");
    if (hadPlatform)
        qputenv("QT_QPA_PLATFORM", oldPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
}

}  // namespace testx11
