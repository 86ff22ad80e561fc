// The test server's answers to the client's commands: one function per command (or command and
// sub-code), all listed in the table at the end. Where the client's side leaves a server's answer
// open, the handler does the simplest plausible thing and says so.
#include "tests/support/TestServer.h"
#include "tests/support/TestServerAdmin.h"
#include "tests/support/TestServerBoard.h"
#include "tests/support/TestServerSession.h"

#include <QCryptographicHash>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

constexpr int kPiece = 131072;            // largest piece of a transfer, either way
constexpr int kPackPiece = 8192;          // piece of the emoticon pack
constexpr qint64 kOriginalMax = 10000000; // largest full-size picture (level 8)
constexpr int kChannelNameMax = 64;

// Login refusal reasons (code 29).
constexpr int kNameTaken = 102;
constexpr int kNameNotAllowed = 105;

// Rights byte of the login reply: 0x02 (no "out of date" line) and 0x20 (no password needed:
// the test server keeps none).
constexpr int kLoginRights = 0x02 | 0x20;

bool validName(const QString& name)
{
    if (name.trimmed().isEmpty() || name != name.trimmed() || name.size() > 40)
        return false;
    for (QChar c : name)
        if (c.unicode() < 32 || c == QLatin1Char('&') || c == QLatin1Char(';'))
            return false;
    return true;
}

bool validChannelName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > kChannelNameMax)
        return false;
    if (name.startsWith(QLatin1Char('&')) || name.startsWith(QLatin1Char(';')))
        return false;
    for (QChar c : name)
        if (c.unicode() < 32)
            return false;
    return true;
}

// ---- Connection and login ---------------------------------------------------------------------

void answerHello(TestServer& server, ServerSession& session, hvDataGet& data)
{
    PeerHello h;
    h.build = data.ReadWord();
    h.clientFlags = data.ReadByte();
    h.helloFlags = data.ReadByte();
    h.publicKey = data.ReadStringA16();
    h.valid = !h.publicKey.isEmpty();
    session.Hello = h;
    session.SendCipherMode(server.UseSessionKeys && (h.helloFlags & 0x08) && h.valid ? 2 : 1);
    QByteArray greeting = WordToBin(server.ServerVersion);
    AppendStringA16(greeting, server.GreetingText.isEmpty() ? QByteArray()
                                                            : CompressString(StringWToBin(server.GreetingText)));
    session.Send(9, greeting);
}

void answerLogin(TestServer& server, ServerSession& session, hvDataGet& data)
{
    if (!session.Login.isEmpty())
        return;
    data.ReadWord();                          // option flags word
    const int flags = data.ReadByte();
    const QByteArray machineId = data.ReadStringA8();
    const QString name = data.ReadStringW8();
    if (!(flags & 0x01))
        data.ReadBytes(16);                   // password digest: the test server keeps no passwords
    const QString moderatorMessage = (flags & 0x10) ? data.ReadStringW8() : QString();
    const int clientFlags = data.ReadByte();
    const QString version = data.ReadStringW8();
    data.ReadBytes(6);                        // UDP address
    const QByteArray profileDigest = data.ReadStringA8();
    data.ReadStringW8();                      // transfer peer
    const QString state = data.ReadStringW8();

    if (!validName(name)) {
        session.Send(29, ByteToBin(kNameNotAllowed));
        return;
    }
    if (server.FindUser(name) >= 0) {
        session.Send(29, ByteToBin(kNameTaken));
        return;
    }
    QByteArray waiting;
    if (HoldForActivation(server, name, flags & 0x10, moderatorMessage, machineId, &waiting)) {
        session.Send(29, waiting);
        return;
    }
    ServerUser u;
    u.Name = name;
    u.Session = &session;
    const bool admin = server.AdminNames.contains(name, Qt::CaseInsensitive);
    if (admin)
        u.Rights = TestServer::AdminRights;
    u.Female = flags & 0x02;
    u.ClientFlags = clientFlags;
    u.VersionText = version;
    u.State = state;
    server.Users.append(u);
    session.Login = name;

    QByteArray accepted;
    AppendByte(accepted, kLoginRights);
    AppendStringA8(accepted, server.OptionsBlock());
    AppendStringW8(accepted, QString());
    accepted += server.PackAnnouncement();
    AppendDouble(accepted, NewestBoardPostTime(server));
    session.Send(26, accepted);
    if (admin) {
        // Every right (accounts, administrators' rights, restrictions and the board, all
        // channels, activation, server logs, forced channels and groups), no channel list, and
        // the size of the accounts list, which is small here.
        QByteArray rights;
        AppendWord(rights, TestServer::AdminRights);
        AppendStringA16(rights, PackStringListW8(QStringList()));
        AppendU24(rights, 1024);
        session.Send(39, rights);
    }
    session.Send(17, server.UserList());
    server.SendToAll(20, server.OnlineUser(server.Users.last()), name);
    if (!state.isEmpty()) {
        QByteArray st;
        AppendStringW8(st, name);
        AppendStringW8(st, state);
        AppendByte(st, 255);
        server.SendToAll(49, st, name);
    }
    // Every name that logged in counts as registered.
    server.RegisterName(name);
    QByteArray names;
    for (const QString& n : server.RegisteredNames)
        AppendStringW8(names, n);
    session.Send(45, CompressString(names));
    // No contact groups are imposed.
    session.Send(96, ByteToBin(0));
    server.Join(session, QStringLiteral("main"), 3);
    session.Send(33, QByteArray());
    // A profile the server does not hold yet is asked for.
    if (profileDigest.size() == 16) {
        const QByteArray held = server.Profiles.value(name);
        if (held.isEmpty() || QCryptographicHash::hash(held, QCryptographicHash::Md5) != profileDigest)
            session.Send(75, QByteArray());
    }
}

// ---- Channels ---------------------------------------------------------------------------------

void joinNamed(TestServer& server, ServerSession& session, const QString& name)
{
    if (!validChannelName(name))
        return;
    ServerChannel* c = server.Channel(name);
    if (c && c->InvitationOnly && !c->Members.contains(session.Login) && !c->Invited.contains(session.Login)) {
        // "The channel is closed" is the client's notice for a refused join.
        QByteArray refused;
        AppendByte(refused, 4);
        AppendStringW8(refused, name);
        session.Send(60, refused);
        return;
    }
    server.Join(session, name, 0);
}

void joinChannel(TestServer& server, ServerSession& session, hvDataGet& data)
{
    joinNamed(server, session, data.ReadStringW8());
}

void createChannel(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    const int options = data.ReadByte();
    // The options count only for a channel that does not exist yet, whose creator is its first
    // member; otherwise this is a join.
    if (validChannelName(name) && !server.Channel(name)) {
        ServerChannel& c = server.EnsureChannel(name);
        c.Listed = options & 0x01;
        c.InvitationOnly = options & 0x02;
        server.Join(session, name, 0);
        return;
    }
    joinNamed(server, session, name);
}

void leaveChannel(TestServer& server, ServerSession& session, hvDataGet& data)
{
    server.Leave(session.Login, data.ReadStringW8());
}

void channelList(TestServer& server, ServerSession& session, hvDataGet&)
{
    QByteArray p;
    QList<const ServerChannel*> listed;
    for (const ServerChannel& c : server.Channels)
        if (c.Listed)
            listed.append(&c);
    AppendWord(p, listed.size());
    for (const ServerChannel* c : listed) {
        AppendStringW8(p, c->Name);
        AppendWord(p, c->Members.size());
        AppendStringW8(p, c->Topic);
    }
    session.Send(36, p);
}

void invite(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString channel = data.ReadStringW8();
    const QString user = data.ReadStringW8();
    ServerChannel* c = server.Channel(channel);
    // Only a member invites, and only someone who is online and not in the channel yet.
    if (!c || !c->Members.contains(session.Login) || server.FindUser(user) < 0 || c->Members.contains(user))
        return;
    if (!c->Invited.contains(user))
        c->Invited.append(user);
    QByteArray p;
    AppendStringW8(p, session.Login);
    AppendStringW8(p, channel);
    AppendByte(p, 1);
    server.SendTo(user, 51, p);
}

void acceptInvitation(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString channel = data.ReadStringW8();
    const QString inviter = data.ReadStringW8();
    ServerChannel* c = server.Channel(channel);
    if (!c || !c->Invited.contains(session.Login))
        return;
    server.Join(session, channel, 4, inviter);
}

void declineInvitation(TestServer& server, ServerSession& session, hvDataGet& data)
{
    if (ServerChannel* c = server.Channel(data.ReadStringW8()))
        c->Invited.removeAll(session.Login);
}

void setTopic(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString channel = data.ReadStringW8();
    const QString topic = data.ReadStringW8();
    ServerChannel* c = server.Channel(channel);
    if (!c || !c->Members.contains(session.Login))
        return;
    server.SetTopic(session.Login, *c, topic);
}

// ---- Messages ---------------------------------------------------------------------------------

// The body of a message as the receivers get it, and for pictures the original's key.
bool readMessageBody(int kind, hvDataGet& data, QByteArray& body, QByteArray& key)
{
    switch (kind) {
    case 0:
    case 1:
        body = PackStringA16(data.ReadStringA16());
        return true;
    case 2:
        body = PackStringA24(data.ReadStringA24());
        key = data.ReadStringA8();
        return true;
    case 4:
        body = PackStringA16(data.ReadStringA16());
        return true;
    default: return false;
    }
}

void channelMessage(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const int kind = data.ReadByte();
    const QString channel = data.ReadStringW8();
    ServerChannel* c = server.Channel(channel);
    if (!c || !c->Members.contains(session.Login))
        return;
    QByteArray body, key;
    if (!readMessageBody(kind, data, body, key))
        return;
    server.PostChannelMessage(session.Login, *c, kind, body, key, &session);
}

void privateMessage(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const int kind = data.ReadByte();
    const QString partner = data.ReadStringW8();
    QByteArray body, key;
    if (!readMessageBody(kind, data, body, key))
        return;
    ServerUser* other = server.User(partner);
    if (!other || partner == session.Login) {
        // Not online: "the message could not be delivered".
        QByteArray refused;
        AppendByte(refused, 1);
        AppendStringW8(refused, partner);
        session.Send(60, refused);
        return;
    }
    auto message = [&](int k, const QString& window, const QByteArray& content) {
        QByteArray p;
        AppendByte(p, k);
        AppendStringW8(p, window);
        AppendStringW8(p, session.Login);
        p += content;
        if (k == 2 || k == 3)
            AppendStringA8(p, key);
        return p;
    };
    server.SendTo(partner, 14, message(kind, session.Login, body));
    session.Send(14, kind == 2 ? message(3, partner, QByteArray()) : message(kind, partner, body));
    if (other->Scripted()) {
        const QString reply = kind == 0 ? QStringLiteral("Thanks for your message, %1 :)").arg(session.Login)
                                        : QStringLiteral("Nice one, %1!").arg(session.Login);
        server.ScriptedReply(partner, session.Login, reply);
    }
}

// ---- Users: state, sex, profiles, photos, rules -----------------------------------------------

void setState(TestServer& server, ServerSession& session, hvDataGet& data)
{
    ServerUser* u = server.User(session.Login);
    if (!u)
        return;
    u->State = data.ReadStringW8().left(255);
    // Everyone, the user himself included: his client takes the state only when it comes back.
    QByteArray p;
    AppendStringW8(p, u->Name);
    AppendStringW8(p, u->State);
    AppendByte(p, 0);
    server.SendToAll(49, p);
}

void setFemale(TestServer& server, ServerSession& session, hvDataGet& data)
{
    ServerUser* u = server.User(session.Login);
    if (!u)
        return;
    u->Female = data.ReadByte() != 0;
    QByteArray p;
    AppendStringW8(p, u->Name);
    AppendByte(p, u->Female ? 1 : 0);
    server.SendToAll(48, p);
}

void ownProfile(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray digest = data.ReadStringA8();
    const QByteArray blob = data.ReadStringA16();
    if (blob.isEmpty())
        server.Profiles.remove(session.Login);
    else if (QCryptographicHash::hash(blob, QCryptographicHash::Md5) == digest)
        server.Profiles.insert(session.Login, blob);
}

void sendProfile(TestServer& server, const QString& to, const QString& name)
{
    const ServerUser* u = server.User(name);
    QByteArray p;
    AppendStringW8(p, name);
    AppendStringW8(p, u ? u->VersionText : QString());
    AppendStringA16(p, server.Profiles.value(name));
    server.SendTo(to, 76, p);
}

void profileRequest(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    const ServerUser* u = server.User(name);
    // A profile the server does not hold is asked of its owner's client (77, answered by 210);
    // for anyone else the answer is an empty profile, which the window shows as "no profile".
    if (u && !u->Scripted() && !server.Profiles.contains(name)) {
        QByteArray ask;
        AppendStringW8(ask, session.Login);
        AppendStringW8(ask, name);
        server.SendTo(name, 77, ask);
        return;
    }
    sendProfile(server, session.Login, name);
}

void profileAnswer(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray blob = data.ReadStringA24();
    const QString requester = data.ReadStringW8();
    if (!blob.isEmpty())
        server.Profiles.insert(session.Login, blob);
    if (server.SessionOf(requester))
        sendProfile(server, requester, session.Login);
}

void photoRequest(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    // The photo is found by the digest the user's profile names. Clients never upload their
    // photos, so the server holds only the ones it was given (its scripted users' and those a
    // test stores); for any other the answer is an empty photo.
    QByteArray blob = server.Profiles.value(name);
    QByteArray photo;
    if (!blob.isEmpty()) {
        const int flags = quint8(blob[0]);
        QByteArray rest = blob.mid(1);
        if (flags & 0x01)
            rest = DecompressString(rest);
        hvDataGet profile;
        profile.SetData(rest);
        const QByteArray digest = profile.ReadStringA8();
        photo = server.Photos.value(digest);
    }
    QByteArray p;
    AppendStringW8(p, name);
    AppendStringA24(p, photo);
    session.Send(78, p);
}

void ignoreQuestion(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    const ServerUser* u = server.User(name);
    if (!u)
        return;
    if (u->Scripted()) {
        // Scripted users block nothing.
        QByteArray p;
        AppendByte(p, 11);
        AppendStringW8(p, name);
        AppendWord(p, 0);
        session.Send(85, p);
        return;
    }
    QByteArray p;
    AppendByte(p, 10);
    AppendStringW8(p, session.Login);
    server.SendTo(name, 85, p);
}

void ignoreAnswer(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString asker = data.ReadStringW8();
    const int mask = data.ReadWord();
    QByteArray p;
    AppendByte(p, 11);
    AppendStringW8(p, session.Login);
    AppendWord(p, mask);
    server.SendTo(asker, 85, p);
}

// ---- Account operations -----------------------------------------------------------------------
// The test server keeps no passwords: every password is right, and a change or a check succeeds.

void changePassword(TestServer&, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    data.ReadStringA8();
    const QByteArray digest = data.ReadStringA8();
    QByteArray p;
    AppendByte(p, 1);
    AppendStringW8(p, name);
    AppendStringA8(p, digest);
    session.Send(61, p);
}

void rememberPassword(TestServer&, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    const QByteArray digest = data.ReadStringA8();
    const int remember = data.ReadByte();
    QByteArray p;
    AppendByte(p, 2);
    AppendStringW8(p, name);
    AppendStringA8(p, digest);
    AppendByte(p, remember);
    session.Send(61, p);
}

void deleteAccount(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    // Only a name that is not online elsewhere can go.
    const ServerSession* owner = server.SessionOf(name);
    if (owner && owner != &session) {
        session.Send(61, ByteToBin(5));
        return;
    }
    QByteArray p;
    AppendByte(p, 3);
    AppendStringW8(p, name);
    AppendStringA8(p, QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5));
    session.Send(61, p);
}

void confirmDeletion(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    const QByteArray confirmation = data.ReadStringA8();
    if (confirmation != QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5)) {
        session.Send(61, ByteToBin(0));
        return;
    }
    server.RegisteredNames.removeAll(name);
    server.Profiles.remove(name);
    QByteArray removed;
    AppendByte(removed, 1);
    AppendStringW8(removed, name);
    server.SendToAll(35, removed);
    QByteArray p;
    AppendByte(p, 4);
    AppendStringW8(p, name);
    session.Send(61, p);
}

// ---- Emoticon pack, pictures' originals, file store --------------------------------------------

void packPiece(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const qint32 offset = data.ReadInt();
    const QByteArray pack = server.PackBytes();
    if (offset < 0 || offset >= pack.size())
        return;
    session.Send(54, pack.mid(offset, kPackPiece));
}

void pictureUploadStart(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray key = data.ReadStringA8();
    const qint32 size = data.ReadInt();
    if (key.size() != 16 || size <= 0 || size > kOriginalMax) {
        QByteArray refused;
        AppendByte(refused, 10);
        AppendStringA8(refused, key);
        session.Send(97, refused);
        return;
    }
    QByteArray ask;
    AppendByte(ask, 0);
    AppendStringA8(ask, key);
    if (server.Originals.contains(key)) {
        // Already here: the upload is complete at once.
        AppendInt(ask, size);
        session.Send(97, ask);
        return;
    }
    session.PictureUpload = {key, size, QByteArray()};
    AppendInt(ask, 0);
    session.Send(97, ask);
}

void pictureUploadPiece(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray key = data.ReadStringA8();
    const qint32 offset = data.ReadInt();
    const QByteArray piece = data.ReadStringA24();
    ServerSession::Upload& up = session.PictureUpload;
    if (key != up.key || key.isEmpty() || offset != up.data.size() || up.data.size() + piece.size() > up.size)
        return;
    up.data += piece;
    if (up.data.size() == up.size) {
        // The key is the MD5 of the picture: anything else is not stored.
        if (QCryptographicHash::hash(up.data, QCryptographicHash::Md5) != key) {
            QByteArray refused;
            AppendByte(refused, 10);
            AppendStringA8(refused, key);
            session.Send(97, refused);
            up = {};
            return;
        }
        server.Originals.insert(key, up.data);
    }
    QByteArray ask;
    AppendByte(ask, 0);
    AppendStringA8(ask, key);
    AppendInt(ask, qint32(up.data.size()));
    session.Send(97, ask);
    if (up.data.size() == up.size)
        up = {};
}

void pictureUploadCancel(TestServer&, ServerSession& session, hvDataGet& data)
{
    if (data.ReadStringA8() == session.PictureUpload.key)
        session.PictureUpload = {};
}

void pictureDownload(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray key = data.ReadStringA8();
    const qint32 offset = data.ReadInt();
    const auto it = server.Originals.constFind(key);
    if (it == server.Originals.constEnd() || offset < 0 || offset >= it->size()) {
        QByteArray refused;
        AppendByte(refused, 10);
        AppendStringA8(refused, key);
        session.Send(97, refused);
        return;
    }
    QByteArray p;
    AppendByte(p, 2);
    AppendStringA8(p, key);
    AppendInt(p, qint32(it->size()));
    AppendInt(p, offset);
    AppendStringA24(p, it->mid(offset, kPiece));
    session.Send(97, p);
}

void fileStoreError(ServerSession& session, int code)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendByte(p, code);
    session.Send(95, p);
}

void fileUploadStart(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray key = data.ReadStringA8();
    const qint32 size = data.ReadInt();
    data.ReadByte();   // purpose
    // Both limits of the options block are 10000 KB.
    if (key.size() != 16 || size < 0 || size > 10000 * 1024) {
        fileStoreError(session, 10);
        return;
    }
    QByteArray ask;
    AppendByte(ask, 1);
    if (server.Files.contains(key)) {
        AppendInt(ask, size);
        session.Send(95, ask);
        return;
    }
    session.FileUpload = {key, size, QByteArray()};
    AppendInt(ask, 0);
    session.Send(95, ask);
    if (size == 0) {
        server.Files.insert(key, QByteArray());
        session.FileUpload = {};
    }
}

void fileUploadPiece(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray key = data.ReadStringA8();
    const QByteArray piece = data.ReadStringA24();
    ServerSession::Upload& up = session.FileUpload;
    if (key != up.key || key.isEmpty())
        return;
    if (up.data.size() + piece.size() > up.size) {
        up = {};
        fileStoreError(session, 20);
        return;
    }
    up.data += piece;
    if (up.data.size() == up.size) {
        if (QCryptographicHash::hash(up.data, QCryptographicHash::Md5) != key) {
            up = {};
            fileStoreError(session, 20);
            return;
        }
        server.Files.insert(key, up.data);
    }
    QByteArray ask;
    AppendByte(ask, 1);
    AppendInt(ask, qint32(up.data.size()));
    session.Send(95, ask);
    if (up.data.size() == up.size)
        up = {};
}

void fileDownload(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray key = data.ReadStringA8();
    const qint32 offset = data.ReadInt();
    const auto it = server.Files.constFind(key);
    if (it == server.Files.constEnd() || offset < 0 || offset > it->size()) {
        fileStoreError(session, 20);
        return;
    }
    QByteArray p;
    AppendByte(p, 2);
    AppendStringA8(p, key);
    AppendStringA24(p, it->mid(offset, kPiece));
    session.Send(95, p);
}

void noAnswer(TestServer&, ServerSession&, hvDataGet&) {}

// The table: command, sub-code (-1 = the whole command), handler.
struct Entry {
    int command;
    int sub;
    void (*handler)(TestServer&, ServerSession&, hvDataGet&);
};

const Entry kHandlers[] = {
    {244, -1, answerHello},
    {224, -1, answerLogin},
    // Reports the server only takes note of: activity (170), working time (196), keepalive
    // (200), private message received (205), option flags (241). Banner data (215) and the
    // account switch (223) are in TestServerSession.cpp.
    {170, -1, noAnswer},
    {196, -1, noAnswer},
    {200, -1, noAnswer},
    {205, -1, noAnswer},
    {241, -1, noAnswer},
    // Pictures' originals.
    {199, 0, pictureUploadStart},
    {199, 1, pictureUploadPiece},
    {199, 3, pictureUploadCancel},
    {199, 4, pictureDownload},
    // File store.
    {201, 0, fileUploadStart},
    {201, 1, fileUploadPiece},
    {201, 2, fileDownload},
    // Ignore information.
    {203, 0, ignoreQuestion},
    {203, 1, ignoreAnswer},
    // Profiles and photos.
    {210, -1, profileAnswer},
    {211, -1, photoRequest},
    {212, -1, profileRequest},
    {213, -1, ownProfile},
    {216, -1, packPiece},
    // State and sex.
    {221, -1, setState},
    {222, -1, setFemale},
    // Channel changes by a member: the topic. Options, closing and renaming (sub-codes 1 to 3)
    // belong to administrators, whom the test server does not have: no answer.
    {227, 0, setTopic},
    {228, 0, changePassword},
    {228, 1, rememberPassword},
    {228, 2, deleteAccount},
    {228, 3, confirmDeletion},
    {232, -1, channelList},
    {246, -1, privateMessage},
    {248, -1, channelMessage},
    {249, -1, leaveChannel},
    {250, 0, joinChannel},
    {250, 1, createChannel},
    {252, 0, invite},
    {252, 1, acceptInvitation},
    {252, 2, declineInvitation},
};

}  // namespace

void RegisterStandardServerHandlers(TestServer& server)
{
    for (const Entry& e : kHandlers) {
        if (e.sub < 0)
            server.Register(e.command, e.handler);
        else
            server.Register(e.command, e.sub, e.handler);
    }
    RegisterCallsServerHandlers(server);
    RegisterConferenceServerHandlers(server);
    RegisterTransfersServerHandlers(server);
    RegisterScreenServerHandlers(server);
    RegisterMessagesServerHandlers(server);
    RegisterAdminServerHandlers(server);
    RegisterBoardServerHandlers(server);
    RegisterBoardPostsServerHandlers(server);
    RegisterSessionServerHandlers(server);
}
