#pragma once
// The test server's bulletin board (TestServerBoard.cpp): its sections, served to the board
// window's queries (packet 208) as the server's code 80 replies. The posts of every section live
// in one store (TestServerBoardPosts.h): what a section lists is what can be opened and read.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TestServer;
class hvDataGet;

struct ServerBoardSection {
    qint32 Id = 0;
    QString Name;
    QString Description;
    // The administration panel's access bits: 0x01 reading, 0x02 posting, 0x04 commenting limited
    // to the names of the matching list (an empty list keeps everybody out).
    int AccessFlags = 0;
    QStringList ReadList;
    QStringList PostList;
    QStringList CommentList;

    // A section a user may not read is refused (code 80 sub 100), with its posts.
    bool MayRead(const QString& login) const { return !(AccessFlags & 0x01) || ReadList.contains(login); }
    bool MayPost(const QString& login) const { return !(AccessFlags & 0x02) || PostList.contains(login); }
};

struct ServerBoard {
    std::vector<ServerBoardSection> Sections;   // in the order the section list shows them
    qint32 NextSectionId = 10;

    const ServerBoardSection* Section(qint32 id) const;
    // The sections every server starts with: "News" (posting closed), "Talk", "Empty" and
    // "Staff" (nobody may read it). Their posts come with AddSampleBoardPosts.
    static ServerBoard Sample();
};

// The board of one server; it starts as ServerBoard::Sample() when the server's handlers are made.
ServerBoard& BoardOf(TestServer& server);
// Code 80 sub 0 and sub 1 after the sub-kind byte, from the sections and the stored posts.
QByteArray BoardSectionListBody(TestServer& server);
QByteArray BoardPostListBody(TestServer& server, const ServerBoardSection& section, const QString& login);
// The administration panel's copy of the sections (code 42 sub 4 after the sub-kind byte), and
// the panel's whole new list (packet 209 sub 0 after the sub-kind byte) taken as the board's.
QByteArray BoardSectionsAdminBody(TestServer& server);
void ReplaceBoardSections(TestServer& server, hvDataGet& data);
// The time of the board's newest post (0 when it has none), as the login's acceptance carries it.
double NewestBoardPostTime(TestServer& server);
