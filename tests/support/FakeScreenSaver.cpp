#include "tests/support/FakeScreenSaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

uint FakeScreenSaverService::Inhibit(const QString& application, const QString& reason)
{
    requests.append({application, reason});
    granted.append(nextCookie);
    return nextCookie++;
}

void FakeScreenSaverService::UnInhibit(uint cookie)
{
    released.append(cookie);
    granted.removeOne(cookie);
}

void FakeFileManagerService::ShowItems(const QStringList& uris, const QString&)
{
    shown.append(uris);
}

bool FakeScreenSaver::ServeFileManager()
{
    QDBusConnection bus(connectionName);
    return bus.isConnected()
           && bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots)
           && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FakeScreenSaver::FakeScreenSaver() = default;

FakeScreenSaver::~FakeScreenSaver()
{
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
    if (daemon.state() != QProcess::NotRunning) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
}

bool FakeScreenSaver::Start(bool withService)
{
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000))
        return false;
    // The address is the daemon's first line.
    QByteArray line;
    for (int i = 0; i < 50 && !line.contains('\n'); ++i) {
        daemon.waitForReadyRead(100);
        line += daemon.readAllStandardOutput();
    }
    address = QString::fromUtf8(line).trimmed();
    if (address.isEmpty())
        return false;
    static int count = 0;
    connectionName = QStringLiteral("fake-screensaver-%1").arg(++count);
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus.isConnected())
        return false;
    if (!withService)
        return true;
    return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service, QDBusConnection::ExportAllSlots)
           && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}
