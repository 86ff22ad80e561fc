// Personal messages through the test server, as a chat server carries them between its users:
//
// - packet 242 from a logged-in user becomes code 31 to each named recipient who is online, with
//   the sender's name and the time the server took the message;
// - a recipient who is offline gets nothing now: the server holds the message back. After his
//   next login the server asks each sender who is online for his held-back messages with code 60
//   sub 2 (recipient, count); the sender's client sends them again from its pending list and they
//   go out as code 31. A message whose sender is gone meanwhile, and a message to a recipient
//   list (which no client keeps for sending again), is delivered from the server's own copy;
// - the receipt, packet 206 with the sender's name, settles the oldest message from that sender
//   that went to the receipt's author and waits for one. A message without a receipt when its
//   recipient leaves counts as not delivered: it is held back again;
// - a name the server does not know is refused with code 60 sub 1 (the client's "could not be
//   delivered" line in the private chat with that name).
#include "tests/support/TestServer.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

constexpr int kFlagList = 0x01;
constexpr int kFlagPicture = 0x04;
constexpr int kMaxTextStream = 65530;   // the longest text stream a client sends
constexpr int kMaxRecipients = 1000;    // more names than any server takes in one message

// Code 31's flags where the client sends no receipt.
bool wantsReceipt(int flags) { return (flags & (0x01 | 0x08 | 0x10)) == 0; }

struct HeldMessage {
    QString sender;
    QString recipient;
    double time = 0;
    int flags = 0;
    QByteArray rest;       // code 31 after the sender and the time: text, picture, attachments, key
    QByteArray packet242;  // what the sender sent, for telling his resend from a new message
};

// A 242 as the server reads it.
struct Incoming {
    int flags = 0;
    QStringList recipients;
    QByteArray text;
    QByteArray picture;
    QByteArray attachments;
    QByteArray pictureId;
};

// The reader gives empty for a field that does not fit; a field that must be there is checked by
// what remains before it.
bool readA16(hvDataGet& d, QByteArray& out)
{
    if (d.Remaining() < 2)
        return false;
    const int before = d.Remaining();
    out = d.ReadStringA16();
    return before - d.Remaining() == 2 + out.size();
}

bool readA24(hvDataGet& d, QByteArray& out)
{
    if (d.Remaining() < 3)
        return false;
    const int before = d.Remaining();
    out = d.ReadStringA24();
    return before - d.Remaining() == 3 + out.size();
}

bool readMessage(hvDataGet& d, Incoming& m)
{
    if (d.Remaining() < 1)
        return false;
    m.flags = d.ReadByte();
    if (m.flags & kFlagList) {
        QByteArray list;
        if (!readA24(d, list))
            return false;
        hvDataGet names;
        names.SetData(list);
        const int n = names.ReadU24();
        if (n < 1 || n > kMaxRecipients)
            return false;
        for (int i = 0; i < n; ++i) {
            if (names.Remaining() < 1)
                return false;
            const QString name = names.ReadStringW8();
            if (!name.isEmpty() && !m.recipients.contains(name))
                m.recipients.append(name);
        }
    } else {
        if (d.Remaining() < 1)
            return false;
        const QString name = d.ReadStringW8();
        if (!name.isEmpty())
            m.recipients.append(name);
    }
    if (m.recipients.isEmpty() || !readA16(d, m.text) || m.text.isEmpty() || m.text.size() > kMaxTextStream)
        return false;
    if ((m.flags & kFlagPicture) && !readA24(d, m.picture))
        return false;
    if (!readA16(d, m.attachments))
        return false;
    if (m.flags & kFlagPicture)
        m.pictureId = d.ReadStringA8();
    return true;
}

class MessageRouting : public QObject {
public:
    explicit MessageRouting(TestServer& s) : QObject(&s), server(s) {}

    void Receive(ServerSession& session, const QByteArray& packet242, const Incoming& m)
    {
        QByteArray rest;
        AppendStringA16(rest, m.text);
        AppendStringA24(rest, m.picture);
        if (server.ServerVersion > 530)
            AppendStringA16(rest, m.attachments);
        if (server.ServerVersion > 550)
            AppendStringA8(rest, m.pictureId);
        // Only the flags code 31 knows: several recipients, important, picture.
        const int flags = m.flags & 0x07;
        for (const QString& recipient : m.recipients) {
            if (!server.RegisteredNames.contains(recipient) && server.FindUser(recipient) < 0) {
                QByteArray refused;
                AppendByte(refused, 1);
                AppendStringW8(refused, recipient);
                session.Send(60, refused);
                continue;
            }
            HeldMessage h{session.Login, recipient, TestServer::Now(), flags, rest, packet242};
            if (!(flags & kFlagList)) {
                // A message the server asked for again keeps the time it was first sent at.
                for (int i = 0; i < askedAgain.size(); ++i) {
                    if (askedAgain[i].sender == h.sender && askedAgain[i].recipient == recipient
                        && askedAgain[i].packet242 == packet242) {
                        h.time = askedAgain.takeAt(i).time;
                        break;
                    }
                }
            }
            Deliver(h);
        }
    }

    void Receipt(ServerSession& session, const QString& sender)
    {
        for (int i = 0; i < unconfirmed.size(); ++i) {
            if (unconfirmed[i].recipient == session.Login && unconfirmed[i].sender == sender) {
                unconfirmed.removeAt(i);
                return;
            }
        }
    }

    void LoggedIn(ServerSession& session)
    {
        const QString login = session.Login;
        QList<HeldMessage> now;
        QMap<QString, int> askFor;   // online sender -> how many to send again
        for (int i = 0; i < held.size();) {
            if (held[i].recipient != login) {
                ++i;
                continue;
            }
            HeldMessage h = held.takeAt(i);
            if (!(h.flags & kFlagList) && server.SessionOf(h.sender) && h.sender != login) {
                askFor[h.sender] += 1;
                askedAgain.append(h);
            } else {
                now.append(h);
            }
        }
        for (const HeldMessage& h : now)
            Deliver(h);
        for (auto it = askFor.constBegin(); it != askFor.constEnd(); ++it) {
            QByteArray ask;
            AppendByte(ask, 2);
            AppendStringW8(ask, login);
            AppendByte(ask, qMin(it.value(), 255));
            server.SendTo(it.key(), 60, ask);
        }
    }

    void LoggedOut(const QString& login)
    {
        // Not confirmed by the one who left: held back for his next login.
        for (int i = 0; i < unconfirmed.size();) {
            if (unconfirmed[i].recipient == login)
                held.append(unconfirmed.takeAt(i));
            else
                ++i;
        }
        // Asked for again from the one who left and not sent: the server's copy goes out.
        QList<HeldMessage> fromServer;
        for (int i = 0; i < askedAgain.size();) {
            if (askedAgain[i].sender == login)
                fromServer.append(askedAgain.takeAt(i));
            else
                ++i;
        }
        for (const HeldMessage& h : fromServer)
            Deliver(h);
    }

    // Messages waiting for their recipient's login, for tests.
    int HeldCount(const QString& recipient) const
    {
        int n = 0;
        for (const HeldMessage& h : held)
            n += h.recipient == recipient;
        return n;
    }

private:
    void Deliver(const HeldMessage& h)
    {
        ServerSession* to = server.SessionOf(h.recipient);
        if (!to) {
            // A scripted user is online without a connection: nothing is held for him.
            if (server.FindUser(h.recipient) < 0)
                held.append(h);
            return;
        }
        QByteArray body;
        AppendByte(body, h.flags);
        AppendStringW8(body, h.sender);
        AppendDouble(body, h.time);
        body += h.rest;
        to->Send(31, body);
        if (wantsReceipt(h.flags))
            unconfirmed.append(h);
    }

    TestServer& server;
    QList<HeldMessage> held;         // oldest first
    QList<HeldMessage> unconfirmed;  // delivered, waiting for the receipt
    QList<HeldMessage> askedAgain;   // asked for with code 60 sub 2, not sent again yet
};

MessageRouting* routingOf(const TestServer& server)
{
    for (QObject* child : server.children())
        if (auto* r = dynamic_cast<MessageRouting*>(child))
            return r;
    return nullptr;
}

void personalMessage(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray packet = data.GetRest();
    Incoming m;
    if (!readMessage(data, m))
        return;
    if (MessageRouting* r = routingOf(server))
        r->Receive(session, packet, m);
}

void personalMessageReceipt(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString sender = data.ReadStringW8();
    if (MessageRouting* r = routingOf(server); r && !sender.isEmpty())
        r->Receipt(session, sender);
}

}  // namespace

void RegisterMessagesServerHandlers(TestServer& server)
{
    if (routingOf(server))
        return;
    auto* routing = new MessageRouting(server);
    server.LoginHooks.push_back([routing](ServerSession& s) { routing->LoggedIn(s); });
    server.LogoutHooks.push_back([routing](const QString& login) { routing->LoggedOut(login); });
    server.Register(242, personalMessage);
    server.Register(206, personalMessageReceipt);
}

int HeldPersonalMessages(const TestServer& server, const QString& recipient)
{
    const MessageRouting* r = routingOf(server);
    return r ? r->HeldCount(recipient) : 0;
}
