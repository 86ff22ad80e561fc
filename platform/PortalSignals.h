#pragma once
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// Receives the desktop portal's signals for the global key watch and the screen cast (QtDBus delivers them to slots
// only): one object for the shortcuts' activations, and one for each request's single Response,
// since taking one object's connection down while its signals are being delivered loses the
// others queued for it.
class PortalSignals : public QObject {
    Q_OBJECT
public:
    std::function<void(const QDBusMessage&)> onResponse;
    std::function<void(const QString& session, const QString& id)> onActivated;
    std::function<void(const QDBusMessage&)> onClosed;

public slots:
    void Response(uint, const QVariantMap&, const QDBusMessage& message)
    {
        if (onResponse)
            onResponse(message);
    }
    void Activated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
    {
        if (onActivated)
            onActivated(session.path(), id);
    }
    // A session's Closed: the desktop ended it.
    void Closed(const QVariantMap&, const QDBusMessage& message)
    {
        if (onClosed)
            onClosed(message);
    }
};


namespace portal {

// The path of the Request object the desktop portal makes for a call sent on bus with that
// handle token; listened to before the call, so that a quick answer is not missed.
QString RequestPath(const QDBusConnection& bus, const QString& token);
// The portal hands a session back as a string or, on some desktops, as an object path.
QString SessionHandleOf(const QVariant& value);

}  // namespace portal

// The one portal request a client awaits at a time: its Response reaches a receiver of its own
// (a child of owner), made when it is listened for and dropped, later, since this may run inside
// that Response, when the next one is listened for or the wait stops.
class PortalResponseWait {
public:
    explicit PortalResponseWait(QObject* owner) : owner_(owner) {}
    PortalResponseWait(const PortalResponseWait&) = delete;
    PortalResponseWait& operator=(const PortalResponseWait&) = delete;

    // Listens on bus for the Response at path; the receiver's onResponse is the caller's to set.
    PortalSignals* Listen(const QDBusConnection& bus, const QString& path);
    void Stop(const QDBusConnection& bus);
    // The receiver of the awaited Response, and its path; null and empty while none is awaited.
    PortalSignals* Receiver() const { return waiting_; }
    const QString& Path() const { return path_; }

private:
    QObject* owner_;
    PortalSignals* waiting_ = nullptr;
    QString path_;
};
