#include "platform/DesktopCastSession.h"

#include "platform/PortalSignals.h"
#include "platform/SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QList>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kCastService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kCastPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kCastSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kCastRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// SelectSources: one monitor.
constexpr uint kCastMonitor = 1;
// Remembered until the user revokes it.
constexpr uint kCastPersistUntilRevoked = 2;



// A pair of ints, "(ii)", as the portal gives a stream's position and size.
bool castPairOf(const QVariant& value, int& a, int& b)
{
    if (!value.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType)
        return false;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return true;
}

struct sCastStream {
    quint32 node = 0;
    QSize size;
    QPoint position;
};

// Start's "streams": a(ua{sv}). The first one is the monitor chosen.
bool firstCastStream(const QVariant& value, sCastStream& out)
{
    if (!value.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::ArrayType)
        return false;
    bool found = false;
    arg.beginArray();
    while (!arg.atEnd()) {
        quint32 node = 0;
        QVariantMap properties;
        arg.beginStructure();
        arg >> node >> properties;
        arg.endStructure();
        if (found)
            continue;
        found = true;
        out.node = node;
        int w = 0, h = 0, x = 0, y = 0;
        if (castPairOf(properties.value(QStringLiteral("size")), w, h) && w > 0 && h > 0)
            out.size = QSize(w, h);
        if (castPairOf(properties.value(QStringLiteral("position")), x, y))
            out.position = QPoint(x, y);
    }
    arg.endArray();
    return found;
}

}  // namespace

struct DesktopCastSession::Impl {
    DesktopCastSession* owner = nullptr;
    QString address;
    QString connectionName;
    PortalSignals signals_;
    PortalResponseWait wait{&signals_};
    PortalSignals* closedWatch = nullptr;
    int generation = 0;
    int tokens = 0;

    Options options;
    bool started = false;
    QString session;
    sCastStream stream;
    uint cursor = CursorEmbedded;
    uint devices = 0;
    QString restoreToken;
    int fd = -1;

    ~Impl() { dropFd(); }

    void dropFd()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    QDBusConnection bus() { return ServiceBus(address, connectionName, QStringLiteral("hv-desktop-cast")); }

    QString token()
    {
        return QStringLiteral("halvenor_cast_%1_%2").arg(quintptr(this) & 0xFFFFFF).arg(++tokens);
    }

    void fail(const QString& why)
    {
        close();
        emit owner->Failed(why);
    }

    void stopListening() { wait.Stop(bus()); }

    void listen(const QString& path) { wait.Listen(bus(), path); }

    void watchClosed()
    {
        closedWatch = new PortalSignals;
        closedWatch->setParent(&signals_);
        const int sent = generation;
        closedWatch->onClosed = [this, sent](const QDBusMessage& message) {
            if (sent != generation || message.path() != session)
                return;
            const bool wasStarted = started;
            close();
            // Closed while still being set up (the desktop gave up, or its dialog went with the
            // session): nothing will answer the requests still open, so the cast failed.
            if (wasStarted)
                emit owner->Ended();
            else
                emit owner->Failed(QStringLiteral("the desktop closed the session before it started"));
        };
        bus().connect(kCastService, session, kCastSessionInterface, QStringLiteral("Closed"), closedWatch,
                      SLOT(Closed(QVariantMap, QDBusMessage)));
    }

    void unwatchClosed()
    {
        if (!closedWatch)
            return;
        QDBusConnection b = bus();
        if (b.isConnected())
            b.disconnect(kCastService, session, kCastSessionInterface, QStringLiteral("Closed"), closedWatch,
                         SLOT(Closed(QVariantMap, QDBusMessage)));
        closedWatch->deleteLater();
        closedWatch = nullptr;
    }

    void close()
    {
        ++generation;
        // A request still waiting (the desktop's dialog open) is closed first: that takes the
        // dialog down on the desktops that keep it apart from the session.
        const QString pending = wait.Path();
        if (!pending.isEmpty()) {
            QDBusConnection b = bus();
            if (b.isConnected())
                b.call(QDBusMessage::createMethodCall(kCastService, pending, kCastRequestInterface, QStringLiteral("Close")),
                       QDBus::NoBlock);
        }
        stopListening();
        unwatchClosed();
        if (!session.isEmpty()) {
            QDBusConnection b = bus();
            if (b.isConnected())
                b.call(QDBusMessage::createMethodCall(kCastService, session, kCastSessionInterface, QStringLiteral("Close")),
                       QDBus::NoBlock);
        }
        session.clear();
        started = false;
        stream = sCastStream();
        devices = 0;
        dropFd();
    }

    // A portal request: the call's handle, then its Response; then runs with the results on
    // code 0. Code 1 is the user's cancel (Refused); anything else fails the session.
    void request(const QString& interface, const QString& method, QList<QVariant> arguments, QVariantMap options,
                 std::function<void(const QVariantMap&)> then)
    {
        QDBusConnection b = bus();
        const int sent = generation;
        const QString handleToken = token();
        options.insert(QStringLiteral("handle_token"), handleToken);
        arguments << options;
        // Listened for before the call, so that a quick answer is not missed.
        listen(portal::RequestPath(b, handleToken));
        auto answered = [this, sent, then, method](const QDBusMessage& message) {
            if (sent != generation || message.path() != wait.Path())
                return;
            stopListening();
            const QList<QVariant> args = message.arguments();
            const uint code = args.isEmpty() ? 2 : args[0].toUInt();
            QVariantMap results;
            if (args.size() > 1)
                results = qdbus_cast<QVariantMap>(args[1]);
            if (code == 1) {
                close();
                emit owner->Refused();
                return;
            }
            if (code != 0) {
                fail(QStringLiteral("the desktop refused %1").arg(method));
                return;
            }
            then(results);
        };
        wait.Receiver()->onResponse = answered;
        QDBusMessage m = QDBusMessage::createMethodCall(kCastService, kCastPath, interface, method);
        m.setArguments(arguments);
        auto* watcher = new QDBusPendingCallWatcher(b.asyncCall(m), &signals_);
        const QString expected = wait.Path();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &signals_, [this, watcher, sent, answered, expected, method] {
            watcher->deleteLater();
            if (sent != generation || !wait.Receiver() || wait.Path() != expected)
                return;
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                fail(QStringLiteral("%1: %2").arg(method, reply.error().message()));
                return;
            }
            // An older portal answers on a path of its own choosing.
            const QString path = reply.value().path();
            if (path != wait.Path() && !path.isEmpty()) {
                listen(path);
                wait.Receiver()->onResponse = answered;
            }
        });
    }

    QVariant sessionArg() const { return QVariant::fromValue(QDBusObjectPath(session)); }

    void persistOptions(QVariantMap& o) const
    {
        o.insert(QStringLiteral("persist_mode"), kCastPersistUntilRevoked);
        const QString& token = options.withControl ? options.controlRestoreToken : options.restoreToken;
        if (!token.isEmpty())
            o.insert(QStringLiteral("restore_token"), token);
    }

    void begin()
    {
        QDBusConnection b = bus();
        if (!b.isConnected()) {
            fail(QStringLiteral("no session bus"));
            return;
        }
        // Which pointer modes the desktop offers: metadata lets the viewer draw the pointer where
        // it is; otherwise it is drawn into the picture.
        QDBusMessage get = QDBusMessage::createMethodCall(kCastService, kCastPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kScreenCast << QStringLiteral("AvailableCursorModes");
        auto* watcher = new QDBusPendingCallWatcher(b.asyncCall(get), &signals_);
        const int sent = generation;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &signals_, [this, watcher, sent] {
            watcher->deleteLater();
            if (sent != generation)
                return;
            const QDBusPendingReply<QDBusVariant> reply = *watcher;
            if (reply.isError() && reply.error().type() == QDBusError::ServiceUnknown) {
                fail(QStringLiteral("the desktop has no screen-cast portal"));
                return;
            }
            const uint modes = reply.isError() ? 0 : reply.value().variant().toUInt();
            cursor = (modes & CursorMetadata) ? CursorMetadata : CursorEmbedded;
            if (options.withControl)
                checkRemoteDesktop();
            else
                createSession();
        });
    }

    // A desktop without the remote desktop portal (wlroots) can only be watched: the cast is made
    // without control there, and DevicesGranted says so.
    void checkRemoteDesktop()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(kCastService, kCastPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kRemoteDesktop << QStringLiteral("AvailableDeviceTypes");
        auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(get), &signals_);
        const int sent = generation;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &signals_, [this, watcher, sent] {
            watcher->deleteLater();
            if (sent != generation)
                return;
            const QDBusPendingReply<QDBusVariant> reply = *watcher;
            if (reply.isError() || (reply.value().variant().toUInt() & (Keyboard | Pointer)) == 0)
                options.withControl = false;
            createSession();
        });
    }

    void createSession()
    {
        QVariantMap o;
        o.insert(QStringLiteral("session_handle_token"), token());
        const QString interface = options.withControl ? kRemoteDesktop : kScreenCast;
        request(interface, QStringLiteral("CreateSession"), {}, o, [this](const QVariantMap& results) {
            session = portal::SessionHandleOf(results.value(QStringLiteral("session_handle")));
            if (session.isEmpty()) {
                fail(QStringLiteral("the desktop gave no session"));
                return;
            }
            // Listened for once the portal has answered: a signal hook made before the bus has
            // told who owns the portal's name takes none of its signals.
            watchClosed();
            if (options.withControl)
                selectDevices();
            else
                selectSources();
        });
    }

    void selectDevices()
    {
        QVariantMap o;
        o.insert(QStringLiteral("types"), uint(Keyboard | Pointer));
        // A remote desktop session remembers its choice here, screen included.
        persistOptions(o);
        request(kRemoteDesktop, QStringLiteral("SelectDevices"), {sessionArg()}, o, [this](const QVariantMap&) { selectSources(); });
    }

    void selectSources()
    {
        QVariantMap o;
        o.insert(QStringLiteral("types"), kCastMonitor);
        o.insert(QStringLiteral("multiple"), false);
        o.insert(QStringLiteral("cursor_mode"), cursor);
        if (!options.withControl)
            persistOptions(o);
        request(kScreenCast, QStringLiteral("SelectSources"), {sessionArg()}, o, [this](const QVariantMap&) { start(); });
    }

    void start()
    {
        request(options.withControl ? kRemoteDesktop : kScreenCast, QStringLiteral("Start"), {sessionArg(), QString()}, {},
                [this](const QVariantMap& results) {
                    if (!firstCastStream(results.value(QStringLiteral("streams")), stream)) {
                        fail(QStringLiteral("the desktop gave no stream"));
                        return;
                    }
                    devices = results.value(QStringLiteral("devices")).toUInt();
                    // A desktop that hands out no new token leaves the one given standing.
                    const QString token = results.value(QStringLiteral("restore_token")).toString();
                    restoreToken = !token.isEmpty()        ? token
                                   : options.withControl ? options.controlRestoreToken
                                                         : options.restoreToken;
                    openRemote();
                });
    }

    void openRemote()
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kCastService, kCastPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
        m << sessionArg() << QVariantMap();
        auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(m), &signals_);
        const int sent = generation;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &signals_, [this, watcher, sent] {
            watcher->deleteLater();
            if (sent != generation)
                return;
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            if (reply.isError() || !reply.value().isValid()) {
                fail(QStringLiteral("OpenPipeWireRemote: %1").arg(reply.isError() ? reply.error().message() : QStringLiteral("no connection")));
                return;
            }
            dropFd();
            fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
            if (fd < 0) {
                fail(QStringLiteral("OpenPipeWireRemote: the connection could not be kept"));
                return;
            }
            started = true;
            emit owner->Started();
        });
    }
};

DesktopCastSession::DesktopCastSession(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
}

DesktopCastSession::~DesktopCastSession()
{
    d->close();
    if (!d->connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(d->connectionName);
}

void DesktopCastSession::SetBusAddress(const QString& address)
{
    if (address == d->address)
        return;
    d->close();
    if (!d->connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(d->connectionName);
    d->connectionName.clear();
    d->address = address;
}

void DesktopCastSession::Start(const Options& options)
{
    d->close();
    d->options = options;
    d->restoreToken.clear();
    d->begin();
}

void DesktopCastSession::Close() { d->close(); }

bool DesktopCastSession::IsStarted() const { return d->started; }

bool DesktopCastSession::WithControl() const { return d->options.withControl; }

QDBusObjectPath DesktopCastSession::SessionHandle() const { return QDBusObjectPath(d->session.isEmpty() ? QStringLiteral("/") : d->session); }

quint32 DesktopCastSession::Node() const { return d->stream.node; }

QSize DesktopCastSession::StreamSize() const { return d->stream.size; }

QPoint DesktopCastSession::StreamPosition() const { return d->stream.position; }

uint DesktopCastSession::Cursor() const { return d->cursor; }

bool DesktopCastSession::DevicesGranted() const
{
    return d->options.withControl && (d->devices & (Keyboard | Pointer)) == (Keyboard | Pointer);
}

QString DesktopCastSession::RestoreToken() const { return d->restoreToken; }

int DesktopCastSession::TakePipeWireFd()
{
    const int fd = d->fd;
    d->fd = -1;
    return fd;
}
