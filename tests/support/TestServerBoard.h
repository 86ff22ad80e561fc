#pragma once
// The test server's bulletin board (TestServerBoard.cpp): a few sections with posts, served to
// the board window's queries (packet 208) as the server's code 80 replies.

#include <QByteArray>
#include <QString>

#include <vector>

class TestServer;

struct ServerBoardComment {
    qint32 Id = 0;
    double Time = 0;
    QString Author;
    QByteArray AuthorAddress;      // 4 bytes
    QString Text;
};

struct ServerBoardPost {
    qint32 Id = 0;
    qint32 SectionId = 0;
    quint8 Flags = 0;              // bit 0 important, bit 2 a poll (as the post list carries them)
    double Time = 0;
    QString Title;
    QString Author;
    QByteArray AuthorAddress;      // 4 bytes
    QString Text;
    std::vector<ServerBoardComment> Comments;
};

struct ServerBoardSection {
    qint32 Id = 0;
    QString Name;
    QString Description;
    bool PostingClosed = false;
    bool Refused = false;          // queries for it are answered with the refusal (code 80 sub 100)
};

struct ServerBoard {
    std::vector<ServerBoardSection> Sections;
    std::vector<ServerBoardPost> Posts;

    const ServerBoardSection* Section(qint32 id) const;
    const ServerBoardPost* Post(qint32 id) const;
    // Code 80 sub 0 and sub 1 after the sub-kind byte.
    QByteArray SectionListBody() const;
    QByteArray PostListBody(const ServerBoardSection& section) const;
    // The board every server starts with: three sections, one of them empty, with posts of
    // several authors, an important post and one with a poll, and comments.
    static ServerBoard Sample();
};

// The board of one server; it starts as ServerBoard::Sample() when the server's handlers are made.
ServerBoard& BoardOf(TestServer& server);
// The time of the board's newest post (0 when it has none), as the login's acceptance carries it.
double NewestBoardPostTime(TestServer& server);
