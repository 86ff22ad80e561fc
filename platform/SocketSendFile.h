#pragma once
#include "platform/AsyncSocket.h"

#include <functional>

// Up to length bytes of the open file, from offset, to the socket, at most kSendFileChunk in one
// call, without passing through the caller's memory. The count sent, 0 when the file ends at
// offset; SOCKET_ERROR as hvSocketSend (WSAEWOULDBLOCK when the socket has no room, and a write
// event follows).
constexpr int kSendFileChunk = 1 << 20;
int hvSocketSendFile(SOCKET s, int fileDescriptor, qint64 offset, int length);

// Up to length bytes from the socket straight into the open file at offset, without passing
// through the caller's memory where the system allows (through a pipe of the calling thread's;
// else through a buffer of its own). The count taken from the socket and written, 0 at the
// orderly end of the stream, or SOCKET_ERROR: as hvSocketRecv (WSAEWOULDBLOCK when nothing
// waits) with writeError 0, or with writeError the errno of a write the file refused (the bytes
// taken for it are lost). taken, when given, is told the count as soon as the bytes have left the
// socket, before they are written.
int hvSocketRecvToFile(SOCKET s, int fileDescriptor, qint64 offset, int length, int& writeError,
                       const std::function<void(int)>& taken = {});

// Writes all of data into the open file at offset, whatever the file's position: 0, or the errno
// of the write the file refused (ENOSPC when it took nothing).
int hvWriteFileAt(int fileDescriptor, const char* data, qint64 length, qint64 offset);
