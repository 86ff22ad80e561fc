#include "platform/SessionBus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QtGlobal>

#include <sys/stat.h>

namespace {

const char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no known transport: connecting to it fails at once, and the library does not go
// looking for (or starting) a bus instead.
const char kNoBus[] = "disabled:";

// Whether the address in the environment is the one KeepFromStartingSessionBus put there.
bool& addressIsOurs()
{
    static bool ours = false;
    return ours;
}

bool ourAddressSet() { return addressIsOurs() && qgetenv(kAddressVariable) == kNoBus; }

}  // namespace

bool SessionBusAvailable()
{
    const QByteArray address = qgetenv(kAddressVariable);
    if (!address.isEmpty())
        return address != kNoBus;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    // A file, folder or pipe of that name is no bus: taking it for one would send the library
    // looking for the bus, and it would start one of its own.
    struct stat st;
    const QByteArray socket = runtime + "/bus";
    return ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void KeepFromStartingSessionBus()
{
    if (SessionBusAvailable())
        return;
    qputenv(kAddressVariable, kNoBus);
    addressIsOurs() = true;
}

QProcessEnvironment StartedProgramEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (ourAddressSet())
        env.remove(QLatin1String(kAddressVariable));
    return env;
}

void WithStartedProgramEnvironment(const std::function<void()>& start)
{
    if (!ourAddressSet()) {
        start();
        return;
    }
    qunsetenv(kAddressVariable);
    start();
    qputenv(kAddressVariable, kNoBus);
}

QDBusConnection ServiceBus(const QString& address, QString& connectionName, const QString& prefix)
{
    if (address.isEmpty())
        return SessionBusAvailable() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
    if (connectionName.isEmpty()) {
        static int count = 0;
        connectionName = prefix + QStringLiteral("-%1").arg(++count);
        QDBusConnection::connectToBus(address, connectionName);
    }
    return QDBusConnection(connectionName);
}
