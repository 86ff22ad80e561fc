#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class hvLocalConnection;
class hvLocalServer;

// The named mutex of the one-client-per-server rule: a local server socket named after the
// mutex name, in the user's private runtime folder. Whoever listens on it owns the mutex for as
// long as the object lives. A second process that finds the name taken asks the owner, over that
// same socket, to bring its window forward.
class hvInstanceMutex : public QObject {

public:
    enum Result { Created, AlreadyExists, Failed };

    explicit hvInstanceMutex(QObject* parent = nullptr);
    ~hvInstanceMutex() override;

    // Takes the name. AlreadyExists when another living owner holds it (a name left behind by a
    // process that died is taken over).
    Result Create(const QString& name);
    // Asks the owner of the name to come forward; true when an owner took the request.
    static bool AskOwnerToRestore(const QString& name);
    // Runs on the owner's side for every request to come forward.
    std::function<void()> OnRestoreRequest;

    // The folder the socket files live in: $XDG_RUNTIME_DIR, else a private folder in the
    // temporary folder. Tests point it at a temporary folder of their own.
    static QString RuntimeFolder();
    static void SetRuntimeFolder(const QString& folder);
    static QString SocketPath(const QString& name);

private:
    void onNewConnection(hvLocalConnection* peer);
    std::unique_ptr<hvLocalServer> server;
};

// An exclusive lock on a file (flock), held while the object lives or until Unlock. The file is
// created when it does not exist. A second lock on the same file, from this process or another,
// fails while the first is held.
class hvFileLock {
public:
    hvFileLock() = default;
    ~hvFileLock();
    hvFileLock(const hvFileLock&) = delete;
    hvFileLock& operator=(const hvFileLock&) = delete;

    bool Lock(const QString& path);
    void Unlock();
    bool IsHeld() const { return fd >= 0; }

private:
    int fd = -1;
};
