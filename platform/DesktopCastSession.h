#pragma once
#include <QDBusObjectPath>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

// A screen cast through the desktop portal, for screen sharing on Wayland, where no program may
// read the screen by itself: the desktop shows its own dialog, the user picks a monitor there, and
// the portal hands back a PipeWire stream of it (read by PipeWireStream).
//
// The calls are org.freedesktop.portal.ScreenCast's: CreateSession, SelectSources (one monitor,
// the pointer as metadata where the desktop offers that, else drawn into the picture), Start and
// OpenPipeWireRemote. With control the session is made on org.freedesktop.portal.RemoteDesktop
// instead (CreateSession, SelectDevices for keyboard and pointer, then ScreenCast.SelectSources on
// the same session, then RemoteDesktop.Start), so that the viewer's input can go to the stream
// that is shown.
//
// The desktop is asked to remember the choice (persist_mode 2): Start's answer carries a restore
// token, and a later session of the same kind given that token does not ask again. The desktop
// keeps the two kinds apart (a screen cast's token means nothing to a remote desktop session), so
// each kind has its own, and a token serves once: every start hands out the next one. Nothing here ever waits for the
// portal on the calling thread; the answers come as signals.
class DesktopCastSession : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool withControl = false;
        // The tokens of this profile's earlier sessions, one per kind (a screen cast alone, or a
        // remote desktop session with its screen); empty: the desktop asks.
        QString restoreToken;
        QString controlRestoreToken;
    };
    // The pointer as the portal delivers it (the portal's AvailableCursorModes bits).
    enum CursorMode : uint { CursorHidden = 1, CursorEmbedded = 2, CursorMetadata = 4 };
    // The RemoteDesktop portal's device bits.
    enum Devices : uint { Keyboard = 1, Pointer = 2 };

    explicit DesktopCastSession(QObject* parent = nullptr);
    ~DesktopCastSession() override;

    // The bus to speak to instead of the session bus (a test's own). Set before Start.
    void SetBusAddress(const QString& address);

    // Asks the portal for a cast; Started, Refused or Failed follows. A session already asked
    // for or running is closed first.
    void Start(const Options& options);
    // Closes the portal's session (the desktop stops the cast and takes its indicator down); a
    // request still waiting for the user is closed too, which takes the desktop's dialog down.
    void Close();

    bool IsStarted() const;
    // Whether the session is a remote desktop one (asked with control, and the desktop offers it):
    // the kind RestoreToken belongs to.
    bool WithControl() const;
    // After Started: the portal's session, the stream's PipeWire node, its size and place in the
    // desktop's coordinates, the cursor mode asked for, whether keyboard and pointer were granted,
    // and the token Start gave, to keep for the next session of this kind (empty when none).
    QDBusObjectPath SessionHandle() const;
    quint32 Node() const;
    QSize StreamSize() const;
    QPoint StreamPosition() const;
    uint Cursor() const;
    bool DevicesGranted() const;
    QString RestoreToken() const;
    // The connection to PipeWire that OpenPipeWireRemote handed over; the caller owns it from now
    // on (-1 when there is none, or it was taken already).
    int TakePipeWireFd();

signals:
    void Started();
    // The user cancelled the desktop's dialog.
    void Refused();
    // The portal is missing, refused otherwise or answered something unusable, or the desktop
    // closed the session before it started.
    void Failed(const QString& why);
    // The desktop ended a running session (the user stopped it from the desktop's indicator).
    void Ended();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
