#pragma once
// A desktop's screen-saver inhibit service for tests: a private session bus (dbus-daemon of the
// test's own) with an org.freedesktop.ScreenSaver that hands out cookies and counts what it got.
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class FakeScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Request {
        QString application;
        QString reason;
    };
    QList<Request> requests;      // every Inhibit, in order
    QList<uint> released;         // every UnInhibit's cookie, in order
    QList<uint> granted;          // cookies handed out and not released
    uint nextCookie = 41;

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);
};

// A file manager's org.freedesktop.FileManager1 for tests, served on the same private bus
// (FakeScreenSaver::ServeFileManager): it notes every ShowItems it got.
class FakeFileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;   // the URIs of every ShowItems, in order

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
};

class FakeScreenSaver {
public:
    FakeScreenSaver();
    ~FakeScreenSaver();
    // Starts the bus and, unless withService is false, registers the service on it. False when
    // dbus-daemon is missing or would not come up.
    bool Start(bool withService = true);
    // The bus's address, for hvScreenSaverInhibit::SetBusAddress.
    QString Address() const { return address; }
    FakeScreenSaverService service;
    // Registers a file manager on the started bus too; false when it could not be.
    bool ServeFileManager();
    FakeFileManagerService fileManager;

private:
    QProcess daemon;
    QString address;
    QString connectionName;
};
