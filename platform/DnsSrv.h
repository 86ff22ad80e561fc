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

// The system resolver's raw question for an SRV record, as res_nquery asks it: writes at most size
// bytes of the answer and returns the answer's full length (larger than size when a long answer
// was cut to the buffer) or a negative number. Tests put a fake in its place with
// hvSetSrvQuery to hand the system resolver's parser answers of their own; nullptr puts the
// system's question back.
using hvSrvQuery = int (*)(const char* name, unsigned char* answer, int size);
void hvSetSrvQuery(hvSrvQuery query);
// The room the system resolver gives an SRV answer: the largest DNS message there is. An answer
// said to be longer than this is refused, never parsed.
constexpr int SrvAnswerRoom = 65536;
