/*
 * Plays a whole chat server on loopback: a session cuts and decrypts its client's frames, and the
 * server acts on the commands inside and sends packets back. Bytes travel from processInbound
 * through handleFrame to dispatch, which picks a registered handler; replies leave through Send,
 * which encrypts with the session's current mode. A session counts as a user once its Login is
 * set, and broadcasts and lookups by name rest on that field. Users, Channels and the sessions are
 * shared state, and a user's position in Users is part of the protocol, so the list may change
 * only in ways the clients can follow. Work runs from Qt signals and timers, and the waiting calls
 * at the end pump the event loop.
 */
#include "tests/support/TestServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <openssl/rand.h>

#include "client/chat/files/SmiliesPack.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

// ---------------------------------------------------------------------------------------------
// Sessions: frames and cipher, the server's side.

ServerSession::ServerSession(TestServer& s, QTcpSocket* sock, int n) : server(s), socket(sock), id(n)
{
    // The session takes the socket over from the listener, so the socket is deleted together with
    // the session and not with the server that accepted it.
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ServerSession::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this] { server.sessionClosed(this); });
}

ServerSession::~ServerSession()
{
    if (socket) {
        // The signals are cut before abort(), because abort() emits disconnected and would
        // otherwise call sessionClosed for a session that is already being destroyed.
        socket->disconnect(this);
        socket->abort();
    }
}

// False as soon as closing has begun, even while the socket still flushes written bytes, so Send
// drops whatever comes after Close.
bool ServerSession::Connected() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }

// Bytes already written still go out. With nothing left to write, the socket can emit disconnected
// during this very call, so sessionClosed may have run before Close returns.
void ServerSession::Close()
{
    if (socket)
        socket->disconnectFromHost();
}

// Builds the body (command byte, then payload), encrypts it for the current mode and puts the four
// header bytes in front. The length counts the body after encryption, low byte first: 300 bytes
// give D6 2C 01 00. Without a connection the packet is dropped silently.
void ServerSession::Send(int command, const QByteArray& payload)
{
    if (!Connected())
        return;
    QByteArray body;
    body.append(char(command & 0xFF));
    body.append(payload);
    // The limit counts the command byte too: a payload of 39,998 bytes is still scrambled, one of
    // 39,999 makes a body of 40,000 and goes out plain.
    if (mode == 1) {
        if (body.size() < 40000)
            body = TestPeer::ScrambleToClient(body);
    } else if (mode == 2) {
        body = TestPeer::AesEncrypt(sessionKey, body);
    }
    QByteArray frame;
    frame.append(char(0xD6));
    frame.append(char(body.size() & 0xFF));
    frame.append(char((body.size() >> 8) & 0xFF));
    frame.append(char((body.size() >> 16) & 0xFF));
    frame.append(body);
    socket->write(frame);
    // Any packet sent restarts the idle time that keepSessionsAlive measures.
    LastSentTick = GetTickCount();
}

// Tells the client the new mode with command 8 and then switches. For mode 2 a random 16-byte key
// is made and wrapped for the public key in Hello, so the hello must have been stored before.
void ServerSession::SendCipherMode(int newMode)
{
    QByteArray payload;
    payload.append(char(newMode));
    QByteArray key;
    if (newMode == 2) {
        key = QByteArray(16, '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 16);
        const QByteArray blob = TestPeer::WrapSessionKey(Hello.publicKey, key, 0x660E);
        // No blob means the client's public key could not be used; the session then falls back to
        // mode 1 rather than announce a key the client cannot unwrap.
        if (blob.isEmpty()) {
            SendCipherMode(1);
            return;
        }
        AppendStringA16(payload, blob);
    }
    // Command 8 itself still goes out under the old mode. If mode changed first, Send would
    // encrypt the packet with the very key the client is to learn from it.
    Send(8, payload);
    // The client reads command 8 before it sends anything further: both directions change here.
    mode = newMode;
    if (newMode == 2)
        sessionKey = key;
}

void ServerSession::onReadyRead()
{
    readGuard.Run(socket, [this] { processInbound(); });
}

// TCP delivers a stream, so one read may hold half a frame or several. Bytes gather in inbound,
// the loop cuts off complete frames, and an unfinished rest waits for the next read.
void ServerSession::processInbound()
{
    if (!socket)
        return;
    inbound.append(socket->readAll());
    while (inbound.size() >= 4) {
        const quint8 type = quint8(inbound[0]);
        // Three bytes, low one first: 2C 01 00 is 0x2C + 0x01 * 256 = 300, and the frame is
        // complete once 304 bytes are there.
        const int length = quint8(inbound[1]) | quint8(inbound[2]) << 8 | quint8(inbound[3]) << 16;
        // A broken frame ends the connection, as a real server would.
        if ((type != 0xD6 && type != 0xD5 && type != 0xD7) || (type != 0xD6 && length != 0)) {
            // Close may end in sessionClosed at once, but that deletes the session later through
            // the event loop, so inbound can still be touched here.
            Close();
            inbound.clear();
            return;
        }
        if (inbound.size() < 4 + length)
            return;
        const QByteArray wire = inbound.mid(4, length);
        // The frame leaves the buffer before it is handled; a handler that led back into this
        // method would otherwise cut the same frame again.
        inbound.remove(0, 4 + length);
        handleFrame(type, wire);
        // Handling the frame may have closed the connection; frames still in the buffer are then
        // not carried out.
        if (!Connected())
            return;
    }
}

// Turns a frame into a command and passes it on. The scrambler counter has to move in step with
// the client's: a 0xD7 frame advances it in either mode, a data frame only in mode 1 and below
// 40,000 bytes. One step too many or too few and the following scrambled bodies come out as
// garbage.
void ServerSession::handleFrame(quint8 type, const QByteArray& wire)
{
    if (type == 0xD7) {
        counter = TestPeer::NextCounter(counter);
        return;
    }
    if (type == 0xD5) {
        ++KeepalivesReceived;
        return;
    }
    if (type != 0xD6)
        return;
    QByteArray body = wire;
    if (mode == 1) {
        if (body.size() < 40000) {
            body = TestPeer::UnscrambleFromClient(body, counter);
            counter = TestPeer::NextCounter(counter);
        }
    } else if (mode == 2) {
        bool ok = false;
        body = TestPeer::AesDecrypt(sessionKey, body, &ok);
        // Padding that does not decrypt leaves no command to act on, so the connection ends here.
        if (!ok) {
            Close();
            return;
        }
    }
    // A data frame of length 0 has no command byte. In mode 1 it has moved the counter by now all
    // the same.
    if (body.isEmpty())
        return;
    ServerCommand c;
    c.command = quint8(body[0]);
    c.payload = body.mid(1);
    // The login as it stands before the handler runs: the hello and the login command itself are
    // therefore recorded with an empty login.
    c.login = Login;
    // A long-running server keeps only the newest commands.
    if (Received.size() >= 10000)
        Received.removeFirst();
    Received.append(c);
    server.dispatch(*this, c);
}

// ---------------------------------------------------------------------------------------------
// The server.

namespace {

// A scripted user's photo: a face on a coloured ground, drawn without fonts so that the
// program needs no graphical session.
QByteArray drawPhoto(const QString& name)
{
    // Colours come from a digest of the name, so a user gets the same photo in each run. Halving a
    // byte and adding 100 keeps a channel between 100 and 227: 255 gives 127 + 100 = 227.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const QColor ground(quint8(digest[0]) / 2 + 100, quint8(digest[1]) / 2 + 100, quint8(digest[2]) / 2 + 100);
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ground.darker(160));
    // The ellipse reaches down to y = 200 in an image 160 high; the part cut off leaves a pair of
    // shoulders.
    p.drawEllipse(QRectF(10, 100, 100, 100));
    p.setBrush(QColor(240, 210, 180));
    p.drawEllipse(QRectF(30, 30, 60, 70));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(45, 55, 8, 8));
    p.drawEllipse(QRectF(67, 55, 8, 8));
    // The painter has to finish before the encoder reads the image.
    p.end();
    QByteArray jpeg;
    EncodeBitmapToJpeg(image, jpeg, 85);
    // The leading byte 1 belongs to the stored photo, so the digest AddPhoto makes covers it as
    // well. A failed encoding gives an empty array, which AddScriptedUser turns into a profile
    // without a photo digest.
    return jpeg.isEmpty() ? QByteArray() : QByteArray(1, '\x01') + jpeg;
}

// The order of the fields is the format. The empty strings are written too, since leaving one out
// would shift the notes into an earlier field.
QByteArray profileBlob(const QByteArray& photoDigest, const QString& fullName, const QString& notes)
{
    QByteArray blob(1, '\0');
    AppendStringA8(blob, photoDigest);
    AppendStringW8(blob, fullName);
    AppendStringW8(blob, QString());
    AppendStringW16(blob, QString());
    AppendStringW16(blob, QString());
    AppendStringW16(blob, notes);
    return blob;
}

}  // namespace

// Handlers, the main channel and the timers' connections are set up here, but the timers start in
// Listen. The main channel is permanent, so Leave and RemoveUser keep it when its last member
// goes.
TestServer::TestServer() : listener(new QTcpServer(this))
{
    registerStandardHandlers();
    ServerChannel main;
    main.Name = QStringLiteral("main");
    main.Topic = QStringLiteral("The local test server's channel");
    main.TopicAuthor = QStringLiteral("server");
    main.TopicTime = Now();
    main.Greeting = QStringLiteral("Welcome to [b]main[/b]. Try [url=https://example.org]a link[/url].");
    main.Permanent = true;
    Channels.push_back(main);
    connect(&chatterTimer, &QTimer::timeout, this, [this] { chatter(); });
    // Looked at often enough that a session never waits much beyond KeepaliveIdleMs.
    keepaliveTimer.setInterval(1000);
    connect(&keepaliveTimer, &QTimer::timeout, this, [this] { keepSessionsAlive(); });
}

TestServer::~TestServer()
{
    chatterTimer.stop();
    keepaliveTimer.stop();
    // Sessions hold a reference to this server, so they go while its members still exist. They cut
    // their signals first, which is why no logout hooks run during the teardown.
    sessions.clear();
}

void TestServer::registerStandardHandlers() { RegisterStandardServerHandlers(*this); }

// Port 0 lets the system pick a free port, which Port() then reports. ChatterIntervalMs is read
// here, so it has to be set before this call; with 0 or less the scripted users stay silent.
bool TestServer::Listen(quint16 port)
{
    if (!listener->listen(QHostAddress::LocalHost, port))
        return false;
    connect(listener, &QTcpServer::newConnection, this, &TestServer::onNewConnection);
    if (ChatterIntervalMs > 0)
        chatterTimer.start(ChatterIntervalMs);
    keepaliveTimer.start();
    return true;
}

quint16 TestServer::Port() const { return listener->serverPort(); }
QString TestServer::Address() const { return QStringLiteral("127.0.0.1:%1").arg(Port()); }

// Sub-code -1 stands for the whole command. It cannot clash with a real sub-code, which is a byte
// from 0 to 255. Registering the same pair again replaces the handler.
void TestServer::Register(int command, Handler handler) { handlers[{command, -1}] = std::move(handler); }
void TestServer::Register(int command, int subCode, Handler handler)
{
    handlers[{command, subCode}] = std::move(handler);
}
bool TestServer::HasHandler(int command, int subCode) const { return handlers.count({command, subCode}) > 0; }

void TestServer::onNewConnection()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* s = listener->nextPendingConnection())
        sessions.push_back(std::make_unique<ServerSession>(*this, s, nextSessionId++));
}

void TestServer::dispatch(ServerSession& session, const ServerCommand& command)
{
    if (unTaken.size() >= 10000)
        unTaken.removeFirst();
    // Recorded before the login check and the handlers, so a test can also take commands that were
    // ignored or that have no handler.
    unTaken.append({session.Login, command});
    // Nothing but the hello and the login counts before a login was accepted.
    const bool beforeLogin = session.Login.isEmpty();
    if (!beforeLogin || command.command == 244 || command.command == 224) {
        hvDataGet data;
        data.SetData(command.payload);
        // A command with sub-code handlers: the first byte picks one.
        bool ran = false;
        // Keys sort by command, then sub-code, so starting at 0 steps over the -1 entry. With {30,
        // -1} and {30, 2} registered, the search for {30, 0} lands on {30, 2} and shows that
        // command 30 has sub-codes.
        const auto any = handlers.lower_bound({command.command, 0});
        if (any != handlers.end() && any->first.first == command.command && !command.payload.isEmpty()) {
            const auto sub = handlers.find({command.command, quint8(command.payload[0])});
            if (sub != handlers.end()) {
                // Takes the sub-code off, so a sub-code handler starts reading at the second byte.
                // The handler for the whole command gets the payload from its first byte.
                data.ReadByte();
                sub->second(*this, session, data);
                ran = true;
            }
        }
        if (!ran) {
            const auto whole = handlers.find({command.command, -1});
            if (whole != handlers.end())
                whole->second(*this, session, data);
        }
        // Login was empty before the handler and is set now: this command logged the user in, and
        // the hooks run once for it, after the handler has sent its replies.
        if (beforeLogin && !session.Login.isEmpty())
            for (const auto& hook : LoginHooks)
                hook(session);
    }
    // Called for ignored commands as well, and after the handler, so it sees the state the command
    // left behind.
    if (OnCommand)
        OnCommand(session, command);
}

void TestServer::sessionClosed(ServerSession* session)
{
    const QString login = session->Login;
    // Emptied before RemoveUser, whose broadcast would otherwise count the closing session among
    // its receivers.
    session->Login.clear();
    if (!login.isEmpty())
        RemoveUser(login);
    // The session object goes later: this runs inside its socket's signal.
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if (it->get() == session) {
            it->release()->deleteLater();
            sessions.erase(it);
            break;
        }
    }
}

QList<ServerSession*> TestServer::Sessions() const
{
    QList<ServerSession*> out;
    for (const auto& s : sessions)
        out.append(s.get());
    return out;
}

ServerSession* TestServer::SessionOf(const QString& login) const
{
    // Sessions that have not logged in have an empty Login too; without this check an empty name
    // would find one of them.
    if (login.isEmpty())
        return nullptr;
    for (const auto& s : sessions)
        if (s->Login == login)
            return s.get();
    return nullptr;
}

int TestServer::FindUser(const QString& name) const
{
    for (int i = 0; i < Users.size(); ++i)
        if (Users[i].Name == name)
            return i;
    return -1;
}

// The pointer leads into Users. It must not be kept across a change of that list, and after
// RemoveUser it may show another user.
ServerUser* TestServer::User(const QString& name)
{
    const int i = FindUser(name);
    return i < 0 ? nullptr : &Users[i];
}

ServerChannel* TestServer::Channel(const QString& name)
{
    for (ServerChannel& c : Channels)
        if (c.Name == name)
            return &c;
    return nullptr;
}

ServerChannel& TestServer::EnsureChannel(const QString& name)
{
    if (ServerChannel* c = Channel(name))
        return *c;
    ServerChannel c;
    c.Name = name;
    c.TopicTime = Now();
    Channels.push_back(c);
    return Channels.back();
}

// Photos are keyed by their MD5 digest, so equal photos are stored once and a profile needs to
// carry just the digest.
QByteArray TestServer::AddPhoto(const QByteArray& photo)
{
    const QByteArray digest = QCryptographicHash::hash(photo, QCryptographicHash::Md5);
    Photos.insert(digest, photo);
    return digest;
}

// A name that is already online is left untouched. The user gets an entry in Users and a place in
// main but no session, so packets addressed to it are dropped by SendTo.
void TestServer::AddScriptedUser(const QString& name, bool female)
{
    if (FindUser(name) >= 0)
        return;
    ServerUser u;
    u.Name = name;
    u.Female = female;
    u.VersionText = QStringLiteral("scripted");
    Users.append(u);
    RegisterName(name);
    const QByteArray photo = drawPhoto(name);
    const QByteArray digest = photo.isEmpty() ? QByteArray() : AddPhoto(photo);
    Profiles.insert(name, profileBlob(digest, name.left(1).toUpper() + name.mid(1),
                                      QStringLiteral("A scripted user of the local test server.")));
    ServerChannel& main = EnsureChannel(QStringLiteral("main"));
    if (!main.Members.contains(name))
        main.Members.append(name);
}

void TestServer::SendTo(const QString& login, int command, const QByteArray& payload)
{
    if (ServerSession* s = SessionOf(login))
        s->Send(command, payload);
}

// Registered names outlast the login: RemoveUser leaves them in place, so a name that comes back
// is not announced a second time.
void TestServer::RegisterName(const QString& name)
{
    if (RegisteredNames.contains(name))
        return;
    RegisteredNames.append(name);
    QByteArray added;
    AppendByte(added, 0);
    AppendStringW8(added, name);
    // The name's own session learns it from the whole list it gets at its login.
    SendToAll(35, added, name);
}

void TestServer::SendToAll(int command, const QByteArray& payload, const QString& except)
{
    for (const auto& s : sessions)
        if (!s->Login.isEmpty() && s->Login != except)
            s->Send(command, payload);
}

// Members without a session, such as scripted users, are passed over by SendTo.
void TestServer::SendToChannel(const ServerChannel& channel, int command, const QByteArray& payload,
                               const QString& except)
{
    for (const QString& member : channel.Members)
        if (member != except)
            SendTo(member, command, payload);
}

// ---------------------------------------------------------------------------------------------
// Bodies.

double TestServer::Now()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime now = QDateTime::currentDateTime();
    // Local wall-clock time, as the clients show it.
    const qint64 ms = epoch.msecsTo(QDateTime(now.date(), now.time()));
    // Days since the epoch with the time of day as the fraction: 36 hours are 129,600,000 ms and
    // give 1.5.
    return double(ms) / 86400000.0;
}

QByteArray TestServer::TextBody(const QString& text)
{
    return PackStringA16(CompressString(StringWToBin(text)));
}

QByteArray TestServer::UserRecord(const ServerUser& u) const
{
    // The long record: the options block asks for activity level 3.
    QByteArray p;
    AppendByte(p, u.ClientFlags);
    AppendWord(p, u.ClientVersion);
    AppendWord(p, u.Restrictions);
    AppendStringW8(p, u.Name);
    AppendStringA8(p, u.Address);
    AppendByte(p, u.Female ? 1 : 0);
    AppendStringW8(p, u.State);
    AppendByte(p, 1);
    AppendU24(p, 0);
    AppendStringW8(p, QString());
    return p;
}

// Records go out in the order of Users, which gives the client the positions that OwnJoin's member
// list refers to.
QByteArray TestServer::UserList() const
{
    QByteArray p;
    AppendWord(p, Users.size());
    for (const ServerUser& u : Users)
        p += UserRecord(u);
    return p;
}

// Carries much the same fields as UserRecord in another order, with the restrictions first, so the
// two cannot stand in for each other.
QByteArray TestServer::OnlineUser(const ServerUser& u) const
{
    QByteArray p;
    AppendWord(p, u.Restrictions);
    AppendByte(p, u.ClientFlags);
    AppendWord(p, u.ClientVersion);
    AppendStringW8(p, u.Name);
    AppendStringA8(p, u.Address);
    AppendByte(p, u.Female ? 1 : 0);
    AppendByte(p, 1);
    return p;
}

QByteArray TestServer::OwnJoin(const ServerChannel& c, int mode, const QString& inviter) const
{
    QByteArray p;
    AppendByte(p, mode);
    // The inviter's name is in the packet for mode 4 alone; in other modes the channel name
    // follows the mode byte directly.
    if (mode == 4)
        AppendStringW8(p, inviter);
    AppendStringW8(p, c.Name);
    AppendByte(p, 0);   // channel flags: nothing restricted
    AppendByte(p, 0);   // picture level: the server's default
    AppendStringW8(p, c.Topic);
    AppendStringW8(p, c.TopicAuthor);
    AppendDouble(p, c.TopicTime);
    QByteArray greeting;
    // Without a greeting the string stays empty, without even the leading 1.
    if (!c.Greeting.isEmpty()) {
        AppendByte(greeting, 1);
        greeting += CompressString(StringWToBin(c.Greeting));
    }
    AppendStringA16(p, greeting);
    // Members travel as positions in Users, not as names. With Users anna, ben, carl and the
    // members carl, anna the block holds the count 2, then 2 and 0. Names not found in Users are
    // left out first, so the count matches what follows.
    QByteArray members;
    QList<int> positions;
    for (const QString& m : c.Members) {
        const int i = FindUser(m);
        if (i >= 0)
            positions.append(i);
    }
    AppendWord(members, positions.size());
    for (int i : positions)
        AppendWord(members, i);
    AppendStringA24(p, members);
    return p;
}

QByteArray TestServer::OptionsBlock() const
{
    // Everything the built client offers is switched on, the bulletin board (flag 0x04) too: the
    // login's acceptance then carries the board's newest post time.
    QByteArray b;
    AppendByte(b, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20);  // Flags
    // Tied to UserRecord, which writes the long form: a change of this level needs a change there.
    AppendByte(b, 3);       // ActivityLevel: a report every 2 s, long user records
    AppendByte(b, 5);       // ChannelPictureLevel
    AppendByte(b, 4);       // PrivatePictureLevel
    AppendWord(b, 20000);   // ChannelTextMax
    AppendWord(b, 40000);   // PrivateTextMax
    AppendByte(b, 0);       // RepeatRunMax: no test
    AppendByte(b, 0);       // StateRepeatRunMax
    for (int i = 0; i < 6; ++i) {
        AppendByte(b, 10);  // period, seconds
        AppendByte(b, 30);  // actions within it
    }
    AppendByte(b, 1);       // VideoRelayMode: direct, then through the server
    AppendByte(b, 1);       // FileRelayMode
    AppendU24(b, 10000);    // PrivateFileMaxKB
    AppendWord(b, 10);      // AttachRecipientsMax
    AppendByte(b, 3);       // FullPictureLevel
    AppendByte(b, 0x3F);    // Flags2: players, files in private chats, channels and posts, screens, desktop access
    AppendU24(b, 10000);    // ChannelFileMaxKB
    AppendU24(b, 10000);    // BoardFilesMaxKB
    return b;
}

QByteArray TestServer::PackBytes() const
{
    if (!packLoaded) {
        // Set before the file is tried, so a missing file is not looked for again. PackPath has to
        // be set before the first call; a later change has no effect.
        packLoaded = true;
        QFile f(PackPath);
        if (!PackPath.isEmpty() && f.open(QIODevice::ReadOnly))
            packCache = f.readAll();
    }
    return packCache;
}

QByteArray TestServer::PackAnnouncement() const
{
    // The shipped default pack, which every client also has beside the program; a client that
    // lacks it downloads it from here.
    const QByteArray pack = PackBytes();
    // With no pack to offer, 20 zero bytes take the place of the id and size.
    if (pack.isEmpty())
        return QByteArray(20, '\0');
    QByteArray p = DefaultSmiliesPackId();
    p += IntToBin(qint32(pack.size()));
    return p;
}

// ---------------------------------------------------------------------------------------------
// Shared moves.

void TestServer::Join(ServerSession& session, const QString& name, int mode, const QString& inviter)
{
    // Creates the channel on its first join. The user is made a member before OwnJoin is built, so
    // his own position is in the list he gets. Joining again sends him the channel's state once
    // more but tells the others nothing.
    ServerChannel& c = EnsureChannel(name);
    const QString login = session.Login;
    const bool already = c.Members.contains(login);
    if (!already)
        c.Members.append(login);
    // An invitation is used up by the join.
    c.Invited.removeAll(login);
    session.Send(12, OwnJoin(c, mode, inviter));
    if (already)
        return;
    QByteArray joined;
    AppendStringW8(joined, login);
    AppendStringW8(joined, c.Name);
    SendToChannel(c, 23, joined, login);
}

void TestServer::Leave(const QString& login, const QString& name)
{
    ServerChannel* c = Channel(name);
    if (!c || !c->Members.contains(login))
        return;
    // Removed before the broadcast, so the user who leaves gets no command 24 himself.
    c->Members.removeAll(login);
    QByteArray left;
    AppendStringW8(left, login);
    AppendStringW8(left, c->Name);
    SendToChannel(*c, 24, left);
    // An emptied channel goes unless it is permanent. Erasing it ends what c points to, and the
    // loop must stop because its iterator is no longer valid.
    if (c->Members.isEmpty() && !c->Permanent) {
        for (auto it = Channels.begin(); it != Channels.end(); ++it) {
            if (it->Name == name) {
                Channels.erase(it);
                break;
            }
        }
    }
}

void TestServer::PostChannelMessage(const QString& author, ServerChannel& c, int kind, const QByteArray& body,
                                    const QByteArray& originalKey, ServerSession* echoTo)
{
    const int number = c.NextNumber;
    // Numbers run per channel from 1 to 65,535 and then start at 1 again, so the wrap does not
    // produce 0. The number was taken before this step, and the echo and the others' packets share
    // it.
    c.NextNumber = c.NextNumber >= 0xFFFF ? 1 : c.NextNumber + 1;
    auto head = [&](int k) {
        QByteArray p;
        AppendByte(p, k);
        AppendStringW8(p, author);
        AppendStringW8(p, c.Name);
        AppendWord(p, number);
        return p;
    };
    const bool picture = kind == 2;
    QByteArray toOthers = head(kind) + body;
    if (picture)
        AppendStringA8(toOthers, originalKey);
    for (const QString& member : c.Members) {
        ServerSession* s = SessionOf(member);
        if (!s)
            continue;
        // Matters for pictures only: kind 2 reaches the others with picture and key, while the
        // writer gets kind 3 with the key, by which he finds his own copy. With other kinds he
        // receives the same packet as everyone in the channel.
        if (picture && s == echoTo) {
            // The writer shows the picture he kept: his echo carries none.
            QByteArray echo = head(3);
            AppendStringA8(echo, originalKey);
            s->Send(13, echo);
        } else {
            s->Send(13, toOthers);
        }
    }
}

void TestServer::SetTopic(const QString& setter, ServerChannel& c, const QString& topic)
{
    c.Topic = topic;
    c.TopicAuthor = setter;
    c.TopicTime = Now();
    QByteArray p;
    // The setter stands in the packet twice, as the one who made the change and as the topic's
    // author. He receives it too, if he is a member.
    AppendByte(p, 0);
    AppendStringW8(p, setter);
    AppendStringW8(p, c.Name);
    AppendStringW8(p, c.Topic);
    AppendStringW8(p, c.TopicAuthor);
    AppendDouble(p, c.TopicTime);
    SendToChannel(c, 30, p);
}

void TestServer::RemoveUser(const QString& login)
{
    const int i = FindUser(login);
    if (i < 0)
        return;
    for (ServerChannel& c : Channels)
        c.Members.removeAll(login);
    // The position contract: the last user moves into the freed position.
    const int last = Users.size() - 1;
    // With a, b, c, d online, removing b moves d into its place and leaves a, d, c. Closing the
    // gap instead would shift c and d, and the positions the clients hold would name the wrong
    // users.
    if (i != last)
        Users[i] = Users[last];
    Users.removeLast();
    for (auto it = Channels.begin(); it != Channels.end();) {
        if (it->Members.isEmpty() && !it->Permanent)
            it = Channels.erase(it);
        else
            ++it;
    }
    // Sent once the lists are up to date, and the one message for the whole logout: no command 24
    // goes out for the channels. The hooks after it already find the user gone.
    SendToAll(22, PackStringW8(login));
    for (const auto& hook : LogoutHooks)
        hook(login);
}

void TestServer::ScriptedReply(const QString& scripted, const QString& partner, const QString& text)
{
    QTimer::singleShot(800, this, [this, scripted, partner, text] {
        // Either side may have gone during the 800 ms, so both are looked up again. The names and
        // the text were captured by value because the caller's strings may no longer exist.
        if (FindUser(scripted) < 0 || !SessionOf(partner))
            return;
        QByteArray p;
        AppendByte(p, 0);
        AppendStringW8(p, scripted);
        AppendStringW8(p, scripted);
        p += TextBody(text);
        SendTo(partner, 14, p);
    });
}

void TestServer::chatter()
{
    ServerChannel* main = Channel(QStringLiteral("main"));
    if (!main)
        return;
    QStringList speakers;
    for (const ServerUser& u : Users)
        if (u.Scripted() && main->Members.contains(u.Name))
            speakers.append(u.Name);
    if (speakers.isEmpty())
        return;
    // The count picks speaker and line in turn: at 5 with two speakers, 5 % 2 = 1 is the second
    // speaker and 5 % 4 = 1 the second line.
    const QString who = speakers[chatterCount % speakers.size()];
    static const char* const lines[] = {
        "Message %1 from [b]%2[/b] :)",
        "Has anyone tried the new channel list? ;)",
        "[i]%2[/i] is still here :D",
        "Nice weather on loopback today.",
    };
    QString text = QString::fromLatin1(lines[chatterCount % 4]);
    // Some lines lack one or both placeholders; replace() leaves those as they are, where arg()
    // would warn about a missing one.
    text.replace(QStringLiteral("%1"), QString::number(chatterCount)).replace(QStringLiteral("%2"), who);
    ++chatterCount;
    PostChannelMessage(who, *main, 0, TextBody(text));
}

void TestServer::keepSessionsAlive()
{
    if (KeepaliveIdleMs <= 0)
        return;
    const uint32_t now = GetTickCount();
    for (const auto& s : sessions) {
        if (s->Login.isEmpty() || !s->Connected())
            continue;
        // A clock set back (a test's own) counts from now.
        if (s->LastSentTick > now)
            s->LastSentTick = now;
        // The clock check above keeps this difference from going below zero, which unsigned
        // arithmetic would turn into a huge idle time. With KeepaliveIdleMs at 20,000 and the last
        // packet at 50,000, the next is due from 70,000, and Send then restarts the count.
        if (now - s->LastSentTick >= uint32_t(KeepaliveIdleMs))
            s->Send(kKeepaliveCommand, QByteArray());
    }
}

// ---------------------------------------------------------------------------------------------
// Waiting.

bool TestServer::WaitForLogin(const QString& login, int timeoutMs)
{
    return testpeer::PumpUntil([&] { return SessionOf(login) != nullptr; }, timeoutMs);
}

bool TestServer::WaitForLogout(const QString& login, int timeoutMs)
{
    // Waits for the name to leave Users, not for a session to end, so it also works for scripted
    // users and returns true at once for a name that is not online.
    return testpeer::PumpUntil([&] { return FindUser(login) < 0; }, timeoutMs);
}

bool TestServer::TakeCommand(const QString& login, int command, ServerCommand* out, int timeoutMs)
{
    int found = -1;
    testpeer::PumpUntil(
        [&] {
            // The oldest match wins. The login compared is the one the session had when the
            // command arrived, so a hello or a login command is found under an empty login.
            for (int i = 0; i < unTaken.size(); ++i) {
                if (unTaken[i].second.command == command && unTaken[i].second.login == login) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (found < 0)
        return false;
    if (out)
        *out = unTaken[found].second;
    // Taken commands leave the list, so the next call finds the one after. The index still fits
    // because the event loop does not run between the search and this line.
    unTaken.removeAt(found);
    return true;
}
