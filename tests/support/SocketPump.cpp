/*
 * Writes to a socket whole or byte by byte, and runs a read handler in a loop instead of nested.
 */
#include "tests/support/SocketPump.h"

#include "tests/support/TestPeer.h"

#include <QTcpSocket>

namespace testpeer {

void WriteToSocket(QTcpSocket* const& socket, const QByteArray& bytes, bool split, int pauseMs)
{
    if (!socket)
        return;
    if (!split) {
        socket->write(bytes);
        socket->flush();
        return;
    }
    for (char c : bytes) {
        if (!socket)
            return;
        socket->write(&c, 1);
        socket->flush();
        PumpFor(pauseMs);
    }
}

void ReadyReadGuard::Run(QTcpSocket* const& socket, const std::function<void()>& process)
{
    if (busy) {
        pending = true;
        return;
    }
    busy = true;
    do {
        // Cleared before the call, so that a signal during process leads to another pass. process
        // must read what has arrived, or the loop goes on.
        pending = false;
        process();
        // Qt does not signal again for bytes that came in while the loop ran inside process.
    } while (pending || (socket && socket->bytesAvailable() > 0));
    busy = false;
}

}
