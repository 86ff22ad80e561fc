#pragma once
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

