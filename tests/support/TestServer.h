#pragma once
// The local test server: a stateful chat server on loopback that carries traffic between several
// clients, for end-to-end tests and for trying the client by hand (scripts/peer.sh).
//
// It speaks the real frames and both cipher modes with the server-side code of the test peer
// (TestPeer's scrambler, AES and session-key wrapping), keeps one session per connection, and
// holds what a server holds: the online users in the order the position contract asks for
// (scripted users first, a newcomer appended, a leaver replaced by the last user), channels
// with members, topics and message numbers, states, profiles and photos, the picture originals,
// the file store and the emoticon pack.
//
// Every client command goes through one table: a handler per command code, or per command code
// and sub-code (the first byte of the payload). Adding a command is one handler function and
// one line in the table of TestServerHandlers.cpp; a test may put its own handler over any
// entry with Register.
//
//     TestServer server;
//     ASSERT_TRUE(server.Listen());           // 127.0.0.1, a free port
//     client.connectionPart().ConnSettings.Server_address = server.Address();
//     ASSERT_TRUE(server.WaitForLogin("ann"));
//
// Everything runs on the test's thread; the waiting calls pump the event loop. It never
// listens beyond loopback.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/SocketPump.h"
#include "tests/support/TestPeer.h"

class QTcpServer;
class QTcpSocket;
class hvDataGet;
class TestServer;

// One client command as the server received it (decrypted).
struct ServerCommand {
    int command = -1;
    QByteArray payload;     // without the command byte
    QString login;          // the session's login name when it came, empty before the login
};

// One connection and what the server knows about it.
class ServerSession : public QObject {
public:
    ServerSession(TestServer& server, QTcpSocket* socket, int id);
    ~ServerSession() override;

    int Id() const { return id; }
    // The accepted login name; empty until the login was accepted.
    QString Login;
    PeerHello Hello;
    // Every data frame of this connection, in order.
    QList<ServerCommand> Received;

    bool Connected() const;
    void Send(int command, const QByteArray& payload);
    // The tick count (GetTickCount) of the last frame sent to this connection.
    uint32_t LastSentTick = 0;
    // Keepalive frames (0xD5) the client sent.
    int KeepalivesReceived = 0;
    // Command 8 with the mode (for 2 with the session key wrapped for the hello's public key);
    // switches both directions. Falls back to mode 1 when the key cannot be wrapped.
    void SendCipherMode(int mode);
    void Close();

    // Transfers through the server that this connection runs, one of each kind at a time.
    struct Upload {
        QByteArray key;
        qint64 size = 0;
        QByteArray data;
    };
    Upload PictureUpload;
    Upload FileUpload;

private:
    friend class TestServer;
    void onReadyRead();
    void processInbound();
    void handleFrame(quint8 type, const QByteArray& wire);

    TestServer& server;
    QPointer<QTcpSocket> socket;
    int id = 0;
    QByteArray inbound;
    int mode = 1;
    int counter = 0;
    QByteArray sessionKey;
    testpeer::ReadyReadGuard readGuard;
};

// An online user. A scripted user has no session.
struct ServerUser {
    QString Name;
    ServerSession* Session = nullptr;
    bool Female = false;
    QString State;
    int ClientFlags = 0;
    int ClientVersion = 595;
    // The administrator rights the server holds for the user (command 39 tells his own client).
    // They never go into his online record: the clients read that field as the features not
    // available with him (Restrictions), where an administrator has none.
    int Rights = 0;
    // The features not available with the user, as his online record carries them (commands 17
    // and 20): bit 1 calls, 2 file transfers, 6 invitations, 7 private chats, 8 personal
    // messages, 12 screen viewing.
    int Restrictions = 0;
    QByteArray Address{"\x7F\x00\x00\x01", 4};
    QString VersionText;
    bool Scripted() const { return Session == nullptr; }
};

struct ServerChannel {
    QString Name;
    QString Topic;
    QString TopicAuthor;
    double TopicTime = 0;
    QString Greeting;
    bool Listed = true;
    bool InvitationOnly = false;
    bool Permanent = false;      // stays when its last member leaves
    QStringList Members;         // login names, in joining order
    QStringList Invited;
    int NextNumber = 1;
};

class TestServer : public QObject {
public:
    // A handler reads the payload after the command byte, or after the sub-code byte when it is
    // registered for one.
    using Handler = std::function<void(TestServer& server, ServerSession& session, hvDataGet& data)>;

    TestServer();
    ~TestServer() override;

    // 127.0.0.1 only; port 0 picks a free one.
    bool Listen(quint16 port = 0);
    quint16 Port() const;
    QString Address() const;

    // The handler table. A command with sub-code handlers reads its first byte as the sub-code;
    // a sub-code without a handler falls back to the command's own handler when there is one.
    void Register(int command, Handler handler);
    void Register(int command, int subCode, Handler handler);
    bool HasHandler(int command, int subCode = -1) const;

    // Behaviour.
    int ServerVersion = 592;
    // Cipher mode chosen after the hello: 2 (RSA/AES) when the client offered a key, else 1.
    bool UseSessionKeys = true;
    QString GreetingText = QStringLiteral("Welcome to the local test server.");
    // How often a scripted user writes into "main"; 0 = never (the tests' default).
    int ChatterIntervalMs = 0;
    // The emoticon pack announced at login and served piece by piece; empty = none.
    QString PackPath;
    // Login names (compared without regard to case) that get every administrator right when they
    // log in: the login is followed by code 39 with the rights word (their online record, which
    // other clients read as restrictions, stays free of it).
    QStringList AdminNames;
    static constexpr int AdminRights = 0x071B;
    // A session the server has sent nothing for this long (tick counts, GetTickCount) gets a
    // frame of its own, as a real server keeps a quiet session alive: a client drops a server
    // that was silent for 160 s, however often it sent its own keepalives meanwhile. The frame
    // is command kKeepaliveCommand, which the client takes note of and otherwise ignores.
    int KeepaliveIdleMs = 60000;
    static constexpr int kKeepaliveCommand = 11;
    // Called for every command after its handler ran.
    std::function<void(ServerSession&, const ServerCommand&)> OnCommand;
    // Features that keep state per user: called once a login was accepted (after the server's
    // own answers to it), and after a logged-in user was removed from the online users.
    std::vector<std::function<void(ServerSession&)>> LoginHooks;
    std::vector<std::function<void(const QString& login)>> LogoutHooks;

    // State.
    QList<ServerUser> Users;               // position order, as the clients hold it
    std::vector<ServerChannel> Channels;   // in creation order
    QHash<QString, QByteArray> Profiles;   // login name -> profile blob (as the client sent it)
    QHash<QByteArray, QByteArray> Photos;  // MD5 of a photo -> photo (kind byte + picture)
    QHash<QByteArray, QByteArray> Originals;  // full-size pictures by their MD5 key
    QHash<QByteArray, QByteArray> Files;      // the file store, by MD5 key
    QStringList RegisteredNames;           // every name that logged in, and the scripted users

    // Registers an account name the server did not hold and announces it to every logged-in
    // client (35, added), as a server does whenever an account comes into being: at a first
    // login, an accepted activation request, an account switch to a new name. Nothing for a
    // name already registered.
    void RegisterName(const QString& name);

    // Adds a scripted user (with a drawn photo and a profile) and makes him a member of "main".
    void AddScriptedUser(const QString& name, bool female);
    // Stores a photo and returns its 16-byte digest, the one a profile names.
    QByteArray AddPhoto(const QByteArray& photo);

    int FindUser(const QString& name) const;
    ServerUser* User(const QString& name);
    ServerChannel* Channel(const QString& name);
    ServerChannel& EnsureChannel(const QString& name);
    QList<ServerSession*> Sessions() const;
    ServerSession* SessionOf(const QString& login) const;

    // Sending.
    void SendTo(const QString& login, int command, const QByteArray& payload);
    // To every logged-in session, except the one named.
    void SendToAll(int command, const QByteArray& payload, const QString& except = QString());
    // To every logged-in member of a channel, except the one named.
    void SendToChannel(const ServerChannel& channel, int command, const QByteArray& payload,
                       const QString& except = QString());

    // The moves every handler shares.
    void Join(ServerSession& session, const QString& channel, int mode, const QString& inviter = QString());
    void Leave(const QString& login, const QString& channel);
    void PostChannelMessage(const QString& author, ServerChannel& channel, int kind, const QByteArray& body,
                            const QByteArray& originalKey = QByteArray(), ServerSession* echoTo = nullptr);
    void SetTopic(const QString& setter, ServerChannel& channel, const QString& topic);
    void RemoveUser(const QString& login);
    void ScriptedReply(const QString& scripted, const QString& partner, const QString& text);

    // Bodies.
    QByteArray UserRecord(const ServerUser& user) const;   // one record of command 17
    QByteArray UserList() const;                            // command 17
    QByteArray OnlineUser(const ServerUser& user) const;    // command 20
    QByteArray OwnJoin(const ServerChannel& channel, int mode, const QString& inviter) const;  // command 12
    QByteArray OptionsBlock() const;
    QByteArray PackAnnouncement() const;                    // 16-byte pack id and i32 size
    QByteArray PackBytes() const;
    static QByteArray TextBody(const QString& text);        // A16 of Z(WR)
    static double Now();                                    // a date-time as the wire carries it

    // For tests.
    bool WaitForLogin(const QString& login, int timeoutMs = testpeer::kWaitMs);
    bool WaitForLogout(const QString& login, int timeoutMs = testpeer::kWaitMs);
    // Waits for the oldest command of this code from this login that was not taken yet.
    bool TakeCommand(const QString& login, int command, ServerCommand* out = nullptr,
                     int timeoutMs = testpeer::kWaitMs);
    int SessionCount() const { return int(sessions.size()); }

private:
    friend class ServerSession;
    void onNewConnection();
    void dispatch(ServerSession& session, const ServerCommand& command);
    void sessionClosed(ServerSession* session);
    void chatter();
    void keepSessionsAlive();
    void registerStandardHandlers();

    QTcpServer* listener = nullptr;
    std::vector<std::unique_ptr<ServerSession>> sessions;
    std::map<std::pair<int, int>, Handler> handlers;
    QList<QPair<QString, ServerCommand>> unTaken;
    QTimer chatterTimer;
    QTimer keepaliveTimer;
    int nextSessionId = 1;
    int chatterCount = 0;
    mutable QByteArray packCache;
    mutable bool packLoaded = false;
};

// The standard handlers (TestServerHandlers.cpp): one function per command or sub-code.
void RegisterStandardServerHandlers(TestServer& server);
// Board posts: pages of a post, its pictures, new and edited posts and comments, votes
// (TestServerBoardPosts.cpp).
void RegisterBoardPostsServerHandlers(TestServer& server);
// One-to-one call signalling and media relay (TestServerCalls.cpp).
void RegisterCallsServerHandlers(TestServer& server);
// Conferences: settings, participants, the tribune, pictures and audio (TestServerConference.cpp).
void RegisterConferenceServerHandlers(TestServer& server);
// File-transfer signalling and relay (TestServerTransfers.cpp).
void RegisterTransfersServerHandlers(TestServer& server);
// Desktop sharing between the logged-in users (TestServerScreen.cpp).
void RegisterScreenServerHandlers(TestServer& server);
// The administration panel's requests (TestServerAdmin.cpp).
void RegisterAdminServerHandlers(TestServer& server);
// Personal messages between the logged-in users (TestServerMessages.cpp).
void RegisterMessagesServerHandlers(TestServer& server);
// The bulletin board (TestServerBoard.cpp).
void RegisterBoardServerHandlers(TestServer& server);
// How many personal messages wait for that recipient's next login.
int HeldPersonalMessages(const TestServer& server, const QString& recipient);
