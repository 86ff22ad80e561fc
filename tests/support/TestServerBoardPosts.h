#pragma once
// The test server's board posts, the one store of every section's posts: a post with its poll,
// pictures, comments and files is served page by page (code 80 sub 2), full pictures on request
// (code 80 sub 10), and new and edited posts and comments and votes (packet 207) change what is
// stored. The sections list what this store holds (TestServerBoard.h).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>

#include "tests/support/BoardPostBytes.h"

class TestServer;

struct BoardStoredPost {
    boardbytes::Post post;                      // every comment, whatever page is asked for
    QHash<QString, QList<int>> votes;           // login -> the answers he ticked
};

// Lives as a child of the server, found with BoardPostsOf.
class BoardPostsStore : public QObject {
public:
    explicit BoardPostsStore(QObject* parent) : QObject(parent) {}
    std::map<qint32, BoardStoredPost> Posts;    // by post id
    QHash<QByteArray, QByteArray> FullPictures; // picture id -> full-size JPEG
    qint32 NextPostId = 100;
    qint32 NextCommentId = 1000;
    // Every 207 payload received, in order (after the command byte).
    QList<QByteArray> Changes;

    // The code 80 sub 2 body (after the sub-code) of one page of the post, as that user sees it.
    QByteArray PageOf(qint32 postId, int first, int count, const QString& login) const;
};

BoardPostsStore& BoardPostsOf(TestServer& server);
// The posts of the sample sections, to try by hand: in "News" post 1 with a poll, two pictures,
// a file and twelve comments, and two plain posts; in "Talk" a post with a poll and a post with
// comments.
void AddSampleBoardPosts(TestServer& server);
