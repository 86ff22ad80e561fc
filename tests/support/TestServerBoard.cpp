// The bulletin board of the test server. Packet 208 asks for the section list (sub 10) or the
// post list of one section (sub 11); the server answers with code 80 sub 0 or sub 1, and with
// sub 100 (refusal) for a section it does not let the user read or does not know. Both lists are
// made from the one post store that also serves the posts' pages.
#include "tests/support/TestServerBoard.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoardPosts.h"

#include <QObject>

#include <algorithm>

namespace {

// Keeps one server's board alive as a child object of that server: Qt deletes the holder, and the
// board with it, when the server goes. BoardOf makes it and holderOf finds it again, so the server
// class needs no member for the board.
class BoardHolder : public QObject {
public:
    explicit BoardHolder(TestServer& s) : QObject(&s), board(ServerBoard::Sample()) {}
    ServerBoard board;
};

// Walks the server's direct children and tests each with dynamic_cast, since the holder declares
// no Q_OBJECT and findChild could not tell its type apart. Null means that BoardOf has not made
// the board yet.
BoardHolder* holderOf(TestServer& server)
{
    for (QObject* child : server.children())
        if (auto* h = dynamic_cast<BoardHolder*>(child))
            return h;
    return nullptr;
}

// Puts the sub-kind byte in front of the body, so the functions that build bodies leave it out.
void sendReply(ServerSession& session, int sub, const QByteArray& body)
{
    session.Send(80, ByteToBin(sub) + body);
}

// Reads nothing from the request: the list is the same for every user, and reading rights are
// checked only when a section's posts are asked for.
void sectionList(TestServer& server, ServerSession& session, hvDataGet&)
{
    sendReply(session, 0, BoardSectionListBody(server));
}

void sectionPosts(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const ServerBoardSection* section = BoardOf(server).Section(data.ReadInt());
    // The null test must come first, as MayRead is called through the pointer. An unknown id and a
    // closed section get the same empty refusal.
    if (!section || !section->MayRead(session.Login)) {
        sendReply(session, 100, QByteArray());
        return;
    }
    sendReply(session, 1, BoardPostListBody(server, *section, session.Login));
}

// The newest comment of a post, or null.
const boardbytes::Comment* newestComment(const boardbytes::Post& p)
{
    const boardbytes::Comment* newest = nullptr;
    // The comparison is strict, so of two comments with equal times the one stored first wins.
    for (const boardbytes::Comment& c : p.comments)
        if (!newest || c.time > newest->time)
            newest = &c;
    return newest;
}

}  // namespace

// The pointer leads into the Sections vector: it must not be kept across ReplaceBoardSections,
// which clears and refills that vector.
const ServerBoardSection* ServerBoard::Section(qint32 id) const
{
    for (const ServerBoardSection& s : Sections)
        if (s.Id == id)
            return &s;
    return nullptr;
}

QByteArray BoardSectionListBody(TestServer& server)
{
    const ServerBoard& board = BoardOf(server);
    const BoardPostsStore& store = BoardPostsOf(server);
    QByteArray body;
    // The count is one byte, so it is capped at 255 and the loop below stops at the same number;
    // the two limits must change together.
    AppendByte(body, qMin<qsizetype>(board.Sections.size(), 255));
    for (size_t i = 0; i < board.Sections.size() && i < 255; ++i) {
        const ServerBoardSection& s = board.Sections[i];
        AppendInt(body, s.Id);
        AppendByte(body, 0);
        AppendStringW8(body, s.Name);
        AppendStringW16(body, s.Description);
        // The newest post and the newest comment of the section, each with its writer.
        const boardbytes::Post* newestPost = nullptr;
        const boardbytes::Comment* newest = nullptr;
        // The whole store is gone through once for each section, as posts carry their section id
        // and sections hold no list of posts.
        for (const auto& [id, stored] : store.Posts) {
            const boardbytes::Post& p = stored.post;
            if (p.sectionId != s.Id)
                continue;
            if (!newestPost || p.time > newestPost->time)
                newestPost = &p;
            const boardbytes::Comment* c = newestComment(p);
            if (c && (!newest || c->time > newest->time))
                newest = c;
        }
        // The time is written in any case, 0 when the section has no post; writer and address
        // follow only when there is one. The newest comment below follows the same pattern.
        AppendDouble(body, newestPost ? newestPost->time : 0.0);
        if (newestPost) {
            AppendStringW8(body, newestPost->author);
            AppendStringA8(body, newestPost->address);
        }
        AppendDouble(body, newest ? newest->time : 0.0);
        if (newest) {
            AppendStringW8(body, newest->author);
            AppendStringA8(body, newest->address);
        }
    }
    return body;
}

QByteArray BoardPostListBody(TestServer& server, const ServerBoardSection& section, const QString& login)
{
    // The posts are gathered apart because their number, known only after the loop, goes before
    // them in the body.
    QByteArray posts;
    int count = 0;
    for (const auto& [id, stored] : BoardPostsOf(server).Posts) {
        const boardbytes::Post& p = stored.post;
        // Once 65535 posts are taken the rest are skipped, so the count still fits its word.
        if (p.sectionId != section.Id || count == 0xFFFF)
            continue;
        ++count;
        AppendInt(posts, p.postId);
        AppendByte(posts, p.flags);
        AppendDouble(posts, p.time);
        AppendStringW8(posts, p.title);
        AppendStringW8(posts, p.author);
        AppendStringA8(posts, p.address);
        // This number also tells the reader what comes next: with 0 comments the newest comment's
        // time, writer and address are all left out, unlike in the section list, where a zero time
        // is sent.
        AppendWord(posts, qMin<qsizetype>(p.comments.size(), 0xFFFF));
        if (const boardbytes::Comment* c = newestComment(p)) {
            AppendDouble(posts, c->time);
            AppendStringW8(posts, c->author);
            AppendStringA8(posts, c->address);
        }
    }
    QByteArray body;
    AppendInt(body, section.Id);
    AppendStringW8(body, section.Name);
    // 1 means that this user may not post. For "News" in the sample everybody gets 1: its flag is
    // 0x02 and its PostList is empty.
    AppendByte(body, section.MayPost(login) ? 0 : 1);
    AppendWord(body, count);
    return body + posts;
}

ServerBoard ServerBoard::Sample()
{
    ServerBoard b;
    // The three name lists stay empty, so an access bit set here shuts out every login.
    auto section = [&b](qint32 id, const QString& name, const QString& description, int access) {
        ServerBoardSection s;
        s.Id = id;
        s.Name = name;
        s.Description = description;
        s.AccessFlags = access;
        b.Sections.push_back(s);
    };
    section(1, QStringLiteral("News"), QStringLiteral("What is new on the server.\nRead it first."), 0x02);
    section(2, QStringLiteral("Talk"), QStringLiteral("Anything else."), 0);
    section(3, QStringLiteral("Empty"), QString(), 0);
    section(4, QStringLiteral("Staff"), QStringLiteral("Moderators only."), 0x01);
    return b;
}

// Here each id stands with its section's other fields, while ReplaceBoardSections expects all ids
// first; the two layouts are not interchangeable.
QByteArray BoardSectionsAdminBody(TestServer& server)
{
    const ServerBoard& board = BoardOf(server);
    auto names = [](QByteArray& body, const QStringList& list) {
        AppendWord(body, list.size());
        for (const QString& name : list)
            AppendStringW8(body, name);
    };
    QByteArray body;
    AppendByte(body, qMin<qsizetype>(board.Sections.size(), 255));
    for (size_t i = 0; i < board.Sections.size() && i < 255; ++i) {
        const ServerBoardSection& s = board.Sections[i];
        AppendInt(body, s.Id);
        AppendByte(body, int(i));
        AppendByte(body, s.AccessFlags);
        AppendStringW8(body, s.Name);
        AppendStringW16(body, s.Description);
        names(body, s.ReadList);
        names(body, s.PostList);
        names(body, s.CommentList);
    }
    return body;
}

// The fields must be read in exactly this order, as each read moves the packet on. A list of 0
// sections empties the board.
void ReplaceBoardSections(TestServer& server, hvDataGet& data)
{
    ServerBoard& board = BoardOf(server);
    const int n = data.ReadByte();
    // All ids come before the first section's fields, so they are kept and matched by index: with
    // NextSectionId at 10, the ids 0, 2, 0 become 10, 2, 11.
    std::vector<qint32> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(data.ReadInt());
    auto names = [&data] {
        QStringList list;
        const int count = data.ReadWord();
        // Stops when the packet runs out, so a count larger than the names sent does not keep the
        // loop going.
        for (int i = 0; i < count && data.Remaining() > 0; ++i)
            list << data.ReadStringW8();
        return list;
    };
    std::vector<std::pair<int, ServerBoardSection>> placed;
    for (int i = 0; i < n; ++i) {
        ServerBoardSection s;
        // A section the panel added (id 0) gets a new id; the others keep theirs.
        s.Id = ids[size_t(i)] != 0 ? ids[size_t(i)] : board.NextSectionId++;
        const int position = data.ReadByte();
        s.AccessFlags = data.ReadByte();
        s.Name = data.ReadStringW8();
        s.Description = data.ReadStringW16();
        s.ReadList = names();
        s.PostList = names();
        s.CommentList = names();
        // The position is kept beside the section only as the sort key: positions 2, 0, 1 put the
        // second section read first. Equal positions stay in packet order.
        placed.emplace_back(position, s);
    }
    // The board lists its sections in the panel's order; posts of a deleted section stay stored
    // and are listed nowhere.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    board.Sections.clear();
    for (auto& [position, section] : placed)
        board.Sections.push_back(section);
}

// Makes the sample board on the first call and returns that same board afterwards, so changes last
// as long as the server.
ServerBoard& BoardOf(TestServer& server)
{
    BoardHolder* h = holderOf(server);
    if (!h)
        h = new BoardHolder(server);
    return h->board;
}

// Looks at post times only: comments and edits do not count, while posts of deleted sections still
// do.
double NewestBoardPostTime(TestServer& server)
{
    double newest = 0;
    for (const auto& [id, stored] : BoardPostsOf(server).Posts)
        newest = qMax(newest, stored.post.time);
    return newest;
}

void RegisterBoardServerHandlers(TestServer& server)
{
    // Called for its effect alone: the board exists before the first request arrives.
    BoardOf(server);
    server.Register(208, 10, sectionList);
    server.Register(208, 11, sectionPosts);
}
