// The bulletin board of the test server. Packet 208 asks for the section list (sub 10) or the
// post list of one section (sub 11); the server answers with code 80 sub 0 or sub 1, and with
// sub 100 (refusal) for a section it does not let the user read or does not know.
#include "tests/support/TestServerBoard.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestServer.h"

#include <QObject>

namespace {

class BoardHolder : public QObject {
public:
    explicit BoardHolder(TestServer& s) : QObject(&s), board(ServerBoard::Sample()) {}
    ServerBoard board;
};

BoardHolder* holderOf(TestServer& server)
{
    for (QObject* child : server.children())
        if (auto* h = dynamic_cast<BoardHolder*>(child))
            return h;
    return nullptr;
}

QByteArray address(int last)
{
    return QByteArray("\x7F\x00\x00", 3) + char(last);
}

void sendReply(ServerSession& session, int sub, const QByteArray& body)
{
    session.Send(80, ByteToBin(sub) + body);
}

void sectionList(TestServer& server, ServerSession& session, hvDataGet&)
{
    sendReply(session, 0, BoardOf(server).SectionListBody());
}

void sectionPosts(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const ServerBoard& board = BoardOf(server);
    const ServerBoardSection* section = board.Section(data.ReadInt());
    if (!section || section->Refused) {
        sendReply(session, 100, QByteArray());
        return;
    }
    sendReply(session, 1, board.PostListBody(*section));
}

}  // namespace

const ServerBoardSection* ServerBoard::Section(qint32 id) const
{
    for (const ServerBoardSection& s : Sections)
        if (s.Id == id)
            return &s;
    return nullptr;
}

const ServerBoardPost* ServerBoard::Post(qint32 id) const
{
    for (const ServerBoardPost& p : Posts)
        if (p.Id == id)
            return &p;
    return nullptr;
}

QByteArray ServerBoard::SectionListBody() const
{
    QByteArray body;
    AppendByte(body, qMin<qsizetype>(Sections.size(), 255));
    for (size_t i = 0; i < Sections.size() && i < 255; ++i) {
        const ServerBoardSection& s = Sections[i];
        AppendInt(body, s.Id);
        AppendByte(body, 0);
        AppendStringW8(body, s.Name);
        AppendStringW16(body, s.Description);
        // The newest post and the newest comment of the section, each with its writer.
        const ServerBoardPost* newestPost = nullptr;
        const ServerBoardComment* newestComment = nullptr;
        for (const ServerBoardPost& p : Posts) {
            if (p.SectionId != s.Id)
                continue;
            if (!newestPost || p.Time > newestPost->Time)
                newestPost = &p;
            for (const ServerBoardComment& c : p.Comments)
                if (!newestComment || c.Time > newestComment->Time)
                    newestComment = &c;
        }
        AppendDouble(body, newestPost ? newestPost->Time : 0.0);
        if (newestPost) {
            AppendStringW8(body, newestPost->Author);
            AppendStringA8(body, newestPost->AuthorAddress);
        }
        AppendDouble(body, newestComment ? newestComment->Time : 0.0);
        if (newestComment) {
            AppendStringW8(body, newestComment->Author);
            AppendStringA8(body, newestComment->AuthorAddress);
        }
    }
    return body;
}

QByteArray ServerBoard::PostListBody(const ServerBoardSection& section) const
{
    QByteArray posts;
    int count = 0;
    for (const ServerBoardPost& p : Posts) {
        if (p.SectionId != section.Id || count == 0xFFFF)
            continue;
        ++count;
        AppendInt(posts, p.Id);
        AppendByte(posts, p.Flags);
        AppendDouble(posts, p.Time);
        AppendStringW8(posts, p.Title);
        AppendStringW8(posts, p.Author);
        AppendStringA8(posts, p.AuthorAddress);
        AppendWord(posts, qMin<qsizetype>(p.Comments.size(), 0xFFFF));
        if (!p.Comments.empty()) {
            const ServerBoardComment* newest = &p.Comments.front();
            for (const ServerBoardComment& c : p.Comments)
                if (c.Time > newest->Time)
                    newest = &c;
            AppendDouble(posts, newest->Time);
            AppendStringW8(posts, newest->Author);
            AppendStringA8(posts, newest->AuthorAddress);
        }
    }
    QByteArray body;
    AppendInt(body, section.Id);
    AppendStringW8(body, section.Name);
    AppendByte(body, section.PostingClosed ? 1 : 0);
    AppendWord(body, count);
    return body + posts;
}

ServerBoard ServerBoard::Sample()
{
    ServerBoard b;
    b.Sections.push_back({1, QStringLiteral("News"), QStringLiteral("What is new on the server.\nRead it first."), true});
    b.Sections.push_back({2, QStringLiteral("Talk"), QStringLiteral("Anything else."), false});
    b.Sections.push_back({3, QStringLiteral("Empty"), QString(), false});
    b.Sections.push_back({4, QStringLiteral("Staff"), QStringLiteral("Moderators only."), false, true});
    // Times are date-times of December 2026.
    auto post = [&b](qint32 id, qint32 section, quint8 flags, double time, const QString& title, const QString& author,
                     int host) {
        ServerBoardPost p;
        p.Id = id;
        p.SectionId = section;
        p.Flags = flags;
        p.Time = time;
        p.Title = title;
        p.Author = author;
        p.AuthorAddress = address(host);
        p.Text = QStringLiteral("The text of \"%1\".").arg(title);
        b.Posts.push_back(p);
        return &b.Posts.back();
    };
    post(101, 1, 0x01, 46370.25, QStringLiteral("Server rules"), QStringLiteral("admin"), 1);
    post(102, 1, 0x00, 46371.5, QStringLiteral("Maintenance on Friday"), QStringLiteral("admin"), 1);
    ServerBoardPost* poll = post(201, 2, 0x04, 46372.75, QStringLiteral("Which day suits you?"), QStringLiteral("ann"), 2);
    poll->Comments.push_back({1, 46372.8, QStringLiteral("ben"), address(3), QStringLiteral("Friday.")});
    ServerBoardPost* hello = post(202, 2, 0x00, 46373.5, QStringLiteral("Hello everyone"), QStringLiteral("ben"), 3);
    hello->Comments.push_back({2, 46373.6, QStringLiteral("ann"), address(2), QStringLiteral("Hi!")});
    hello->Comments.push_back({3, 46373.7, QStringLiteral("carl"), address(4), QStringLiteral("Welcome.")});
    return b;
}

ServerBoard& BoardOf(TestServer& server)
{
    BoardHolder* h = holderOf(server);
    if (!h)
        h = new BoardHolder(server);
    return h->board;
}

double NewestBoardPostTime(TestServer& server)
{
    double newest = 0;
    for (const ServerBoardPost& p : BoardOf(server).Posts)
        newest = qMax(newest, p.Time);
    return newest;
}

void RegisterBoardServerHandlers(TestServer& server)
{
    BoardOf(server);
    server.Register(208, 10, sectionList);
    server.Register(208, 11, sectionPosts);
}
