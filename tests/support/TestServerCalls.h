#pragma once
// How the test server treats one-to-one calls (TestServerCalls.cpp).

#include <QByteArray>
#include <QString>

class TestServer;
class ServerSession;

struct TestServerCallOptions {
    // The server hands each side an address for the other whose port nobody listens on, as a
    // firewall between the two would: direct datagrams get lost and only the relay carries media.
    bool DirectPathBlocked = false;
};

// The options of one server; they start at their defaults when the server's handlers are made.
TestServerCallOptions& CallOptions(TestServer& server);

// The UDP address (4 IPv4 bytes, then the port little-endian) that a session's client gave in
// its login; empty before the login.
QByteArray ClientUdpAddress(const ServerSession& session);
