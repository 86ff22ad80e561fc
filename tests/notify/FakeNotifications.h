#pragma once
// A desktop's notification service for the notifiers' tests: a private session bus (a
// dbus-daemon of the test's own) with an org.freedesktop.Notifications that keeps what it was
// asked and sends the signals a user's click or close would.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString application;
        uint replaces = 0;
        QString summary;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
    };
    QList<Shown> shown;     // every Notify, in order
    QList<uint> closed;     // every CloseNotification's id, in order
    uint nextId = 7;
    bool refuse = false;    // answer Notify with an error

public slots:
    uint Notify(const QString& application, uint replaces, const QString&, const QString& summary, const QString&,
                const QStringList& actions, const QVariantMap& hints, int timeout, const QDBusMessage& message)
    {
        if (refuse) {
            QDBusConnection(connectionName).send(
                message.createErrorReply(QDBusError::NotSupported, QStringLiteral("no notifications here")));
            return 0;
        }
        const uint id = replaces != 0 ? replaces : nextId++;
        shown.append({application, replaces, summary, actions, hints, timeout, id});
        return id;
    }
    void CloseNotification(uint id) { closed.append(id); }

public:
    QString connectionName;
};

class FakeNotifications {
public:
    ~FakeNotifications()
    {
        for (const QString& name : {serviceConnection, clientConnection})
            if (!name.isEmpty())
                QDBusConnection::disconnectFromBus(name);
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    }
    // Starts the bus and, unless withService is false, the service on it. The bus knows no
    // service to start on demand (the machine's own, such as an installed notification daemon,
    // stay out), except one of that name when startable is set. False when dbus-daemon is missing
    // or would not come up.
    bool Start(bool withService = true, bool startable = false)
    {
        if (!folder.isValid())
            return false;
        QString services;
        if (startable) {
            QDir(folder.path()).mkpath(QStringLiteral("services"));
            QFile service(folder.filePath(QStringLiteral("services/notifications.service")));
            if (!service.open(QIODevice::WriteOnly))
                return false;
            service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n");
            services = QStringLiteral("<servicedir>%1</servicedir>").arg(folder.filePath(QStringLiteral("services")));
        }
        QFile config(folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>%2"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(folder.path(), services)
                         .toUtf8());
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                     QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000))
            return false;
        QByteArray line;
        for (int i = 0; i < 50 && !line.contains('\n'); ++i) {
            daemon.waitForReadyRead(100);
            line += daemon.readAllStandardOutput();
        }
        const QString address = QString::fromUtf8(line).trimmed();
        if (address.isEmpty())
            return false;
        static int count = 0;
        ++count;
        serviceConnection = QStringLiteral("fake-notifications-%1").arg(count);
        clientConnection = QStringLiteral("notifier-side-%1").arg(count);
        service.connectionName = serviceConnection;
        if (!QDBusConnection::connectToBus(address, serviceConnection).isConnected()
            || !QDBusConnection::connectToBus(address, clientConnection).isConnected())
            return false;
        if (!withService)
            return true;
        QDBusConnection bus(serviceConnection);
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                  QDBusConnection::ExportAllSlots)
               && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // The connection the notifier under test uses: another client of the same bus.
    QDBusConnection Client() const { return QDBusConnection(clientConnection); }
    // What the user's click on the notification, or its end, sends.
    void Signal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                    QStringLiteral("org.freedesktop.Notifications"), name);
        m.setArguments(arguments);
        QDBusConnection(serviceConnection).send(m);
    }
    FakeNotificationService service;

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString serviceConnection, clientConnection;
};
