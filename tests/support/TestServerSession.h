#pragma once
// What the test server adds to a session beyond the login: the banner row it announces after
// every login and serves piece by piece, and switching to another account while online
// (TestServerSession.cpp).
#include <QByteArray>
#include <QList>
#include <QString>

class TestServer;

// One banner of the row: a picture (kind 0 GIF, 1 JPEG, 2 BMP, 3 PNG) under a 16-byte key, an
// optional link, and its place inside the row.
struct ServerBanner {
    QByteArray Key;
    int Kind = 3;
    QByteArray Picture;
    QString Link;
    int Left = 0;
    int Top = 0;
};

struct SessionServerState {
    // Announced with code 58 after every login when the row height is above 0.
    int BannerRowHeight = 0;
    QList<ServerBanner> Banners;
    // The size of each banner piece (code 59) the server sends.
    int BannerPieceBytes = 4096;
    // Account switches answered (packet 223), by the new name.
    QStringList Switched;
};

SessionServerState& SessionStateOf(TestServer& server);
// Packets 215 (banner data) and 223 (switch account), and the banner row after each login.
void RegisterSessionServerHandlers(TestServer& server);
