#pragma once
#include <QtGlobal>

class QObject;

// Non-blocking BSD sockets whose events reach their owner as posted window messages, the way
// asynchronous socket selection works: the message's first parameter is the socket handle, the
// second holds the event in its low word and the error code in its high word. Error codes are
// the Winsock numbers the connection code reasons about (10035 would block, 10061 refused ...).
//
// Handles are small numbers of our own, never reused during a run, so that a message posted for
// a socket that has since been closed can never be taken for a newer socket.
using SOCKET = quintptr;
constexpr SOCKET INVALID_SOCKET = 0;
constexpr int SOCKET_ERROR = -1;

// Events, as bits of the registration and as the low word of a message's second parameter.
constexpr long FD_READ = 1;
constexpr long FD_WRITE = 2;
constexpr long FD_ACCEPT = 8;
constexpr long FD_CONNECT = 16;
constexpr long FD_CLOSE = 32;

// Winsock error numbers.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;

// The Winsock number for an errno value (unknown values become 10000 + errno).
int WinsockErrorFromErrno(int err);
// The error of the last failed call on this thread.
int WSAGetLastError();
void WSASetLastError(int error);

// Event word for a message: low word the event, high word the error.
inline qintptr WSAMakeSelectReply(long event, int error) { return qintptr(event) | (qintptr(error) << 16); }
inline int WSAGetSelectEvent(qintptr lParam) { return int(lParam & 0xFFFF); }
inline int WSAGetSelectError(qintptr lParam) { return int((lParam >> 16) & 0xFFFF); }

// type: SOCK_STREAM or SOCK_DGRAM (IPv4 only). INVALID_SOCKET on failure.
SOCKET hvSocketCreate(int type);
// Registers (or with events 0 unregisters) the window and message for the socket's events.
// Registering FD_WRITE on a socket that can take data posts a write event soon, as it does under
// asynchronous selection; a read event is posted once and again only after the next recv.
int WSAAsyncSelect(SOCKET s, QObject* window, quint32 msg, long events);
// Addresses are IPv4 in host byte order (0x7F000001 for 127.0.0.1).
int hvSocketConnect(SOCKET s, quint32 address, quint16 port);
int hvSocketBind(SOCKET s, quint32 address, quint16 port);
int hvSocketGetName(SOCKET s, quint32& address, quint16& port);
// A bound stream socket starts listening; it then reports FD_ACCEPT whenever a connection waits.
// Stream sockets are bound with address reuse, so a port freed a moment ago can be listened on
// again at once (two listeners on one port still fail with WSAEADDRINUSE).
int hvSocketListen(SOCKET s, int backlog);
// The next waiting connection as a new connected socket (INVALID_SOCKET when none or on failure)
// with the peer's address and port; the new socket reports nothing until WSAAsyncSelect.
SOCKET hvSocketAccept(SOCKET s, quint32& address, quint16& port);
// Count of bytes taken or received, or SOCKET_ERROR (WSAGetLastError tells why). recv returns
// 0 at the orderly end of the stream.
int hvSocketSend(SOCKET s, const char* data, int length);
int hvSocketRecv(SOCKET s, char* data, int length);
// As hvSocketSend for the bytes of two pieces one after the other, in one call: a record and the
// header in front of it leave together without being copied into one buffer first.
int hvSocketSendPair(SOCKET s, const char* first, int firstLength, const char* second, int secondLength);
int hvSocketSendTo(SOCKET s, const char* data, int length, quint32 address, quint16 port);
int hvSocketRecvFrom(SOCKET s, char* data, int length, quint32& address, quint16& port);
int closesocket(SOCKET s);
// Asks for a receive buffer of this many bytes (beyond the system's usual ceiling where the
// process may); returns the size the system gave, or SOCKET_ERROR.
int hvSocketSetReceiveBuffer(SOCKET s, int bytes);
// The operating-system descriptor behind a handle, -1 when unknown (tests).
int hvSocketDescriptor(SOCKET s);
