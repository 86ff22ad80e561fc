#pragma once

// What windows and features ask of the server connection when all they do is talk to the
// server: send a command, ask whether the link is up and which server it is. The connection
// part implements it; code that needs no more includes this header and not the connection's,
// so that a change to how the parts link up does not rebuild it.

#include <QByteArray>
#include <QString>

class hvServerLink {
public:
    virtual void SendPacket(int command, QByteArray payload) = 0;
    // A payload that stays cancellable by its key until it leaves the send queue.
    virtual void SendCancellablePacket(int command, QByteArray& payload, const QByteArray& key) = 0;
    virtual bool IsConnected() const = 0;
    // The server's address as the connection settings give it.
    virtual QString ServerAddressText() const = 0;
    // The local end of the server connection as the socket gave it (address bytes, then port).
    virtual QByteArray LocalTcpAddressBytes() const = 0;
    // The server's version number from its greeting (what a window offers depends on it).
    virtual int ServerVersionNumber() const = 0;

protected:
    ~hvServerLink() = default;
};

// What links.serverLink() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvServerLink& ServerLinkOf(const hvLinks& links);
