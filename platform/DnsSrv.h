#pragma once
#include <QByteArray>
#include <QtGlobal>

// Name service for finding the chat server: the first SRV record of a name, and the first IPv4
// address of a host name. Both block the calling thread. Tests put a fake in place of the
// system resolver with hvSetNameResolver.
struct hvSrvAnswer {
    QByteArray target;
    quint16 port = 0;
};

class hvNameResolver {
public:
    virtual ~hvNameResolver() = default;
    // True when the answer's first record is an SRV record; fills target and port from it.
    virtual bool QuerySrv(const QByteArray& name, hvSrvAnswer& answer) = 0;
    // True with the first IPv4 address (host byte order) of the name.
    virtual bool ResolveHost(const QByteArray& name, quint32& address) = 0;
};

// The resolver in use: the system one unless a test installed another. Passing nullptr puts the
// system resolver back; the caller keeps ownership of what it installs.
hvNameResolver& NameResolver();
void hvSetNameResolver(hvNameResolver* resolver);
