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
    // Each client is reached through a port of the server's own that passes datagrams on to
    // him, and the server names that port for him: what one client sends the other arrives from
    // a port that is not the one the server named for the sender (as between two networks,
    // where routers rewrite ports).
    bool PortsRewritten = false;
};

// The options of one server; they start at their defaults when the server's handlers are made.
TestServerCallOptions& CallOptions(TestServer& server);

// The UDP address (4 IPv4 bytes, then the port little-endian) that a session's client gave in
// its login; empty before the login.
QByteArray ClientUdpAddress(const ServerSession& session);
