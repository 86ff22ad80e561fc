/*
 * Asks the desktop's file manager over D-Bus to show a file, and runs the caller's fallback when
 * there is no connection or the call comes back as an error. ShowItem gets its connection from
 * connection(), which picks the session bus or the address given to SetBusAddress; both work on
 * the one record that bus() holds.
 */
#include "platform/ShowInFolder.h"
#include "platform/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace showinfolder {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");
// A file manager that does not answer within this time is taken as none.
constexpr int kAnswerTimeoutMs = 5000;

struct Bus {
    QString address;
    QString connectionName;
    int generation = 0;
};

Bus& bus()
{
    static Bus b;
    return b;
}

QDBusConnection connection()
{
    Bus& b = bus();
    if (b.address.isEmpty())
        return SessionBusAvailable() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
    if (b.connectionName.isEmpty()) {
        // connectToBus hands back the existing connection when a name is already in use, so each
        // new connection gets its own: hv-showinfolder-1, then hv-showinfolder-2.
        b.connectionName = QStringLiteral("hv-showinfolder-%1").arg(++b.generation);
        QDBusConnection::connectToBus(b.address, b.connectionName);
    }
    return QDBusConnection(b.connectionName);
}

}  // namespace

void SetBusAddress(const QString& address)
{
    Bus& b = bus();
    if (!b.connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(b.connectionName);
    // With the name cleared, connection() connects anew on next use, even if the same address is
    // set again.
    b.connectionName.clear();
    b.address = address;
}

void ShowItem(const QString& path, std::function<void()> fallback)
{
    QDBusConnection c = connection();
    if (!c.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    // The interface takes URIs rather than paths, so a space in a file name travels as %20.
    m << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(c.asyncCall(m, kAnswerTimeoutMs), QCoreApplication::instance());
    // ShowItem has returned by the time this runs, so the lambda holds its own copy of fallback.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, fallback] {
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError() && fallback)
            fallback();
    });
}

}  // namespace showinfolder
