#pragma once
// A port on loopback that refuses connections: bound, never listening. A peer told to connect
// there is refused at once, as behind a closed firewall.
#include <QtGlobal>

#include "platform/AsyncSocket.h"

#include <sys/socket.h>

class RefusingPort {
public:
    RefusingPort()
    {
        s = hvSocketCreate(SOCK_STREAM);
        hvSocketBind(s, 0x7F000001, 0);
        quint32 address = 0;
        hvSocketGetName(s, address, port);
    }
    ~RefusingPort() { closesocket(s); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    quint16 port = 0;

private:
    SOCKET s = INVALID_SOCKET;
};
