// One real client, started through the program's own entry with its own profile folder and run
// by a script, for the end-to-end test of two clients talking through the test server:
//
//     halvenor-e2e-client <server address> <own name> <partner's name> <profile folder>/
//                         <photo file> <picture file> [topic]
//
// It answers the first-start dialog and the login dialog the way a person types, publishes its
// profile with the photo, and then, step by step, waits for the partner, joins "lobby", writes
// there (with an emoticon and a picture), writes to the partner privately (text and picture),
// changes its state, sets the topic when it was given one, opens the partner's information with
// his photo, and ends once the partner said he is done. Each step that does not happen in time
// is printed ("step failed: ...") and the program ends with 1; otherwise with 0.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <array>
#include <cstdio>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/TfUserInfo.h"
#include "client/shell/TfFirstStart.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/mainform/ServerCommandTable.h"
#include "tests/support/TestPeer.h"
#include "tests/support/e2e/E2eScript.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/parts/ChatInput.h"

namespace {

struct Options {
    QString server, me, partner, profile, photo, picture, topic;
};
Options opt;
using namespace e2e;

// What the server sent, as far as the script waits for it: (code, author or name, detail).
struct Seen {
    int code;
    QString who;
    QString what;
};
QList<Seen> seen;
std::array<ServerCommandHandler, 256> ownHandlers{};

template <int Code>
void watch(hvLinks& client, hvDataGet& data)
{
    const QByteArray body = data.GetRest();
    hvDataGet d;
    d.SetData(body);
    Seen s{Code, QString(), QString()};
    switch (Code) {
    case 13: {
        const int kind = d.ReadByte();
        s.who = d.ReadStringW8();
        const QString channel = d.ReadStringW8();
        d.ReadWord();
        s.what = channel + QLatin1Char('/') + QString::number(kind);
        if (kind == 0)
            s.what += QLatin1Char('/') + BinToStringW(DecompressString(d.ReadStringA16()));
        break;
    }
    case 14: {
        const int kind = d.ReadByte();
        d.ReadStringW8();
        s.who = d.ReadStringW8();
        s.what = QString::number(kind);
        break;
    }
    case 30:
        d.ReadByte();
        s.who = d.ReadStringW8();
        s.what = d.ReadStringW8();
        break;
    case 49:
    case 76:
    case 78: s.who = d.ReadStringW8(); break;
    default: break;
    }
    seen.append(s);
    if (ServerCommandHandler own = ownHandlers[Code])
        own(client, data);
}

template <int Code>
void addWatch()
{
    ownHandlers[Code] = ReplaceServerCommandHandler(Code, &watch<Code>);
}

bool hasSeen(int code, const QString& who, const QString& what = QString())
{
    for (const Seen& s : seen)
        if (s.code == code && s.who == who && (what.isEmpty() || s.what.startsWith(what)))
            return true;
    return false;
}

void script()
{
    TfChatClient& c = *fChatClient;
    // The profile with its photo goes to the server as the profile editor sends it.
    QFile photo(opt.photo);
    if (photo.open(QIODevice::ReadOnly)) {
        Accounts.Photo = photo.readAll();
        Accounts.FullName = opt.me + QStringLiteral(" Example");
        Accounts.SendProfileInfo();
    }
    const QString lobby = QStringLiteral("lobby");
    const QString privateWindow = QStringLiteral("&") + opt.partner;
    auto partnerIndex = [] { return ChatUsers.FindByName(opt.partner); };
    step("the partner is online", [&] { return partnerIndex() >= 0; });

    c.chatLines().JoinChannel(lobby, true, false);
    step("both are in lobby", [&] {
        const int i = Channels.FindByName(lobby);
        if (i < 0 || partnerIndex() < 0)
            return false;
        for (quint16 m : Channels.Items[size_t(i)]->Members)
            if (m == partnerIndex())
                return true;
        return false;
    });

    c.chatLines().SendChatText(QStringLiteral("Hello lobby from %1 :)").arg(opt.me), lobby, false);
    step("own channel text came back", [&] { return hasSeen(13, opt.me, lobby + QStringLiteral("/0/Hello")); });
    c.chatInput().SendPicture(lobby, opt.picture);
    step("own channel picture came back", [&] { return c.chatInput().SentPicture().isEmpty() && hasSeen(13, opt.me, lobby + QStringLiteral("/3")); });

    c.chatLines().SendChatText(QStringLiteral("Just for you, %1 ;)").arg(opt.partner), privateWindow, false);
    step("own private text came back", [&] { return hasSeen(14, opt.me, QStringLiteral("0")); });
    c.chatInput().SendPicture(privateWindow, opt.picture);
    step("own private picture came back", [&] { return c.chatInput().SentPicture().isEmpty() && hasSeen(14, opt.me, QStringLiteral("3")); });

    c.contactsPart().SetState(QStringLiteral("Busy testing (%1)").arg(opt.me), true, true, true);
    step("own state confirmed", [&] { return hasSeen(49, opt.me) && Accounts.StateText.startsWith(QStringLiteral("Busy")); });
    if (!opt.topic.isEmpty())
        c.contactsPart().SendChannelTopic(opt.topic, lobby);

    QByteArray who;
    AppendU24(who, 1);
    AppendStringW8(who, opt.partner);
    AppendStringA8(who, QByteArray("\x7F\x00\x00\x01", 4));
    AppendStringW16(who, QString());
    c.contactsPart().QueueUserListCommand(15, who);
    step("the partner's information and photo are shown", [&] {
        return fUserInfo.Made() && fUserInfo->RequestedName == opt.partner && hasSeen(76, opt.partner) && hasSeen(78, opt.partner)
            && fUserInfo->PhotoImage != nullptr;
    });

    step("the partner's channel text arrived", [&] { return hasSeen(13, opt.partner, lobby + QStringLiteral("/0/Hello")); });
    step("the partner's channel picture arrived", [&] { return hasSeen(13, opt.partner, lobby + QStringLiteral("/2")); });
    step("the partner's private text arrived", [&] { return hasSeen(14, opt.partner, QStringLiteral("0")); });
    step("the partner's private picture arrived", [&] { return hasSeen(14, opt.partner, QStringLiteral("2")); });
    step("the partner's state arrived", [&] { return hasSeen(49, opt.partner); });
    step("a topic was set in lobby", [&] {
        for (const Seen& s : seen)
            if (s.code == 30 && s.what == lobby)
                return true;
        return false;
    });

    // Neither leaves before the other has seen everything.
    c.chatLines().SendChatText(QStringLiteral("done %1").arg(opt.me), lobby, false);
    step("the partner is done", [&] { return hasSeen(13, opt.partner, lobby + QStringLiteral("/0/done")); });
    // The partner's own "done" must reach the server before this client goes away.
    testpeer::PumpFor(300);
    if (exitCode == 0)
        std::printf("%s: all steps done\n", qPrintable(opt.me));
    std::fflush(stdout);
    quitProgram();
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 7) {
        std::fprintf(stderr, "usage: halvenor-e2e-client address name partner profile/ photo picture [topic]\n");
        return 2;
    }
    opt = {args[1], args[2], args[3], args[4], args[5], args[6], args.value(7)};
    e2e::server = opt.server;
    e2e::me = opt.me;
    addWatch<13>();
    addWatch<14>();
    addWatch<30>();
    addWatch<49>();
    addWatch<76>();
    addWatch<78>();
    return runScripted(opt.profile, startedAtMs, script, 150000);
}
