#pragma once
// A desktop's screen-saver inhibit service for tests: a private session bus (dbus-daemon of the
// test's own) with an org.freedesktop.ScreenSaver that hands out cookies and counts what it got.
#include <QDBusVirtualObject>
#include <QList>
#include <QVariantMap>
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class FakeScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Request {
        QString application;
        QString reason;
    };
    QList<Request> requests;      // every Inhibit, in order
    QList<uint> released;         // every UnInhibit's cookie, in order
    QList<uint> granted;          // cookies handed out and not released
    uint nextCookie = 41;

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);
};

// A file manager's org.freedesktop.FileManager1 for tests, served on the same private bus
// (FakeScreenSaver::ServeFileManager): it notes every ShowItems it got.
class FakeFileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;   // the URIs of every ShowItems, in order

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
};

// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts at
// /org/freedesktop/portal/desktop, with its Request and Session objects), served on the same
// private bus (FakeScreenSaver::ServePortal), as the portal's documentation describes them: a
// request answers with its handle at once and its results later, as a Response signal on that
// handle. It notes every call and lets the test press a bound shortcut.
//
// It also casts the screen: org.freedesktop.portal.ScreenCast (CreateSession, SelectSources,
// Start, OpenPipeWireRemote, the AvailableCursorModes property) and
// org.freedesktop.portal.RemoteDesktop (CreateSession, SelectDevices, Start), each call noted
// with its options; Start hands out one stream and a restore token, OpenPipeWireRemote one end of
// a socket pair. What the user does in the desktop's dialog is castAnswer.
class FakeDesktopPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Binding {
        QString session;
        QString id;
        QString description;
        QString trigger;   // the preferred trigger the program asked for
    };
    QList<QVariantMap> created;   // every CreateSession's options, in order
    QStringList sessions;         // the session handles given out, in order
    QList<Binding> bindings;      // every shortcut of every BindShortcuts, in order
    QStringList closed;           // the sessions the program closed, in order
    // The response codes the next requests get (0 granted, 1 cancelled by the user, 2 other).
    uint createAnswer = 0;
    uint bindAnswer = 0;

    // The screen cast's calls, in order.
    struct CastCall {
        QString interface;   // "ScreenCast" or "RemoteDesktop"
        QString method;
        QString session;     // empty for CreateSession
        QVariantMap options;
    };
    QList<CastCall> castCalls;
    uint cursorModes = 1 | 2;       // AvailableCursorModes
    uint castAnswer = 0;            // the answer of every cast request (1: the user cancelled)
    QString cancelAt;               // when set, only this method gets castAnswer; the others 0
    uint grantedDevices = 1 | 2;    // RemoteDesktop.Start's devices
    bool remoteDesktopOffered = true;   // false: a wlroots desktop, ScreenCast only
    quint32 streamNode = 57;
    QSize streamSize{1920, 1080};
    QString nextRestoreToken = QStringLiteral("token-1");   // Start's restore_token; empty: none
    int pipeWireRemotesOpened = 0;
    // PipeWire's ends of the connections handed out, kept open (a PipeWire that says nothing)
    // until DropPipeWireRemotes closes them, as a PipeWire that goes away does.
    QList<int> pipeWirePeers;
    void DropPipeWireRemotes();
    ~FakeDesktopPortal() override { DropPipeWireRemotes(); }
    // The desktop ends a session, as its indicator's stop does.
    void CloseSession(const QString& session);
    // When set, the cast's request of this method ("Start", ...) is answered with its handle
    // only: its Response waits, as while the desktop's dialog is open, until AnswerHeld sends
    // it. A Close of that request (the dialog taken down) drops it unanswered.
    QString holdAt;
    bool Holding() const { return !held.path.isEmpty(); }
    void AnswerHeld();
    QStringList requestsClosed;   // the requests the program closed, in order

    // Sends the Activated signal of a shortcut, as the desktop does when its keys are pressed.
    void Activate(const QString& session, const QString& id);

    // RemoteDesktop (served when remoteDesktop is true): CreateSession, SelectDevices and Start
    // answer through their requests as the portal documents them; the Notify* calls are noted
    // with their arguments after the session and its options, and refused (access denied) on a
    // session that was not started with the devices they need, as the portal refuses them.
    // AvailableDeviceTypes answers the property of that name.
    struct RemoteSession {
        QString path;
        uint devices = 0;      // selected by SelectDevices
        bool started = false;
    };
    struct Notified {
        QString method;
        QString session;
        QList<QVariant> arguments;   // after the session and the options
    };
    bool remoteDesktop = false;
    uint availableDeviceTypes = 3;
    uint remoteStartAnswer = 0;
    QList<RemoteSession> remoteSessions;
    QList<Notified> notified;
    // The Notify* calls of one method, in order.
    QList<Notified> NotifiedOf(const QString& method) const;
    // A session as CreateSession, SelectDevices and Start leave it, for tests of what is sent on it.
    QString StartedSession(uint devices);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return QString(); }

private:
    friend class FakeScreenSaver;
    bool handleCast(const QDBusMessage& message, const QDBusConnection& connection);
    // answerRequest, held back when the method is holdAt.
    void answerCast(const QDBusMessage& message, const QDBusConnection& connection, const QString& token, uint code,
                    const QVariantMap& results);
    struct Held {
        QString path;
        uint code = 0;
        QVariantMap results;
    } held;
    QVariantMap castStartResults() const;
    bool handleRemoteDesktop(const QDBusMessage& message, const QDBusConnection& connection);
    RemoteSession* remoteSession(const QString& path);
    QString connectionName;
};

class FakeScreenSaver {
public:
    FakeScreenSaver();
    ~FakeScreenSaver();
    // Starts the bus and, unless withService is false, registers the service on it. False when
    // dbus-daemon is missing or would not come up.
    bool Start(bool withService = true);
    // The bus's address, for hvScreenSaverInhibit::SetBusAddress.
    QString Address() const { return address; }
    FakeScreenSaverService service;
    // Registers a file manager on the started bus too; false when it could not be.
    bool ServeFileManager();
    FakeFileManagerService fileManager;
    // Registers the desktop portal (global shortcuts only) on the started bus too.
    bool ServePortal();
    FakeDesktopPortal portal;

private:
    QProcess daemon;
    QString address;
    QString connectionName;
};
