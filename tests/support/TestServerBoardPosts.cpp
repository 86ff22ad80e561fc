// Board posts through the test server, as a chat server keeps them:
//
// - 208 sub 12 and 13 ask for a page of a post: code 80 sub 2 with the comments of that page,
//   the poll as that user sees it (counts only after his vote when the poll hides them), the
//   pictures' thumbnails and the file list; an unknown post is refused with code 80 sub 100;
// - 208 sub 20 asks for a full picture of the post: code 80 sub 10;
// - 207 sub 20 to 23 add and edit posts and comments (pictures, removed pictures and files as the
//   editor sends them; a file must be in the server's file store), 207 sub 30 is a vote, answered
//   with the post's page again.
#include "tests/support/TestServerBoardPosts.h"

#include "tests/support/TestPictures.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoard.h"


#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QColor>
#include <QCryptographicHash>

#include <cmath>

namespace {

constexpr int kMaxPictures = 3;
constexpr int kMaxFiles = 10;

QString readText(hvDataGet& d, bool compressed)
{
    const QByteArray raw = d.ReadStringA16();
    return BinToStringW(compressed ? DecompressString(raw) : raw);
}

void sendRefusal(ServerSession& session)
{
    session.Send(80, QByteArray(1, char(100)));
}

// The time of a change as the server stamps it: now, or a millisecond after the newest post or
// comment it holds when two changes fall within one tick of the clock (or a test stored a later
// one), so that a change is always the newest thing on the board.
double boardNow(const BoardPostsStore& store)
{
    double newest = 0;
    for (const auto& [id, stored] : store.Posts) {
        newest = qMax(newest, stored.post.time);
        for (const boardbytes::Comment& c : stored.post.comments)
            newest = qMax(newest, c.time);
    }
    return qMax(TestServer::Now(), newest + 1.0 / 86400000);
}

void sendPage(TestServer& server, ServerSession& session, qint32 postId, int first, int count)
{
    BoardPostsStore& store = BoardPostsOf(server);
    const auto it = store.Posts.find(postId);
    // A post of a section the user may not read is refused as the section is.
    const ServerBoardSection* section = it == store.Posts.end() ? nullptr : BoardOf(server).Section(it->second.post.sectionId);
    if (it == store.Posts.end() || (section && !section->MayRead(session.Login))) {
        sendRefusal(session);
        return;
    }
    session.Send(80, QByteArray(1, char(2)) + store.PageOf(postId, first, count, session.Login));
}

// Reads the picture list of a change: id, thumbnail and picture; the id must be the picture's MD5.
bool readPictures(hvDataGet& d, BoardPostsStore& store, QList<boardbytes::Picture>& out)
{
    const int n = d.ReadByte();
    for (int i = 0; i < n; ++i) {
        const QByteArray id = d.ReadStringA8();
        const QByteArray thumbnail = d.ReadStringA24();
        const QByteArray picture = d.ReadStringA24();
        if (id.size() != 16 || QCryptographicHash::hash(picture, QCryptographicHash::Md5) != id)
            return false;
        store.FullPictures.insert(id, picture);
        out.append({id, thumbnail});
    }
    return true;
}

void readRemoved(hvDataGet& d, QList<boardbytes::Picture>& pictures)
{
    const int n = d.ReadByte();
    for (int i = 0; i < n; ++i) {
        const QByteArray id = d.ReadStringA8();
        pictures.removeIf([&id](const boardbytes::Picture& p) { return p.id == id; });
    }
}

bool readFiles(hvDataGet& d, TestServer& server, QList<boardbytes::File>& files)
{
    files.clear();
    const int n = d.ReadByte();
    for (int i = 0; i < n; ++i) {
        boardbytes::File f;
        f.id = d.ReadStringA8();
        f.name = d.ReadStringW16();
        f.size = d.ReadInt();
        // A post names only files the store holds whole.
        if (!server.Files.contains(f.id) || server.Files.value(f.id).size() != f.size)
            return false;
        files.append(f);
    }
    return n <= kMaxFiles;
}

bool readPostBody(hvDataGet& d, TestServer& server, BoardPostsStore& store, boardbytes::Post& p, bool editing)
{
    const int flags = d.ReadByte();
    p.flags = flags & ~0x40;
    p.expiry = d.ReadDouble();
    p.title = d.ReadStringW8();
    p.body = readText(d, flags & 0x40);
    if (flags & 0x04) {
        const QString question = d.ReadStringW8();
        const int n = d.ReadByte();
        const int most = d.ReadByte();
        QList<boardbytes::Answer> answers;
        for (int i = 0; i < n; ++i)
            answers.append({d.ReadStringW8(), 0, {}});
        // An edit keeps the votes of a poll that already had them.
        if (!editing || p.answers.size() != answers.size()) {
            p.answers = answers;
        } else {
            for (int i = 0; i < answers.size(); ++i)
                p.answers[i].text = answers[i].text;
        }
        p.question = question;
        p.mostChoices = most;
    } else {
        p.answers.clear();
        p.question.clear();
    }
    if (editing)
        readRemoved(d, p.pictures);
    if (!readPictures(d, store, p.pictures) || p.pictures.size() > kMaxPictures)
        return false;
    if (flags & 0x80) {
        if (!readFiles(d, server, p.files))
            return false;
    } else {
        p.files.clear();
    }
    return true;
}

void newPost(TestServer& server, ServerSession& session, hvDataGet& d)
{
    BoardPostsStore& store = BoardPostsOf(server);
    store.Changes.append(QByteArray(1, char(20)) + d.GetRest());
    boardbytes::Post p;
    p.sectionId = d.ReadInt();
    if (const ServerBoardSection* section = BoardOf(server).Section(p.sectionId))
        p.section = section->Name;
    p.postId = store.NextPostId++;
    p.author = session.Login;
    p.time = boardNow(store);
    if (!readPostBody(d, server, store, p, false))
        return;
    store.Posts[p.postId].post = p;
}

void editPost(TestServer& server, ServerSession& session, hvDataGet& d)
{
    BoardPostsStore& store = BoardPostsOf(server);
    store.Changes.append(QByteArray(1, char(22)) + d.GetRest());
    const auto it = store.Posts.find(d.ReadInt());
    if (it == store.Posts.end())
        return;
    boardbytes::Post p = it->second.post;
    if (!readPostBody(d, server, store, p, true))
        return;
    p.editor = session.Login;
    p.editTime = p.time + 1;
    it->second.post = p;
}

boardbytes::Comment* findComment(BoardPostsStore& store, qint32 id)
{
    for (auto& [postId, stored] : store.Posts) {
        for (boardbytes::Comment& c : stored.post.comments) {
            if (c.id == id)
                return &c;
        }
    }
    return nullptr;
}

void newComment(TestServer& server, ServerSession& session, hvDataGet& d)
{
    BoardPostsStore& store = BoardPostsOf(server);
    store.Changes.append(QByteArray(1, char(21)) + d.GetRest());
    const auto it = store.Posts.find(d.ReadInt());
    if (it == store.Posts.end() || it->second.post.flags & 0x02)
        return;
    boardbytes::Comment c;
    c.id = store.NextCommentId++;
    c.author = session.Login;
    c.time = boardNow(store);
    c.body = readText(d, d.ReadByte() & 0x01);
    if (!readPictures(d, store, c.pictures) || c.pictures.size() > 1)
        return;
    it->second.post.comments.append(c);
}

void editComment(TestServer& server, ServerSession& session, hvDataGet& d)
{
    BoardPostsStore& store = BoardPostsOf(server);
    store.Changes.append(QByteArray(1, char(23)) + d.GetRest());
    boardbytes::Comment* c = findComment(store, d.ReadInt());
    if (!c)
        return;
    boardbytes::Comment edited = *c;
    edited.body = readText(d, d.ReadByte() & 0x01);
    readRemoved(d, edited.pictures);
    if (!readPictures(d, store, edited.pictures) || edited.pictures.size() > 1)
        return;
    edited.editor = session.Login;
    edited.editTime = edited.time + 1;
    *c = edited;
}

void vote(TestServer& server, ServerSession& session, hvDataGet& d)
{
    BoardPostsStore& store = BoardPostsOf(server);
    store.Changes.append(QByteArray(1, char(30)) + d.GetRest());
    const int first = d.ReadWord();
    const int count = d.ReadWord();
    d.ReadByte();  // mode
    const qint32 postId = d.ReadInt();
    const int n = d.ReadByte();
    const auto it = store.Posts.find(postId);
    if (it == store.Posts.end()) {
        sendRefusal(session);
        return;
    }
    boardbytes::Post& p = it->second.post;
    QList<int> ticked;
    for (int i = 0; i < n; ++i)
        ticked.append(d.ReadByte());
    const bool valid = (p.flags & 0x04) && n >= 1 && n <= p.mostChoices &&
                       std::all_of(ticked.begin(), ticked.end(), [&p](int a) { return a < p.answers.size(); });
    if (valid && !it->second.votes.contains(session.Login)) {
        it->second.votes.insert(session.Login, ticked);
        for (int a : ticked) {
            ++p.answers[a].votes;
            p.answers[a].voters.append({session.Login});
        }
    }
    sendPage(server, session, postId, first, count);
}

void postPage(TestServer& server, ServerSession& session, hvDataGet& d)
{
    const qint32 postId = d.ReadInt();
    const int first = d.ReadWord();
    const int count = d.ReadWord();
    sendPage(server, session, postId, first, count);
}

void fullPicture(TestServer& server, ServerSession& session, hvDataGet& d)
{
    BoardPostsStore& store = BoardPostsOf(server);
    d.ReadInt();  // the post shown
    const QByteArray id = d.ReadStringA8();
    if (!store.FullPictures.contains(id)) {
        sendRefusal(session);
        return;
    }
    QByteArray p;
    AppendByte(p, 10);
    AppendStringA8(p, id);
    AppendStringA24(p, store.FullPictures.value(id));
    session.Send(80, p);
}

}  // namespace

QByteArray BoardPostsStore::PageOf(qint32 postId, int first, int count, const QString& login) const
{
    const auto it = Posts.find(postId);
    if (it == Posts.end())
        return {};
    boardbytes::Post page = it->second.post;
    page.commentTotal = int(page.comments.size());
    page.firstComment = qBound(0, first, int(page.comments.size()));
    page.comments = page.comments.mid(page.firstComment, qMax(0, count));
    page.voted = it->second.votes.contains(login);
    return boardbytes::Write(page);
}

BoardPostsStore& BoardPostsOf(TestServer& server)
{
    // Found by name: the store is a plain QObject subclass, which a typed search cannot tell apart.
    static const QString name = QStringLiteral("boardPostsStore");
    if (auto* found = server.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return *static_cast<BoardPostsStore*>(found);
    auto* store = new BoardPostsStore(&server);
    store->setObjectName(name);
    return *store;
}

void AddSampleBoardPosts(TestServer& server)
{
    BoardPostsStore& store = BoardPostsOf(server);
    const ServerBoard& board = BoardOf(server);
    // Times lie in the two weeks before the server's start, so that what a user writes later is
    // the newest thing on the board and is dated now; each author writes from an address of his
    // own. The authors are none of the names the README has its users log in with.
    const double start = std::floor(TestServer::Now()) - 14;
    auto address = [](int host) { return QByteArray("\x7F\x00\x00", 3) + char(host); };
    auto add = [&](qint32 id, qint32 section, int flags, double time, const QString& title, const QString& author,
                   int host) -> boardbytes::Post& {
        boardbytes::Post p;
        p.sectionId = section;
        p.section = board.Section(section) ? board.Section(section)->Name : QString();
        p.postId = id;
        p.flags = flags;
        p.time = time;
        p.title = title;
        p.author = author;
        p.address = address(host);
        p.body = QStringLiteral("The text of \"%1\".").arg(title);
        store.Posts[id].post = p;
        return store.Posts[id].post;
    };
    auto comment = [&](boardbytes::Post& p, qint32 id, double time, const QString& author, int host, const QString& body) {
        boardbytes::Comment c;
        c.id = id;
        c.time = time;
        c.author = author;
        c.address = address(host);
        c.body = body;
        p.comments.append(c);
    };

    // News: the post to try everything on (a poll, two pictures, a file and twelve comments), and
    // two plain ones, the first of them important.
    boardbytes::Post& welcome = add(1, 1, 0x04 | 0x08 | 0x80, start + 0.5, QStringLiteral("Welcome to the board"),
                                    QStringLiteral("admin"), 1);
    welcome.body = QStringLiteral("Vote below, open the pictures, and leave a comment.");
    welcome.question = QStringLiteral("Which day suits the meeting?");
    welcome.mostChoices = 1;
    welcome.answers = {{QStringLiteral("Monday"), 2, {{QStringLiteral("gus")}, {QStringLiteral("ida")}}},
                       {QStringLiteral("Wednesday"), 1, {{QStringLiteral("dan")}}},
                       {QStringLiteral("Friday"), 0, {}}};
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 140, 200)};
    for (const QColor& colour : colours) {
        const QByteArray full = testpeer::SolidJpeg(400, 300, colour);
        const QByteArray id = QCryptographicHash::hash(full, QCryptographicHash::Md5);
        store.FullPictures.insert(id, full);
        welcome.pictures.append({id, testpeer::SolidJpeg(100, 75, colour)});
    }
    const QByteArray notes = "Meeting notes\n";
    const QByteArray fileId = QCryptographicHash::hash(notes, QCryptographicHash::Md5);
    server.Files.insert(fileId, notes);
    welcome.files = {{fileId, QStringLiteral("notes.txt"), qint32(notes.size())}};
    for (int i = 0; i < 12; ++i)
        comment(welcome, 500 + i, welcome.time + 0.01 * (i + 1), i % 2 ? QStringLiteral("gus") : QStringLiteral("ida"),
                i % 2 ? 5 : 6, QStringLiteral("Comment number %1.").arg(i + 1));
    add(101, 1, 0x01, start + 10.25, QStringLiteral("Server rules"), QStringLiteral("admin"), 1);
    add(102, 1, 0x00, start + 11.5, QStringLiteral("Maintenance on Friday"), QStringLiteral("admin"), 1);

    // Talk: a post with a poll and a post with two comments.
    boardbytes::Post& poll = add(201, 2, 0x04 | 0x08, start + 12.75, QStringLiteral("Which day suits you?"), QStringLiteral("dora"), 2);
    poll.question = QStringLiteral("Which day suits you?");
    poll.answers = {{QStringLiteral("Thursday"), 0, {}}, {QStringLiteral("Friday"), 1, {{QStringLiteral("emil")}}}};
    store.Posts[201].votes.insert(QStringLiteral("emil"), {1});
    comment(poll, 1, start + 12.8, QStringLiteral("emil"), 3, QStringLiteral("Friday."));
    boardbytes::Post& hello = add(202, 2, 0x00, start + 13.5, QStringLiteral("Hello everyone"), QStringLiteral("emil"), 3);
    comment(hello, 2, start + 13.6, QStringLiteral("dora"), 2, QStringLiteral("Hi!"));
    comment(hello, 3, start + 13.7, QStringLiteral("carl"), 4, QStringLiteral("Welcome."));
}

void RegisterBoardPostsServerHandlers(TestServer& server)
{
    server.Register(208, 12, postPage);
    server.Register(208, 13, postPage);
    server.Register(208, 20, fullPicture);
    server.Register(207, 20, newPost);
    server.Register(207, 21, newComment);
    server.Register(207, 22, editPost);
    server.Register(207, 23, editComment);
    server.Register(207, 30, vote);
}
