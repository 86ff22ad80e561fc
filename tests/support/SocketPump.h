#pragma once
// Socket plumbing the in-tree test servers share: the peer and the SOCKS5 proxy both answer on
// the test's own thread and may write byte by byte, which runs the event loop inside a handler.

#include <QByteArray>

#include <functional>

class QTcpSocket;

namespace testpeer {

// Writes bytes to socket. With split, one byte at a time with about pauseMs of event loop
// between them, so the reader meets every possible boundary. The pointer is read again before
// each byte: the socket may be dropped while the loop runs.
void WriteToSocket(QTcpSocket* const& socket, const QByteArray& bytes, bool split, int pauseMs);

// Keeps a readyRead handler from nesting: a signal that comes while the handler is still
// running (a split write ran the loop) only marks more work, which the outer run then does.
class ReadyReadGuard {
public:
    // Calls process until nothing is pending and socket has no unread bytes left.
    void Run(QTcpSocket* const& socket, const std::function<void()>& process);

private:
    bool busy = false;
    bool pending = false;
};

}
