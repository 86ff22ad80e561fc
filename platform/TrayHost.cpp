#include "platform/TrayHost.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QObject>
#include <QTimer>

namespace {

// The platform plugin's native interface, whose class is not part of Qt's public headers: a
// QObject and nothing else.
QObject* nativeInterfaceObject()
{
    return reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
}

}  // namespace

bool FollowTrayHost(QObject* context, std::function<void()> changed)
{
    QObject* native = nativeInterfaceObject();
    if (!native || !context)
        return false;
    // The X11 plugin's signal; other platforms have none and are not followed (connecting to a
    // signal that is not there would only cost a warning).
    const int signal = native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)");
    if (signal == -1)
        return false;
    // Told through a timer: several announcements in a row are one change, taken once the
    // plugin has handled them.
    auto* relay = new QTimer(context);
    relay->setSingleShot(true);
    relay->setInterval(0);
    QObject::connect(relay, &QTimer::timeout, context, std::move(changed));
    const QMetaMethod start = relay->metaObject()->method(relay->metaObject()->indexOfSlot("start()"));
    return QObject::connect(native, native->metaObject()->method(signal), relay, start);
}
