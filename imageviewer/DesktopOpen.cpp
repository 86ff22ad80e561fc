#include "imageviewer/DesktopOpen.h"
#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QVariantMap>

namespace {

// A desktop that answers slower than this is treated as absent; the viewer must stay usable.
constexpr int BusTimeoutMs = 3000;

bool serviceAvailable(QDBusConnection& bus, const QString& service)
{
    QDBusConnectionInterface* iface = bus.interface();
    if (!iface)
        return false;
    if (iface->isServiceRegistered(service).value())
        return true;
    return iface->activatableServiceNames().value().contains(service);
}

// The portal's OpenFile with "ask" shows the desktop's chooser of a program for the file.
bool openWithPortalChooser(QDBusConnection& bus, const QString& path)
{
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    if (!serviceAvailable(bus, service))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                       QStringLiteral("OpenFile"));
    QVariantMap options;
    options.insert(QStringLiteral("ask"), true);
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
    const QDBusMessage reply = bus.call(call, QDBus::Block, BusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool showInFileManager(QDBusConnection& bus, const QString& path)
{
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!serviceAvailable(bus, service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, BusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

int OpenWithDesktop(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        if (openWithPortalChooser(bus, path))
            return 1;
        if (showInFileManager(bus, path))
            return 2;
    }
    bool opened = false;
    WithStartedProgramEnvironment([&] { opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    return opened ? 3 : 0;
}
