#include "platform/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace {

const char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no known transport: connecting to it fails at once, and the library does not go
// looking for (or starting) a bus instead.
const char kNoBus[] = "disabled:";

}  // namespace

bool SessionBusAvailable()
{
    const QByteArray address = qgetenv(kAddressVariable);
    if (!address.isEmpty())
        return address != kNoBus;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st;
    const QByteArray socket = runtime + "/bus";
    return ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void KeepFromStartingSessionBus()
{
    if (!SessionBusAvailable())
        qputenv(kAddressVariable, kNoBus);
}
