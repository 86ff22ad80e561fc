// A local chat server for trying the client by hand: the test server with three scripted users
// (alice, bob, carol) in the channel "main", who write a line now and then and answer private
// messages. Any login name that is not online already is accepted; two or three clients on one
// machine talk to each other through it, also in the conference of "main". It listens on
// 127.0.0.1 only.
//
//     build/bin/halvenor-test-peer [port] [--admin NAME]... [--banner]      (default port 7777)
//
// A name given with --admin (any number of them) gets every administrator right when it logs
// in, so the client's administration panel and the conference's tribune management can be tried;
// the server holds two log files for its server-logs page. With --banner every login gets a row of
// two banners (drawn pictures, the first linked to the board's welcome post), sent piece by piece
// the first time.
#include "tests/support/PeerSamples.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerAdmin.h"
#include "tests/support/TestServerBoardPosts.h"
#include "tests/support/TestServerConference.h"
#include "tests/support/TestServerSession.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {

// Two banners of a 40-pixel row: a 468 x 32 band of colour stripes linked to the board's welcome
// post, and a 120 x 32 checker beside it.
void AddSampleBanners(TestServer& server)
{
    auto png = [](int w, int h, bool checker) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, checker ? (((x / 8) + (y / 8)) % 2 ? 0xff2050c0u : 0xfff0f0f0u)
                                             : qRgb(40 + (x * 200) / w, 120, 220 - (x * 180) / w));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    SessionServerState& state = SessionStateOf(server);
    state.BannerRowHeight = 40;
    state.BannerPieceBytes = 1024;
    ServerBanner first;
    first.Key = QByteArray("halvenor-banner1");
    first.Picture = png(468, 32, false);
    first.Link = QStringLiteral("/bboard: 01000000");
    first.Left = 4;
    first.Top = 4;
    ServerBanner second;
    second.Key = QByteArray("halvenor-banner2");
    second.Picture = png(120, 32, true);
    second.Left = 480;
    second.Top = 4;
    state.Banners = {first, second};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quint16 port = 7777;
    TestServer server;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        bool number = false;
        const uint value = args[i].toUInt(&number);
        if (args[i] == QLatin1String("--admin") && i + 1 < args.size()) {
            server.AdminNames << args[++i];
        } else if (args[i] == QLatin1String("--banner")) {
            AddSampleBanners(server);
        } else if (number && value > 0 && value <= 65535) {
            port = quint16(value);
        } else {
            std::fprintf(stderr, "usage: halvenor-test-peer [port] [--admin NAME]... [--banner]\n");
            return 2;
        }
    }
    server.ChatterIntervalMs = 7000;
    // The emoticon pack ships beside the programs, this one included.
    server.PackPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("DefaultSmilies.hvpack"));
    server.AddScriptedUser(QStringLiteral("alice"), true);
    server.AddScriptedUser(QStringLiteral("bob"), false);
    server.AddScriptedUser(QStringLiteral("carol"), true);
    // The board, the conference of "main" and the server logs.
    peersamples::AddTo(server);
    if (!server.Listen(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::printf("test server on 127.0.0.1:%u (set the client's server address to it)\n", unsigned(port));
    if (!server.AdminNames.isEmpty())
        std::printf("administrators: %s\n", qPrintable(server.AdminNames.join(QStringLiteral(", "))));
    std::fflush(stdout);
    server.OnCommand = [](ServerSession& session, const ServerCommand& command) {
        // The activity reports come every two seconds from every client: not worth a line.
        if (command.command == 170 || command.command == 196)
            return;
        std::printf("%s sent %d (%d bytes)\n",
                    session.Login.isEmpty() ? "a new connection" : qPrintable(session.Login), command.command,
                    int(command.payload.size()));
        std::fflush(stdout);
    };
    return app.exec();
}
