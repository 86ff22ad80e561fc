// The board's post answer read from exact bytes (every edge that moves later fields), the poll's
// bars and shares, and the board change packets byte for byte.
#include <gtest/gtest.h>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostPacket.h"
#include "tests/support/BoardPostBytes.h"

namespace {

// Each call starts a fresh reader at the first byte, so no read position carries over from one
// case to the next, and the decoded post comes back by value.
sBoardPost ReadPostBytes(const QByteArray& bytes)
{
    hvDataGet d;
    d.SetData(bytes);
    return ReadBoardPost(d);
}

// Spaces are stripped before decoding, so packet bytes can be grouped by field. Numbers are
// written low byte first: the group "1400" is 20.
QByteArray HexOfBoard(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The id is 16 copies of `c` and the picture data is `size` copies of the following letter.
// PicOf('a') has an id of sixteen 'a' and the data "bbb", so an id mixed up with its data shows at
// once.
boardbytes::Picture PicOf(char c, int size = 3) { return {QByteArray(16, c), QByteArray(size, char(c + 1))}; }

TEST(BoardPostRead, HeaderBodyPicturesCommentsAndFiles) {
    boardbytes::Post p;
    // 0x80 announces the file list, which makes HasAttachments true below. 0x04 is left out, so
    // HasPoll must stay false.
    p.flags = 0x80 | 0x01;
    p.editor = QStringLiteral("mod");
    p.editTime = 46001.25;
    // 70000 does not fit a 16-bit length. If two bytes were used, the size would come out as 70000
    // - 65536 = 4464 and every field after this thumbnail would shift.
    p.pictures = {PicOf('a'), PicOf('b', 70000)};
    // The address has zero bytes inside, so its length of 4 is given explicitly. Built from the
    // literal alone it would end after 0x0A.
    boardbytes::Comment c1{101, false, 46002, QStringLiteral("bob"), QByteArray("\x0A\x00\x00\x01", 4), 0, {},
                           QStringLiteral("first"), {PicOf('c')}};
    // The opposite of the first comment in its optional parts: packed text, an editor with an edit
    // time, no address and no pictures.
    boardbytes::Comment c2{102, true, 46003, QStringLiteral("cid"), QByteArray(), 46004, QStringLiteral("cid"),
                           QStringLiteral("second, packed"), {}};
    p.comments = {c1, c2};
    // The total counts the comments of the whole post, not those in this reply: two are sent,
    // starting at index 10, which makes them the last of 12.
    p.commentTotal = 12;
    p.firstComment = 10;
    p.files = {{QByteArray(16, 'f'), QStringLiteral("report.pdf"), 1234}};
    const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
    // Section, ids, times, author, title and body are not set above. These expectations therefore
    // rest on the defaults of boardbytes::Post and its writer, and change with them.
    EXPECT_EQ(post.SectionName, "News");
    EXPECT_EQ(post.SectionId, 1);
    EXPECT_EQ(post.PostId, 7);
    EXPECT_EQ(post.Flags, 0x81);
    EXPECT_DOUBLE_EQ(post.Time, 46000.5);
    EXPECT_DOUBLE_EQ(post.Expiry, 10);
    EXPECT_EQ(post.Author, "ann");
    EXPECT_EQ(post.AuthorAddress, QByteArray("\x7F\x00\x00\x01", 4));
    EXPECT_EQ(post.Editor, "mod");
    EXPECT_DOUBLE_EQ(post.EditTime, 46001.25);
    EXPECT_EQ(post.Title, "Title");
    EXPECT_EQ(post.Body, "Body");
    // Sizes are asserted, not just expected, before indexing, because a list that came out too
    // short would otherwise be read beyond its end.
    ASSERT_EQ(post.Pictures.size(), 2);
    EXPECT_EQ(post.Pictures[1].Id, QByteArray(16, 'b'));
    EXPECT_EQ(post.Pictures[1].Thumbnail.size(), 70000);
    EXPECT_EQ(post.CommentTotal, 12);
    EXPECT_EQ(post.FirstComment, 10);
    ASSERT_EQ(post.Comments.size(), 2);
    EXPECT_EQ(post.Comments[0].Id, 101);
    EXPECT_EQ(post.Comments[0].AuthorAddress, QByteArray("\x0A\x00\x00\x01", 4));
    ASSERT_EQ(post.Comments[0].Pictures.size(), 1);
    EXPECT_EQ(post.Comments[0].Pictures[0].Id, QByteArray(16, 'c'));
    EXPECT_EQ(post.Comments[1].Body, "second, packed");
    EXPECT_TRUE(post.Comments[1].AuthorAddress.isEmpty());
    EXPECT_EQ(post.Comments[1].Editor, "cid");
    ASSERT_TRUE(post.HasAttachments);
    ASSERT_EQ(post.Attachments.size(), 1);
    EXPECT_EQ(post.Attachments[0].Name, "report.pdf");
    EXPECT_EQ(post.Attachments[0].Size, 1234);
    EXPECT_FALSE(post.HasPoll);
}

// An empty name still takes part in the layout. If the reader skipped too many or too few bytes
// for it, the title, the comment body and the comment's picture would come out wrong, so these are
// what is checked.
TEST(BoardPostRead, EmptyAuthorAndEditorColumnsKeepLaterFieldsInStep) {
    boardbytes::Post p;
    p.author.clear();
    p.address.clear();
    p.title = QStringLiteral("No one");
    p.comments = {{5, false, 1, QString(), QByteArray(), 0, QString(), QStringLiteral("anon"), {PicOf('z')}}};
    const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
    EXPECT_TRUE(post.Author.isEmpty());
    EXPECT_TRUE(post.Editor.isEmpty());
    EXPECT_EQ(post.Title, "No one");
    ASSERT_EQ(post.Comments.size(), 1);
    EXPECT_EQ(post.Comments[0].Body, "anon");
    ASSERT_EQ(post.Comments[0].Pictures.size(), 1);
    EXPECT_EQ(post.Comments[0].Pictures[0].Id, QByteArray(16, 'z'));
}

TEST(BoardPostRead, PollWithHiddenResultsCarriesNoCountsForANonVoter) {
    boardbytes::Post p;
    // 0x04 says there is a poll, 0x20 hides its results until the reader has voted, and 0x08 shows
    // who voted. Hiding wins here: with no vote cast, neither counts nor voters are read.
    p.flags = 0x04 | 0x20 | 0x08;
    p.question = QStringLiteral("Tea?");
    p.mostChoices = 2;
    // The 4 and 9 must not reach the reader. The picture after the poll shows that the reader did
    // not look for count bytes either.
    p.answers = {{QStringLiteral("yes"), 4, {}}, {QStringLiteral("no"), 9, {}}};
    p.pictures = {PicOf('p')};
    const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
    ASSERT_TRUE(post.HasPoll);
    EXPECT_FALSE(post.Poll.Voted);
    EXPECT_EQ(post.Poll.Question, "Tea?");
    EXPECT_EQ(post.Poll.MostChoices, 2);
    ASSERT_EQ(post.Poll.Answers.size(), 2);
    EXPECT_FALSE(post.Poll.Answers[0].HasVotes);
    EXPECT_EQ(post.Poll.Answers[1].Text, "no");
    ASSERT_EQ(post.Pictures.size(), 1);
    EXPECT_EQ(post.Pictures[0].Id, QByteArray(16, 'p'));

    // The same poll read by one who voted carries the counts (and, with 0x08, the voters).
    p.voted = true;
    // The second answer has no votes, so no voter entry follows its count and the pictures come
    // next.
    p.answers = {{QStringLiteral("yes"), 1, {{QStringLiteral("ann")}}}, {QStringLiteral("no"), 0, {}}};
    const sBoardPost voted = ReadPostBytes(boardbytes::Write(p));
    ASSERT_EQ(voted.Poll.Answers.size(), 2);
    EXPECT_EQ(voted.Poll.Answers[0].Votes, 1u);
    ASSERT_EQ(voted.Poll.Answers[0].Voters.size(), 1);
    EXPECT_EQ(voted.Poll.Answers[0].Voters[0].Name, "ann");
    EXPECT_EQ(voted.Pictures[0].Id, QByteArray(16, 'p'));
}

// The vote count is an upper limit for the voter entries, and an empty name ends them early. A
// reader that went by the count alone would take the next answer's text for a name.
TEST(BoardPostRead, VoterListEndsAfterAnEmptyName) {
    boardbytes::Post p;
    p.flags = 0x04 | 0x08;
    p.question = QStringLiteral("Q");
    // Five votes announced, the third entry's name empty: the list ends there, and the next
    // field is the next answer's text.
    p.answers = {{QStringLiteral("a"), 5, {{QStringLiteral("v1")}, {QStringLiteral("v2")}, {QString()}}},
                 {QStringLiteral("b"), 1, {{QStringLiteral("w1")}}}};
    p.pictures = {PicOf('q')};
    const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
    ASSERT_EQ(post.Poll.Answers.size(), 2);
    // Five votes are announced and three entries written, of which the empty one only marks the
    // end. Two voters are kept, and VotersCut tells that the list is shorter than the count.
    EXPECT_EQ(post.Poll.Answers[0].Voters.size(), 2);
    EXPECT_TRUE(post.Poll.Answers[0].VotersCut);
    EXPECT_EQ(post.Poll.Answers[1].Text, "b");
    EXPECT_EQ(post.Poll.Answers[1].Votes, 1u);
    ASSERT_EQ(post.Poll.Answers[1].Voters.size(), 1);
    EXPECT_FALSE(post.Poll.Answers[1].VotersCut);
    ASSERT_EQ(post.Pictures.size(), 1);
    EXPECT_EQ(post.Pictures[0].Id, QByteArray(16, 'q'));
}

// Without 0x08 the counts stand alone. Reading three names after the first count would swallow the
// text of answer "b" and everything behind it.
TEST(BoardPostRead, VotersAreReadOnlyWhenThePollShowsThem) {
    boardbytes::Post p;
    p.flags = 0x04;
    p.question = QStringLiteral("Q");
    p.answers = {{QStringLiteral("a"), 3, {}}, {QStringLiteral("b"), 2, {}}};
    p.comments = {{9, false, 1, QStringLiteral("x"), {}, 0, {}, QStringLiteral("c"), {}}};
    const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
    ASSERT_EQ(post.Poll.Answers.size(), 2);
    EXPECT_EQ(post.Poll.Answers[0].Votes, 3u);
    EXPECT_TRUE(post.Poll.Answers[0].Voters.isEmpty());
    EXPECT_EQ(post.Poll.Answers[1].Votes, 2u);
    ASSERT_EQ(post.Comments.size(), 1);
    EXPECT_EQ(post.Comments[0].Body, "c");
}

TEST(BoardPostRead, MoreThanTwentyAnswersAreReadPastAndTheRestStaysAligned) {
    // 20 is the greatest number of answers kept, 21 the first beyond it, and 25 shows that several
    // extra ones are passed over.
    for (int count : {20, 21, 25}) {
        boardbytes::Post p;
        p.flags = 0x04 | 0x08;
        p.question = QStringLiteral("Many");
        // Every answer has a voter, so passing over an extra answer means going through its text,
        // its count and its voter list alike.
        for (int i = 0; i < count; ++i)
            p.answers.append({QStringLiteral("answer %1").arg(i), 1, {{QStringLiteral("v%1").arg(i)}}});
        p.pictures = {PicOf('r')};
        p.comments = {{3, false, 1, QStringLiteral("bob"), {}, 0, {}, QStringLiteral("after the poll"), {}}};
        const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
        SCOPED_TRACE(count);
        // AnswerCount keeps the announced number while Answers stops at 20, so the two differ for
        // 21 and 25. Code that walks the answers must go by the size of the list.
        EXPECT_EQ(post.Poll.AnswerCount, count);
        ASSERT_EQ(post.Poll.Answers.size(), 20);
        EXPECT_EQ(post.Poll.Answers[19].Text, "answer 19");
        ASSERT_EQ(post.Pictures.size(), 1);
        EXPECT_EQ(post.Pictures[0].Id, QByteArray(16, 'r'));
        ASSERT_EQ(post.Comments.size(), 1);
        EXPECT_EQ(post.Comments[0].Body, "after the poll");
    }
}

TEST(BoardPostRead, WithoutTheFileFlagTheReplyEndsAfterTheLastComment) {
    boardbytes::Post p;
    p.comments = {{1, false, 1, QStringLiteral("a"), {}, 0, {}, QStringLiteral("c"), {}}};
    // Bytes after the last comment look like a file list, but the flag says there is none.
    QByteArray bytes = boardbytes::Write(p);
    // A well-formed list of one file: count 1, an id length of 0x10 = 16 with its bytes, a name of
    // one UTF-16 unit ("a"), and the size 5. A reader that ignored the flag would find a plausible
    // attachment.
    bytes += HexOfBoard("01 10") + QByteArray(16, 'x') + HexOfBoard("0100 6100 05000000");
    const sBoardPost post = ReadPostBytes(bytes);
    EXPECT_FALSE(post.HasAttachments);
    EXPECT_TRUE(post.Attachments.isEmpty());
}

TEST(BoardPostRead, ShortRepliesGiveWhatTheyHoldAndTheAnnouncedRows) {
    boardbytes::Post p;
    // With 0x80 set the file list closes the reply, so the cuts below also pass through its
    // fields.
    p.flags = 0x80;
    p.pictures = {PicOf('a'), PicOf('b')};
    p.comments = {{1, false, 1, QStringLiteral("a"), {}, 0, {}, QStringLiteral("one"), {}},
                  {2, false, 2, QStringLiteral("b"), {}, 0, {}, QStringLiteral("two"), {}}};
    p.files = {{QByteArray(16, 'f'), QStringLiteral("f.txt"), 3}};
    const QByteArray whole = boardbytes::Write(p);
    // Cut at every length: nothing reads past the end, and no count goes beyond what its field
    // can carry (a short field leaves the reader where it was, so later counts may come from
    // other bytes, but never from beyond the reply).
    for (int n = 0; n < whole.size(); ++n) {
        const sBoardPost post = ReadPostBytes(whole.left(n));
        EXPECT_LE(post.Pictures.size(), 255);
        EXPECT_LE(post.Comments.size(), 65535);
        EXPECT_LE(post.Attachments.size(), 255);
        for (const sBoardComment& c : post.Comments)
            EXPECT_LE(c.Pictures.size(), 255);
    }
    // Cut inside the second comment's body: two comment rows, the second empty.
    const int cut = whole.indexOf(StringWToBin(QStringLiteral("two")));
    // indexOf gives -1 when the text is not found, and the cut would then no longer test what it
    // is meant to.
    ASSERT_GT(cut, 0);
    const sBoardPost post = ReadPostBytes(whole.left(cut));
    EXPECT_EQ(post.Pictures.size(), 2);
    ASSERT_EQ(post.Comments.size(), 2);
    EXPECT_EQ(post.Comments[0].Body, "one");
    EXPECT_EQ(post.Comments[1].Id, 2);
    EXPECT_TRUE(post.Comments[1].Body.isEmpty());
    // A reply of nothing at all is an empty post.
    const sBoardPost none = ReadPostBytes(QByteArray());
    EXPECT_EQ(none.PostId, 0);
    EXPECT_TRUE(none.Comments.isEmpty());
}

TEST(BoardPostRead, AnnouncedCountsAreMadeOnlyAsFarAsTheBytesCarryTheirItems) {
    // A post whose counts claim the most their fields can hold, followed by `tail` bytes of zeros:
    // exactly the smallest item (every counted field empty), or one byte fewer.
    boardbytes::Post head;
    // 0x80 is needed for the file count to be part of the reply.
    head.flags = 0x80;
    QByteArray header = boardbytes::Write(head);
    // This post has no pictures, comments or files, so its last 8 bytes are just the counts:
    // pictures (1), comment total (2), first comment (2), comments (2) and files (1). Giving the
    // default post any item would break this cut.
    header.chop(1 + 2 + 2 + 2 + 1);   // the counts and the empty attachment list
    // The zeros stand behind all the counts. A negative `files` leaves the file count out, so that
    // the tail holds nothing but item bytes.
    auto reply = [&](int pictures, int comments, int files, int tail) {
        QByteArray b = header;
        AppendByte(b, pictures);
        AppendWord(b, 65535);
        AppendWord(b, 0);
        AppendWord(b, comments);
        if (files >= 0)
            AppendByte(b, files);
        return b + QByteArray(tail, '\0');
    };
    // For an attachment the smallest item is 1 byte of id length, 2 of name length and 4 of size.
    // So 7 zeros make one row although 255 are announced, and 6 make none. Pictures turn at 4
    // bytes and comments at 28 in the same way.
    const struct {
        const char* what;
        QByteArray bytes;
        int pictures, comments, files;
    } cases[] = {
        {"a picture's bytes", reply(255, 0, -1, 4), 1, 0, 0},
        {"one byte short of a picture", reply(255, 0, -1, 3), 0, 0, 0},
        {"a comment's bytes", reply(0, 65535, -1, 28), 0, 1, 0},
        {"one byte short of a comment", reply(0, 65535, -1, 27), 0, 0, 0},
        {"an attachment's bytes", reply(0, 0, 255, 7), 0, 0, 1},
        {"one byte short of an attachment", reply(0, 0, 255, 6), 0, 0, 0},
        {"nothing behind the counts", reply(255, 65535, 255, 0), 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const sBoardPost post = ReadPostBytes(k.bytes);
        EXPECT_EQ(post.Pictures.size(), k.pictures);
        EXPECT_EQ(post.Comments.size(), k.comments);
        EXPECT_EQ(post.Attachments.size(), k.files);
        EXPECT_EQ(post.CommentTotal, 65535) << "the total is the server's word; only made items are bounded";
    }
}

TEST(BoardPostRead, BrokenOrOversizedBodyStreamsReadAsZero) {
    boardbytes::Post p;
    // 0x40 marks the body as packed, which sends the raw bytes below through decompression.
    p.flags = 0x40;
    p.rawBody = QByteArray("not a zlib stream");
    EXPECT_EQ(ReadPostBytes(boardbytes::Write(p)).Body, "");  // "0" is one byte: no UTF-16 text
    // A small stream that inflates past 64 MiB is refused like a broken one, and what follows
    // the body is still read in step.
    const QByteArray bomb = CompressString(QByteArray(64 * 1024 * 1024 + 2, '\0'));
    // The body's length field has 16 bits. Deflate shrinks at best about 1032 to 1, which leaves
    // roughly 65000 bytes here, so a weaker compression level could fail this check.
    ASSERT_LT(bomb.size(), 65535);
    p.rawBody = bomb;
    p.pictures = {PicOf('k')};
    const sBoardPost post = ReadPostBytes(boardbytes::Write(p));
    EXPECT_TRUE(post.Body.isEmpty());
    ASSERT_EQ(post.Pictures.size(), 1);
    EXPECT_EQ(post.Pictures[0].Id, QByteArray(16, 'k'));
}

TEST(BoardPostRead, FullPicture) {
    QByteArray b;
    AppendStringA8(b, QByteArray(16, 'i'));
    // 300 bytes need more than a one-byte length, so a reader using the id's short form for the
    // picture would fail.
    AppendStringA24(b, QByteArray(300, 'j'));
    hvDataGet d;
    d.SetData(b);
    const sBoardFullPicture pic = ReadBoardFullPicture(d);
    EXPECT_EQ(pic.Id, QByteArray(16, 'i'));
    EXPECT_EQ(pic.Jpeg, QByteArray(300, 'j'));
}

TEST(BoardPostPaging, PagesAndCurrentPage) {
    struct Case {
        int total, first, pages, current;
    };
    // A page holds ten comments, and there is at least one page even without comments. Current
    // counts from 0 and is the first comment's index divided by ten: 25 comments shown from 20 are
    // page 2 of 3, and from 9 still page 0.
    const Case cases[] = {{0, 0, 1, 0},  {10, 0, 1, 0},  {11, 0, 2, 0},  {11, 10, 2, 1}, {25, 20, 3, 2},
                          {25, 9, 3, 0}, {30, 29, 3, 2}, {31, 30, 4, 3}, {9, 5, 1, 0}};
    for (const Case& c : cases) {
        const sBoardPaging paging = BoardPagingOf(c.total, c.first);
        EXPECT_EQ(paging.Pages, c.pages) << c.total << " " << c.first;
        EXPECT_EQ(paging.Current, c.current) << c.total << " " << c.first;
    }
}

TEST(BoardPollResults, BarsAndShares) {
    // The second argument is the greatest count of the poll, whose bar is 70 long. The expected
    // lengths are the part of 70 rounded up, and at least 1: 70 / 3 = 23.3 gives 24, and 140 / 3 =
    // 46.7 gives 47.
    EXPECT_EQ(BoardPollBarLength(3, 3), 70);
    EXPECT_EQ(BoardPollBarLength(1, 3), 24);
    EXPECT_EQ(BoardPollBarLength(0, 3), 1);
    // All answers without votes: the greatest counts as 1 and every bar is 1 long.
    EXPECT_EQ(BoardPollBarLength(0, 0), 1);
    EXPECT_EQ(BoardPollBarLength(1, 1), 70);
    EXPECT_EQ(BoardPollBarLength(1, 2), 35);
    EXPECT_EQ(BoardPollBarLength(2, 3), 47);
    // Here the second argument is the total of votes, not the greatest count. The share is a
    // percentage with one rounded decimal, left out when it is zero; 0 of 0 must give "0" and not
    // divide.
    EXPECT_EQ(BoardPollShareText(3, 4), "75");
    EXPECT_EQ(BoardPollShareText(1, 4), "25");
    EXPECT_EQ(BoardPollShareText(0, 0), "0");
    EXPECT_EQ(BoardPollShareText(1, 3), "33.3");
    EXPECT_EQ(BoardPollShareText(2, 3), "66.7");
    EXPECT_EQ(BoardPollShareText(7, 7), "100");
}

TEST(BoardChangePackets, VoteSortsTheTickedAnswers) {
    // The answers go out in ascending order after their count, whatever the order of ticking: 5,
    // 0, 19 becomes 03 00 05 13.
    const QByteArray vote = BuildBoardVote(20, 10, 0x01020304, {5, 0, 19});
    EXPECT_EQ(vote.toHex(' '), HexOfBoard("1e 1400 0a00 01 04030201 03 00 05 13").toHex(' '));
    // The page fields keep their low 16 bits.
    EXPECT_EQ(BuildBoardVote(0x10001, 0, -1, {2}).toHex(' '), HexOfBoard("1e 0100 0000 01 ffffffff 01 02").toHex(' '));
}

TEST(BoardChangePackets, NewPostWithTwoPicturesAndNoPollOrFiles) {
    sBoardPostOut out;
    out.SectionId = 3;
    out.Flags = 0x01 | 0x08;  // important; the voters bit falls away without a poll
    out.Expiry = 10.5;
    out.Title = QStringLiteral("Hi");
    out.Text = QStringLiteral("ok");
    out.Pictures = {{QByteArray(16, 'a'), QByteArray("t1"), QByteArray("p1")},
                    {QByteArray(16, 'b'), QByteArray("t2"), QByteArray("p2")}};
    // The new post opens with 0x14 and its section id. The flags go in as 0x09 and come out as
    // 0x01, because 0x08 has no meaning without a poll.
    QByteArray expected = HexOfBoard("14 03000000 01");
    AppendDouble(expected, 10.5);
    // The two lengths count differently: the title's 02 is in UTF-16 units, the text's 0400 is in
    // bytes. The final 02 is the number of pictures; a new post has no list of removed ones before
    // it.
    expected += HexOfBoard("02 4800 6900 0400 6f00 6b00 02");
    for (char c : {'a', 'b'}) {
        AppendStringA8(expected, QByteArray(16, c));
        AppendStringA24(expected, QByteArray("t") + char(c == 'a' ? '1' : '2'));
        AppendStringA24(expected, QByteArray("p") + char(c == 'a' ? '1' : '2'));
    }
    EXPECT_EQ(BuildBoardPost(out).toHex(' '), expected.toHex(' '));
}

TEST(BoardChangePackets, EditedPostWithPollCompressedTextAndFiles) {
    sBoardPostOut out;
    out.Editing = true;
    out.PostId = 9;
    // The caller sets just the poll bits. The builder adds 0x40 because the text is sent packed
    // and 0x80 because there is a file, so 0x24 leaves as 0xE4.
    out.Flags = 0x04 | 0x20;
    out.Expiry = 1;
    out.Title = QStringLiteral("T");
    out.Text = QString(400, QLatin1Char('x'));
    out.Question = QStringLiteral("Q");
    out.MostChoices = 2;
    out.Answers = {QStringLiteral("a"), QStringLiteral("b")};
    out.RemovedPictures = {QByteArray(16, 'r')};
    out.Files = {{QByteArray(16, 'f'), QStringLiteral("n"), 5}};
    const QByteArray p = BuildBoardPost(out);
    hvDataGet d;
    d.SetData(p);
    // An edited post opens with 22 where a new one has 20, and the post's own id takes the place
    // of the section id.
    EXPECT_EQ(d.ReadByte(), 22);
    EXPECT_EQ(d.ReadInt(), 9);
    EXPECT_EQ(d.ReadByte(), 0x04 | 0x20 | 0x40 | 0x80);
    EXPECT_DOUBLE_EQ(d.ReadDouble(), 1);
    EXPECT_EQ(d.ReadStringW8(), "T");
    EXPECT_EQ(BinToStringW(DecompressString(d.ReadStringA16())), QString(400, QLatin1Char('x')));
    EXPECT_EQ(d.ReadStringW8(), "Q");
    // Two equal bytes with different meanings: the most choices allowed, then the number of
    // answers that follow.
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadStringW8(), "a");
    EXPECT_EQ(d.ReadStringW8(), "b");
    // Editing puts the removed picture ids before the new pictures. Each list has its own count,
    // so the 0 for new pictures is still sent.
    EXPECT_EQ(d.ReadByte(), 1);
    EXPECT_EQ(d.ReadStringA8(), QByteArray(16, 'r'));
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadByte(), 1);
    EXPECT_EQ(d.ReadStringA8(), QByteArray(16, 'f'));
    EXPECT_EQ(d.ReadStringW16(), "n");
    EXPECT_EQ(d.ReadInt(), 5);
    // Reading field by field would miss extra bytes at the end; this check catches them.
    EXPECT_EQ(d.Remaining(), 0);
}

TEST(BoardChangePackets, CommentsNewAndEdited) {
    sBoardCommentOut c;
    c.PostId = 7;
    c.Text = QStringLiteral("yo");
    c.Pictures = {{QByteArray(16, 'c'), QByteArray("t"), QByteArray("p")}};
    // A new comment opens with 0x15 and the post's id. The 00 says the text is not packed, 0400 is
    // its length in bytes, and 01 counts the pictures.
    QByteArray expected = HexOfBoard("15 07000000 00 0400 7900 6f00 01");
    AppendStringA8(expected, QByteArray(16, 'c'));
    AppendStringA24(expected, "t");
    AppendStringA24(expected, "p");
    EXPECT_EQ(BuildBoardComment(c).toHex(' '), expected.toHex(' '));

    sBoardCommentOut e;
    e.Editing = true;
    e.CommentId = 44;
    e.Text = QString(300, QLatin1Char('z'));
    e.RemovedPictures = {QByteArray(16, 'd')};
    const QByteArray p = BuildBoardComment(e);
    hvDataGet d;
    d.SetData(p);
    EXPECT_EQ(d.ReadByte(), 23);
    // An edited comment is found by its own id. PostId is left unset here and is not sent.
    EXPECT_EQ(d.ReadInt(), 44);
    // A comment has no flags field, so a byte of its own tells that the text is packed.
    EXPECT_EQ(d.ReadByte(), 1);
    EXPECT_EQ(BinToStringW(DecompressString(d.ReadStringA16())), e.Text);
    EXPECT_EQ(d.ReadByte(), 1);
    EXPECT_EQ(d.ReadStringA8(), QByteArray(16, 'd'));
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.Remaining(), 0);
}

TEST(BoardChangePackets, TextIsCompressedOnlyWhenShorter) {
    // Starts as true so that the check below proves the function writes false itself and does not
    // just leave the caller's value alone.
    bool compressed = true;
    EXPECT_EQ(BoardTextBytes(QStringLiteral("a"), compressed), StringWToBin(QStringLiteral("a")));
    EXPECT_FALSE(compressed);
    const QString longText(200, QLatin1Char('q'));
    const QByteArray bytes = BoardTextBytes(longText, compressed);
    EXPECT_TRUE(compressed);
    // 200 letters are 400 bytes in UTF-16, so packing pays only below that.
    EXPECT_LT(bytes.size(), 400);
    EXPECT_EQ(BinToStringW(DecompressString(bytes)), longText);
}

}  // namespace
