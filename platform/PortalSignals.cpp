#include "platform/PortalSignals.h"

#include <QDBusObjectPath>
#include <QMetaType>

namespace {

const QString kWaitService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kWaitPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kWaitRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

namespace portal {

QString RequestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kWaitPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QString SessionHandleOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

}  // namespace portal

PortalSignals* PortalResponseWait::Listen(const QDBusConnection& bus, const QString& path)
{
    Stop(bus);
    path_ = path;
    waiting_ = new PortalSignals;
    waiting_->setParent(owner_);
    QDBusConnection(bus).connect(kWaitService, path_, kWaitRequestInterface, QStringLiteral("Response"), waiting_,
                                 SLOT(Response(uint, QVariantMap, QDBusMessage)));
    return waiting_;
}

void PortalResponseWait::Stop(const QDBusConnection& bus)
{
    if (!waiting_)
        return;
    if (bus.isConnected())
        QDBusConnection(bus).disconnect(kWaitService, path_, kWaitRequestInterface, QStringLiteral("Response"), waiting_,
                                        SLOT(Response(uint, QVariantMap, QDBusMessage)));
    // Later: this may run inside its own Response.
    waiting_->deleteLater();
    waiting_ = nullptr;
    path_.clear();
}
