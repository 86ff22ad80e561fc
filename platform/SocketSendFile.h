#pragma once
#include "platform/AsyncSocket.h"

// Up to length bytes of the open file, from offset, straight from the file to the socket without
// passing through the caller's memory. 0 when the file ends at offset; SOCKET_ERROR as
// hvSocketSend (WSAEWOULDBLOCK when the socket has no room, and a write event follows).
int hvSocketSendFile(SOCKET s, int fileDescriptor, qint64 offset, int length);
