// The board window's queries and its two lists: packet 208 byte for byte, code 80 sub 0 (the
// section list) and sub 1 (the post list of a section) drawn as tables with their items, tags,
// order and new marks, the refusal, the navigation bar's copied links, the board's links in
// chat text, the view's menus by keyboard and a page arriving told to a screen reader.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QApplication>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <cmath>
#include <ctime>

#include "client/accounts/hvAccounts.h"
#include "client/messages/BoardListOrder.h"
#include "client/messages/BoardTextWidths.h"
#include "richview/RVAccessible.h"
#include "tests/messages/BoardFixture.h"
#include "tests/support/KeyboardMenus.h"
#include "client/parts/ChatLines.h"
#include "client/messages/MessagesPart.h"
#include "client/mainform/ShellMenuPart.h"

namespace {

using boardtest::Item;
using boardtest::ItemsOf;
using boardtest::Post;
using boardtest::PostList;
using boardtest::PostTag;
using boardtest::Section;
using boardtest::SectionList;
using boardtest::SectionTag;
using boardtest::UserTag;
using boardtest::VisitRecord;

// The ids of the posts in the order the post list shows them.
std::vector<qint32> shownPostIds(RVTable& table)
{
    std::vector<qint32> ids;
    for (int r = 1; r < table.RowCount(); ++r) {
        for (const RVItem& it : table.Cell(r, 1).doc.items) {
            const QByteArray tag = UnpackBytesFromStringW(it.tag);
            if (!tag.isEmpty() && tag[0] == 12)
                ids.push_back(BinToInt(tag.mid(1, 4)));
        }
    }
    return ids;
}

}  // namespace

TEST_F(BoardTest, QueriesGoOutAsPacket208ByteForByte)
{
    struct Case {
        std::function<void(TfForum&)> act;
        const char* hex;
    };
    const Case cases[] = {
        {[](TfForum& f) { f.RequestSections(); }, "0a"},
        {[](TfForum& f) { f.RequestSection(1); }, "0b01000000"},
        {[](TfForum& f) { f.RequestSection(-2); }, "0bfeffffff"},
        {[](TfForum& f) { f.RequestPost(10, 20, 10); }, "0c0a000000" "1400" "0a00" "01"},
        // The two-byte fields keep the low 16 bits.
        {[](TfForum& f) { f.RequestPost(0x01020304, 0x12345, 0x10001); }, "0c04030201" "4523" "0100" "01"},
        {[](TfForum& f) { f.RequestPostById(0x0a); }, "0d0a000000" "0000" "0a00" "01"},
    };
    for (const Case& c : cases) {
        sent.clear();
        c.act(*forum);
        const auto got = SentWith(208);
        ASSERT_EQ(got.size(), 1u) << c.hex;
        EXPECT_EQ(got[0].second.toHex(), QByteArray(c.hex));
        // The view waits with the system's waiting text.
        EXPECT_EQ(TopItems(), (std::vector<Item>{{Lang(2, "System"), 0, 1, {}}}));
    }
}

TEST_F(BoardTest, TheBarsPostLinkResendsTheLastRequestedPageNotThePostFromALink)
{
    forum->RequestPost(5, 20, 10);
    forum->RequestPostById(9);
    sent.clear();
    forum->llNavigation1LinkClick(QStringLiteral("3"));
    ASSERT_EQ(SentWith(208).size(), 1u);
    EXPECT_EQ(SentWith(208)[0].second.toHex(), QByteArray("0c05000000" "1400" "0a00" "01"));
    sent.clear();
    forum->CurrentSectionId = 7;
    forum->llNavigation1LinkClick(QStringLiteral("2"));
    forum->llNavigation1LinkClick(QStringLiteral("1"));
    forum->llNavigation1LinkClick(QStringLiteral("4"));
    ASSERT_EQ(SentWith(208).size(), 2u);
    EXPECT_EQ(SentWith(208)[0].second.toHex(), QByteArray("0b07000000"));
    EXPECT_EQ(SentWith(208)[1].second.toHex(), QByteArray("0a"));
}

TEST_F(BoardTest, EverySubKindOfCode80GoesToItsHandlerAndARefusalReplacesTheView)
{
    forum->RequestSections();
    Dispatch(80, ByteToBin(7));  // not a reply the board knows: nothing changes
    EXPECT_EQ(TopItems(), (std::vector<Item>{{Lang(2, "System"), 0, 1, {}}}));
    Dispatch(80, ByteToBin(100));
    EXPECT_EQ(TopItems(), (std::vector<Item>{{Lang(30), 0, 1, {}}}));
    // The bar stays, as the way back.
    EXPECT_TRUE(forum->pNavigation->isVisibleTo(forum));
    EXPECT_FALSE(forum->pButtons->isVisibleTo(forum));
    Dispatch(80, SectionList({{3, QStringLiteral("Only"), QString()}}));
    EXPECT_EQ(forum->ViewKind, 0);
    ASSERT_NE(boardtest::ShownTable(View()), nullptr);
    Dispatch(80, PostList(3, QStringLiteral("Only"), 0, {}));
    EXPECT_EQ(forum->ViewKind, 1);
    EXPECT_EQ(forum->CurrentSectionId, 3);
}

TEST_F(BoardTest, TheSectionListIsOneTableOfNamesDescriptionsAndLatestPostsAndComments)
{
    const QByteArray admin("\x0a\x00\x00\x01", 4);
    const QByteArray ben("\x0a\x00\x00\x02", 4);
    Dispatch(80, SectionList({
                     {1, QStringLiteral("News"), QStringLiteral("Line one\nLine two"), 46370.5, QStringLiteral("admin"),
                      admin, 46371.25, QStringLiteral("ben"), ben},
                     {2, QStringLiteral("Empty"), QString()},
                 }));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowCount(), 3);
    ASSERT_EQ(table->ColCount(), 3);
    const std::vector<std::vector<Item>> expected = {
        {{Lang(4), 0, 1, {}}},
        {{Lang(6), 0, 1, {}}},
        {{Lang(7), 0, 1, {}}},
        {{"News", 7, 0, SectionTag(1, "News")}, {"Line one", 0, 0, {}}, {"Line two", 0, 0, {}}},
        {{TfForum::BoardTimeText(46370.5), 8, 1, {}}, {"admin", 2, 1, UserTag(admin, "admin")}},
        {{TfForum::BoardTimeText(46371.25), 8, 1, {}}, {"ben", 2, 1, UserTag(ben, "ben")}},
        {{"Empty", 7, 0, SectionTag(2, "Empty")}},
        {{"-", 0, 1, {}}},
        {{"-", 0, 1, {}}},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(ItemsOf(table->Cell(r, c).doc), expected[size_t(r * 3 + c)]) << r << "," << c;
    EXPECT_EQ(table->Cell(0, 0).Color, QColor(206, 215, 234));
    EXPECT_EQ(table->Cell(1, 0).Color, QColor(233, 237, 245));
    EXPECT_EQ(table->Cell(1, 2).Color, QColor(221, 226, 240));
    EXPECT_EQ(table->BestWidth, -100);
    EXPECT_TRUE(table->Cell(2, 1).VCenter);
    EXPECT_GE(table->Cell(1, 1).BestWidth, 100);
    EXPECT_EQ(table->Cell(1, 1).BestWidth, table->Cell(2, 2).BestWidth);
    EXPECT_FALSE(forum->pNavigation->isVisibleTo(forum));
    // The board-wide pair is raised at once and stored; no section entry comes from this list.
    EXPECT_EQ(Accounts.BoardCache, VisitRecord(46370.5, 46371.25, {}));
    EXPECT_EQ(FileBytes(RecordPath()), VisitRecord(46370.5, 46371.25, {}));
}

TEST_F(BoardTest, AnEmptySectionListShowsItsTextAndLeavesTheRecordAndTheButton)
{
    client->shellMenuPart().UpdateBulletinBoardButton(46000);
    ASSERT_TRUE(client->shellMenuPart().BoardNewPosts);
    Dispatch(80, SectionList({}));
    EXPECT_EQ(TopItems(), (std::vector<Item>{{Lang(3), 0, 1, {}}}));
    EXPECT_TRUE(Accounts.BoardCache.isEmpty());
    EXPECT_TRUE(client->shellMenuPart().BoardNewPosts);
}

TEST_F(BoardTest, ASectionListWithALaterPostTakesTheNewPostsLookOffTheBoardButton)
{
    Accounts.BoardCache = VisitRecord(46000, 46500, {});
    client->shellMenuPart().UpdateBulletinBoardButton(46100);
    ASSERT_TRUE(client->shellMenuPart().BoardNewPosts);
    // The newest post is later than the stored board-wide post time but earlier than the stored
    // comment time: the button still goes back to its plain look.
    Dispatch(80, SectionList({{1, QStringLiteral("News"), QString(), 46100, QStringLiteral("admin")}}));
    EXPECT_EQ(Accounts.BoardCache, VisitRecord(46100, 46500, {}));
    EXPECT_FALSE(client->shellMenuPart().BoardNewPosts);
    EXPECT_DOUBLE_EQ(client->messagesPart().BoardLastSeenTime(), 46100);
}

TEST_F(BoardTest, SectionListMarksFollowTheRecordAndThePostsSeenSinceTheWindowOpened)
{
    // Section 1: post and comment seen up to 10 and 20. Section 2 is not in the record.
    Accounts.BoardCache = VisitRecord(0, 0, {{1, 10, 20}});
    TfForum::sViewedPost seen;
    seen.PostId = 50;
    seen.SectionId = 2;
    seen.PostTime = 30;
    seen.CommentTime = 31;
    seen.Author = QStringLiteral("ann");
    seen.Commenter = QStringLiteral("ben");
    forum->ViewedPostList.append(TfForum::PackViewedPost(seen));
    Dispatch(80, SectionList({
                     {1, "A", {}, 10, "ann", {}, 20, "ben"},        // equal to the record: not new
                     {1, "B", {}, 10.5, "ann", {}, 20.5, "ben"},    // later: new
                     {2, "C", {}, 30, "ann", {}, 31, "ben"},        // seen in this session by time and name
                     {2, "D", {}, 30, "Ann", {}, 31, "carl"},       // names differ: new
                 }));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    auto styleOf = [&table](int row, int col) { return table->Cell(row, col).doc.items.front().style; };
    EXPECT_EQ(styleOf(1, 1), 0);
    EXPECT_EQ(styleOf(1, 2), 0);
    EXPECT_EQ(styleOf(2, 1), 8);
    EXPECT_EQ(styleOf(2, 2), 8);
    EXPECT_EQ(styleOf(3, 1), 0);
    EXPECT_EQ(styleOf(3, 2), 0);
    EXPECT_EQ(styleOf(4, 1), 8);
    EXPECT_EQ(styleOf(4, 2), 8);
}

TEST_F(BoardTest, ThePostListPutsImportantPostsFirstThenTheNewestAndKeepsTiesInArrivalOrder)
{
    Dispatch(80, PostList(4, QStringLiteral("Talk"), 0,
                          {
                              {1, 0x01, 5, "five, important"},
                              {2, 0x00, 9, "nine"},
                              {3, 0x00, 7, "seven"},
                              {4, 0x00, 9, "nine again"},
                              {5, 0x00, 0, "no time"},
                              {6, 0x01, 8, "eight, important"},
                              {7, 0x00, -1, "before the epoch"},
                          }));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(shownPostIds(*table), (std::vector<qint32>{6, 1, 2, 4, 3, 5, 7}));
    EXPECT_EQ(forum->CurrentSectionId, 4);
    EXPECT_EQ(forum->NavSectionName, QStringLiteral("Talk"));
    EXPECT_TRUE(forum->pNavigation->isVisibleTo(forum));
    EXPECT_TRUE(forum->pButtons->isVisibleTo(forum));
}

TEST(BoardPostOrder, PlacesEveryPostOnceInTheListsOrder)
{
    struct Case {
        std::vector<std::pair<int, double>> posts;   // flags, time
        std::vector<int> order;
    };
    const Case cases[] = {
        {{{1, 5}, {0, 9}, {0, 7}}, {0, 1, 2}},
        {{{0, 9}, {0, 9}, {0, 9}}, {0, 1, 2}},
        {{{0, 1}, {1, 1}, {0, 2}, {1, 2}}, {3, 1, 2, 0}},
        {{{0, 0}, {1, 0}, {0, 3}}, {2, 0, 1}},
        {{{4, 0.5}, {5, 0.25}, {0, 0.75}}, {1, 2, 0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<sPostForSortingSectionData> posts;
        for (const auto& [flags, time] : c.posts) {
            sPostForSortingSectionData p;
            p.Flags = quint8(flags);
            p.PostTime = time;
            posts.push_back(p);
        }
        EXPECT_EQ(BoardPostOrder(posts), c.order);
        for (const auto& p : posts)
            EXPECT_TRUE(p.Placed);
    }
}

TEST_F(BoardTest, APostRowHoldsTimeAuthorLabelTitleCountAndLatestComment)
{
    const QByteArray ann("\x0a\x00\x00\x01", 4);
    const QByteArray ben("\x0a\x00\x00\x02", 4);
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 1,
                          {
                              {11, 0x05, 46372.75, "Poll and important", "ann", ann, 3, 46372.8, "ben", ben},
                              {12, 0x04, 46372.5, "Poll", "ann", ann, 0},
                              {13, 0x00, 46372.25, "Plain", "ann", ann, 0},
                          }));
    EXPECT_FALSE(forum->pButtons->isVisibleTo(forum));  // posting closed
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowCount(), 4);
    ASSERT_EQ(table->ColCount(), 4);
    // The header's first two cells are one.
    EXPECT_EQ(table->Cell(0, 0).ColSpan, 2);
    EXPECT_EQ(ItemsOf(table->Cell(0, 0).doc), (std::vector<Item>{{Lang(5), 0, 1, {}}}));
    EXPECT_EQ(ItemsOf(table->Cell(0, 2).doc), (std::vector<Item>{{Lang(8), 0, 1, {}}}));
    EXPECT_EQ(ItemsOf(table->Cell(0, 3).doc), (std::vector<Item>{{Lang(7), 0, 1, {}}}));
    EXPECT_EQ(ItemsOf(table->Cell(1, 0).doc),
              (std::vector<Item>{{TfForum::BoardTimeText(46372.75), 8, 1, {}}, {"ann", 2, 1, UserTag(ann, "ann")}}));
    EXPECT_EQ(ItemsOf(table->Cell(1, 1).doc),
              (std::vector<Item>{{Lang(29) + " ", 0, 0, {}},
                                 {"Poll and important", 2, -1, PostTag(11, "Poll and important")}}));
    EXPECT_EQ(ItemsOf(table->Cell(1, 2).doc), (std::vector<Item>{{"3", 0, 1, {}}}));
    EXPECT_EQ(ItemsOf(table->Cell(1, 3).doc),
              (std::vector<Item>{{TfForum::BoardTimeText(46372.8), 8, 1, {}}, {"ben", 2, 1, UserTag(ben, "ben")}}));
    EXPECT_EQ(ItemsOf(table->Cell(2, 1).doc),
              (std::vector<Item>{{Lang(28) + " ", 0, 0, {}}, {"Poll", 2, -1, PostTag(12, "Poll")}}));
    EXPECT_EQ(ItemsOf(table->Cell(2, 3).doc), (std::vector<Item>{{"-", 0, 1, {}}}));
    EXPECT_EQ(ItemsOf(table->Cell(3, 1).doc), (std::vector<Item>{{"Plain", 2, 0, PostTag(13, "Plain")}}));
    // Rows alternate their colours after the header's.
    EXPECT_EQ(table->Cell(0, 3).Color, QColor(206, 215, 234));
    EXPECT_EQ(table->Cell(1, 3).Color, QColor(221, 226, 240));
    EXPECT_EQ(table->Cell(2, 0).Color, QColor(233, 237, 245));
    EXPECT_EQ(table->Cell(3, 2).Color, QColor(221, 226, 240));
    // Only an important post without a poll gets its own label.
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0, {{14, 0x01, 1, "Important"}}));
    table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ItemsOf(table->Cell(1, 1).doc).front(), (Item{Lang(27) + " ", 0, 0, {}}));
}

TEST_F(BoardTest, ThePostListsColumnsStandOnePixelApartWithRulesOfTheHeaderColour)
{
    forum->resize(640, 480);
    forum->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forum));
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0,
                          {{11, 0, 46372.75, "First"}, {12, 0, 46372.5, "Second"}, {13, 0, 46372.25, "Third"}}));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CellSpacing, 0);
    EXPECT_EQ(table->CellHSpacing, 1);
    EXPECT_TRUE(table->VRules);
    EXPECT_EQ(table->VRuleColor, QColor(206, 215, 234));
    EXPECT_EQ(table->CellBorderColor, QColor(192, 192, 192));
    View().DocumentHeight();
    const QImage shown = View().viewport()->grab().toImage();
    const auto& rects = View().Doc().paras[0].layout->table->cellRects;
    const QColor dark(221, 226, 240);
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        const QRect time = rects[size_t(row * 4)];
        const QRect title = rects[size_t(row * 4 + 1)];
        const QRect count = rects[size_t(row * 4 + 2)];
        // Rows touch; columns leave a gap of one pixel.
        EXPECT_EQ(time.top(), rects[size_t((row - 1) * 4 + 3)].bottom() + 1);
        EXPECT_EQ(title.left(), time.right() + 2);
        EXPECT_EQ(count.left(), title.right() + 2);
        // The gap holds the rule; the cells beside it keep their row colour (the rule is not
        // drawn over them), odd rows dark and even rows light.
        const int y = title.top() + 2;
        const QColor rowColour = row % 2 ? dark : QColor(233, 237, 245);
        EXPECT_EQ(shown.pixelColor(time.right() + 1, y), QColor(206, 215, 234));
        EXPECT_EQ(shown.pixelColor(title.right() + 1, y), QColor(206, 215, 234));
        EXPECT_EQ(shown.pixelColor(time.right(), y), rowColour);
        EXPECT_EQ(shown.pixelColor(title.left(), y), rowColour);
        // No rule before the first column: the table's white shows there.
        EXPECT_EQ(shown.pixelColor(time.left() - 1, y), QColor(Qt::white));
        EXPECT_EQ(shown.pixelColor(time.left(), y), rowColour);
    }
}

TEST_F(BoardTest, ATitleClickedFarDownALongPostListOpensThatPost)
{
    forum->resize(640, 480);
    forum->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forum));
    std::vector<boardtest::Post> posts;
    for (int i = 0; i < 1000; ++i)
        posts.push_back({2000 + i, 0, 46000.0 + i, QStringLiteral("Post %1").arg(i)});
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0, posts));
    RichView& v = View();
    RVTable* table = boardtest::ShownTable(v);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowCount(), 1001);
    QApplication::processEvents();
    // Far down the list, where nothing was measured before the scroll.
    ASSERT_TRUE(v.Doc().paras[0].layout && v.Doc().paras[0].layout->table);
    const RVTableLayout& layout = *v.Doc().paras[0].layout->table;
    ASSERT_FALSE(layout.rowExact[800]);
    v.SetVScrollPos(v.VScrollMax() * 4 / 5);
    QApplication::processEvents();
    QApplication::processEvents();
    const int top = v.VScrollPos();
    const int row = layout.RowAt(top + v.viewport()->height() / 2);
    ASSERT_GT(row, 700);
    ASSERT_TRUE(layout.rowExact[size_t(row)]);
    // Newest first: row r shows post 1000 - r.
    const QRect title = layout.cellRects[size_t(row * 4 + 1)].translated(0, -top);
    const QPoint at = title.topLeft() + QPoint(table->CellPadding + 3, 0);
    QPoint onTitle(-1, -1);
    for (int dy = 0; dy < title.height() && onTitle.x() < 0; ++dy) {
        const RVHitResult hit = v.HitTest(at + QPoint(0, dy));
        if (hit.row == row && hit.col == 1 && hit.cellItem == 0)
            onTitle = at + QPoint(0, dy);
    }
    ASSERT_GE(onTitle.x(), 0);
    // The row at the top and how far into it the view starts, with every row above it measured
    // (as the click keeps the position).
    const int exactTop = v.ExactVScrollPos();
    const int topRow = layout.RowAt(exactTop);
    const int into = exactTop - layout.rowY[size_t(topRow)];
    ASSERT_GT(topRow, 700);
    sent.clear();
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, onTitle);
    const auto got = SentWith(208);
    ASSERT_EQ(got.size(), 1u);
    QByteArray expected = ByteToBin(12);
    AppendInt(expected, 2000 + 1000 - row);
    EXPECT_EQ(got[0].second.left(5).toHex(), expected.toHex());

    // Back to the same list, drawn afresh with every row estimated again: the row that was at the
    // top is at the top again, as far into it.
    EXPECT_EQ(forum->SavedScrollPosition, exactTop);
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0, posts));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(v.Doc().paras[0].layout && v.Doc().paras[0].layout->table);
    const RVTableLayout& again = *v.Doc().paras[0].layout->table;
    EXPECT_EQ(again.RowAt(v.VScrollPos()), topRow);
    EXPECT_EQ(v.VScrollPos() - again.rowY[size_t(topRow)], into);
}

TEST_F(BoardTest, PostsOfAuthorsIgnoredOnTheBoardAreLeftOut)
{
    IgnoreOnBoard(QStringLiteral("troll"));
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0,
                          {{1, 0, 5, "kept", "ann"}, {2, 0, 9, "dropped", "troll"}, {3, 0, 7, "kept too", "ben"}}));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(shownPostIds(*table), (std::vector<qint32>{3, 1}));
    // The dropped post's time counts for nothing seen.
    ASSERT_EQ(forum->SeenSectionList.size(), 1);
    EXPECT_EQ(forum->SeenSectionList[0], IntToBin(2) + DoubleToBin(7) + DoubleToBin(0));

    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0, {{2, 0, 9, "dropped", "troll"}}));
    EXPECT_EQ(TopItems(), (std::vector<Item>{{Lang(23), 0, 1, {}}}));
    EXPECT_EQ(forum->SeenSectionList.size(), 1);
}

TEST_F(BoardTest, APostListMakesRowsOnlyAsFarAsItsBytesCarryPosts)
{
    // 65,535 posts announced; behind the count the bytes of one post with every counted field
    // empty and no comment (18 bytes), or one byte fewer.
    for (const int tail : {18, 17}) {
        SCOPED_TRACE(tail);
        QByteArray reply = ByteToBin(1);
        AppendInt(reply, 2);
        AppendStringW8(reply, QStringLiteral("Talk"));
        AppendByte(reply, 0);
        AppendWord(reply, 65535);
        QByteArray post;
        AppendInt(post, 77);
        AppendByte(post, 0);
        AppendDouble(post, 46000);
        post += QByteArray(3, '\0') + QByteArray(2, '\0');   // title, author, address; no comment
        ASSERT_EQ(post.size(), 18);
        Dispatch(80, reply + post.left(tail));
        if (tail == 18) {
            RVTable* table = boardtest::ShownTable(View());
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->RowCount(), 2);
            EXPECT_EQ(shownPostIds(*table), (std::vector<qint32>{77}));
        } else {
            EXPECT_EQ(TopItems(), (std::vector<Item>{{Lang(23), 0, 1, {}}}));
        }
    }
}

TEST_F(BoardTest, PostListMarksFollowTheSectionsRecordAndThePostsOpened)
{
    Accounts.BoardCache = VisitRecord(0, 0, {{5, 9, 9.5}});
    TfForum::sViewedPost opened;
    opened.PostId = 3;
    opened.SectionId = 5;
    opened.PostTime = 11;
    opened.CommentTime = 12;
    forum->ViewedPostList.append(TfForum::PackViewedPost(opened));
    Dispatch(80, PostList(5, QStringLiteral("S"), 0,
                          {
                              {1, 0, 9, "equal", "ann", {}, 1, 9.5},       // neither new
                              {2, 0, 10, "later", "ann", {}, 1, 10},        // both new
                              {3, 0, 11, "opened", "ann", {}, 2, 12},       // opened, its comment seen
                              {4, 0, 8, "older", "ann", {}, 1, 12.5},       // the comment is new
                          }));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(shownPostIds(*table), (std::vector<qint32>{3, 2, 1, 4}));
    auto styleOf = [&table](int row, int col) { return table->Cell(row, col).doc.items.front().style; };
    EXPECT_EQ(styleOf(1, 0), 0);
    EXPECT_EQ(styleOf(1, 3), 0);
    EXPECT_EQ(styleOf(2, 0), 8);
    EXPECT_EQ(styleOf(2, 3), 8);
    EXPECT_EQ(styleOf(3, 0), 0);
    EXPECT_EQ(styleOf(3, 3), 0);
    EXPECT_EQ(styleOf(4, 0), 0);
    EXPECT_EQ(styleOf(4, 3), 8);

    // The opened post's page held a comment only up to 11.9: its later comment stays marked.
    forum->ViewedPostList.clear();
    opened.CommentTime = 11.9;
    forum->ViewedPostList.append(TfForum::PackViewedPost(opened));
    Dispatch(80, PostList(5, QStringLiteral("S"), 0, {{3, 0, 11, "opened", "ann", {}, 2, 12}}));
    table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(styleOf(1, 0), 0);
    EXPECT_EQ(styleOf(1, 3), 8);
}

TEST_F(BoardTest, ClosingTheWindowStoresWhatItsListsShowedAndMarksStayOffAfterARestart)
{
    const std::vector<Post> posts = {{1, 0, 46370.5, "one", "ann", {}, 1, 46370.75}, {2, 0, 46371.5, "two"}};
    Dispatch(80, PostList(6, QStringLiteral("Talk"), 0, posts));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Cell(1, 0).doc.items.front().style, 8);
    EXPECT_EQ(table->Cell(2, 3).doc.items.front().style, 8);
    // Nothing is stored while the window is open.
    EXPECT_FALSE(QFile::exists(RecordPath()));
    forum->show();
    forum->close();
    EXPECT_TRUE(forum->SeenSectionList.isEmpty());
    EXPECT_EQ(FileBytes(RecordPath()), VisitRecord(46371.5, 46370.75, {{6, 46371.5, 46370.75}}));

    // The program starts again: the account's record comes from the file.
    delete forum;
    forum = nullptr;
    fForum = nullptr;
    Accounts.BoardCache.clear();
    hvAccounts reloaded;
    reloaded.Count = 1;
    reloaded.SavedAccounts[0].Login = QStringLiteral("me");
    reloaded.SelectAccount(0);
    Accounts.BoardCache = reloaded.BoardCache;
    forum = new TfForum(hvLinks::OfMainForm());
    fForum = forum;
    Dispatch(80, PostList(6, QStringLiteral("Talk"), 0, posts));
    table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    for (int r = 1; r < table->RowCount(); ++r)
        for (int c : {0, 3})
            EXPECT_EQ(table->Cell(r, c).doc.items.front().style, 0) << r << "," << c;
}

// A copied link is chat markup in the one form every client of the board follows: "list" or the
// eight hex digits of an id, which the link handler (ours as a peer's) opens as a post.
TEST_F(BoardTest, CopiedLinksAreTheBoardsListOrAnIdEveryClientFollows)
{
    forum->CurrentSectionId = 1;
    forum->CurrentPostId = 10;
    forum->SetNavigation(QStringLiteral("News"), QStringLiteral("Hello"));
    struct Case {
        int kind;
        QString text;
        const char* followed;   // the 208 our own link handler sends for it
    };
    const Case cases[] = {
        {0, QString(), ""},
        {1, QStringLiteral("[url=/bboard: list]Bulletin Board[/url]"), "0a"},
        {2, QStringLiteral("[url=/bboard: 01000000]News[/url]"), "0d01000000" "0000" "0a00" "01"},
        {3, QStringLiteral("[url=/bboard: 0a000000]Hello[/url]"), "0d0a000000" "0000" "0a00" "01"},
    };
    for (const Case& c : cases) {
        forum->CopyLinkKind = c.kind;
        forum->CopySectionId = forum->CurrentSectionId;
        forum->CopyPostId = forum->CurrentPostId;
        QGuiApplication::clipboard()->clear();
        forum->miCopyPostLinkClick();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_EQ(copied, c.text) << c.kind;
        if (copied.isEmpty())
            continue;
        // The link as the chat markup carries it, followed by this client's handler.
        const QString link = copied.mid(5, copied.indexOf(QLatin1Char(']')) - 5);
        sent.clear();
        now += 60000;
        client->chatLines().FollowInternalLink(link, 1);
        const auto got = SentWith(208);
        ASSERT_EQ(got.size(), 1u) << c.kind;
        EXPECT_EQ(got[0].second.toHex(), QByteArray(c.followed)) << c.kind;
        forum->hide();
    }
    forum->SetNavigation(QString(), QStringLiteral("Hello"));
    forum->CopyLinkKind = 2;
    QGuiApplication::clipboard()->clear();
    forum->miCopyPostLinkClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[url=/bboard: 01000000]Bulletin Board[/url]"));
}

TEST_F(BoardTest, ARightClickOnTheBarPicksTheLinkUnderThePointerAndNothingBetween)
{
    forum->SetNavigation(QStringLiteral("News"), QStringLiteral("Hello"));
    const int* e = forum->LinkExtents;
    ASSERT_GT(e[0], 1);
    ASSERT_GT(e[1], e[0]);
    ASSERT_GT(e[2], e[1] + 1);
    ASSERT_GT(e[3], e[2]);
    ASSERT_GT(e[4], e[3] + 1);
    const std::pair<int, int> cases[] = {
        {0, 0},        {1, 1},        {e[0] - 1, 1}, {e[0], 0},     {e[1], 0}, {e[1] + 1, 2},
        {e[2] - 1, 2}, {e[2], 0},     {e[3], 0},     {e[3] + 1, 3}, {e[4] - 1, 3}, {e[4], 0},
    };
    for (const auto& [x, kind] : cases)
        EXPECT_EQ(forum->CopyLinkKindAt(x), kind) << x;
    // Only a post title: links 1 and 3.
    forum->SetNavigation(QString(), QStringLiteral("Hello"));
    EXPECT_EQ(forum->LinkExtents[1], 0);
    EXPECT_EQ(forum->LinkExtents[2], 0);
    EXPECT_EQ(forum->CopyLinkKindAt(forum->LinkExtents[3] + 1), 3);
    forum->SetNavigation(QString(), QString());
    EXPECT_FALSE(forum->pNavigation->isVisibleTo(forum));
}

TEST_F(BoardTest, BoardLinksInChatTextOpenTheListASectionOrAPost)
{
    struct Case {
        const char* link;
        const char* hex;   // the 208 sent, or "" for none
    };
    const Case cases[] = {
        {"/bboard: list", "0a"},
        {"/bboard: 0a000000", "0d0a000000" "0000" "0a00" "01"},
        {"/bboard: section 01000000", "0b01000000"},
        {"/bboard:section 02000000 ", "0b02000000"},
        {"/bboard: section 0100000", ""},
        {"/bboard: abc", ""},
    };
    for (const Case& c : cases) {
        sent.clear();
        now += 60000;
        client->chatLines().FollowInternalLink(QString::fromLatin1(c.link), 1);
        const auto got = SentWith(208);
        if (*c.hex == 0) {
            EXPECT_TRUE(got.empty()) << c.link;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.link;
        EXPECT_EQ(got[0].second.toHex(), QByteArray(c.hex)) << c.link;
        EXPECT_TRUE(forum->isVisible()) << c.link;
        forum->hide();
    }
}

TEST(BoardTimeText, IsTheLocalesShortDateAndLongTimeOfTheWallClockValue)
{
    const QLocale locale = QLocale::system();
    struct Case {
        double value;
        QDate date;
        QTime time;
    };
    const Case cases[] = {
        {45658.0, QDate(2025, 1, 1), QTime(0, 0)},
        {45658.75, QDate(2025, 1, 1), QTime(18, 0)},
        {45658.5 + 1.0 / 86400, QDate(2025, 1, 1), QTime(12, 0, 1)},
        // A value a hair below midnight rounds to the next day's start.
        {45658.99999999999, QDate(2025, 1, 2), QTime(0, 0)},
        {-1.25, QDate(1899, 12, 28), QTime(18, 0)},
        // The first and the last day taken, and out of range a hair beyond them: the epoch.
        {-693593.0, QDate(1, 1, 1), QTime(0, 0)},
        {-693593.0001, QDate(1899, 12, 30), QTime(0, 0)},
        {2958466.0, QDate(10000, 1, 1), QTime(0, 0)},
        {2958466.0001, QDate(1899, 12, 30), QTime(0, 0)},
        {1e300, QDate(1899, 12, 30), QTime(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TfForum::BoardTimeText(c.value),
                  locale.toString(c.date, QLocale::ShortFormat) + QLatin1Char(' ')
                      + locale.toString(c.time, QLocale::LongFormat));
    }
}

// A wall-clock value's text as the locale writes its date and time, worked out apart from the
// board's own formatting.
static QString ExpectedBoardTimeText(double value)
{
    const QLocale locale = QLocale::system();
    const QDateTime at = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(qint64(std::llround(value * 86400)));
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(at.time(), QLocale::LongFormat);
}

// The date texts are kept by day for the next time on that day: every day's text stays its own,
// at other times of the day, and past the number of days kept (4,096), after which they are made
// again.
TEST(BoardTimeText, EachDayKeepsItsOwnDateTextPastTheDaysKept)
{
    const double first = 45000.0;
    for (int day = 0; day <= 4097 + 1; ++day) {
        const double morning = first + day + 0.25;
        ASSERT_EQ(TfForum::BoardTimeText(morning), ExpectedBoardTimeText(morning)) << day;
        // A day asked before, at another time, among the new ones.
        const double again = first + day / 2 + 0.75;
        ASSERT_EQ(TfForum::BoardTimeText(again), ExpectedBoardTimeText(again)) << day;
    }
    for (const double value : {first + 0.5, first + 4095.5, first + 4096.5, first + 4097.5, first + 1.0 / 86400})
        EXPECT_EQ(TfForum::BoardTimeText(value), ExpectedBoardTimeText(value)) << value;
}

// The clock texts are kept too, by millisecond of the day: every second keeps its own text past
// the number kept (4,096), a day apart as well as an instant apart.
TEST(BoardTimeText, EachSecondOfTheDayKeepsItsOwnClockTextPastTheClocksKept)
{
    const double day = 45000.0;
    for (int second = 0; second <= 4097 + 1; ++second) {
        const double value = day + (3600.0 + second * 7) / 86400;
        ASSERT_EQ(TfForum::BoardTimeText(value), ExpectedBoardTimeText(value)) << second;
        // The same clock on another day, and a clock asked before, among the new ones.
        ASSERT_EQ(TfForum::BoardTimeText(value + 3), ExpectedBoardTimeText(value + 3)) << second;
        const double again = day + (3600.0 + second / 2 * 7) / 86400;
        ASSERT_EQ(TfForum::BoardTimeText(again), ExpectedBoardTimeText(again)) << second;
    }
    for (const double value : {day, day + 1.0 / 86400, day + 2.0 / 86400, day + 86399.0 / 86400})
        EXPECT_EQ(TfForum::BoardTimeText(value), ExpectedBoardTimeText(value)) << value;
}

// Times formatted before follow a change of the time zone: the clock texts kept for the next time
// are made again, with the new zone's name.
TEST(BoardTimeText, KeptClockTextsFollowAChangeOfTheTimeZone)
{
    const QByteArray savedZone = qgetenv("TZ");
    const double value = 46000.5;
    QStringList shown, expected;
    for (const char* zone : {"UTC", "Europe/Berlin", "UTC"}) {
        qputenv("TZ", zone);
        tzset();
        shown << TfForum::BoardTimeText(value);
        expected << ExpectedBoardTimeText(value);
    }
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    EXPECT_EQ(shown, expected);
    EXPECT_NE(expected[0], expected[1]) << "the zone's name is part of the text";
}

TEST(BoardTimeText, ShowsTheWallClockOnTheDayTheClocksGoForward)
{
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Noon on 29 March 2026, the day Berlin's clocks go from 2:00 to 3:00: still noon.
    const QString text = TfForum::BoardTimeText(46110.5);
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(text.startsWith(locale.toString(QDate(2026, 3, 29), QLocale::ShortFormat) + QLatin1Char(' '))) << text.toStdString();
    EXPECT_TRUE(text.contains(locale.toString(QTime(12, 0), QLocale::ShortFormat))) << text.toStdString();
}

// A list's time texts are measured once per shape (digits as zeros) where the font's digits are
// interchangeable, and every width is the text's own: in the window's text font and others, for
// the times of a month, texts with other digits and texts without any.
TEST(BoardTextWidths, EachTextHasItsOwnWidthAndEachShapeIsMeasuredOnce)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont large = QApplication::font();
    large.setPointSize(17);
    for (const QFont& font : {QApplication::font(), bold, large, QFont(QStringLiteral("Monospace"), 10)}) {
        SCOPED_TRACE(font.toString().toStdString());
        const QFontMetrics metrics(font);
        BoardTextWidths widths(font);
        QStringList texts;
        for (int i = 0; i < 3000; ++i)
            texts << TfForum::BoardTimeText(46000.0 + i * 0.0137);   // a month, every 20 minutes or so
        texts << QStringLiteral("-") << QStringLiteral("no digits") << QStringLiteral("1") << QStringLiteral("7")
              << QStringLiteral("11:11") << QStringLiteral("00:00") << QStringLiteral("٣:٤٥")   // Arabic-Indic digits
              << QStringLiteral("W1") << QStringLiteral("1W") << QStringLiteral("A7") << QStringLiteral("7A");
        QSet<QString> shapes;
        for (const QString& text : texts) {
            EXPECT_EQ(widths.Width(text), metrics.horizontalAdvance(text)) << text.toStdString();
            QString shape = text;
            for (QChar& c : shape)
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    c = QLatin1Char('0');
            shapes.insert(shape);
        }
        // The month's 3,000 texts have a handful of shapes; each text without digits (or with
        // others) is measured as it comes.
        EXPECT_LE(widths.Measured, shapes.size() + 2);
        EXPECT_LT(shapes.size(), 60);
    }
}

// The time columns are as wide as their widest text (and 6 pixels) however many posts share
// their shapes.
TEST_F(BoardTest, ThePostListsTimeColumnsAreAsWideAsTheirWidestText)
{
    std::vector<Post> posts;
    for (int i = 0; i < 400; ++i)
        posts.push_back({100 + i, 0, 46000.0 + i * 0.0371, QStringLiteral("Post %1").arg(i), "ann",
                         QByteArray("\x0a\x00\x00\x01", 4), i % 3, 46100.0 + i * 0.0419, "ben", QByteArray("\x0a\x00\x00\x02", 4)});
    Dispatch(80, PostList(2, QStringLiteral("Talk"), 0, posts));
    RVTable* table = boardtest::ShownTable(View());
    ASSERT_NE(table, nullptr);
    const QFontMetrics metrics(View().Style()->TextStyle(0).Font());
    int post = 100, comment = 100;
    for (const Post& p : posts) {
        post = std::max(post, metrics.horizontalAdvance(TfForum::BoardTimeText(p.time)));
        if (p.comments > 0)
            comment = std::max(comment, metrics.horizontalAdvance(TfForum::BoardTimeText(p.commentTime)));
    }
    EXPECT_EQ(table->Cell(1, 0).BestWidth, post + 6);
    EXPECT_EQ(table->Cell(1, 3).BestWidth, comment + 6);
}

// A keyboard user's pointer stays wherever it was left: the menu key and Shift+F10 in the board's
// view open, just below the caret and not at the pointer, the selection's menu while something
// is selected, else the link menu of the page shown (the one the bar's last link has), whose
// item copies that page's link. Escape closes the menu and only the menu.
TEST_F(BoardTest, TheViewsMenuOpensByKeyboardBelowTheCaretAndEscapeClosesIt)
{
    forum->resize(500, 400);
    forum->move(0, 0);
    forum->show();
    QApplication::setActiveWindow(forum);
    RichView& view = View();
    const QPoint pointer = keyboardmenu::ParkPointer(&view);
    ASSERT_EQ(QCursor::pos(), pointer);

    for (const keyboardmenu::Key& k : keyboardmenu::kKeys) {
        SCOPED_TRACE(k.name);
        // A post list: nothing selected, the section's link.
        Dispatch(80, PostList(3, QStringLiteral("Only"), 0, {}));
        ASSERT_EQ(forum->ViewKind, 1);
        view.setFocus();
        const QRect viewOnScreen(view.mapToGlobal(QPoint(0, 0)), view.size());
        QMenu* shown = keyboardmenu::Press(&view, k);
        ASSERT_EQ(shown, forum->pmNavigation);
        EXPECT_TRUE(viewOnScreen.contains(shown->pos())) << shown->pos().x() << "," << shown->pos().y();
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
        EXPECT_TRUE(forum->isVisible()) << "Escape closed the menu, not the board";
        QGuiApplication::clipboard()->clear();
        forum->miCopyPostLinkClick();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[url=/bboard: 03000000]Only[/url]"));

        // The refusal's line with a word of it selected: the selection's menu below its end.
        Dispatch(80, ByteToBin(100));
        ASSERT_EQ(TopItems(), (std::vector<Item>{{Lang(30), 0, 1, {}}}));
        int line = -1;
        for (int i = 0; i < view.ItemCount() && line < 0; ++i)
            if (view.GetItemText(i) == Lang(30))
                line = i;
        ASSERT_GE(line, 0);
        const int wordEnd = int(Lang(30).indexOf(QLatin1Char(' ')));
        ASSERT_GT(wordEnd, 0);
        view.SetSelectionBounds(line, 0, line, wordEnd);
        const QPoint expected = keyboardmenu::BelowCaret(&view);
        ASSERT_TRUE(viewOnScreen.contains(expected));
        shown = keyboardmenu::Press(&view, k);
        ASSERT_EQ(shown, forum->pmSelected);
        EXPECT_EQ(shown->pos(), expected);
        EXPECT_FALSE(shown->geometry().contains(pointer));
        ASSERT_TRUE(keyboardmenu::ClosedByEscape(shown));
        EXPECT_TRUE(forum->isVisible());
    }
}

namespace {
std::vector<QString> g_boardInserted;
}

// A screen reader hears a page of the board arriving while the board is the active window: the
// section list, a section's posts, the refusal, each as the view's new text. A picture arriving
// into a post is not a page, and nothing is told while another window is the active one.
TEST_F(BoardTest, APageArrivingInTheActiveBoardIsToldToAScreenReader)
{
    g_boardInserted.clear();
    // The offscreen platform has no bridge to turn on: a listener plays one.
    RVSetAccessibilityListener([](QAccessibleEvent* e) {
        if (e->type() == QAccessible::TextInserted)
            g_boardInserted.push_back(static_cast<QAccessibleTextInsertEvent*>(e)->textInserted());
    });
    struct Restore {
        ~Restore() { RVSetAccessibilityListener(nullptr); }
    } restore;
    forum->show();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(forum->isActiveWindow());
    Dispatch(80, SectionList({{1, QStringLiteral("Unheard"), QString()}}));
    EXPECT_TRUE(g_boardInserted.empty());

    QApplication::setActiveWindow(forum);
    ASSERT_TRUE(forum->isActiveWindow());
    const struct {
        const char* name;
        QByteArray reply;
        QString heard;
    } cases[] = {
        {"the section list", SectionList({{1, QStringLiteral("News"), QStringLiteral("Daily")}}), QStringLiteral("News")},
        {"a section's posts", PostList(3, QStringLiteral("Only"), 0, {Post{7, 0, 46000.5, QStringLiteral("A title")}}),
         QStringLiteral("A title")},
        {"the refusal", ByteToBin(100), Lang(30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_boardInserted.clear();
        Dispatch(80, c.reply);
        ASSERT_EQ(g_boardInserted.size(), 1u);
        EXPECT_TRUE(g_boardInserted[0].contains(c.heard)) << g_boardInserted[0].toStdString();
    }
    // A picture (here an empty one, which nothing shows or keeps): nothing is told.
    g_boardInserted.clear();
    QByteArray picture = ByteToBin(10);
    AppendStringA8(picture, QByteArray(16, '\x44'));
    picture += QByteArray(3, '\0');
    Dispatch(80, picture);
    EXPECT_TRUE(g_boardInserted.empty());
}
