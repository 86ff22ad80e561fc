#include "platform/ScreenSaverInhibit.h"
#include "platform/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

}  // namespace

struct hvScreenSaverInhibit::Impl {
    QString address;
    QString connectionName;
    bool connectionMade = false;
    bool wanted = false;
    QString reason;
    // A request is on its way: its answer decides what is held.
    bool pending = false;
    bool held = false;
    uint cookie = 0;
    // Grows with every change of bus, so that an answer from the old bus is not taken.
    int generation = 0;
    QObject context;

    QDBusConnection bus()
    {
        if (address.isEmpty())
            return SessionBusAvailable() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
        if (!connectionMade) {
            static int count = 0;
            connectionName = QStringLiteral("hv-screensaver-%1").arg(++count);
            QDBusConnection::connectToBus(address, connectionName);
            connectionMade = true;
        }
        return QDBusConnection(connectionName);
    }

    void release()
    {
        if (!held)
            return;
        held = false;
        QDBusConnection b = bus();
        if (!b.isConnected())
            return;
        QDBusMessage m = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("UnInhibit"));
        m << cookie;
        // No answer is needed: the request is given back whatever the service says.
        b.call(m, QDBus::NoBlock);
    }

    void request()
    {
        QDBusConnection b = bus();
        if (!b.isConnected())
            return;
        QDBusMessage m = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("Inhibit"));
        const QString program = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Halvenor")
                                                                              : QCoreApplication::applicationName();
        m << program << reason;
        pending = true;
        auto* watcher = new QDBusPendingCallWatcher(b.asyncCall(m), &context);
        const int sent = generation;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context, [this, watcher, sent] {
            watcher->deleteLater();
            if (sent != generation)
                return;
            pending = false;
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError())
                return;
            cookie = reply.value();
            held = true;
            // Given back while the answer was on its way.
            if (!wanted)
                release();
        });
    }

    void dropBus()
    {
        release();
        ++generation;
        pending = false;
        if (connectionMade) {
            QDBusConnection::disconnectFromBus(connectionName);
            connectionMade = false;
        }
    }
};

hvScreenSaverInhibit::hvScreenSaverInhibit() : d(std::make_unique<Impl>()) {}

hvScreenSaverInhibit::~hvScreenSaverInhibit()
{
    d->wanted = false;
    d->dropBus();
}

void hvScreenSaverInhibit::SetBusAddress(const QString& address)
{
    d->dropBus();
    d->address = address;
    if (d->wanted)
        d->request();
}

void hvScreenSaverInhibit::SetInhibited(bool on, const QString& reason)
{
    if (on == d->wanted)
        return;
    d->wanted = on;
    if (on)
        d->reason = reason;
    if (!on) {
        d->release();
        return;
    }
    // An earlier request still on its way is taken when it comes.
    if (!d->held && !d->pending)
        d->request();
}

bool hvScreenSaverInhibit::Inhibited() const
{
    return d->wanted;
}

bool hvScreenSaverInhibit::Held() const
{
    return d->held;
}
