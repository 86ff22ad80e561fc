// A local chat server for trying the client by hand: the test peer with a few scripted users and
// channels. It answers the hello, greets, accepts any login, lists the users, joins the client to
// "main" and then to every channel it asks for, and lets the scripted users talk now and then.
//
//     build/bin/halvenor-test-peer [port]      (default port 7777)
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestPeer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

const QStringList kUsers{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")};

QByteArray Greeting()
{
    QByteArray p = WordToBin(592);
    AppendStringA16(p, CompressString(StringWToBin(QStringLiteral("Welcome to the local test server."))));
    return p;
}

QByteArray LoginAccepted()
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringA8(p, QByteArray());
    AppendStringW8(p, QString());
    p += QByteArray(20, '\0');
    return p;
}

// Code 12: the client is in `channel` with every listed user (positions in the user list).
QByteArray Join(const QString& channel, int mode, int userCount, const QString& greeting)
{
    QByteArray p;
    AppendByte(p, mode);
    AppendStringW8(p, channel);
    AppendByte(p, 1);
    AppendByte(p, 3);
    AppendStringW8(p, QStringLiteral("Topic of ") + channel);
    AppendStringW8(p, QStringLiteral("alice"));
    AppendDouble(p, 46000.5);
    QByteArray g;
    if (!greeting.isEmpty()) {
        AppendByte(g, 1);
        g += CompressString(StringWToBin(greeting));
    }
    AppendStringA16(p, g);
    QByteArray members;
    AppendWord(members, userCount);
    for (int i = 0; i < userCount; ++i)
        AppendWord(members, i);
    AppendStringA24(p, members);
    return p;
}

QByteArray ChannelText(const QString& author, const QString& channel, int number, const QString& text)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, author);
    AppendStringW8(p, channel);
    AppendWord(p, number);
    AppendStringA16(p, CompressString(StringWToBin(text)));
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUInt()) : 7777;
    TestPeer peer;
    if (!peer.Listen(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::printf("test server on 127.0.0.1:%u (set the client's server address to it)\n", unsigned(port));
    std::fflush(stdout);
    QStringList joined;
    QString login = QStringLiteral("guest");
    int number = 0;
    QTimer chatter;
    chatter.setInterval(7000);
    QObject::connect(&chatter, &QTimer::timeout, &app, [&] {
        if (joined.isEmpty())
            return;
        const QString& who = kUsers[number % kUsers.size()];
        peer.SendCommand(13, ChannelText(who, joined[number % joined.size()], number,
                                         QStringLiteral("Message %1 from [b]%2[/b] :)").arg(number).arg(who)));
        ++number;
    });
    peer.OnFrame = [&](const PeerFrame& frame) {
        if (frame.type != 0xD6)
            return;
        hvDataGet data;
        data.SetData(frame.payload);
        switch (frame.command) {
        case 244:
            joined.clear();
            peer.SendCommand(9, Greeting());
            break;
        case 224: {
            data.ReadWord();
            data.ReadByte();
            data.ReadStringA8();
            login = data.ReadStringW8();
            if (login.isEmpty())
                login = QStringLiteral("guest");
            peer.SendCommand(26, LoginAccepted());
            QStringList users = kUsers;
            users.prepend(login);
            peer.SendCommand(17, UserList(users));
            peer.SendCommand(12, Join(QStringLiteral("main"), 3, int(users.size()),
                                      QStringLiteral("Welcome to [b]main[/b]. Try [url=https://example.org]a link[/url].")));
            joined << QStringLiteral("main");
            // The login is complete: the session begins and the input opens.
            peer.SendCommand(33, QByteArray());
            chatter.start();
            break;
        }
        case 248: {
            // A channel message goes back to everyone in the channel, the writer included.
            QByteArray relay;
            AppendByte(relay, data.ReadByte());
            AppendStringW8(relay, login);
            AppendStringW8(relay, data.ReadStringW8());
            AppendWord(relay, number++ & 0xFFFF);
            peer.SendCommand(13, relay + data.GetRest());
            break;
        }
        case 246: {
            // A private message is echoed to the writer, as the server does for the partner.
            QByteArray echo;
            AppendByte(echo, data.ReadByte());
            AppendStringW8(echo, data.ReadStringW8());
            AppendStringW8(echo, login);
            peer.SendCommand(14, echo + data.GetRest());
            break;
        }
        case 250: {
            data.ReadByte();
            const QString channel = data.ReadStringW8();
            peer.SendCommand(12, Join(channel, 0, 1 + int(kUsers.size()), QString()));
            if (!joined.contains(channel))
                joined << channel;
            break;
        }
        case 249:
            joined.removeAll(data.ReadStringW8());
            break;
        default: break;
        }
        std::printf("client sent %d (%d bytes)\n", frame.command, int(frame.payload.size()));
        std::fflush(stdout);
    };
    return app.exec();
}
