// The board's post view drawn into a real rich view: golden item and tag sequences of a post
// with a poll and pictures and of a comment page, the poll's form and results, the owner's icons,
// ignored authors, and full pictures swapped in for their placeholders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostView.h"
#include "richview/RVDocument.h"
#include "richview/RVGraphic.h"
#include "richview/RVLayout.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "tests/support/BoardPostBytes.h"
#include "tests/support/TestPictures.h"

namespace {

// One line per item: paragraph start and style, the kind, the text or name, the tag's kind.
void DumpPostDoc(const RVDocData& doc, const QString& indent, QStringList& out)
{
    for (const RVItem& it : doc.items) {
        // An item that continues a paragraph gets five blanks where a paragraph's first item gets
        // its "|p" mark, so the golden lists show which items share a paragraph.
        QString line = indent + (it.paraStart ? QStringLiteral("|p%1 ").arg(it.paraNo) : QStringLiteral("     "));
        // Kind 0 stands for an item without a link and adds nothing to the line, so " #20" at the
        // end of a line means a tag of kind 20.
        const int kind = BoardLinkTagKind(it.tag);
        const QString tag = kind ? QStringLiteral(" #%1").arg(kind) : QString();
        switch (it.type) {
        case RVItemType::Text:
            line += QStringLiteral("T%1 \"%2\"").arg(it.style).arg(it.text) + tag;
            break;
        case RVItemType::Picture:
        case RVItemType::HotPicture:
            line += QStringLiteral("P %1").arg(it.text) + tag;
            break;
        case RVItemType::Control:
            line += QStringLiteral("C %1").arg(it.text);
            break;
        case RVItemType::Break:
            line += QStringLiteral("---");
            break;
        case RVItemType::Table: {
            const RVTable& t = *it.data->table;
            line += QStringLiteral("TABLE %1x%2").arg(t.RowCount()).arg(t.ColCount());
            // The table's own line has to go out before the recursion below, so that its cells
            // follow it, indented, in reading order.
            out << line;
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < t.ColCount(); ++c) {
                    const RVTableCell& cell = t.Cell(r, c);
                    // A cell hidden under a spanning neighbour has no content of its own to show.
                    // In the comment page's golden list, row 1 has "[1,0]+" and no "[1,1]" for
                    // this reason.
                    if (cell.Covered)
                        continue;
                    // The "+" marks a cell that spans columns; a span over rows leaves no mark in
                    // the dump.
                    out << indent + QStringLiteral("  [%1,%2]%3").arg(r).arg(c).arg(cell.ColSpan > 1 ? "+" : "");
                    DumpPostDoc(cell.doc, indent + QStringLiteral("    "), out);
                }
            // The table's line is already in the list, so this skips the shared append after the
            // switch, which would otherwise repeat it below the cells.
            continue;
        }
        }
        out << line;
    }
}

QStringList DumpPostView(const RichView& view)
{
    QStringList out;
    DumpPostDoc(view.Doc(), QString(), out);
    return out;
}

// The id is one character repeated 16 times, so a test can rebuild it as QByteArray(16, id) when
// it looks for the picture again. The 20 x 10 size is what later tests count on, for example 20 *
// 10 * 4 = 800 bytes once decoded.
boardbytes::Picture PictureOfColour(char id, QColor colour)
{
    return {QByteArray(16, id), testpeer::SolidJpeg(20, 10, colour)};
}

// The post takes the way a received one would: it is written to bytes and read back with
// ReadBoardPost, so a test's expectations cover the reader as well as the drawing.
sBoardPost ReadForView(const boardbytes::Post& p)
{
    const QByteArray bytes = boardbytes::Write(p);
    hvDataGet d;
    d.SetData(bytes);
    return ReadBoardPost(d);
}

class BoardPostViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetStyle(&style);
        view.resize(600, 400);
        pv.ControlParent = &parent;
        pv.OwnLogin = QStringLiteral("me");
        // Texts are echoed as section and number, such as "Board#14", so the expected sequences
        // name the text asked for and do not depend on a language file. TimeText does the same for
        // times: 46000 becomes "t46000".
        pv.Lang = [](const QString& section, int n) { return section + QLatin1Char('#') + QString::number(n); };
        pv.TimeText = [](double t) { return QStringLiteral("t%1").arg(t); };
        // A vote is kept here instead of being sent, so the size of the list tells how many votes
        // went out.
        pv.OnVote = [this](const QByteArray& payload) { votes.append(payload); };
    }
    // Both the post view and the rich view are emptied first, so a test can draw several times and
    // still count from nothing. Pointers and references into the earlier drawing must not be used
    // after this call.
    void Show(const boardbytes::Post& p, bool results = false)
    {
        pv.Clear();
        view.Clear();
        pv.Draw(view, ReadForView(p), results);
    }
    // Finds an answer by its object name, numbered from 0, through the base class that radio
    // buttons and check boxes share. The result is null when the poll has no such answer.
    QAbstractButton* Answer(int i) { return parent.findChild<QAbstractButton*>(QStringLiteral("pollAnswer%1").arg(i)); }

    // Members are destroyed in reverse order, so parent and style, whose addresses are handed to
    // pv and view in SetUp, outlive both. Keep them declared first.
    QWidget parent;
    RVStyle style;
    RichView view;
    hvBoardPostView pv;
    QList<QByteArray> votes;
};

TEST_F(BoardPostViewTest, APostWithAPollAndPicturesGoldenSequence)
{
    boardbytes::Post p;
    p.flags = 0x04 | 0x80;
    p.author = QStringLiteral("bob");
    p.time = 46000;
    p.editor = QStringLiteral("mod");
    p.editTime = 46001;
    p.body = QStringLiteral("Hello");
    p.question = QStringLiteral("Q?");
    p.answers = {{QStringLiteral("yes"), 1, {}}, {QStringLiteral("no"), 0, {}}};
    p.pictures = {PictureOfColour('a', Qt::red), PictureOfColour('b', Qt::blue)};
    p.files = {{QByteArray(16, 'f'), QStringLiteral("a.txt"), 2048}};
    Show(p);
    const QStringList expected = {
        "|p0 TABLE 1x1",
        "  [0,0]",
        "    |p1 T0 \"Q?\"",
        "    |p1 T2 \"Board#14\" #100",
        "    |p0 TABLE 1x1",
        "      [0,0]",
        "        |p0 C pollAnswer0",
        "        |p0 C pollAnswer1",
        "    |p1 C btVote",
        "|p0 TABLE 1x2",
        "  [0,0]",
        "    |p1 T0 \"t46000\"",
        "    |p1 T2 \"bob\" #10",
        "  [0,1]",
        "    |p0 T0 \"Hello\"",
        "    |p0 ---",
        "    |p1 P  #20",
        "         P  #20",
        "    |p0 ---",
        "    |p0 T1 \"Board#26\"",
        "         T1 \" \"",
        "         T2 \"mod\" #10",
        "         T1 \" (t46001)\"",
        "    |p0 ---",
        "    |p0 P FileDownload #50",
        "         P FilePlay #51",
        "         P FileSave #52",
        "         P FileShowInFolder #53",
        "         T0 \"a.txt (2 KB)\"",
        "|p1 T0 \"\"",
        "|p1 C btAddComment",
    };
    // Joining the lines into one string lets a failure show the two sequences as text with their
    // differences, not merely the first unequal element.
    EXPECT_EQ(DumpPostView(view).join('\n').toStdString(), expected.join('\n').toStdString());
    // Both thumbnails are remembered with their ids, in order.
    ASSERT_EQ(pv.PostPictureList.size(), 2);
    // An entry is the packed id followed directly by the packed thumbnail, the same thumbnail
    // bytes that the post carried.
    EXPECT_EQ(pv.PostPictureList[0], PackStringA8(QByteArray(16, 'a')) + PackStringA24(p.pictures[0].thumbnail));
    // The attachment key: id, name and size.
    const RVTable* table = view.GetTable(1);
    // The poll's block is the first item of the view, so the post's own table is item 1 here.
    // Without a poll the post's table is item 0, as in the tests that follow.
    ASSERT_NE(table, nullptr);
    QByteArray key;
    for (const RVItem& it : table->Cell(0, 1).doc.items)
        if (BoardLinkTagKind(it.tag) == 52) BoardLinkTagKind(it.tag, &key);
    // With a second argument BoardLinkTagKind also hands out what follows the kind in the tag.
    // Here that is the 16-byte id, the name in wide characters and the full size 2048, not the
    // rounded "2 KB" of the text.
    QByteArray expectedKey = PackStringA8(QByteArray(16, 'f')) + PackStringW16(QStringLiteral("a.txt"));
    AppendInt(expectedKey, 2048);
    EXPECT_EQ(key, expectedKey);
}

TEST_F(BoardPostViewTest, ACommentPageGoldenSequence)
{
    boardbytes::Post p;
    // The author equals OwnLogin, which is what brings the Edit and Delete icons (kinds 30 and 31)
    // into the first cell.
    p.author = QStringLiteral("me");
    p.time = 46000;
    p.body = QStringLiteral("Post");
    // The page row follows from these two numbers and not from the two comments listed below: 25
    // comments at 10 a page make 3 pages, and first comment 20 is page index 2, so "3" is plain
    // text while "1" and "2" are links.
    p.commentTotal = 25;
    p.firstComment = 20;
    p.comments = {{90, false, 46002, QStringLiteral("bob"), {}, 0, {}, QStringLiteral("c1"),
                   {PictureOfColour('x', Qt::green), PictureOfColour('y', Qt::green)}},
                  {91, false, 46003, QStringLiteral("cid"), {}, 0, {}, QStringLiteral("c2"), {PictureOfColour('z', Qt::gray)}}};
    Show(p);
    const QStringList expected = {
        "|p0 TABLE 4x2",
        "  [0,0]",
        "    |p1 T0 \"t46000\"",
        "    |p1 T2 \"me\" #10",
        "    |p1 T0 \"\"",
        "    |p1 P Edit #30",
        "         T0 \" \"",
        "         P Delete #31",
        "  [0,1]",
        "    |p0 T0 \"Post\"",
        "  [1,0]+",
        "    |p1 T0 \"Board#20\"",
        "         T0 \":\"",
        "         T0 \" \"",
        "         T2 \"1\" #40",
        "         T0 \" \"",
        "         T2 \"2\" #40",
        "         T0 \" \"",
        "         T0 \"3\"",
        "  [2,0]",
        "    |p1 T0 \"t46002\"",
        "    |p1 T2 \"bob\" #10",
        "  [2,1]",
        "    |p0 T0 \"c1\"",
        "    |p0 ---",
        "    |p1 P  #20",
        "         P  #20",
        "  [3,0]",
        "    |p1 T0 \"t46003\"",
        "    |p1 T2 \"cid\" #10",
        "  [3,1]",
        "    |p0 T0 \"c2\"",
        "    |p0 ---",
        "    |p1 P  #20",
        "|p1 T0 \"\"",
        "|p1 C btAddComment",
    };
    EXPECT_EQ(DumpPostView(view).join('\n').toStdString(), expected.join('\n').toStdString());
    // The list runs on over all comments of the page: two pictures from the first and one from the
    // second.
    EXPECT_EQ(pv.PostPictureList.size(), 3);
    EXPECT_DOUBLE_EQ(pv.LatestCommentTime, 46003);
    EXPECT_EQ(pv.LatestCommenter, "cid");
    // The page links carry their page index from 0.
    QByteArray page;
    // Items 0 to 4 of the page row are the label, ":", " ", "1" and " ", so item 5 is the link
    // shown as "2". Its index is 1, held in two bytes with the low one first: 01 00.
    EXPECT_EQ(BoardLinkTagKind(view.GetTable(0)->Cell(1, 0).doc.items[5].tag, &page), 40);
    EXPECT_EQ(page, QByteArray::fromHex("0100"));
}

// Ten comments are the most that fit on one page, so they are the boundary: the row with the label
// is there but holds no links. With no comments the row itself is left out and the table has just
// the post's row.
TEST_F(BoardPostViewTest, TenCommentsMakeNoPageLinksAndNoneMakeNoPageRow)
{
    boardbytes::Post p;
    p.commentTotal = 10;
    Show(p);
    const RVTable* t = view.GetTable(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->Cell(1, 0).doc.ItemCount(), 1) << "only the Board #20 line";
    p.commentTotal = 0;
    Show(p);
    EXPECT_EQ(view.GetTable(0)->RowCount(), 1);
}

TEST_F(BoardPostViewTest, EditIconsForTheOwnerOrAModerator)
{
    boardbytes::Post p;
    p.author = QStringLiteral("bob");
    Show(p);
    const auto icons = [this] {
        int n = 0;
        // The || is worked out before +=, so each matching item adds 1. The lambda asks the view
        // for its table on each call and therefore counts in the latest drawing.
        for (const RVItem& it : view.GetTable(0)->Cell(0, 0).doc.items)
            n += BoardLinkTagKind(it.tag) == 30 || BoardLinkTagKind(it.tag) == 31;
        return n;
    };
    EXPECT_EQ(icons(), 0);
    pv.Moderator = true;
    Show(p);
    EXPECT_EQ(icons(), 2);
    // The moderator right is taken away again so that the name alone could bring the icons back.
    pv.Moderator = false;
    p.author = QStringLiteral("Me");
    Show(p);
    EXPECT_EQ(icons(), 0) << "the login name compares exactly";
}

TEST_F(BoardPostViewTest, AnIgnoredCommenterShowsTheNoteAndNoPictures)
{
    pv.Ignored = [](const QString& author, const QString& address) {
        return author == QLatin1String("troll") && address == QLatin1String("10.0.0.9");
    };
    boardbytes::Post p;
    p.comments = {{5, false, 1, QStringLiteral("troll"), QByteArray("\x0A\x00\x00\x09", 4), 2, QStringLiteral("troll"),
                   QStringLiteral("bad"), {PictureOfColour('t', Qt::black)}}};
    Show(p);
    // Row 0 is the post and row 1 the page row, so the first comment is in row 2, with its text in
    // column 1.
    const RVDocData& cell = view.GetTable(0)->Cell(2, 1).doc;
    ASSERT_EQ(cell.ItemCount(), 1);
    EXPECT_EQ(cell.items[0].text, "Ignore#6");
    EXPECT_EQ(cell.items[0].style, 1);
    // The ignored comment's picture is not even listed, so there is nothing that a click could ask
    // for.
    EXPECT_TRUE(pv.PostPictureList.isEmpty());
}

TEST_F(BoardPostViewTest, AClosedPostShowsTheNoteInsteadOfTheButton)
{
    boardbytes::Post p;
    p.flags = 0x02;
    Show(p);
    EXPECT_EQ(view.GetItemText(view.ItemCount() - 1), "Board#25");
    EXPECT_EQ(parent.findChild<QPushButton*>(QStringLiteral("btAddComment")), nullptr);
    // The flag is cleared so that noCommenting alone has to bring the note; either of the two is
    // enough to close the post.
    p.flags = 0;
    p.noCommenting = true;
    Show(p);
    EXPECT_EQ(view.GetItemText(view.ItemCount() - 1), "Board#25");
}

TEST_F(BoardPostViewTest, OneChoiceRadioButtonsEnableTheVote)
{
    boardbytes::Post p;
    p.postId = 0x0A0B0C0D;
    p.flags = 0x04 | 0x20;
    p.question = QStringLiteral("Q");
    p.answers = {{QStringLiteral("a"), 0, {}}, {QStringLiteral("b"), 0, {}}, {QStringLiteral("c"), 0, {}}};
    pv.FirstComment = 10;
    pv.CommentCount = 10;
    Show(p);
    // Results hidden before voting: no link to them.
    for (const RVItem& it : view.GetTable(0)->Cell(0, 0).doc.items)
        EXPECT_NE(BoardLinkTagKind(it.tag), 100);
    // With mostChoices left at its default the answers are radio buttons; the next test sets it to
    // 2 and gets check boxes.
    ASSERT_NE(qobject_cast<QRadioButton*>(Answer(0)), nullptr);
    ASSERT_TRUE(pv.VoteButton);
    EXPECT_FALSE(pv.VoteButton->isEnabled());
    Answer(2)->setChecked(true);
    EXPECT_TRUE(pv.VoteButton->isEnabled());
    pv.VoteButton->click();
    ASSERT_EQ(votes.size(), 1);
    // After the first byte come the 10 and 10 set above as little-endian words, then one byte more
    // and the post id with its low byte first (0D 0C 0B 0A). The end is the number of choices, 01,
    // and the index of the ticked answer, 02.
    EXPECT_EQ(votes[0].toHex(' '), QByteArray::fromHex("1e 0a00 0a00 01 0d0c0b0a 01 02").toHex(' '));
}

TEST_F(BoardPostViewTest, TwoChoicesUntickTheOldestAndVoteInAscendingOrder)
{
    boardbytes::Post p;
    p.flags = 0x04;
    p.question = QStringLiteral("Q");
    p.mostChoices = 2;
    p.answers = {{QStringLiteral("a"), 0, {}}, {QStringLiteral("b"), 0, {}}, {QStringLiteral("c"), 0, {}}};
    Show(p);
    ASSERT_NE(qobject_cast<QCheckBox*>(Answer(0)), nullptr);
    EXPECT_FALSE(pv.VoteButton->isEnabled());
    Answer(2)->setChecked(true);
    EXPECT_TRUE(pv.VoteButton->isEnabled());
    // Box 2 is ticked already, so this reaches the limit of two. The next tick makes three, and
    // box 2, the first ticked, is unticked to get back to two.
    Answer(0)->setChecked(true);
    Answer(1)->setChecked(true);
    EXPECT_FALSE(Answer(2)->isChecked()) << "the box ticked longest ago gives way";
    EXPECT_TRUE(Answer(0)->isChecked());
    EXPECT_TRUE(Answer(1)->isChecked());
    pv.SendVote();
    ASSERT_EQ(votes.size(), 1);
    hvDataGet d;
    d.SetData(votes[0]);
    // Passes over the fixed head of the payload: 1 + 2 + 2 + 1 + 4 bytes, as spelled out in the
    // previous test. What is left is the count of choices and their indexes.
    d.Skip(10);
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadByte(), 1);
    Answer(0)->setChecked(false);
    Answer(1)->setChecked(false);
    EXPECT_FALSE(pv.VoteButton->isEnabled());
    // Calls the method directly, past the disabled button, so SendVote itself has to hold back an
    // empty vote.
    pv.SendVote();
    EXPECT_EQ(votes.size(), 1) << "nothing ticked, nothing sent";

    // Drawn again (the results link and back): one set of answers and one vote button remain.
    Show(p);
    // Counts over the whole application and not under parent, so a control left over from the
    // first drawing is found wherever it hangs, even one that merely waits for its deletion.
    int answers = 0, voteButtons = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        answers += w->objectName() == QLatin1String("pollAnswer0");
        voteButtons += w->objectName() == QLatin1String("btVote");
    }
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(voteButtons, 1);
}

TEST_F(BoardPostViewTest, PollAnswersAreAsWideAsTheViewLessFortyTimesTheScale)
{
    struct Case { int mostChoices; double scale; int viewWidth; int expected; };
    // The expected width is the view's width less int(40 * scale), but at least 1. So 600 at scale
    // 1.5 gives 600 - 60 = 540, and 40 at scale 1 gives 0, which is raised to 1.
    const Case cases[] = {
        {1, 1.0, 600, 560}, {2, 1.0, 600, 560}, {1, 1.5, 600, 540}, {2, 2.0, 700, 620},
        {1, 1.0, 41, 1}, {1, 1.0, 40, 1}, {1, 1.0, 42, 2},   // never below one pixel
    };
    for (const Case& c : cases) {
        boardbytes::Post p;
        p.flags = 0x04;
        p.question = QStringLiteral("Q");
        p.mostChoices = c.mostChoices;
        // The texts differ greatly in length, so equal widths below show that the text does not
        // decide the width.
        p.answers = {{QStringLiteral("a"), 0, {}}, {QStringLiteral("a much longer answer than the first"), 0, {}}};
        pv.Scale = c.scale;
        view.resize(c.viewWidth, 400);
        Show(p);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(Answer(i), nullptr);
            EXPECT_EQ(Answer(i)->width(), c.expected) << c.scale << " " << c.viewWidth << " answer " << i;
        }
        // The view lays the control out at that width, whatever the cell's width.
        view.DocumentHeight();
        const RVTable* answers = nullptr;
        for (const RVItem& it : view.GetTable(0)->Cell(0, 0).doc.items)
            if (it.type == RVItemType::Table && it.data)
                answers = it.data->table.get();
        ASSERT_NE(answers, nullptr);
        // The width passed in is 10, far from 560, and the size still has to be the control's own.
        EXPECT_EQ(RVObjectSize(answers->Cell(0, 0).doc.items[0], 10).width(), c.expected);

        // A wider view: every answer follows, once.
        EXPECT_TRUE(pv.SetAnswerWidths(c.viewWidth + 100));
        // SetAnswerWidths takes the view's width, not the answer's: for the first case 700 gives
        // 660. It returns true when a width changed, so the same call repeated below returns
        // false.
        EXPECT_EQ(Answer(0)->width(), std::max(1, c.viewWidth + 100 - int(40 * c.scale)));
        EXPECT_EQ(Answer(1)->width(), Answer(0)->width());
        EXPECT_FALSE(pv.SetAnswerWidths(c.viewWidth + 100));
    }
    // Answers of a drawing that was cleared are left alone.
    pv.Clear();
    // The last case left the answers at 102 pixels and a view of 300 would ask for 260, so false
    // here means that no answers are left to set, not that the width was already right.
    EXPECT_FALSE(pv.SetAnswerWidths(300));
}

TEST_F(BoardPostViewTest, ResultsBarsSharesVotersAndTotal)
{
    boardbytes::Post p;
    p.flags = 0x04 | 0x08;
    p.voted = true;
    p.question = QStringLiteral("Q");
    // The empty third name stands for further voters and is drawn as ", ..." after "v2".
    p.answers = {{QStringLiteral("a"), 3, {{QStringLiteral("v1")}, {QStringLiteral("v2")}, {QString()}}},
                 {QStringLiteral("b"), 1, {{QStringLiteral("w")}}}};
    Show(p);
    const RVDocData& block = view.GetTable(0)->Cell(0, 0).doc;
    QStringList texts;
    const RVTable* results = nullptr;
    // The loop does not go down into cells, so the tables of the single bars are not met and
    // results is the table with one row per answer.
    for (const RVItem& it : block.items) {
        if (it.type == RVItemType::Table)
            results = it.data->table.get();
        else
            texts << it.text;
    }
    EXPECT_EQ(texts, QStringList({"Q", "", "", "Board#13"})) << "no link back to the form after voting";
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->RowCount(), 2);
    // A result's second column begins with a small table of its own: its first cell is the bar,
    // its second the count and share.
    const auto bar = [&](int r) { return results->Cell(r, 1).doc.items[0].data->table.get(); };
    // The bar's width is not the share itself: with 3 and 1 of 4 votes the texts say 75% and 25%
    // while the widths are -70 and -24.
    EXPECT_EQ(bar(0)->Cell(0, 0).BestWidth, -70);
    EXPECT_EQ(bar(1)->Cell(0, 0).BestWidth, -24);
    EXPECT_EQ(bar(0)->Cell(0, 1).doc.items[0].text, "3 (75%)");
    EXPECT_EQ(bar(1)->Cell(0, 1).doc.items[0].text, "1 (25%)");
    QStringList voters;
    for (const RVItem& it : results->Cell(0, 1).doc.items)
        if (it.type == RVItemType::Text) voters << it.text;
    EXPECT_EQ(voters, QStringList({"v1", ", ", "v2", ", ..."}));
    EXPECT_EQ(block.items.back().text, "Board#13") << "the first %NUM% holds the total of 4";

    // A reader who has not voted asks for the results: a link back to the form.
    p.voted = false;
    // This clears the first drawing, so block, results and what bar returns are dead from here on;
    // the loop below fetches the table again.
    Show(p, true);
    bool back = false;
    for (const RVItem& it : view.GetTable(0)->Cell(0, 0).doc.items)
        back = back || BoardLinkTagKind(it.tag) == 101;
    EXPECT_TRUE(back);
}

TEST_F(BoardPostViewTest, AFullPictureReplacesItsPlaceholder)
{
    boardbytes::Post p;
    p.pictures = {PictureOfColour('a', Qt::red), PictureOfColour('b', Qt::blue)};
    Show(p);
    sBoardFullPicture full{QByteArray(16, 'b'), testpeer::SolidJpeg(80, 60, Qt::blue)};
    // ShowFullPicture looks for a placeholder tagged with kind 21 and this id. The thumbnail still
    // carries kind 20, so the picture has no place to go.
    EXPECT_FALSE(pv.ShowFullPicture(view, full)) << "nothing waits for it yet";
    // The thumbnail clicked: the board window makes it a placeholder (tag kind 21).
    const RVDocData& cell = view.GetTable(0)->Cell(0, 1).doc;
    int thumb = -1;
    for (int i = 0; i < cell.ItemCount(); ++i) {
        QByteArray rest;
        // Kind and id are both compared, since the two thumbnails share kind 20 and differ only in
        // the id.
        if (BoardLinkTagKind(cell.items[size_t(i)].tag, &rest) == 20 && rest == PackStringA8(QByteArray(16, 'b')))
            thumb = i;
    }
    ASSERT_GE(thumb, 0);
    ASSERT_TRUE(view.SetCellPicture(0, 0, 1, thumb, RVGraphic::Placeholder(),
                                    BoardLinkTagText(21, PackStringA8(QByteArray(16, 'b')))));
    hvBoardPostView::sPlace place;
    ASSERT_TRUE(pv.FindPicturePlaceholder(view, QByteArray(16, 'b'), place));
    EXPECT_EQ(place.Row, 0);
    EXPECT_EQ(place.Col, 1);
    EXPECT_EQ(place.CellItem, thumb);
    // Picture 'a' is in the view too, but as a thumbnail of kind 20 and not as a waiting
    // placeholder.
    EXPECT_FALSE(pv.FindPicturePlaceholder(view, QByteArray(16, 'a'), place));
    // The placeholder has to keep its kind 21 after the broken bytes, or the good picture on the
    // next line would find nothing to replace.
    EXPECT_FALSE(pv.ShowFullPicture(view, {QByteArray(16, 'b'), QByteArray("broken")})) << "a broken picture waits on";
    ASSERT_TRUE(pv.ShowFullPicture(view, full));
    const RVItem& shown = view.GetTable(0)->Cell(0, 1).doc.items[size_t(thumb)];
    EXPECT_EQ(BoardLinkTagKind(shown.tag), 22);
    EXPECT_EQ(shown.data->graphic->Size(), QSize(80, 60));
}

TEST_F(BoardPostViewTest, ThePicturesOfAViewTogetherStayWithinWhatAChatViewKeeps)
{
    // Two 2048 x 2048 thumbnails fill the 32 MiB a view keeps to the byte; anything more, in the
    // post or in a comment, shows as a placeholder and is never decoded.
    const QByteArray big = testpeer::SolidJpeg(2048, 2048, Qt::green);
    boardbytes::Post p;
    // A picture counts with 4 bytes a pixel, so 2048 * 2048 * 4 is 16 MiB and the first two reach
    // 32 MiB exactly, which is still allowed. The third needs just 4 bytes more and is refused.
    p.pictures = {{QByteArray(16, 'a'), big}, {QByteArray(16, 'b'), big}, {QByteArray(16, 'c'), testpeer::SolidJpeg(1, 1, Qt::red)}};
    boardbytes::Comment c{5, false, 46001, QStringLiteral("bob"), {}, 0, {}, QStringLiteral("more"),
                          {{QByteArray(16, 'd'), testpeer::SolidJpeg(1, 1, Qt::blue)}}};
    p.comments = {c};
    Show(p);
    EXPECT_EQ(pv.PictureBytes, 32ll * 1024 * 1024);
    QList<QSize> sizes;
    QList<bool> placeholders;
    const RVTable* table = view.GetTable(0);
    ASSERT_NE(table, nullptr);
    // Row 1 is the page row and has no pictures; rows 0 and 2 hold the post's and the comment's.
    for (int row : {0, 2})
        for (const RVItem& it : table->Cell(row, 1).doc.items)
            if (it.type == RVItemType::HotPicture) {
                sizes << it.data->graphic->Size();
                placeholders << it.data->graphic->IsPlaceholder();
            }
    EXPECT_EQ(placeholders, (QList<bool>{false, false, true, true}));
    // Sizes are compared for the two decoded pictures alone; the size of a placeholder is not
    // fixed by this test.
    EXPECT_EQ(sizes.mid(0, 2), (QList<QSize>{QSize(2048, 2048), QSize(2048, 2048)}));
    // Every thumbnail stays listed, so a click can still ask for its picture.
    EXPECT_EQ(pv.PostPictureList.size(), 4);

    // One picture less: the small ones fit again.
    p.pictures.removeAt(1);
    Show(p);
    // One large picture remains with the two of a single pixel, one in the post and one in the
    // comment, at 4 bytes each.
    EXPECT_EQ(pv.PictureBytes, 16ll * 1024 * 1024 + 4 + 4);
}

// A thumbnail is a JPEG: a GIF in its place is not decoded as the GIF it is (onto its whole
// screen, here 4096 x 2048, the view's whole 32 MiB, which the size read for a JPEG did not show).
TEST_F(BoardPostViewTest, AGifThumbnailIsNotDecoded)
{
    boardbytes::Post p;
    p.pictures = {{QByteArray(16, 'a'), testpeer::GifOnScreen(4096, 2048)}, PictureOfColour('b', Qt::blue)};
    Show(p);
    const RVTable* table = view.GetTable(0);
    ASSERT_NE(table, nullptr);
    QList<bool> placeholders;
    for (const RVItem& it : table->Cell(0, 1).doc.items)
        if (it.type == RVItemType::HotPicture)
            placeholders << it.data->graphic->IsPlaceholder();
    // The second picture is the check on the first: had the GIF been decoded, its 4096 * 2048 * 4
    // bytes would have used up the allowance and the small JPEG would be a placeholder too.
    EXPECT_EQ(placeholders, (QList<bool>{true, false}));
    EXPECT_LT(pv.PictureBytes, 1024 * 1024);
}

TEST_F(BoardPostViewTest, AFullPictureBeyondTheViewsPicturesBringsItsThumbnailBack)
{
    boardbytes::Post p;
    p.pictures = {{QByteArray(16, 'a'), testpeer::SolidJpeg(2048, 2048, Qt::green)}, PictureOfColour('b', Qt::blue)};
    Show(p);
    const RVDocData& cell = view.GetTable(0)->Cell(0, 1).doc;
    int thumb = -1;
    for (int i = 0; i < cell.ItemCount(); ++i) {
        QByteArray rest;
        if (BoardLinkTagKind(cell.items[size_t(i)].tag, &rest) == 20 && rest == PackStringA8(QByteArray(16, 'b')))
            thumb = i;
    }
    ASSERT_GE(thumb, 0);
    // The board window puts the placeholder in and takes the thumbnail's bytes out.
    pv.PictureBytes -= hvBoardPostView::GraphicBytes(cell.items[size_t(thumb)].data->graphic);
    ASSERT_TRUE(view.SetCellPicture(0, 0, 1, thumb, RVGraphic::Placeholder(),
                                    BoardLinkTagText(21, PackStringA8(QByteArray(16, 'b')))));
    // With the thumbnail's 800 bytes taken off, this is the 16 MiB of the large picture alone.
    const qint64 before = pv.PictureBytes;
    // One row more than 2048 x 2048 would take the view past its 32 MiB.
    const sBoardFullPicture full{QByteArray(16, 'b'), testpeer::SolidJpeg(2048, 2049, Qt::blue)};
    // The full picture needs 16 MiB and one row of 2048 * 4 = 8192 bytes, so with the 16 MiB in
    // use it passes the limit by that row. Unlike broken bytes, which leave the placeholder
    // waiting, this ends the wait and puts the thumbnail back.
    EXPECT_FALSE(pv.ShowFullPicture(view, full));
    const RVItem& shown = view.GetTable(0)->Cell(0, 1).doc.items[size_t(thumb)];
    EXPECT_EQ(BoardLinkTagKind(shown.tag), 20) << "a click can ask again";
    EXPECT_EQ(shown.data->graphic->Size(), QSize(20, 10)) << "the thumbnail is back";
    // The thumbnail's bytes are counted again once it is back, so later pictures are measured
    // against the right total.
    EXPECT_EQ(pv.PictureBytes, before + 20 * 10 * 4);
}

TEST_F(BoardPostViewTest, PicturesGrowWithTheScaleFromOneAndAHalf)
{
    const QByteArray jpeg = testpeer::SolidJpeg(20, 10, Qt::red);
    pv.Scale = 1.49;
    EXPECT_EQ(pv.ScaledPicture(jpeg).size(), QSize(20, 10));
    pv.Scale = 1.5;
    EXPECT_EQ(pv.ScaledPicture(jpeg).size(), QSize(30, 15));
    // The scale is read at each call, so after an enlarged picture a scale below 1.5 gives the
    // true size again.
    pv.Scale = 1.25;
    EXPECT_EQ(pv.ScaledPicture(jpeg).size(), QSize(20, 10));
    pv.Scale = 2;
    EXPECT_EQ(pv.ScaledPicture(jpeg).size(), QSize(40, 20));
    EXPECT_TRUE(pv.ScaledPicture(jpeg.left(jpeg.size() / 2)).isNull()) << "a cut picture is not shown";
}

}  // namespace
