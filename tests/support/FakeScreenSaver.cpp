/*
 * Runs a private D-Bus daemon for a test and serves fakes of the screen saver, the file manager
 * and the desktop portal on it. Start comes first: it makes the named connection that
 * ServeFileManager and ServePortal look up again. Portal calls arrive in
 * FakeDesktopPortal::handleMessage, which passes them to the remote desktop and cast handlers or
 * answers them itself, mostly with a request handle followed by a Response signal. What clients
 * asked is kept in lists for the test to read, and fields such as castAnswer, holdAt and
 * bindAnswer steer the answers.
 */
#include "tests/support/FakeScreenSaver.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <sys/socket.h>
#include <unistd.h>

uint FakeScreenSaverService::Inhibit(const QString& application, const QString& reason)
{
    requests.append({application, reason});
    granted.append(nextCookie);
    // The cookie just recorded is the one returned, and the counter moves on for the next caller:
    // with nextCookie at 7 this call returns 7 and the next one 8. `granted` thus holds the
    // cookies still in force.
    return nextCookie++;
}

void FakeScreenSaverService::UnInhibit(uint cookie)
{
    released.append(cookie);
    // Takes out one entry at most and does nothing for a cookie that is not there, while
    // `released` keeps each release, including repeated or unknown ones.
    granted.removeOne(cookie);
}

void FakeFileManagerService::ShowItems(const QStringList& uris, const QString&)
{
    shown.append(uris);
}

bool FakeScreenSaver::ServeFileManager()
{
    // Looks up the connection Start made under this name. Before Start it is not connected, and
    // the method answers false.
    QDBusConnection bus(connectionName);
    // The object is registered before the name is claimed, so a client that sees the name appear
    // finds the object behind it. The && chain stops at the first step that fails.
    return bus.isConnected()
           && bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots)
           && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The path of a request or session the portal makes for a sender and a token of his.
QString portalObjectPath(const QString& kind, const QString& sender, const QString& token)
{
    // An object path may hold only letters, digits and underscores between its slashes, so the
    // unique name loses its colon and its dots become underscores. Sender ":1.42" with kind
    // "request" and token "t1" gives "/org/freedesktop/portal/desktop/request/1_42/t1".
    QString who = sender;
    if (who.startsWith(QLatin1Char(':')))
        who.remove(0, 1);
    who.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QLatin1Char('/') + kind + QLatin1Char('/') + who + QLatin1Char('/') + token;
}

// Answers the call with the request's handle, then the request with its Response.
void answerRequest(const QDBusMessage& call, const QDBusConnection& connection, const QString& token, uint code,
                   const QVariantMap& results)
{
    // The path depends only on the caller's bus name and token, so a client can work it out in
    // advance and listen for the Response before it calls.
    const QString request = portalObjectPath(QStringLiteral("request"), call.service(), token);
    // The reply goes out before the signal on the same connection, so the caller gets the handle
    // first and the Response after it.
    connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response =
        QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << code << results;
    connection.send(response);
}

// A stream as ScreenCast.Start lists it: (ua{sv}), its place and size as (ii).
struct CastIntPair {
    // Used for both the position (x, y) and the size (width, height).
    int a = 0, b = 0;
};
struct CastStream {
    uint node = 0;
    QVariantMap properties;
};

}  // namespace

// The macro specializes a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed around it.
Q_DECLARE_METATYPE(CastIntPair)
Q_DECLARE_METATYPE(CastStream)

namespace {

// Stands in the same namespace as the type, so that Qt's templates find it by argument-dependent
// lookup. The structure calls make the two numbers one (ii) value instead of two loose integers.
QDBusArgument& operator<<(QDBusArgument& argument, const CastIntPair& pair)
{
    argument.beginStructure();
    argument << pair.a << pair.b;
    argument.endStructure();
    return argument;
}

// Nothing here reads a pair back, but qDBusRegisterMetaType needs both operators to compile.
const QDBusArgument& operator>>(const QDBusArgument& argument, CastIntPair& pair)
{
    argument.beginStructure();
    argument >> pair.a >> pair.b;
    argument.endStructure();
    return argument;
}

// The order of the fields is the wire format (ua{sv}); the reading operator below has to keep to
// the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const CastStream& stream)
{
    argument.beginStructure();
    argument << stream.node << stream.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, CastStream& stream)
{
    argument.beginStructure();
    argument >> stream.node >> stream.properties;
    argument.endStructure();
    return argument;
}

void registerCastTypes()
{
    // A function-local static is initialized once, so the method can be called ahead of each use.
    // Without the registration QtDBus cannot marshal these types.
    static const bool done = [] {
        qDBusRegisterMetaType<CastIntPair>();
        qDBusRegisterMetaType<CastStream>();
        qDBusRegisterMetaType<QList<CastStream>>();
        return true;
    }();
    Q_UNUSED(done);
}

}  // namespace

QVariantMap FakeDesktopPortal::castStartResults() const
{
    registerCastTypes();
    CastStream stream;
    stream.node = streamNode;
    // Inside the map each value travels as a variant, so the pair needs its own registered type.
    // The stream starts at 0,0, and a streamSize of 1920x1080 goes out as (1920, 1080).
    stream.properties.insert(QStringLiteral("position"), QVariant::fromValue(CastIntPair{0, 0}));
    stream.properties.insert(QStringLiteral("size"), QVariant::fromValue(CastIntPair{streamSize.width(), streamSize.height()}));
    // The cast makes this an unsigned D-Bus value; a plain 1 would go out as a signed one.
    stream.properties.insert(QStringLiteral("source_type"), uint(1));
    QVariantMap results;
    results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<CastStream>{stream}));
    // Without a token the key is absent rather than empty, so a test can show a client both kinds
    // of answer.
    if (!nextRestoreToken.isEmpty())
        results.insert(QStringLiteral("restore_token"), nextRestoreToken);
    return results;
}

// Answers the screen cast, and the remote desktop too when remoteDesktopOffered is set. True means
// that a reply was sent; on false handleMessage goes on looking.
bool FakeDesktopPortal::handleCast(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> args = message.arguments();
    const QString interface = message.interface();
    const QString member = message.member();
    if (interface == QStringLiteral("org.freedesktop.DBus.Properties") && member == QStringLiteral("Get") && args.size() == 2
        && args[0].toString() == QStringLiteral("org.freedesktop.portal.RemoteDesktop")) {
        // With remoteDesktopOffered off, the property read fails as if the portal had no such
        // interface. Otherwise the bits add up to 7. The QDBusVariant wrapper is needed because
        // Properties.Get returns a variant.
        if (remoteDesktopOffered && args[1].toString() == QStringLiteral("AvailableDeviceTypes"))
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1 | 2 | 4)))));
        else
            connection.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such interface")));
        return true;
    }
    if (interface == QStringLiteral("org.freedesktop.DBus.Properties") && member == QStringLiteral("Get") && args.size() == 2
        && args[0].toString() == QStringLiteral("org.freedesktop.portal.ScreenCast")) {
        if (args[1].toString() == QStringLiteral("AvailableCursorModes"))
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(cursorModes))));
        else
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
        return true;
    }
    const bool screenCast = interface == QStringLiteral("org.freedesktop.portal.ScreenCast");
    // Hides the member of the same name for the rest of this method: here it tells which interface
    // was called, not how the test set up the portal.
    const bool remoteDesktop = interface == QStringLiteral("org.freedesktop.portal.RemoteDesktop");
    if (!screenCast && !(remoteDesktop && remoteDesktopOffered))
        return false;
    registerCastTypes();
    CastCall call;
    call.interface = screenCast ? QStringLiteral("ScreenCast") : QStringLiteral("RemoteDesktop");
    call.method = member;
    // CreateSession has no session yet and its first argument is the options map; in the other
    // calls that argument is the session's path.
    if (!args.isEmpty() && member != QStringLiteral("CreateSession"))
        call.session = qdbus_cast<QDBusObjectPath>(args[0]).path();
    if (!args.isEmpty())
        call.options = qdbus_cast<QVariantMap>(args.last());
    // Recorded before the method and its argument count are checked, so a call that ends up
    // unhandled is in the list too.
    castCalls << call;
    // With cancelAt empty, castAnswer goes to each request; otherwise only to the method named.
    // With cancelAt "Start" and castAnswer 1, CreateSession and SelectSources get 0 and Start gets
    // 1.
    const uint code = cancelAt.isEmpty() || cancelAt == member ? castAnswer : 0;
    const QString token = call.options.value(QStringLiteral("handle_token")).toString();
    if (member == QStringLiteral("CreateSession") && args.size() == 1) {
        const QString session = portalObjectPath(QStringLiteral("session"), message.service(),
                                                 call.options.value(QStringLiteral("session_handle_token")).toString());
        sessions << session;
        // Answered directly and not through answerCast, so holdAt has no effect on CreateSession.
        // The session is listed whatever the code.
        answerRequest(message, connection, token, code, {{QStringLiteral("session_handle"), session}});
        return true;
    }
    if ((member == QStringLiteral("SelectSources") || member == QStringLiteral("SelectDevices")) && args.size() == 2) {
        answerCast(message, connection, token, code, {});
        return true;
    }
    if (member == QStringLiteral("Start") && args.size() == 3) {
        QVariantMap results = castStartResults();
        // Only a Start on the remote desktop interface reports devices; a plain screen cast has
        // none to grant.
        if (remoteDesktop)
            results.insert(QStringLiteral("devices"), grantedDevices);
        answerCast(message, connection, token, code, results);
        return true;
    }
    if (member == QStringLiteral("OpenPipeWireRemote") && args.size() == 2) {
        int pair[2];
        // One end goes to the client as its PipeWire connection and the other stays here.
        // SOCK_CLOEXEC keeps child processes from inheriting an end, which would hold the
        // connection open after it is closed here.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no socket")));
            return true;
        }
        ++pipeWireRemotesOpened;
        // QDBusUnixFileDescriptor duplicates the descriptor, so our own copy is closed straight
        // after sending.
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(pair[0]))));
        ::close(pair[0]);
        // Kept open so that the client's end stays connected until DropPipeWireRemotes.
        pipeWirePeers << pair[1];
        return true;
    }
    return false;
}

QList<FakeDesktopPortal::Notified> FakeDesktopPortal::NotifiedOf(const QString& method) const
{
    QList<Notified> out;
    for (const Notified& n : notified)
        if (n.method == method)
            out << n;
    return out;
}

// Gives a test a session that is already running, without CreateSession, SelectDevices and Start.
// Numbering follows the list's length, so with an empty list the path ends in "started_1"; Close
// only marks a session as stopped, which keeps the next number free.
QString FakeDesktopPortal::StartedSession(uint devices)
{
    const QString path = kPortalPath + QStringLiteral("/session/test/started_%1").arg(remoteSessions.size() + 1);
    remoteSessions << RemoteSession{path, devices, true};
    return path;
}

// The pointer leads into remoteSessions, so it is for use at once: appending a session may move
// the elements. An unknown path gives null.
FakeDesktopPortal::RemoteSession* FakeDesktopPortal::remoteSession(const QString& path)
{
    for (RemoteSession& r : remoteSessions)
        if (r.path == path)
            return &r;
    return nullptr;
}

bool FakeDesktopPortal::handleRemoteDesktop(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString remote = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
    const QList<QVariant> args = message.arguments();
    const QString member = message.member();
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") && member == QStringLiteral("Get") &&
        args.size() == 2 && args[0].toString() == remote) {
        if (args[1].toString() != QStringLiteral("AvailableDeviceTypes"))
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), QString()));
        else
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(availableDeviceTypes))));
        return true;
    }
    if (message.interface() != remote)
        return false;
    if (member == QStringLiteral("CreateSession") && args.size() == 1) {
        const QVariantMap options = qdbus_cast<QVariantMap>(args[0]);
        const QString session = portalObjectPath(QStringLiteral("session"), message.service(),
                                                 options.value(QStringLiteral("session_handle_token")).toString());
        // Starts with no devices and not started, so Notify calls are refused until SelectDevices
        // and Start have gone through.
        remoteSessions << RemoteSession{session, 0, false};
        answerRequest(message, connection, options.value(QStringLiteral("handle_token")).toString(), 0,
                      {{QStringLiteral("session_handle"), session}});
        return true;
    }
    // Null both for a call without arguments and for a path that is not in the list; the branches
    // below check it before use.
    RemoteSession* session = args.isEmpty() ? nullptr : remoteSession(qdbus_cast<QDBusObjectPath>(args[0]).path());
    if (member == QStringLiteral("SelectDevices") && args.size() == 2) {
        const QVariantMap options = qdbus_cast<QVariantMap>(args[1]);
        if (!session) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Invalid session")));
            return true;
        }
        // A client that names no types gets all that are available, and one that asks for more
        // gets only what is offered: types 7 with 3 available leaves 3.
        session->devices = options.value(QStringLiteral("types"), availableDeviceTypes).toUInt() & availableDeviceTypes;
        answerCast(message, connection, options.value(QStringLiteral("handle_token")).toString(), 0, {});
        return true;
    }
    if (member == QStringLiteral("Start") && args.size() == 3) {
        const QVariantMap options = qdbus_cast<QVariantMap>(args[2]);
        if (!session) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Invalid session")));
            return true;
        }
        // Decided when the call arrives, not when the Response goes out, so holding back the
        // Response does not delay it.
        session->started = remoteStartAnswer == 0;
        // The screen selected on the same session comes along, as the portal hands it out.
        QVariantMap results = castStartResults();
        results.insert(QStringLiteral("devices"), session->devices);
        answerCast(message, connection, options.value(QStringLiteral("handle_token")).toString(), remoteStartAnswer, results);
        return true;
    }
    if (member.startsWith(QStringLiteral("Notify")) && args.size() >= 2) {
        // Keyboard calls need bit 1 of the session's devices and the other Notify calls bit 2. A
        // session with devices 2 may call NotifyPointerMotion, but NotifyKeyboardKeysym is refused
        // because 2 & 1 is 0.
        const uint needs = member.startsWith(QStringLiteral("NotifyKeyboard")) ? 1u : 2u;
        if (!session || !session->started || !(session->devices & needs)) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Session is not allowed to call ") + member));
            return true;
        }
        // Only accepted calls are recorded. The first two arguments, the session and the options,
        // are cut off, so args begins with the event's own values.
        notified << Notified{member, session->path, args.mid(2)};
        connection.send(message.createReply());
        return true;
    }
    return false;
}

void FakeDesktopPortal::answerCast(const QDBusMessage& message, const QDBusConnection& connection, const QString& token,
                                   uint code, const QVariantMap& results)
{
    // A call named by holdAt gets its handle at once but its Response only from AnswerHeld, which
    // lets a test act while the client is waiting. There is one place for a held answer, so a
    // second held call replaces the first.
    if (holdAt.isEmpty() || message.member() != holdAt) {
        answerRequest(message, connection, token, code, results);
        return;
    }
    held.path = portalObjectPath(QStringLiteral("request"), message.service(), token);
    held.code = code;
    held.results = results;
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(held.path))));
}

void FakeDesktopPortal::AnswerHeld()
{
    if (held.path.isEmpty())
        return;
    QDBusMessage response =
        QDBusMessage::createSignal(held.path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << held.code << held.results;
    // The message already carries the values, so the slot can be emptied before sending; a second
    // AnswerHeld then does nothing.
    held = Held();
    QDBusConnection(connectionName).send(response);
}

void FakeDesktopPortal::DropPipeWireRemotes()
{
    // Closing our ends makes the clients see their connections end. The list is cleared afterwards
    // so that no descriptor is closed twice, since its number may by then belong to another file.
    for (int fd : pipeWirePeers)
        ::close(fd);
    pipeWirePeers.clear();
}

void FakeDesktopPortal::CloseSession(const QString& session)
{
    // The signal comes from the session's own path, as if the portal had ended it. This local
    // hides the member `closed`, which lists the sessions that clients closed, and remoteSessions
    // is not changed either.
    QDBusMessage closed = QDBusMessage::createSignal(session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed << QVariantMap();
    QDBusConnection(connectionName).send(closed);
}

bool FakeDesktopPortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // With remoteDesktop set, the input tests' handler answers the remote desktop (sessions kept,
    // Notify* checked against them); else the cast's handler answers its session calls too.
    if (remoteDesktop && handleRemoteDesktop(message, connection))
        return true;
    // Comes before the shortcut calls below; an unhandled message passes through with no reply
    // sent, so it is answered once.
    if (handleCast(message, connection))
        return true;
    const QList<QVariant> args = message.arguments();
    if (message.interface() == QStringLiteral("org.freedesktop.portal.GlobalShortcuts") &&
        message.member() == QStringLiteral("CreateSession") && args.size() == 1) {
        const QVariantMap options = qdbus_cast<QVariantMap>(args[0]);
        created << options;
        const QString session = portalObjectPath(QStringLiteral("session"), message.service(),
                                                 options.value(QStringLiteral("session_handle_token")).toString());
        sessions << session;
        answerRequest(message, connection, options.value(QStringLiteral("handle_token")).toString(), createAnswer,
                      {{QStringLiteral("session_handle"), session}});
        return true;
    }
    if (message.interface() == QStringLiteral("org.freedesktop.portal.GlobalShortcuts") &&
        message.member() == QStringLiteral("BindShortcuts") && args.size() == 4) {
        const QString session = qdbus_cast<QDBusObjectPath>(args[0]).path();
        // The list arrives as a QDBusArgument still to be unpacked. It has to be const: on a
        // non-const object beginStructure() and endStructure() would pick the overloads that
        // write.
        const QDBusArgument list = args[1].value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            // Recorded before the answer and whatever bindAnswer says, so a refused binding can be
            // checked too. A property the client left out gives an empty string.
            bindings << Binding{session, id, properties.value(QStringLiteral("description")).toString(),
                                properties.value(QStringLiteral("preferred_trigger")).toString()};
        }
        list.endArray();
        const QVariantMap options = qdbus_cast<QVariantMap>(args[3]);
        answerRequest(message, connection, options.value(QStringLiteral("handle_token")).toString(), bindAnswer, {});
        return true;
    }
    if (message.interface() == QStringLiteral("org.freedesktop.portal.Request") && message.member() == QStringLiteral("Close")) {
        requestsClosed << message.path();
        // A client that closes the request being held no longer expects an answer, so AnswerHeld
        // must find nothing to send.
        if (held.path == message.path())
            held = Held();
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() == QStringLiteral("org.freedesktop.portal.Session") && message.member() == QStringLiteral("Close")) {
        closed << message.path();
        // The session stays in the list but counts as stopped, so later Notify calls on it get an
        // error.
        if (RemoteSession* remote = remoteSession(message.path()))
            remote->started = false;
        connection.send(message.createReply());
        return true;
    }
    // With a virtual object, false makes QtDBus send the caller an error reply.
    return false;
}

void FakeDesktopPortal::Activate(const QString& session, const QString& id)
{
    QDBusMessage activated =
        QDBusMessage::createSignal(kPortalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
    // The types fix the signal's signature: an object path, a string, a 64-bit unsigned number and
    // a map. A plain 1 or a string for the session would change it, and a client's slot would not
    // match.
    activated << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
    QDBusConnection(connectionName).send(activated);
}

bool FakeScreenSaver::ServePortal()
{
    QDBusConnection bus(connectionName);
    // The portal needs the name to send signals outside a call, as Activate and AnswerHeld do, so
    // it is set before the first message can arrive.
    portal.connectionName = connectionName;
    // SubPath also hands the portal the messages for paths below its own, which is how Close calls
    // on single requests and sessions reach handleMessage.
    return bus.isConnected() && bus.registerVirtualObject(kPortalPath, &portal, QDBusConnection::SubPath) &&
           bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakeScreenSaver::FakeScreenSaver() = default;

FakeScreenSaver::~FakeScreenSaver()
{
    // The name is empty if Start gave up before connecting, and then there is nothing to
    // disconnect.
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
    // Also covers a Start that failed halfway, with the daemon already running. Waiting after the
    // kill lets the process end before its QProcess is destroyed.
    if (daemon.state() != QProcess::NotRunning) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
}

bool FakeScreenSaver::Start(bool withService)
{
    // With --nofork the daemon stays our direct child, so killing it in the destructor ends the
    // bus itself. The address goes to descriptor 1, its standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000))
        return false;
    // The address is the daemon's first line.
    QByteArray line;
    // The line may arrive in pieces, so reading goes on until the newline, for up to 50 waits of
    // 100 ms, about 5 seconds.
    for (int i = 0; i < 50 && !line.contains('\n'); ++i) {
        daemon.waitForReadyRead(100);
        line += daemon.readAllStandardOutput();
    }
    address = QString::fromUtf8(line).trimmed();
    if (address.isEmpty())
        return false;
    static int count = 0;
    // QtDBus keeps connections by name for the whole process, and connecting under a name in use
    // would return the old connection. The counter gives each fake its own: fake-screensaver-1,
    // then fake-screensaver-2.
    connectionName = QStringLiteral("fake-screensaver-%1").arg(++count);
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus.isConnected())
        return false;
    // Leaves a working bus on which nobody owns the screen saver name, for testing a client that
    // finds no such service.
    if (!withService)
        return true;
    return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service, QDBusConnection::ExportAllSlots)
           && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}
