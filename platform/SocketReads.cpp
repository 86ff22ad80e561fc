/*
 * Drains a socket in bounded rounds of recv and tells a finished stream apart from one that merely
 * has nothing more to read now.
 */
#include "platform/SocketReads.h"

#include <cerrno>
#include <sys/socket.h>

bool ReadReadyBytes(int descriptor, QByteArray& into)
{
    // 64 rounds of 16384 bytes make 1048576; an interrupted round counts too.
    for (int round = 0; round < 64; ++round) {
        char buffer[16384];
        const ssize_t n = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
    return false;
}
