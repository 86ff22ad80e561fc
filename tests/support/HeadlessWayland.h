#pragma once
// A Wayland desktop without screen or GPU for the screen-sharing test
// (tests/support/wayland/headless-desktop.sh): sway on the headless back end with software
// rendering, a session bus, PipeWire and WirePlumber, the desktop portal with its wlroots
// screen-cast back end (through the proxy that lets it use shared memory), all run as an
// unprivileged user, since the compositor refuses root. Programs for that desktop are started as
// the same user (Command) with its Environment.
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class HeadlessWayland {
public:
    // The user the desktop runs as: nobody.
    static constexpr unsigned kUser = 65534;

    HeadlessWayland();
    ~HeadlessWayland();
    // What this machine lacks to run the desktop (a program, root to change users), named;
    // empty when everything is there.
    static QString Missing();
    // Starts the desktop with one output of that size (the script is in the source tree at
    // sourceDir); false with Error() when a piece did not come up within its deadline (a minute).
    bool Start(QSize size, const QString& sourceDir);
    QString Error() const { return error; }
    // WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and the session type.
    QMap<QString, QString> Environment() const { return environment; }
    // A folder the desktop's user may write in.
    QString Folder() const;
    // Makes path and everything below it the desktop user's.
    static bool GiveToUser(const QString& path);
    // The command (program and first arguments) that runs what follows it as the desktop's user.
    static QStringList RunAs();
    // The program and arguments that run program with arguments as the desktop's user.
    static QStringList Command(const QString& program, const QStringList& arguments) { return RunAs() + QStringList{program} + arguments; }
    // Ends the screen-cast back end, as a monitor that goes away ends its cast.
    bool EndScreenCastBackEnd();
    // The logs of every piece, for a failure's message.
    QString Logs() const;

private:
    std::unique_ptr<QTemporaryDir> dir;
    QProcess desktop;
    QMap<QString, QString> environment;
    QString error;
};
