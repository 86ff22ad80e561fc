// Whether a display shows a task bar, on an X server of the test's own: a panel (a dock window
// that is shown and large enough) says yes; a bare window manager's hidden one-pixel dock window
// (openbox keeps one for docked applets), a tiny one or none say no.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QTemporaryFile>

#include "notify/NotifierPresence.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class PrivateDisplay {
public:
    ~PrivateDisplay()
    {
        if (display)
            XCloseDisplay(display);
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
        if (saved.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", saved);
    }
    // Starts Xvfb on a free display number it picks itself; false when it is not there.
    bool Start()
    {
        saved = qgetenv("DISPLAY");
        server.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1: the server writes the number it chose to its output.
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (!server.waitForStarted(5000))
            return false;
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
            server.waitForReadyRead(100);
            number += server.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty())
            return false;
        const QByteArray name = ":" + number.trimmed();
        qputenv("DISPLAY", name);
        display = XOpenDisplay(name.constData());
        return display != nullptr;
    }
    // A top-level window of the dock type (or another); shown or not.
    void Dock(int width, int height, bool shown, const char* type = "_NET_WM_WINDOW_TYPE_DOCK")
    {
        const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width), unsigned(height), 0,
                                             0, 0);
        Atom atom = XInternAtom(display, type, False);
        // The dock's name is made whatever the window's type, as a desktop that ever had one has.
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, w, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&atom), 1);
        if (shown)
            XMapWindow(display, w);
        XSync(display, False);
    }
    // Plain top-level windows, not shown, stacked over everything.
    void Windows(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSync(display, False);
    }

private:
    QProcess server;
    QByteArray saved;
    Display* display = nullptr;
};

TEST(TaskbarProbe, OnlyAShownPanelIsATaskbar)
{
    const struct {
        const char* what;
        int width, height;
        bool shown, taskbar;
    } rows[] = {
        {"no dock window at all", 0, 0, false, false},
        {"a window manager's hidden one-pixel dock", 1, 1, false, false},
        {"a hidden panel", 800, 24, false, false},
        {"a shown dock too small for a button", 15, 15, true, false},
        {"a shown panel", 800, 24, true, true},
        {"a shown panel as thin as a button", 800, 16, true, true},
        {"a shown panel one pixel thinner", 800, 15, true, false},
        {"a shown panel upright, as thin as a button", 16, 600, true, true},
        {"a shown panel upright, one pixel thinner", 15, 600, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        PrivateDisplay x;
        if (!x.Start())
            GTEST_SKIP() << "no Xvfb";
        if (r.width > 0)
            x.Dock(r.width, r.height, r.shown);
        EXPECT_EQ(NotifierPresence::DisplayShowsTaskbar(), r.taskbar);
    }
}

// A shown window of another kind is no panel, however large.
TEST(TaskbarProbe, AnOrdinaryWindowIsNoPanel)
{
    PrivateDisplay x;
    if (!x.Start())
        GTEST_SKIP() << "no Xvfb";
    x.Dock(800, 600, true, "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_FALSE(NotifierPresence::DisplayShowsTaskbar());
}

// The probe looks at so many windows and no more: a panel under exactly that many is found, one
// under one more is not.
TEST(TaskbarProbe, TheLookStopsAfterItsShareOfWindows)
{
    for (const size_t above : {NotifierPresence::kWindowsLooked - 1, NotifierPresence::kWindowsLooked}) {
        SCOPED_TRACE(above);
        PrivateDisplay x;
        if (!x.Start())
            GTEST_SKIP() << "no Xvfb";
        x.Dock(800, 24, true);
        x.Windows(above);
        EXPECT_EQ(NotifierPresence::DisplayShowsTaskbar(), above < NotifierPresence::kWindowsLooked);
    }
}

}  // namespace
