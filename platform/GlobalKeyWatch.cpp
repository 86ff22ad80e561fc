#include "platform/GlobalKeyWatch.h"

#include "platform/PortalSignals.h"
#include "platform/RawKeyWatch.h"
#include "platform/SessionBus.h"
#include "platform/VirtualKeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QVariantMap>

namespace globalkeys {

// One shortcut as the portal's BindShortcuts takes it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

}  // namespace globalkeys

Q_DECLARE_METATYPE(globalkeys::PortalShortcut)

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kShortcutId = QStringLiteral("speak");

// Where the portal will answer a request of this connection made with that token: the sender's
// unique name without its colon, dots made underscores.


}  // namespace

struct GlobalKeyWatch::Impl {
    GlobalKeyWatch* owner = nullptr;
    Way way = Way::None;
    int key = 0;
    bool offered = true;
    QString description;

    // X11.
    RawKeyWatch raw;

    // The portal.
    QString address;
    QString connectionName;
    PortalSignals signals_;
    bool activatedConnected = false;
    QString session;          // the bound session's handle, empty while none
    PortalResponseWait wait{&signals_};   // the request whose Response is awaited
    int generation = 0;       // grows with each key change: older answers are dropped
    int tokens = 0;

    QDBusConnection bus() { return ServiceBus(address, connectionName, QStringLiteral("hv-global-keys")); }

    void setOffered(bool on)
    {
        if (offered == on)
            return;
        offered = on;
        emit owner->OfferChanged();
    }

    void pressed()
    {
        // Queued: whoever reacts may change the watch, which must not happen inside the reader.
        QMetaObject::invokeMethod(owner, [o = owner] { emit o->Pressed(); }, Qt::QueuedConnection);
    }

    void watchRaw()
    {
        raw.Stop();
        if (key == 0)
            return;
        const unsigned long keysym = virtualkeys::KeysymForVirtualKey(key, 0);
        setOffered(keysym != 0 && raw.Start(keysym, [this] { pressed(); }));
    }

    void stopListening() { wait.Stop(bus()); }

    void listen(const QString& path) { wait.Listen(bus(), path); }

    void closeSession()
    {
        stopListening();
        if (session.isEmpty())
            return;
        QDBusConnection b = bus();
        if (b.isConnected())
            b.call(QDBusMessage::createMethodCall(kPortalService, session, kSessionInterface, QStringLiteral("Close")), QDBus::NoBlock);
        session.clear();
    }

    // Sends a portal request and calls then with the Response's results once it came with code 0;
    // a refusal, a cancel or an error means the key cannot be offered.
    void request(const QString& method, const QList<QVariant>& arguments, const QString& token,
                 std::function<void(const QVariantMap&)> then)
    {
        QDBusConnection b = bus();
        const int sent = generation;
        // Listened for before the call, so that a quick answer is not missed.
        listen(portal::RequestPath(b, token));
        auto answered = [this, sent, then](const QDBusMessage& message) {
            if (sent != generation || message.path() != wait.Path())
                return;
            stopListening();
            const QList<QVariant> args = message.arguments();
            const uint code = args.isEmpty() ? 2 : args[0].toUInt();
            QVariantMap results;
            if (args.size() > 1)
                results = qdbus_cast<QVariantMap>(args[1]);
            if (code != 0) {
                setOffered(false);
                return;
            }
            then(results);
        };
        wait.Receiver()->onResponse = answered;
        QDBusMessage m = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, method);
        m.setArguments(arguments);
        auto* watcher = new QDBusPendingCallWatcher(b.asyncCall(m), &signals_);
        const QString expected = wait.Path();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &signals_, [this, watcher, sent, answered, expected] {
            watcher->deleteLater();
            // The reply may come after the request's Response was handled and the next request
            // sent: it then concerns nothing awaited.
            if (sent != generation || !wait.Receiver() || wait.Path() != expected)
                return;
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                stopListening();
                setOffered(false);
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

    void watchPortal()
    {
        ++generation;
        closeSession();
        if (key == 0)
            return;
        QDBusConnection b = bus();
        if (!b.isConnected()) {
            setOffered(false);
            return;
        }
        const QString token = QStringLiteral("halvenor_speak_%1").arg(++tokens);
        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        options.insert(QStringLiteral("session_handle_token"), QStringLiteral("halvenor_speak_session_%1").arg(tokens));
        request(QStringLiteral("CreateSession"), {options}, token, [this](const QVariantMap& results) {
            const QString handle = portal::SessionHandleOf(results.value(QStringLiteral("session_handle")));
            if (handle.isEmpty()) {
                setOffered(false);
                return;
            }
            session = handle;
            // Listened for once the portal has answered: a signal hook made before the bus has
            // told who owns the portal's name takes none of its signals.
            if (!activatedConnected) {
                signals_.onActivated = [this](const QString& from, const QString& id) {
                    if (!session.isEmpty() && from == session && id == kShortcutId)
                        pressed();
                };
                activatedConnected = bus().connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"),
                                                   &signals_, SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
            }
            bind();
        });
    }

    void bind()
    {
        globalkeys::PortalShortcut shortcut;
        shortcut.id = kShortcutId;
        shortcut.properties.insert(QStringLiteral("description"), description);
        const QString trigger = QString::fromLatin1(X11KeysymName(virtualkeys::KeysymForVirtualKey(key, 0)));
        if (!trigger.isEmpty())
            shortcut.properties.insert(QStringLiteral("preferred_trigger"), trigger);
        const QString token = QStringLiteral("halvenor_speak_%1").arg(++tokens);
        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        QList<QVariant> arguments{QVariant::fromValue(QDBusObjectPath(session)),
                                  QVariant::fromValue(QList<globalkeys::PortalShortcut>{shortcut}), QString(), options};
        request(QStringLiteral("BindShortcuts"), arguments, token, [this](const QVariantMap&) { setOffered(true); });
    }
};

GlobalKeyWatch::Way GlobalKeyWatch::SessionWay()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return Way::Portal;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return Way::X11RawKeys;
    return Way::None;
}

GlobalKeyWatch::GlobalKeyWatch(Way way, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    static const bool registered = [] {
        qDBusRegisterMetaType<globalkeys::PortalShortcut>();
        qDBusRegisterMetaType<QList<globalkeys::PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
    d->owner = this;
    d->way = way;
    d->offered = way != Way::None;
}

GlobalKeyWatch::~GlobalKeyWatch()
{
    if (d->way == Way::Portal) {
        ++d->generation;
        d->closeSession();
        if (!d->connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(d->connectionName);
    }
}

void GlobalKeyWatch::SetBusAddress(const QString& address) { d->address = address; }

void GlobalKeyWatch::SetDescription(const QString& text) { d->description = text; }

void GlobalKeyWatch::Watch(int virtualKey)
{
    if (virtualKey == d->key)
        return;
    d->key = virtualKey;
    switch (d->way) {
    case Way::None: break;
    case Way::X11RawKeys: d->watchRaw(); break;
    case Way::Portal: d->watchPortal(); break;
    }
}

int GlobalKeyWatch::WatchedKey() const { return d->key; }

GlobalKeyWatch::Way GlobalKeyWatch::way() const { return d->way; }

bool GlobalKeyWatch::Offered() const { return d->offered; }

