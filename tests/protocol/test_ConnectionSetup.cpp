// Finding the server (SRV record, Punycode names), the SOCKS5 proxy, and the first-attempt rules:
// one client per server, and the data-folder lock.
#include "client/mainform/TfChatClient.h"
#include "client/model/hvChatUsers.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/ServerResolve.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/DnsSrv.h"
#include "platform/SingleInstance.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestSocks5.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <condition_variable>
#include <sys/socket.h>
#include <mutex>
#include <thread>
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using namespace testpeer::sections;

// Answers from a table and remembers every question.
struct FakeResolver : hvNameResolver {
    // Keyed by the full name asked for, service prefix included; a name that is absent counts as
    // not found.
    QMap<QByteArray, hvSrvAnswer> srv;
    // Addresses are numbers with the first octet highest: 0x7F000001 is 127.0.0.1.
    QMap<QByteArray, quint32> hosts;
    QList<QByteArray> srvQueries;
    QList<QByteArray> hostQueries;
    bool QuerySrv(const QByteArray& name, hvSrvAnswer& a) override
    {
        // Recorded before the table is consulted, so questions that find no answer appear in the
        // list as well.
        srvQueries.append(name);
        if (!srv.contains(name))
            return false;
        a = srv.value(name);
        return true;
    }
    bool ResolveHost(const QByteArray& name, quint32& address) override
    {
        hostQueries.append(name);
        if (!hosts.contains(name))
            return false;
        address = hosts.value(name);
        return true;
    }
};

// Fixture for lookups that are answered at once. A test fills the fake resolver's tables, connects
// or resolves, and then reads which questions were asked and in what order; the peer is the host
// that good answers lead to. The resolver is set through a global function, so it has to be taken
// out again after the test.
struct Setup : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    FakeResolver dns;
    ConnectionPart& c = rig.client->connectionPart();
    void SetUp() override
    {
        ASSERT_TRUE(peer.Listen());
        hvSetNameResolver(&dns);
    }
    void TearDown() override
    {
        // Done while dns still exists: the members are destroyed after TearDown, and the pointer
        // given in SetUp must not outlive the object.
        hvSetNameResolver(nullptr);
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().CloseServerSocket();
    }
};

}

// Spaces are dropped from a label, plain labels stay as typed and others become their xn-- form,
// one label at a time. AsciiHostName leaves the dots alone, including a trailing one and the empty
// label between two dots.
TEST(AsciiLabels, PlainLabelsKeepTheirCaseOthersBecomePunycode)
{
    EXPECT_EQ(ToAsciiLabel(QStringLiteral("Chat-Server1")), "Chat-Server1");
    EXPECT_EQ(ToAsciiLabel(QString::fromUtf8("Пример")), "xn--e1afmkfd");
    EXPECT_EQ(ToAsciiLabel(QStringLiteral(" my host ")), "myhost");
    EXPECT_EQ(ToAsciiLabel(QStringLiteral("   ")), "");
    EXPECT_EQ(AsciiHostName(QString::fromUtf8("чат.Example.com.")), "xn--80a0bn.Example.com.");
    EXPECT_EQ(AsciiHostName(QStringLiteral("a..b")), "a..b");
}

TEST_F(Setup, DottedAddressNeedsNoLookup)
{
    // The result is the four octets in written order; the port after the colon plays no part in
    // it.
    EXPECT_EQ(c.connectionPart().ResolveServerAddress(QStringLiteral("10.1.2.3:4000")), QByteArray("\x0A\x01\x02\x03", 4));
    EXPECT_TRUE(dns.srvQueries.isEmpty());
    EXPECT_TRUE(dns.hostQueries.isEmpty());
}

TEST_F(Setup, SrvRecordNamesTheHostAndPortTheClientConnectsTo)
{
    // The service prefix goes in front of the name as typed, capitals kept. The address below
    // names no port, so the peer's port can be learned from this record alone.
    dns.srv["_halvenor._tcp.Chat.Example"] = hvSrvAnswer{"relay.example", peer.Port()};
    dns.hosts["relay.example"] = 0x7F000001;
    c.connectionPart().ConnSettings.Server_address = QStringLiteral("Chat.Example");
    c.connectionPart().Connect();
    ASSERT_TRUE(peer.TakePacket(244));
    EXPECT_EQ(dns.srvQueries, QList<QByteArray>{"_halvenor._tcp.Chat.Example"});
    // The address question is about the host in the record, not about the name the user entered.
    EXPECT_EQ(dns.hostQueries, QList<QByteArray>{"relay.example"});
    EXPECT_EQ(c.connectionPart().ServerPort, peer.Port());
}

// An SRV record's port is taken as it is, port 0 included; without a record the address's port
// stays.
TEST_F(Setup, AnSrvRecordsPortIsTakenEvenWhenItIsZero)
{
    dns.srv["_halvenor._tcp.zero.example"] = hvSrvAnswer{"relay.example", 0};
    dns.hosts["relay.example"] = 0x7F000001;
    dns.hosts["plain.example"] = 0x7F000001;
    // A known value to start from, so that a port left alone can be told from one overwritten with
    // 0.
    c.connectionPart().ServerPort = 4000;
    EXPECT_EQ(c.connectionPart().ResolveServerAddress(QStringLiteral("zero.example:4000")), QByteArray("\x7F\x00\x00\x01", 4));
    EXPECT_EQ(c.connectionPart().ServerPort, 0);
    c.connectionPart().ServerPort = 4000;
    c.connectionPart().ResolveServerAddress(QStringLiteral("plain.example:4000"));
    EXPECT_EQ(c.connectionPart().ServerPort, 4000);
    // The same through a connection attempt, whose lookup runs on a worker.
    c.connectionPart().ConnSettings.Server_address = QStringLiteral("zero.example:4000");
    c.connectionPart().Connect();
    // Waits for the lookup to end instead of for a connection, since port 0 leads to no peer.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.connectionPart().AddressLookups().Waiting(); }));
    EXPECT_EQ(c.connectionPart().ServerPort, 0);
}

TEST_F(Setup, InternationalNameIsLookedUpInItsAsciiForm)
{
    dns.hosts["xn--e1afmkfd.xn--p1ai"] = 0x7F000001;
    // Both labels need converting, and the port has to be split off first, as the question below
    // shows the bare name.
    c.connectionPart().ConnSettings.Server_address = QString::fromUtf8("пример.рф:%1").arg(peer.Port());
    c.connectionPart().Connect();
    ASSERT_TRUE(peer.TakePacket(244));
    EXPECT_EQ(dns.srvQueries, QList<QByteArray>{"_halvenor._tcp.xn--e1afmkfd.xn--p1ai"});
    EXPECT_EQ(c.connectionPart().ServerPort, peer.Port()) << "no SRV answer: the port of the address";
}

namespace {

// A name server that holds every question until the test lets it answer (or its own deadline
// passes), answering from a table; it notes each question in order.
struct SilentResolver : hvNameResolver {
    // Guards the members below: questions come in on a worker thread while the test reads and
    // switches from its own.
    std::mutex mutex;
    std::condition_variable wake;
    bool answering = false;
    // Questions waiting at this moment. It falls again when they are let go, while answered just
    // grows, so the two tell a held lookup from a finished one.
    int holding = 0;
    int answered = 0;
    QMap<QByteArray, hvSrvAnswer> srv;
    QMap<QByteArray, quint32> hosts;
    QList<QByteArray> questions;

    void hold(const QByteArray& question)
    {
        // A unique_lock because wait_for has to release the mutex while it sleeps; the test can
        // then read the counters or let the question go.
        std::unique_lock lock(mutex);
        questions.append(question);
        ++holding;
        // The predicate is tested before sleeping, so once answering is set later questions pass
        // straight through. After 20 seconds the wait ends in either case, so a failed test does
        // not leave a worker stuck for good.
        wake.wait_for(lock, std::chrono::seconds(20), [this] { return answering; });
        --holding;
    }
    int Holding()
    {
        std::lock_guard lock(mutex);
        return holding;
    }
    bool QuerySrv(const QByteArray& name, hvSrvAnswer& a) override
    {
        // hold takes and releases the mutex itself. It has to return before the lock below is
        // taken, as a thread may not lock a std::mutex it already holds.
        hold("SRV " + name);
        std::lock_guard lock(mutex);
        // Counts questions without an answer too. The count rises before the caller has its
        // result, which matters to a test that waits on it.
        ++answered;
        if (!srv.contains(name))
            return false;
        a = srv.value(name);
        return true;
    }
    bool ResolveHost(const QByteArray& name, quint32& address) override
    {
        hold("A " + name);
        std::lock_guard lock(mutex);
        ++answered;
        if (!hosts.contains(name))
            return false;
        address = hosts.value(name);
        return true;
    }
    void Answer()
    {
        {
            // The flag changes under the mutex, so a waiter cannot test it, miss the change and
            // then sleep through the notification. The block ends before the wake-up, so the woken
            // threads find the mutex free.
            std::lock_guard lock(mutex);
            answering = true;
        }
        wake.notify_all();
    }
    // Questions answered so far.
    int Answered()
    {
        std::lock_guard lock(mutex);
        return answered;
    }
    QList<QByteArray> Questions()
    {
        std::lock_guard lock(mutex);
        return questions;
    }
};

// Fixture for lookups that hang until the test releases them. The rig sits behind a pointer
// because one test destroys the client while a lookup is still held; c() therefore fetches the
// connection from it on each call, where a stored reference would dangle afterwards.
struct SlowNameServer : ::testing::Test {
    std::unique_ptr<ConnectionRig> rig = std::make_unique<ConnectionRig>();
    TestPeer peer;
    SilentResolver dns;
    void SetUp() override
    {
        ASSERT_TRUE(peer.Listen());
        hvSetNameResolver(&dns);
    }
    void TearDown() override
    {
        // The lookups still held end before the resolver goes.
        dns.Answer();
        // Does nothing if the test has already destroyed the client.
        rig.reset();
        // Leaves released workers a little time to come out of the resolver before it is taken
        // away and destroyed.
        testpeer::PumpFor(50);
        hvSetNameResolver(nullptr);
    }
    ConnectionPart& c() { return rig->client->connectionPart(); }
};

}  // namespace

// While the name server is silent the window goes on: Connect returns at once, the event loop
// runs, and when the answers come the client connects where the SRV record, then the address
// record, sent it.
TEST_F(SlowNameServer, TheLookupHoldsAWorkerNotTheWindow)
{
    dns.srv["_halvenor._tcp.chat.example"] = hvSrvAnswer{"relay.example", peer.Port()};
    dns.hosts["relay.example"] = 0x7F000001;
    c().ConnSettings.Server_address = QStringLiteral("chat.example");
    c().Connect();
    bool loopRan = false;
    // A zero timer fires from the event loop, so the flag shows that the loop turned while the
    // lookup was held.
    QTimer::singleShot(0, [&loopRan] { loopRan = true; });
    ASSERT_TRUE(testpeer::PumpUntil([&] { return loopRan && dns.Questions().size() == 1; }));
    // No socket yet: there is no address to open one for until the answers come.
    EXPECT_EQ(c().ServerSocket, 0u);
    EXPECT_EQ(dns.Questions(), QList<QByteArray>{"SRV _halvenor._tcp.chat.example"});
    dns.Answer();
    ASSERT_TRUE(peer.TakePacket(244));
    // The host is asked for after the SRV answer, because its name comes from that record.
    EXPECT_EQ(dns.Questions(), (QList<QByteArray>{"SRV _halvenor._tcp.chat.example", "A relay.example"}));
    EXPECT_EQ(c().ServerPort, peer.Port());
}

// While a name is being looked up the window says so at once, naming the proxy when it is the
// proxy's name; a dotted address needs no lookup and no such line.
TEST_F(SlowNameServer, TheWindowSaysWhileANameIsLookedUp)
{
    using namespace testpeer::sections;
    struct Case {
        bool proxy;
        const char* address;
        // Null when no line is expected. Where named is not null, it is what the line must give as
        // its first field.
        const char* section;
        int index;
        const char* named;
    } cases[] = {
        {false, "chat.example:4000", "MainWindow", 85, nullptr},
        {true, "proxy.example", "Connection", 17, "proxy.example"},
        {false, "127.0.0.1:9", nullptr, 0, nullptr},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.address);
        rig->ClearLines();
        // This decides which name is looked up: with the proxy on, the client needs the proxy's
        // address first, and the server's name left over from the case before is not asked for.
        c().ConnSettings.ProxyEnabled = tc.proxy;
        c().ConnSettings.ProxyPort = 1080;
        (tc.proxy ? c().ConnSettings.ProxyAddress : c().ConnSettings.Server_address) = QString::fromLatin1(tc.address);
        c().Connect();
        if (!tc.section) {
            EXPECT_FALSE(rig->HasLine(MW, 85));
            EXPECT_FALSE(rig->HasLine(QStringLiteral("Connection"), 17));
        } else {
            // Said before the name server answers.
            ASSERT_TRUE(c().AddressLookups().Waiting());
            ASSERT_TRUE(rig->HasLine(QString::fromLatin1(tc.section), tc.index, QStringLiteral("normal")));
            if (tc.named)
                EXPECT_TRUE(rig->Lines().last().text.startsWith(
                    QStringLiteral("%1#%2|%3|").arg(QLatin1String(tc.section)).arg(tc.index).arg(QLatin1String(tc.named))))
                    << rig->Lines().last().text.toStdString();
        }
        // Gives up the lookup that is still held, so the next address starts without one pending.
        c().CloseServerSocket();
        c().Events().tmReconnect.stop();
    }
}

// A new address while the old one is still being looked up: the new one is looked up at once on
// a worker of its own, and the old lookup's late answer is ignored.
TEST_F(SlowNameServer, ANewAddressLeavesTheOldLookupUnheard)
{
    // A second listener that the old name leads to: a connection here would mean that the
    // abandoned answer was used.
    TestPeer other;
    ASSERT_TRUE(other.Listen());
    dns.hosts["old.example"] = 0x7F000001;
    c().ConnSettings.Server_address = QStringLiteral("old.example:%1").arg(other.Port());
    c().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return dns.Questions().size() == 1; }));
    c().ConnSettings.Server_address = peer.Address();
    c().Connect();
    ASSERT_TRUE(peer.TakePacket(244)) << "the dotted address did not wait for the old lookup";
    dns.Answer();
    // Time for the late answer to travel back and be acted on, if the client were still listening
    // for it.
    testpeer::PumpFor(200);
    EXPECT_EQ(other.Connections(), 0) << "the old lookup's answer was taken";
    EXPECT_EQ(peer.Connections(), 1);
}

// The old lookup's answer is already handed back, waiting in the event queue, when a new address
// is looked up: that answer is never taken, and the client goes only where the new lookup says.
TEST_F(SlowNameServer, AnOldAnswerStillQueuedIsNotTakenByTheNextLookup)
{
    TestPeer other;
    ASSERT_TRUE(other.Listen());
    // Both names lead to the same host and differ in the port, so the listener that gets the
    // connection shows whose answer was followed.
    dns.srv["_halvenor._tcp.old.example"] = hvSrvAnswer{"relay.example", other.Port()};
    dns.srv["_halvenor._tcp.new.example"] = hvSrvAnswer{"relay.example", peer.Port()};
    dns.hosts["relay.example"] = 0x7F000001;
    c().ConnSettings.Server_address = QStringLiteral("old.example");
    c().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return dns.Holding() == 1; }));
    dns.Answer();
    // The event loop does not run meanwhile: the answer is handed back and stays queued.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits by sleeping, without pumping events. Two answers make a finished lookup: the SRV
    // record and then the host.
    while (dns.Answered() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(dns.Answered(), 2);
    // The count rises inside the resolver, before the worker has handed its result back; this
    // pause covers that last step.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    c().ConnSettings.Server_address = QStringLiteral("new.example");
    // answering is still set, so this lookup is not held, and the event loop first runs again when
    // both the old result and the new lookup are under way.
    c().Connect();
    ASSERT_TRUE(peer.TakePacket(244)) << "the new lookup's answer was not taken";
    testpeer::PumpFor(200);
    EXPECT_EQ(other.Connections(), 0) << "the old lookup's answer was taken";
    EXPECT_EQ(peer.Connections(), 1);
    EXPECT_EQ(c().ServerPort, peer.Port());
    EXPECT_EQ(dns.Questions(), (QList<QByteArray>{"SRV _halvenor._tcp.old.example", "A relay.example",
                                                  "SRV _halvenor._tcp.new.example", "A relay.example"}));
}

// Quitting, or leaving the server, while a lookup is held neither waits for it nor connects later.
TEST_F(SlowNameServer, LeavingOrQuittingDoesNotWaitForTheLookup)
{
    dns.hosts["chat.example"] = 0x7F000001;
    c().ConnSettings.Server_address = QStringLiteral("chat.example:%1").arg(peer.Port());
    c().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return dns.Holding() == 1; }));
    // Leaving the server also gives up the lookup in progress, so its answer must find nobody
    // waiting for it.
    c().CloseServerSocket();
    dns.Answer();
    testpeer::PumpFor(200);
    EXPECT_EQ(peer.Connections(), 0) << "a lookup given up on still connected";

    // Held again, then the client ends while the lookup is still held.
    {
        std::lock_guard lock(dns.mutex);
        // Set back under the mutex because worker threads read it. Questions from here on are held
        // again.
        dns.answering = false;
    }
    c().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return dns.Holding() == 1; }));
    // Destroys the client on this thread. If that waited for the worker, it would stay here until
    // the resolver's own limit of 20 seconds ran out, and the count below would then be 0.
    rig.reset();
    EXPECT_EQ(dns.Holding(), 1) << "the end waited for the name server";
    dns.Answer();
    // The worker finishes with its client gone, and its result must not lead to a connection.
    testpeer::PumpFor(200);
    EXPECT_EQ(peer.Connections(), 0);
}

TEST_F(Setup, UnresolvableNameGivesZeroBytes)
{
    EXPECT_EQ(c.connectionPart().ResolveServerAddress(QStringLiteral("nowhere.example")), QByteArray(4, '\0'));
}

TEST_F(Setup, Socks5WithoutLogin)
{
    TestSocks5 proxy;
    ASSERT_TRUE(proxy.Listen());
    c.connectionPart().ConnSettings.Server_address = peer.Address();
    c.connectionPart().ConnSettings.ProxyEnabled = true;
    c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
    c.connectionPart().ConnSettings.ProxyPort = proxy.Port();
    c.connectionPart().Connect();
    ASSERT_TRUE(peer.TakePacket(244));
    // One method is offered, number 0, which in SOCKS5 means no authentication.
    EXPECT_EQ(proxy.GreetingMethods, QByteArray(1, '\0'));
    // Type 1 is an IPv4 address sent as four octets: a dotted server address is not passed on as
    // text.
    EXPECT_EQ(proxy.SeenAddressType, 1);
    EXPECT_EQ(proxy.SeenHost, QByteArray("\x7F\x00\x00\x01", 4));
    EXPECT_EQ(proxy.SeenPort, peer.Port());
    // The state the handshake ends in. While the client waits for the answer to its greeting it is
    // 2, as a later test checks.
    EXPECT_EQ(c.connectionPart().ProxyState, 6);
    // 0x08 as on a direct connection with a key, plus 0x01 here.
    EXPECT_EQ(peer.LastHello().helloFlags, 0x09);
    EXPECT_TRUE(rig.HasLine(MW, 86, QStringLiteral("normal")));
    ASSERT_TRUE(rig.WaitForMode(1));
    peer.SendCommand(11, "through the proxy");
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.bodies.size() == 2; }));
    // The first body came with the connection. This second one shows that ordinary framing takes
    // over right where the proxy's last reply ends.
    EXPECT_EQ(rig.bodies[1], QByteArray("\x0B" "through the proxy"));
}

TEST_F(Setup, Socks5WithLoginSplitRepliesAndADomainName)
{
    TestSocks5 proxy;
    ASSERT_TRUE(proxy.Listen());
    proxy.Login = "user";
    proxy.Password = "secret";
    // Replies come in pieces, so the client has to collect a whole one before it acts on it.
    proxy.SplitReplies = true;
    // Type 3 is a domain name, with its length in the byte before it, so the connect reply has no
    // fixed size. If the client took too few bytes, the rest would be read as the beginning of the
    // server's first frame.
    proxy.ReplyAddressType = 3;
    c.connectionPart().ConnSettings.Server_address = QStringLiteral("chat.example:%1").arg(peer.Port());
    c.connectionPart().ConnSettings.ProxyEnabled = true;
    c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
    c.connectionPart().ConnSettings.ProxyPort = proxy.Port();
    c.connectionPart().ConnSettings.ProxyAuthentication = true;
    c.connectionPart().ConnSettings.ProxyLogin = QStringLiteral("user");
    c.connectionPart().ConnSettings.ProxyPassword = QStringLiteral("secret");
    c.connectionPart().LoginAcceptedThisRun = true;
    c.connectionPart().Connect();
    ASSERT_TRUE(peer.TakePacket(244));
    // Both methods are offered, 0 for none and 2 for user name and password, and the choice is the
    // proxy's.
    EXPECT_EQ(proxy.GreetingMethods, QByteArray("\x00\x02", 2));
    EXPECT_EQ(proxy.SeenLogin, "user");
    EXPECT_EQ(proxy.SeenPassword, "secret");
    EXPECT_EQ(proxy.SeenAddressType, 3);
    EXPECT_EQ(proxy.SeenHost, "chat.example");
    // 0x09 as in the test before, with 0x02 added.
    EXPECT_EQ(peer.LastHello().helloFlags, 0x0B);
    // The first half covers the empty list, in which case the index in the second half is never
    // used.
    EXPECT_TRUE(dns.srvQueries.isEmpty() || !dns.srvQueries[0].contains("chat.example"))
        << "the server name is left to the proxy";
}

// The proxy login and password reach the proxy as UTF-8, whatever their letters; one longer than
// the 255 bytes the login message holds is cut at the end of a whole character.
TEST_F(Setup, Socks5LoginAndPasswordGoAsUtf8)
{
    struct Case {
        // The settings as the user enters them; the two arrays below are the bytes the proxy must
        // receive.
        QString login, password;
        QByteArray seenLogin, seenPassword;
    } cases[] = {
        {QString::fromUtf8("юзер"), QString::fromUtf8("пароль€😀"), QByteArray("юзер"), QByteArray("пароль€😀")},
        {QString(255, QLatin1Char('a')), QString(256, QLatin1Char('b')), QByteArray(255, 'a'), QByteArray(255, 'b')},
        // 254 bytes of two-byte letters, then one that does not fit whole.
        {QString(128, QChar(0x0436)), QString::fromUtf8("x") + QString(127, QChar(0x0436)),
         QString(127, QChar(0x0436)).toUtf8(), (QString::fromUtf8("x") + QString(127, QChar(0x0436))).toUtf8()},
        // 1 + 84 * 3 bytes of one- and three-byte letters, then two that do not fit whole.
        {QStringLiteral("a") + QString(86, QChar(0x20AC)), QStringLiteral("pw"),
         (QStringLiteral("a") + QString(84, QChar(0x20AC))).toUtf8(), QByteArray("pw")},
    };
    // The cuts counted in bytes: 127 two-byte letters make 254 and one more would need 256, so
    // that login stops at 254, while the x and 127 letters of the password make 255 and go whole.
    // In the last case 1 + 84 * 3 is 253, and another three-byte letter would reach 256.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.seenLogin.size());
        // SOCKS5 gives each length in a single byte, so an expected value above 255 could not be
        // sent at all.
        ASSERT_LE(tc.seenLogin.size(), 255);
        ASSERT_LE(tc.seenPassword.size(), 255);
        TestSocks5 proxy;
        ASSERT_TRUE(proxy.Listen());
        // The proxy is set to the shortened bytes, so a wrong cut also fails the log-in and the
        // hello never comes.
        proxy.Login = tc.seenLogin;
        proxy.Password = tc.seenPassword;
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().ConnSettings.Server_address = peer.Address();
        c.connectionPart().ConnSettings.ProxyEnabled = true;
        c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
        c.connectionPart().ConnSettings.ProxyPort = proxy.Port();
        c.connectionPart().ConnSettings.ProxyAuthentication = true;
        c.connectionPart().ConnSettings.ProxyLogin = tc.login;
        c.connectionPart().ConnSettings.ProxyPassword = tc.password;
        c.connectionPart().Connect();
        ASSERT_TRUE(peer.TakePacket(244));
        EXPECT_EQ(proxy.SeenLogin, tc.seenLogin);
        EXPECT_EQ(proxy.SeenPassword, tc.seenPassword);
        // The next round needs a connection of its own, and this round's proxy is destroyed at the
        // closing brace.
        c.connectionPart().CloseServerSocket();
    }
}

TEST_F(Setup, Socks5MethodNoneWithAuthenticationSetSkipsTheLogin)
{
    TestSocks5 proxy;
    ASSERT_TRUE(proxy.Listen());
    // The proxy picks method 0 although a login is configured. The client must follow that choice
    // and go straight on to the connect request.
    proxy.MethodReply = 0;
    c.connectionPart().ConnSettings.Server_address = peer.Address();
    c.connectionPart().ConnSettings.ProxyEnabled = true;
    c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
    c.connectionPart().ConnSettings.ProxyPort = proxy.Port();
    c.connectionPart().ConnSettings.ProxyAuthentication = true;
    c.connectionPart().ConnSettings.ProxyLogin = QStringLiteral("user");
    c.connectionPart().Connect();
    ASSERT_TRUE(peer.TakePacket(244));
    EXPECT_TRUE(proxy.SeenLogin.isEmpty());
}

TEST_F(Setup, Socks5FaultsGiveTheirLinesAndLongDelays)
{
    struct Case {
        // What the proxy is told to answer: the method, the version byte, the result of the
        // connect request and the type of address in that reply.
        int methodReply, versionReply, connectReply, addressType;
        bool auth;
        const char* password;
        int index, min, max;
    } cases[] = {
        {-1, 4, 0, 1, false, "", 87, 180, 240},
        {0xFF, 5, 0, 1, false, "", 88, 180, 240},
        {2, 5, 0, 1, false, "", 88, 180, 240},
        {-1, 5, 0, 1, true, "wrong", 89, 180, 240},
        {-1, 5, 0, 4, false, "", 90, 60, 180},
    };
    // The rows in turn: version byte 4 where SOCKS5 has 5; 0xFF, which refuses all methods
    // offered; method 2 although the client did not offer a login, reported by the same line; a
    // wrong password; and a connect that succeeds but replies with address type 4. The first four
    // wait at least 180 seconds, the last at least 60.
    for (const auto& tc : cases) {
        TestSocks5 proxy;
        ASSERT_TRUE(proxy.Listen());
        proxy.MethodReply = tc.methodReply;
        proxy.VersionReply = tc.versionReply;
        proxy.ConnectReply = tc.connectReply;
        proxy.ReplyAddressType = tc.addressType;
        // Credentials are set on the proxy for the one row that is meant to fail by its password.
        if (tc.auth) {
            proxy.Login = "user";
            proxy.Password = "secret";
        }
        rig.ClearLines();
        // A timer still running from the row before would keep its old delay, and the range
        // checked below would be the wrong one.
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().ConnSettings.Server_address = peer.Address();
        c.connectionPart().ConnSettings.ProxyEnabled = true;
        c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
        c.connectionPart().ConnSettings.ProxyPort = proxy.Port();
        c.connectionPart().ConnSettings.ProxyAuthentication = tc.auth;
        c.connectionPart().ConnSettings.ProxyLogin = QStringLiteral("user");
        c.connectionPart().ConnSettings.ProxyPassword = QString::fromLatin1(tc.password);
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(MW, tc.index); })) << tc.index;
        EXPECT_TRUE(rig.HasLine(MW, tc.index, QStringLiteral("error_nc")));
        // %SERV% is the proxy, except for the refused connect (MainWindow #40): the server.
        const QString serv = tc.index == 40 ? peer.Address() : QStringLiteral("127.0.0.1:%1").arg(proxy.Port());
        EXPECT_TRUE(rig.Lines().last().text.startsWith(QStringLiteral("MainWindow#%1|%2|").arg(tc.index).arg(serv)))
            << rig.Lines().last().text.toStdString();
        EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
        EXPECT_GE(c.connectionPart().ReconnectDelay, tc.min) << tc.index;
        EXPECT_LT(c.connectionPart().ReconnectDelay, tc.max) << tc.index;
    }
}

// A failure reply to the connect request names what the proxy said, and names the server it
// could not reach, never the proxy as the server; an unknown reply gives its number.
TEST_F(Setup, Socks5ConnectFailuresNameTheProxysReply)
{
    for (int reply = 1; reply <= 9; ++reply) {
        SCOPED_TRACE(reply);
        TestSocks5 proxy;
        ASSERT_TRUE(proxy.Listen());
        proxy.ConnectReply = reply;
        rig.ClearLines();
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().ConnSettings.Server_address = peer.Address();
        c.connectionPart().ConnSettings.ProxyEnabled = true;
        c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
        c.connectionPart().ConnSettings.ProxyPort = proxy.Port();
        c.connectionPart().ConnSettings.ProxyAuthentication = false;
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("Connection"), 5); }));
        EXPECT_TRUE(rig.HasLine(QStringLiteral("Connection"), 5, QStringLiteral("error_nc")));
        const QString line = rig.Lines().last().text;
        // The first field is the server's address; the reason follows later in the same line as a
        // nested reference to another line.
        EXPECT_TRUE(line.startsWith(QStringLiteral("Connection#5|%1|").arg(peer.Address()))) << line.toStdString();
        // Replies 1 to 8 have a line of their own at 5 + reply, so 1 gives Connection #6 and 8
        // gives #13. 9 has none and falls to #14, which carries the number itself.
        const QString reason = reply <= 8 ? QStringLiteral("|Connection#%1|").arg(5 + reply)
                                          : QStringLiteral("|Connection#14|%SERV%|9|");
        EXPECT_TRUE(line.contains(reason)) << line.toStdString();
        // Neither the line for an unusable proxy reply nor the one for a refused connection may
        // appear beside the specific one.
        EXPECT_FALSE(rig.HasLine(MW, 90));
        EXPECT_FALSE(rig.HasLine(MW, 40));
        EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
        EXPECT_GE(c.connectionPart().ReconnectDelay, 60);
        EXPECT_LT(c.connectionPart().ReconnectDelay, 180);
    }
}

// Failures on the way to the proxy call it the proxy: nothing listening on its port, and a name
// that does not resolve (the server's or the proxy's) says so instead of "does not answer".
TEST_F(Setup, FailuresOnTheWayToTheProxyOrANameSayWhatFailed)
{
    // Reconnect delays are scaled by the last known number of online users: none here.
    ChatUsers.LastKnownCount = 0;
    quint16 closed;
    {
        // Borrows a free port and gives it back at the end of the block, leaving a number that
        // nothing listens on.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        closed = s.serverPort();
    }
    c.connectionPart().ConnSettings.Server_address = peer.Address();
    c.connectionPart().ConnSettings.ProxyEnabled = true;
    c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
    c.connectionPart().ConnSettings.ProxyPort = closed;
    c.connectionPart().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("Connection"), 1); }));
    EXPECT_TRUE(rig.Lines().last().text.startsWith(QStringLiteral("Connection#1|127.0.0.1:%1|").arg(closed)));
    EXPECT_FALSE(rig.HasLine(MW, 40));
    c.connectionPart().Events().tmReconnect.stop();

    struct Case {
        bool proxy;
        const char* address;
        // The name as the line shows it, without a port: chat.nowhere:4000 is reported as
        // chat.nowhere.
        const char* named;
    } cases[] = {{true, "proxy.nowhere", "proxy.nowhere"}, {false, "chat.nowhere:4000", "chat.nowhere"}};
    for (const Case& tc : cases) {
        rig.ClearLines();
        // With the proxy on it is the proxy's name that fails; it has to be off for the server's
        // own name to be looked up here.
        c.connectionPart().ConnSettings.ProxyEnabled = tc.proxy;
        (tc.proxy ? c.connectionPart().ConnSettings.ProxyAddress : c.connectionPart().ConnSettings.Server_address) =
            QString::fromLatin1(tc.address);
        // The fake resolver's tables are empty in this test, so both names fail to resolve without
        // any network being asked.
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("Connection"), 4); })) << tc.address;
        EXPECT_TRUE(rig.Lines().last().text.startsWith(QStringLiteral("Connection#4|%1|").arg(QLatin1String(tc.named))));
        EXPECT_FALSE(rig.HasLine(MW, 42));
        EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
        EXPECT_GE(c.connectionPart().ReconnectDelay, 30);
        EXPECT_LT(c.connectionPart().ReconnectDelay, 90);
        c.connectionPart().Events().tmReconnect.stop();
    }
}

// A proxy that fails in the middle of its handshake is named as the proxy, never as the server:
// one that never answers the greeting, one that closes the connection after it, and one that
// resets it.
TEST_F(Setup, AProxyFailingInItsHandshakeIsCalledTheProxy)
{
    // ClosesOnTheRequest takes the greeting and closes on the request to reach the server: the
    // handshake's last step is still the proxy's.
    enum Behaviour { Silent, Closes, Resets, ClosesOnTheRequest };
    struct Case {
        Behaviour behaviour;
        int index;
        // Text the line must also contain, or null. The reset is the one case here that is checked
        // for an error code.
        const char* code;
    } cases[] = {{Silent, 2, nullptr}, {Closes, 15, nullptr}, {Resets, 16, "10054 - "}, {ClosesOnTheRequest, 15, nullptr}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.index);
        QTcpServer proxy;
        ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
        // Gathers all the client sends in this round, so its length tells how far the handshake
        // has come.
        QByteArray greeting;
        QObject::connect(&proxy, &QTcpServer::newConnection, [&] {
            QTcpSocket* s = proxy.nextPendingConnection();
            // The socket and the behaviour are captured by value, as this handler runs after the
            // outer one has returned; greeting lives in the loop body and can be held by
            // reference.
            QObject::connect(s, &QTcpSocket::readyRead, [&greeting, s, b = tc.behaviour] {
                greeting += s->readAll();
                if (b == ClosesOnTheRequest) {
                    // Three bytes are the whole greeting: version 5, one method, method 0. The
                    // answer 05 00 accepts it, so what comes next is the connect request, and at
                    // that the proxy hangs up.
                    if (greeting.size() == 3)
                        s->write(QByteArray("\x05\x00", 2));
                    else if (greeting.size() > 3)
                        s->disconnectFromHost();
                } else if (b == Closes) {
                    s->disconnectFromHost();
                } else if (b == Resets) {
                    // No lingering: the close sends a reset.
                    const linger l{1, 0};
                    ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
                    // Closes at once without waiting for pending data; the client reports the
                    // reset as 10054.
                    s->abort();
                }
            });
        });
        rig.ClearLines();
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().ConnSettings.Server_address = peer.Address();
        c.connectionPart().ConnSettings.ProxyEnabled = true;
        c.connectionPart().ConnSettings.ProxyAddress = QStringLiteral("127.0.0.1");
        c.connectionPart().ConnSettings.ProxyPort = proxy.serverPort();
        c.connectionPart().ConnSettings.ProxyAuthentication = false;
        c.connectionPart().Connect();
        // Tests the beginning and not the whole, because where the proxy accepted the greeting the
        // connect request may already follow it.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return greeting.startsWith(QByteArray("\x05\x01\x00", 3)); }));
        if (tc.behaviour == Silent) {
            testpeer::PumpFor(50);
            // State 2 is the wait for the answer to the greeting, so the deadline is known to
            // strike in the middle of the handshake.
            ASSERT_EQ(c.connectionPart().ProxyState, 2);
            // The log-in deadline covers the proxy's handshake too. Once it has passed, the same
            // handler that watches for silence gives the attempt up.
            rig.Advance(ConnectionPart::LoginDeadlineMs + 1);
            c.connectionPart().tmtstcnTimer();
        }
        ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("Connection"), tc.index); }));
        const QString line = rig.Lines().last().text;
        const QString proxyName = QStringLiteral("127.0.0.1:%1").arg(proxy.serverPort());
        EXPECT_TRUE(line.startsWith(QStringLiteral("Connection#%1|%2|").arg(tc.index).arg(proxyName))) << line.toStdString();
        if (tc.code)
            EXPECT_TRUE(line.contains(QLatin1String(tc.code))) << line.toStdString();
        EXPECT_TRUE(rig.HasLine(QStringLiteral("Connection"), tc.index, QStringLiteral("error_nc")));
        EXPECT_FALSE(rig.HasLine(MW, 39)) << "the server closed";
        EXPECT_FALSE(rig.HasLine(MW, 41)) << "a network error of the server";
        EXPECT_FALSE(rig.HasLine(QStringLiteral("Connection"), 0)) << "the server did not log in";
        EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
        // A failing proxy does not end the trying: the next attempt is already scheduled.
        EXPECT_TRUE(c.connectionPart().ReconnectTimerActive());
        c.connectionPart().Events().tmReconnect.stop();
    }
}

TEST(FirstConnect, SecondClientForTheSameServerIsRefused)
{
    ConnectionRig first;
    TestPeer peer;
    ASSERT_TRUE(peer.Listen());
    // Replaces the rig's default options, which contain the switch that lets several clients run.
    first.client->foundationPart().StartupOptions = QStringList{QStringLiteral("-x")};
    first.ConnectTo(peer);
    ASSERT_TRUE(peer.TakePacket(244));
    // Cleared once the first attempt has gone through, so the start-up rules do not apply to later
    // reconnects.
    EXPECT_FALSE(first.client->connectionPart().FirstConnect);
    EXPECT_FALSE(first.Terminated());

    {
        ConnectionRig second;
        // Set after the second rig is built, and to the first one's folder: the two must share it
        // for the second client to notice the first.
        hvInstanceMutex::SetRuntimeFolder(first.runtimeFolder.path());  // the same user session
        second.client->foundationPart().StartupOptions = QStringList{QStringLiteral("-x")};
        second.ConnectTo(peer);
        EXPECT_TRUE(second.Terminated());
        // The refusal comes before a socket is opened, and the peer's count below confirms that it
        // saw one client only.
        EXPECT_EQ(second.client->connectionPart().ServerSocket, 0u);
        EXPECT_EQ(second.client->windowTitle(), QStringLiteral("Halvenor 5.95 (c)"));
        EXPECT_EQ(peer.Connections(), 1);
    }
    {
        ConnectionRig repeat;  // "-repeat" (the rig's default) lets it run
        repeat.ConnectTo(peer);
        EXPECT_FALSE(repeat.Terminated());
        // Same server and a first client still running, yet this one gets as far as its hello.
        ASSERT_TRUE(peer.TakePacket(244));
        repeat.client->connectionPart().CloseServerSocket();
    }
    first.client->connectionPart().CloseServerSocket();
}

TEST(FirstConnect, LockedDataFolderAsksAndNoEndsTheStart)
{
    ConnectionRig first;
    TestPeer peer;
    ASSERT_TRUE(peer.Listen());
    first.ConnectTo(peer);
    ASSERT_TRUE(peer.TakePacket(244));
    EXPECT_EQ(first.questions, 0);
    // The lock is a file in the data folder and is there once the client has connected.
    EXPECT_TRUE(QFile::exists(first.dataFolder.path() + QStringLiteral("/access.hvch")));

    for (bool answer : {false, true}) {
        ConnectionRig second;
        // Points the second client at the folder the first has locked. The first, alone in its
        // folder, was asked nothing.
        second.client->foundationPart().DataFolder = first.client->foundationPart().DataFolder;
        second.questionAnswer = answer;
        second.ConnectTo(peer);
        EXPECT_EQ(second.questions, 1);
        EXPECT_EQ(second.Terminated(), !answer);
        // With no the start ends before the attempt counts, so FirstConnect stays set; with yes
        // the client goes on and clears it.
        EXPECT_EQ(second.client->connectionPart().FirstConnect, !answer);
        if (answer) {
            EXPECT_TRUE(peer.TakePacket(244));
        }
        second.client->connectionPart().CloseServerSocket();
    }
    first.client->connectionPart().CloseServerSocket();
}

TEST(DataFolderLock, TheMainFormsTeardownReleasesIt)
{
    TestPeer peer;
    ASSERT_TRUE(peer.Listen());
    ConnectionRig rig;
    rig.ConnectTo(peer);
    ASSERT_TRUE(peer.TakePacket(244));
    const QString path = rig.dataFolder.path() + QStringLiteral("/access.hvch");
    {
        // A separate lock object on the same file is refused even within one process. The block
        // ends its life before the real attempt further down.
        hvFileLock other;
        EXPECT_FALSE(other.Lock(path)) << "held while the client runs";
    }
    rig.client->connectionPart().CloseServerSocket();
    // Called directly while the rig still exists, so it is this teardown and not the destructor
    // that has to give up the lock.
    rig.client->shellWindowPart().FormDestroy();
    hvFileLock other;
    EXPECT_TRUE(other.Lock(path));
}
