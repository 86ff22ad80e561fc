// A TCP connection to a named service: the name is looked up off the caller's thread, the
// connection runs as events, and an answer to a lookup given up on is never taken.
#include "platform/DnsSrv.h"
#include "platform/TcpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>

namespace {

// Names under "test." resolve to the loopback address; "held.test." waits until released.
struct TestResolver : hvNameResolver {
    std::counting_semaphore<16> release{0};
    std::atomic<int> lookups{0};
    std::atomic<bool> lookedUpOnTheCallersThread{false};
    std::thread::id caller = std::this_thread::get_id();

    bool QuerySrv(const QByteArray&, hvSrvAnswer&) override { return false; }
    bool ResolveHost(const QByteArray& name, quint32& address) override
    {
        ++lookups;
        if (std::this_thread::get_id() == caller)
            lookedUpOnTheCallersThread = true;
        if (name == "held.test")
            release.acquire();
        if (!name.endsWith(".test"))
            return false;
        address = 0x7F000001;
        return true;
    }
};

class TcpClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvSetNameResolver(&resolver);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // The service echoes what it gets, upper-cased, and ends the stream after "bye".
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                const QByteArray got = s->readAll();
                s->write(got.toUpper());
                if (got.contains("bye"))
                    s->disconnectFromHost();
            });
        });
        client.OnConnected = [this] { ++connected; };
        client.OnReceived = [this](const QByteArray& b) { received += b; };
        client.OnEnded = [this] { ++ended; };
    }
    void TearDown() override
    {
        // A lookup still held is let go and finished before the resolver goes.
        resolver.release.release();
        QThreadPool::globalInstance()->waitForDone(5000);
        hvSetNameResolver(nullptr);
    }

    // Runs events until the condition holds or five seconds pass.
    template <typename F>
    bool pumpUntil(F done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    TestResolver resolver;
    QTcpServer server;
    hvTcpClient client;
    int connected = 0;
    int ended = 0;
    QByteArray received;
};

TEST_F(TcpClient, ConnectsByNameOrAddressSendsAndReceivesUntilTheServiceEnds)
{
    for (const char* host : {"service.test", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        connected = ended = 0;
        received.clear();
        client.Write("queued before the connection, ");
        client.ConnectToHost(QString::fromLatin1(host), server.serverPort());
        ASSERT_TRUE(pumpUntil([&] { return connected == 1; }));
        EXPECT_TRUE(client.IsConnected());
        EXPECT_GE(client.Descriptor(), 0);
        client.Write("hello, bye");
        ASSERT_TRUE(pumpUntil([&] { return ended == 1; }));
        // A write queued before ConnectToHost belongs to no connection: it was dropped.
        EXPECT_EQ(received, QByteArray("HELLO, BYE"));
        EXPECT_FALSE(client.IsConnected());
        EXPECT_EQ(client.Descriptor(), -1);
    }
    EXPECT_FALSE(resolver.lookedUpOnTheCallersThread);
    EXPECT_EQ(resolver.lookups, 1);
}

TEST_F(TcpClient, AnUnknownNameOrARefusedPortEndsWithoutConnecting)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 refusing = closed.serverPort();
    closed.close();
    for (const auto& [host, port] : {std::pair{"nowhere.invalid", server.serverPort()}, std::pair{"127.0.0.1", refusing}}) {
        SCOPED_TRACE(host);
        ended = 0;
        client.ConnectToHost(QString::fromLatin1(host), port);
        ASSERT_TRUE(pumpUntil([&] { return ended == 1; }));
        EXPECT_EQ(connected, 0);
        EXPECT_FALSE(client.IsConnected());
    }
}

TEST_F(TcpClient, AnAnswerToALookupGivenUpOnIsNotTaken)
{
    client.ConnectToHost(QStringLiteral("held.test"), server.serverPort());
    ASSERT_TRUE(pumpUntil([&] { return resolver.lookups == 1; }));
    client.Abort();
    resolver.release.release();
    // The late answer arrives and is dropped: no connection, no end reported.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(client.IsConnected());
    // A new connection after it works as ever.
    client.ConnectToHost(QStringLiteral("again.test"), server.serverPort());
    EXPECT_TRUE(pumpUntil([&] { return connected == 1; }));
}

// The owner may give the client up from inside its own callback.
TEST_F(TcpClient, TheOwnerMayDeleteTheClientFromItsCallback)
{
    auto* owned = new hvTcpClient;
    bool gone = false;
    QObject::connect(owned, &QObject::destroyed, [&] { gone = true; });
    owned->OnReceived = [owned](const QByteArray&) {
        owned->Abort();
        owned->deleteLater();
    };
    owned->OnConnected = [owned] { owned->Write("x"); };
    owned->ConnectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    EXPECT_TRUE(pumpUntil([&] { return gone; }));
}

}  // namespace
