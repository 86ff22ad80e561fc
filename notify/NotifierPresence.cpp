/*
 * Stands a window in for an announcement in one of three forms: a minimised taskbar button, a
 * desktop notification over D-Bus, or the open window itself. The form is chosen first and passed
 * to Start; a notification that cannot be watched, is refused or disappears by itself turns into
 * the open window, and there is no way back. Notify calls run asynchronously, one at a time, and
 * the id from the reply ties later updates, clicks and closing to the same notification. End
 * withdraws the notification before it runs the caller's completion.
 */
#include "notify/NotifierPresence.h"
#include "platform/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariantMap>
#include <QWindowStateChangeEvent>

namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";

// The service's reasons for a notification's end.
constexpr uint kClosedByUser = 2;

}  // namespace

NotifierPresence::Kind NotifierPresence::Choose(bool taskbarShown, bool notificationService)
{
    if (taskbarShown)
        return TaskbarButton;
    return notificationService ? DesktopNotification : OpenWindow;
}

// Blocks on the bus daemon's answers. A failed query counts as no service, which leads Choose to
// the open window.
bool NotifierPresence::NotificationServiceOn(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QLatin1String(kService);
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(name);
    if (running.isValid() && running.value())
        return true;
    // A service that is not running yet still counts when the bus can start it, since the first
    // Notify call then launches it.
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    return startable.isValid() && startable.value().contains(name);
}

NotifierPresence::Kind NotifierPresence::ForThisDesktop()
{
    // Asked first, so that a desktop with a taskbar causes no bus traffic here.
    if (DesktopShowsTaskbar())
        return TaskbarButton;
    return Choose(false, SessionBusAvailable() && NotificationServiceOn(QDBusConnection::sessionBus()));
}

NotifierPresence::NotifierPresence(QWidget& w, std::function<void()> c, std::function<void()> d)
    : window(w), clicked(std::move(c)), dismissed(std::move(d))
{
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(kUpdateMs);
    connect(&updateTimer, &QTimer::timeout, this, [this] { send(); });
}

NotifierPresence::~NotifierPresence()
{
    if (bus.isConnected()) {
        bus.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                       QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
        bus.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                       QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
    }
}

void NotifierPresence::Start(Kind k, const QDBusConnection& onBus)
{
    kind = k;
    if (kind == TaskbarButton) {
        window.showMinimized();
        return;
    }
    if (kind == OpenWindow) {
        showOpen();
        return;
    }
    // The session bus replaces a given connection only when that one is down and a session bus is
    // available; otherwise the given one is kept and, if down, fails the check below.
    bus = onBus.isConnected() || !SessionBusAvailable() ? onBus : QDBusConnection::sessionBus();
    const bool watched =
        bus.isConnected()
        && bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                       QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)))
        && bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                       QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
    // Without both signals a click or a dismissal would go unnoticed, so the window is shown
    // instead.
    if (!watched) {
        showOpen();
        return;
    }
    send();
}

void NotifierPresence::showOpen()
{
    // Leaving DesktopNotification makes send, TitleChanged and both signal handlers return early
    // from here on.
    kind = OpenWindow;
    updateTimer.stop();
    window.showNormal();
    window.raise();
}

void NotifierPresence::TitleChanged()
{
    if (kind != DesktopNotification || closing)
        return;
    // Until the first reply the id is still 0, and a second Notify with 0 would create another
    // notification instead of replacing the first. The change is only noted, and the reply handler
    // picks it up.
    if (sending) {
        resend = true;
        return;
    }
    // A title that changes with every block of a transfer would make the notification blink.
    if (!updateTimer.isActive())
        updateTimer.start();
}

void NotifierPresence::SetText(const QString& t)
{
    if (text == t)
        return;
    text = t;
    TitleChanged();
}

bool NotifierPresence::RestoredOpen(const QEvent* event) const
{
    if (kind != OpenWindow || event->type() != QEvent::WindowStateChange)
        return false;
    const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
    // Only a change out of the minimised state counts; going from normal to maximised does not.
    return (change->oldState() & Qt::WindowMinimized) && !window.isMinimized();
}

void NotifierPresence::send()
{
    if (kind != DesktopNotification || closing)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    // It stays in the service's list after its action, as the thing it stands for is still there.
    hints.insert(QStringLiteral("resident"), true);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // An id of 0 asks for a new notification and any other replaces the one shown. The text set
    // through SetText wins over the window title, and the final 0 means that it does not expire.
    call << QCoreApplication::applicationName() << uint(id) << QString() << (text.isEmpty() ? window.windowTitle() : text)
         << QString()
         << QStringList{QLatin1String(kAction), QStringLiteral("Open")} << hints << int(0);
    sending = true;
    // The text was read just above, so earlier requests to resend are already met; only a change
    // during this call sets the flag again.
    resend = false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        sending = false;
        const QDBusPendingReply<uint> reply = *watcher;
        // End came while this call was under way. If a notification was created, its id is known
        // only now, so it is closed here; otherwise there is nothing to withdraw and the end can
        // complete.
        if (closing) {
            if (!reply.isError() && reply.value() != 0)
                closeNotification(reply.value());
            else
                finishClose();
            return;
        }
        if (reply.isError() || reply.value() == 0) {
            // The service would not show it: the window does.
            id = 0;
            showOpen();
            return;
        }
        id = reply.value();
        if (resend)
            TitleChanged();
    });
}

void NotifierPresence::actionInvoked(uint notification, const QString& action)
{
    // The service may signal about other programs' notifications too, so the id must match; 0
    // means that none of ours is known.
    if (kind != DesktopNotification || notification != id || id == 0 || closing)
        return;
    if (action == QLatin1String(kAction))
        clicked();
}

void NotifierPresence::notificationClosed(uint notification, uint reason)
{
    if (kind != DesktopNotification || notification != id || id == 0 || closing)
        return;
    // Cleared before the callback: when dismissed leads to End and no Notify is under way, End
    // finds nothing to close and completes at once.
    id = 0;
    if (reason == kClosedByUser) {
        dismissed();
        return;
    }
    // Gone by itself (it expired, or the service took it away): what it stands for is still
    // there, so the window stands in for it.
    showOpen();
}

void NotifierPresence::End(std::function<void()> done)
{
    updateTimer.stop();
    // Nothing to withdraw, so done runs before End returns. With id 0 but a Notify under way, the
    // end has to wait for its reply or the timer.
    if (kind != DesktopNotification || closing || (id == 0 && !sending)) {
        closing = true;
        done();
        return;
    }
    closing = true;
    afterClose = std::move(done);
    // A service that does not answer does not hold the program's end for long.
    QTimer::singleShot(2 * kCloseWaitMs, this, [this] { finishClose(); });
    // A Notify still on its way closes what it showed once its id is known.
    if (id != 0)
        closeNotification(id);
}

void NotifierPresence::closeNotification(quint32 shown)
{
    // The id is dropped before the call, so the NotificationClosed signal it causes is not taken
    // for a dismissal.
    id = 0;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("CloseNotification"));
    call << uint(shown);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCloseWaitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        finishClose();
    });
}

void NotifierPresence::finishClose()
{
    // The close reply, a failed Notify and the timer in End can all arrive here; the first runs
    // the completion and later ones find it empty.
    if (!afterClose)
        return;
    // Moved out and cleared before the call, so that a nested call cannot run it twice.
    const std::function<void()> done = std::move(afterClose);
    afterClose = nullptr;
    done();
}
