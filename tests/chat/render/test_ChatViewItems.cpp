// Item tags of the chat views, trimming to the line limit, the scroll rule and marking a message
// deleted, on a chat view with the chat style sheet.
#include "client/chat/ChatStyles.h"
#include "client/chat/ChatViewItems.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace ChatViewItems;

namespace {

class ChatViewItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChatStyles::CreateTextStyles(styleMain, styleMes, styleForum, styleInfo);
        view.SetStyle(&styleMain);
        view.resize(300, 150);
    }
    // One message in the item layout: time, header with name tag, blank with message tag, body, end.
    void AddMessage(int number, const QString& body, const QString& author = QStringLiteral("ann"))
    {
        view.AddText(QStringLiteral("12:00:00 "), 1, 0);
        view.AddText(author + QLatin1Char(':'), 4, -1, NameTag(QStringLiteral("10.0.0.7"), author));
        view.AddText(QStringLiteral(" "), 1, -1, MessageTag(number, 45000.5 + number));
        view.AddText(body, 0, -1);
        view.AddText(QString(), 1, -1, EndTag());
        view.FormatTail();
    }
    RVStyle styleMain, styleMes, styleForum, styleInfo;
    RichView view;
};

TEST_F(ChatViewItemsTest, TagsHoldTheirBytes)
{
    QByteArray expected("\x03\x03\x02", 3);
    const double t = 45000.25;
    expected += QByteArray(reinterpret_cast<const char*>(&t), 8);
    // The number keeps its low 16 bits.
    EXPECT_EQ(UnpackBytesFromStringW(MessageTag(0x10203, t)), expected);
    EXPECT_EQ(UnpackBytesFromStringW(EndTag()), QByteArray(1, '\x04'));
    EXPECT_EQ(UnpackBytesFromStringW(NameTag(QStringLiteral("10.0.0.7"), QStringLiteral("ann"))),
              QByteArray("\x0A\x04\x0A\x00\x00\x07", 6) + StringWToBin(QStringLiteral("ann")));
    // No dotted address: an empty address field.
    EXPECT_EQ(UnpackBytesFromStringW(NameTag(QStringLiteral("N/A"), QStringLiteral("bo"))),
              QByteArray("\x0A\x00", 2) + StringWToBin(QStringLiteral("bo")));
    EXPECT_EQ(NameTagName(NameTag(QStringLiteral("N/A"), QStringLiteral("bo"))), "bo");
    int number = 0;
    double time = 0;
    ASSERT_TRUE(ReadMessageTag(MessageTag(513, t), number, time));
    EXPECT_EQ(number, 513);
    EXPECT_EQ(time, t);
    // A short or foreign tag is not a message tag.
    EXPECT_FALSE(ReadMessageTag(PackBytesInStringW(QByteArray("\x03\x01", 2)), number, time));
    EXPECT_FALSE(ReadMessageTag(EndTag(), number, time));
    EXPECT_EQ(NameTagName(PackBytesInStringW(QByteArray("\x0A\x09", 2))), QString());
}

TEST_F(ChatViewItemsTest, LineLimitByJoinedChannels)
{
    const std::pair<int, int> cases[] = {{0, 5000}, {4, 5000}, {5, 3000}, {9, 3000}, {10, 2000}, {16, 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(ViewLineLimit(c.first), c.second) << c.first;
}

TEST_F(ChatViewItemsTest, TrimmingRemovesWholeParagraphsFromTheTopAndReportsThem)
{
    for (int limit : {5000, 3000, 2000}) {
        SCOPED_TRACE(limit);
        view.Clear();
        // Paragraphs of 5 items: one more message than the limit holds.
        for (int m = 0; m <= limit / 5; ++m)
            AddMessage(m, QStringLiteral("m%1").arg(m));
        ASSERT_EQ(view.ItemCount(), limit + 5);
        std::vector<int> shifted;
        TrimView(view, limit, true, [&](int count) { shifted.push_back(count); });
        EXPECT_EQ(view.ItemCount(), limit);
        EXPECT_EQ(shifted, std::vector<int>{5});
        EXPECT_EQ(view.GetItemText(3), "m1");
        // At the limit nothing goes.
        TrimView(view, limit, true, [&](int count) { shifted.push_back(count); });
        EXPECT_EQ(view.ItemCount(), limit);
        EXPECT_EQ(shifted.size(), 1u);
    }
}

TEST_F(ChatViewItemsTest, TrimmingKeepsTheDistanceFromTheBottom)
{
    for (int m = 0; m < 60; ++m)
        AddMessage(m, QStringLiteral("message %1").arg(m));
    view.Format();
    ASSERT_GT(view.VScrollMax(), 100);
    view.SetVScrollPos(view.VScrollMax() - 80);
    TrimView(view, 200, true, nullptr);
    EXPECT_EQ(view.ItemCount(), 200);
    EXPECT_EQ(view.VScrollMax() - view.VScrollPos(), 80);
}

TEST_F(ChatViewItemsTest, ScrollRuleFollowsOnlyAtTheEnd)
{
    for (int m = 0; m < 40; ++m)
        AddMessage(m, QStringLiteral("line %1").arg(m));
    view.Format();
    view.ScrollToEnd();
    ASSERT_GT(view.VScrollMax(), 0);
    ApplyScrollRule(view);
    EXPECT_TRUE(view.FollowEnd);
    AddMessage(40, QStringLiteral("new"));
    FinishTail(view);
    EXPECT_EQ(view.VScrollPos(), view.VScrollMax());
    // Scrolled up: the new message does not move the view.
    view.SetVScrollPos(10);
    ApplyScrollRule(view);
    EXPECT_FALSE(view.FollowEnd);
    AddMessage(41, QStringLiteral("newer"));
    FinishTail(view);
    EXPECT_EQ(view.VScrollPos(), 10);
    EXPECT_LT(view.VScrollPos(), view.VScrollMax());
}

TEST_F(ChatViewItemsTest, DeletionReachesOnlyMessagesAfterTheLastCheckpoint)
{
    AddMessage(7, QStringLiteral("before the replay ended"));
    view.AddCheckpoint();
    AddMessage(7, QStringLiteral("same number after it"));
    AddMessage(8, QStringLiteral("another"), QStringLiteral("bob"));
    QString author;
    double time = 0;
    // The newest message with the number wins; the body goes, time, header and blank stay, and the
    // end item carries the notice in paragraph style 0.
    ASSERT_TRUE(MarkMessageDeleted(view, 8, QStringLiteral("gone"), author, time));
    EXPECT_EQ(author, "bob");
    EXPECT_EQ(time, 45008.5);
    ASSERT_EQ(view.ItemCount(), 14);
    EXPECT_EQ(view.GetItemText(11), "bob:");
    EXPECT_EQ(view.GetItemText(13), "gone");
    EXPECT_EQ(TagKind(view.GetItemTag(13)), int(tagEnd));
    EXPECT_EQ(view.GetItemParaStyle(13), 0);
    // A second notice finds the same message, removes nothing more and rewrites the text.
    ASSERT_TRUE(MarkMessageDeleted(view, 8, QStringLiteral("gone again"), author, time));
    EXPECT_EQ(view.ItemCount(), 14);
    EXPECT_EQ(view.GetItemText(13), "gone again");
    // Number 7 after the checkpoint is found; the one before it never is.
    ASSERT_TRUE(MarkMessageDeleted(view, 7 + 0x10000, QStringLiteral("x"), author, time));
    EXPECT_EQ(view.GetItemText(3), "before the replay ended");
    EXPECT_EQ(view.GetItemText(8), "x");
    // Number 9 is not there: nothing changes.
    const int count = view.ItemCount();
    EXPECT_FALSE(MarkMessageDeleted(view, 9, QStringLiteral("y"), author, time));
    EXPECT_EQ(view.ItemCount(), count);
}

TEST_F(ChatViewItemsTest, DeletionWithoutCheckpointSearchesTheWholeView)
{
    AddMessage(3, QStringLiteral("first"));
    AddMessage(4, QStringLiteral("second"));
    QString author;
    double time = 0;
    ASSERT_TRUE(MarkMessageDeleted(view, 3, QStringLiteral("removed"), author, time));
    EXPECT_EQ(view.GetItemText(3), "removed");
    EXPECT_EQ(view.ItemCount(), 9);
    EXPECT_EQ(author, "ann");
}

}
