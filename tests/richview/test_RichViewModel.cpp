#include "tests/richview/RichViewFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

struct ModelTest : ::testing::Test {
    RVStyle style;
    RichView view;
    ModelTest()
    {
        FillTestStyle(style);
        view.SetStyle(&style);
        view.resize(400, 300);
    }
};

TEST_F(ModelTest, ParagraphNumbersStartAndContinueParagraphs)
{
    // n >= 0 starts a paragraph in style n, -1 continues the current one.
    view.AddText(QStringLiteral("12:00 "), 1, 0, QStringLiteral("t"));
    view.AddText(QStringLiteral("Anna"), 3, -1, QStringLiteral("name"));
    view.AddText(QStringLiteral(" "), 1, -1, QStringLiteral("msg"));
    view.AddText(QStringLiteral("hello"), 0, -1);
    view.AddText(QString(), 1, -1, QStringLiteral("end"));
    view.AddText(QStringLiteral("centred"), 0, 1);
    ASSERT_EQ(view.ItemCount(), 6);
    EXPECT_EQ(view.ParaCount(), 2);
    EXPECT_TRUE(view.IsParaStart(0));
    EXPECT_FALSE(view.IsParaStart(1));
    EXPECT_FALSE(view.IsParaStart(4));
    EXPECT_TRUE(view.IsParaStart(5));
    EXPECT_EQ(view.GetItemParaStyle(5), 1);
    EXPECT_EQ(view.GetItemStyle(1), 3);
    // The empty item is an item of its own and keeps its tag.
    EXPECT_EQ(view.GetItemText(4), QString());
    EXPECT_EQ(view.GetItemTag(4), QStringLiteral("end"));
    EXPECT_EQ(view.GetItemTag(2), QStringLiteral("msg"));
}

TEST_F(ModelTest, LineBreaksSplitPlainRunsButNotLinks)
{
    view.AddText(QStringLiteral("one\r\ntwo\nthree"), 0, 2, QStringLiteral("x"));
    ASSERT_EQ(view.ItemCount(), 3);
    EXPECT_EQ(view.GetItemText(0), QStringLiteral("one"));
    EXPECT_EQ(view.GetItemText(2), QStringLiteral("three"));
    EXPECT_TRUE(view.IsParaStart(1));
    EXPECT_EQ(view.GetItemParaStyle(1), 2);   // later lines keep the paragraph style
    view.AddText(QStringLiteral("link\nstill link"), 2, -1, QStringLiteral("L"));
    ASSERT_EQ(view.ItemCount(), 4);
    EXPECT_EQ(view.GetItemText(3), QStringLiteral("link\nstill link"));
    EXPECT_FALSE(view.IsParaStart(3));
}

TEST_F(ModelTest, TagsSurviveFrontTrimsAndMiddleDeletions)
{
    for (int m = 0; m < 10; ++m) {
        view.AddText(QStringLiteral("h%1").arg(m), 3, 0, QStringLiteral("name%1").arg(m));
        view.AddText(QStringLiteral("body %1").arg(m), 0, -1);
        view.AddText(QString(), 1, -1, QStringLiteral("end%1").arg(m));
    }
    view.FormatTail();
    EXPECT_EQ(view.FirstParagraphItemCount(), 3);
    view.DeleteFirstParagraph();
    ASSERT_EQ(view.ItemCount(), 27);
    EXPECT_EQ(view.GetItemTag(0), QStringLiteral("name1"));
    EXPECT_EQ(view.GetItemTag(2), QStringLiteral("end1"));
    EXPECT_EQ(view.TrimTop(20), 9);
    EXPECT_EQ(view.ItemCount(), 18);
    EXPECT_EQ(view.GetItemTag(0), QStringLiteral("name4"));
    // Deleting a message body in the middle: the end item moves up, its tag with it.
    view.DeleteItems(4, 1);
    EXPECT_EQ(view.GetItemText(3), QStringLiteral("h5"));
    EXPECT_EQ(view.GetItemTag(4), QStringLiteral("end5"));
    EXPECT_EQ(view.ItemCount(), 17);
    EXPECT_EQ(view.ParaCount(), 6);
}

TEST_F(ModelTest, CheckpointsMarkTheNextItemAndGoWithTrims)
{
    EXPECT_EQ(view.GetLastCheckpoint(), -1);
    view.AddText(QStringLiteral("old"), 0, 0);
    view.AddCheckpoint();
    EXPECT_EQ(view.GetLastCheckpoint(), 1);   // nothing after it yet
    view.AddText(QStringLiteral("new"), 0, 0);
    view.AddText(QStringLiteral("newer"), 0, 0);
    EXPECT_EQ(view.GetLastCheckpoint(), 1);
    view.AddCheckpoint();
    EXPECT_EQ(view.GetLastCheckpoint(), 3);
    view.DeleteFirstParagraph();
    EXPECT_EQ(view.GetLastCheckpoint(), 2);
    EXPECT_EQ(view.CheckpointCount(), 2);
    view.DeleteFirstParagraph();   // removes the item the first checkpoint stood before
    EXPECT_EQ(view.CheckpointCount(), 1);
    view.Clear();
    EXPECT_EQ(view.GetLastCheckpoint(), -1);
}

TEST_F(ModelTest, ItemKindsAndInPlaceChanges)
{
    view.AddText(QStringLiteral("a"), 0, 0);
    const int pic = view.AddPicture(QStringLiteral(":-)"), RVGraphic::FromBytes(PictureBytes({10, 10}, Qt::red)), -1);
    const int hot = view.AddHotPicture(QStringLiteral("go"), RVGraphic::Placeholder({20, 20}), -1,
                                       RVVAlign::AbsMiddle, QStringLiteral("F"));
    const int br = view.AddBreak(1, RVBreakStyle::Dotted, Qt::gray);
    EXPECT_EQ(view.GetItemType(pic), RVItemType::Picture);
    EXPECT_EQ(view.GetItemType(hot), RVItemType::HotPicture);
    EXPECT_EQ(view.GetItemType(br), RVItemType::Break);
    EXPECT_TRUE(view.IsParaStart(br));
    EXPECT_EQ(view.GetItemText(pic), QStringLiteral(":-)"));
    EXPECT_TRUE(view.GetPicture(hot)->IsPlaceholder());
    // A placeholder filled later keeps its place and takes the new tag.
    EXPECT_TRUE(view.SetPicture(hot, RVGraphic::FromBytes(PictureBytes({30, 20}, Qt::green)), QStringLiteral("G")));
    EXPECT_EQ(view.GetPicture(hot)->Size(), QSize(30, 20));
    EXPECT_EQ(view.GetItemTag(hot), QStringLiteral("G"));
    EXPECT_FALSE(view.SetPicture(0, RVGraphic::Placeholder(), QString()));
    view.SetItemText(0, QStringLiteral("b"));
    view.SetItemParaStyle(0, 2);
    EXPECT_EQ(view.GetItemText(0), QStringLiteral("b"));
    EXPECT_EQ(view.GetItemParaStyle(0), 2);
    // Items out of range read as nothing.
    EXPECT_EQ(view.GetItemTag(99), QString());
    EXPECT_EQ(view.GetItemTag(-1), QString());
    EXPECT_EQ(view.GetPlainText(), QStringLiteral("b\n"));
}

TEST_F(ModelTest, BrokenAndHugePicturesBecomePlaceholders)
{
    // Cut-off data, garbage and a header claiming 60000 x 60000 pixels.
    QByteArray png = PictureBytes({40, 40}, Qt::red);
    QByteArray huge = PictureBytes({4, 4}, Qt::red);
    // Patch the IHDR size (bytes 16..23) to 60000 x 60000 and mend the chunk's CRC, so that
    // only the size is wrong.
    for (int i : {16, 20}) {
        huge[i] = 0; huge[i + 1] = 0; huge[i + 2] = char(0xEA); huge[i + 3] = char(0x60);
    }
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17);
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);
    EXPECT_EQ(RVGraphic::FromBytes(huge)->Size(), QSize(16, 16));
    for (const QByteArray& bytes : {png.left(png.size() / 2), QByteArray("not a picture"), huge, QByteArray()}) {
        auto g = RVGraphic::FromBytes(bytes);
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->IsPlaceholder());
        view.AddPicture(QStringLiteral("x"), g, -1);
    }
    view.show();
    view.Format();
    EXPECT_FALSE(view.grab().isNull());
    EXPECT_FALSE(RVGraphic::FromBytes(png)->IsPlaceholder());
}

TEST_F(ModelTest, TrimAndClearDuringABulkFillThatPumpsEvents)
{
    view.show();
    view.FollowEnd = true;
    for (int i = 0; i < 3000; ++i) {
        if (i == 700)
            QMetaObject::invokeMethod(&view, [&] { view.TrimTop(100); }, Qt::QueuedConnection);
        if (i == 1500)
            QMetaObject::invokeMethod(&view, [&] { view.Clear(); }, Qt::QueuedConnection);
        if (i == 701) {
            EXPECT_EQ(view.ItemCount(), 100);   // trimmed to 100 while line 700 was the last
        }
        if (i == 1502) {
            EXPECT_LE(view.ItemCount(), 2);
        }
        view.AddText(QStringLiteral("line %1").arg(i), 0, 0);
        if (i % 100 == 0) {
            view.FormatTail();
            QApplication::processEvents();
        }
    }
    view.FormatTail();
    view.repaint();
    EXPECT_LT(view.ItemCount(), 3000);
    EXPECT_EQ(view.GetItemText(view.ItemCount() - 1), QStringLiteral("line 2999"));
}

} // namespace

namespace {

TEST_F(ModelTest, ClearedViewFilledAgainKeepsItsHeights)
{
    // The same paragraphs after a Clear must add up to the same height and scroll range as
    // before; stale slots of the height index once kept most of them at zero height, so that
    // scrolling to the end laid out every paragraph.
    auto fill = [this] {
        for (int i = 0; i < 300; ++i) {
            view.AddText(QStringLiteral("12:00 "), 1, 0);
            view.AddText(QStringLiteral("line %1 of a history with enough words to wrap once or twice").arg(i), 0, -1);
        }
        view.FormatTail();
    };
    fill();
    const qint64 first = view.Doc().heights.Total();
    const int firstMax = view.VScrollMax();
    ASSERT_GT(first, 300);
    view.Clear();
    EXPECT_EQ(view.Doc().heights.Total(), 0);
    fill();
    EXPECT_EQ(view.Doc().heights.Total(), first);
    EXPECT_EQ(view.VScrollMax(), firstMax);
    // Scrolling to the end lays out only what is shown.
    view.ScrollToEnd();
    int laidOut = 0;
    for (const RVPara& p : view.Doc().paras)
        laidOut += p.layout != nullptr;
    EXPECT_LT(laidOut, 50);
}

}

namespace {
// With packed texts the items read back exactly what was added (null and empty texts, long runs,
// tags), and a text taken out of the view stays whole and independent: changing it, changing an
// item, or clearing the view leaves every other text as it was.
TEST_F(ModelTest, PackedTextsReadBackAndStayIndependent)
{
    view.Doc().packTexts = true;
    std::vector<std::pair<QString, QString>> added;
    for (int i = 0; i < 3000; ++i) {
        QString text = i % 7 == 0 ? QString() : QStringLiteral("run %1 ").arg(i).repeated(1 + i % 5);
        if (i % 11 == 0)
            text = QString(600 + i % 3, QChar(u'a' + i % 26));   // longer than a packed run
        if (i % 13 == 0)
            text = QLatin1String("");                           // empty, not null
        const QString tag = i % 3 == 0 ? QString() : QStringLiteral("tag%1").arg(i);
        view.AddText(text, 1, i % 4 == 0 ? 0 : -1, tag);
        added.emplace_back(text, tag);
    }
    ASSERT_EQ(view.ItemCount(), int(added.size()));
    for (int i = 0; i < view.ItemCount(); ++i) {
        ASSERT_EQ(view.GetItemText(i), added[size_t(i)].first) << i;
        ASSERT_EQ(view.GetItemText(i).isNull(), added[size_t(i)].first.isNull()) << i;
        ASSERT_EQ(view.GetItemTag(i), added[size_t(i)].second) << i;
    }
    QString taken = view.GetItemText(1);
    const QString original = taken;
    taken += QStringLiteral(" and more");
    taken[0] = QLatin1Char('X');
    EXPECT_EQ(view.GetItemText(1), original);
    EXPECT_EQ(view.GetItemText(2), added[2].first);
    view.SetItemText(2, QStringLiteral("changed"));
    EXPECT_EQ(view.GetItemText(2), QStringLiteral("changed"));
    EXPECT_EQ(view.GetItemText(3), added[3].first);
    const QString kept = view.GetItemText(5);
    view.Clear();
    EXPECT_EQ(kept, added[5].first);
    view.AddText(QStringLiteral("after"), 0, 0, QStringLiteral("t"));
    EXPECT_EQ(view.GetItemText(0), QStringLiteral("after"));
    EXPECT_EQ(kept, added[5].first);
}
}

namespace {

// A chat window trimmed after every message, kept at a few paragraphs or at a few hundred, long
// past the point where the height index sheds the slots of the paragraphs gone: the items, their
// tags, the checkpoints and the paragraphs' places stay right after every trim.
TEST_F(ModelTest, AViewTrimmedAfterEveryMessageKeepsItemsTagsCheckpointsAndHeights)
{
    constexpr int kMessages = 1500;
    constexpr int kCheckpointEvery = 40;
    for (const int keep : {1, 2, 7, 64, 65, 66, 130, 300}) {
        SCOPED_TRACE(keep);
        view.Clear();
        int first = 0;   // the oldest message the view still holds
        for (int m = 0; m < kMessages; ++m) {
            if (m % kCheckpointEvery == 0)
                view.AddCheckpoint();
            view.AddText(QStringLiteral("12:%1 ").arg(m % 60, 2, 10, QLatin1Char('0')), 1, 0, QStringLiteral("t%1").arg(m));
            // Lengths that wrap onto one to four lines give the paragraphs different heights.
            view.AddText(QStringLiteral("word ").repeated(1 + m * 37 % 200), 0, -1);
            view.AddText(QString(), 1, -1, QStringLiteral("end%1").arg(m));
            view.FormatTail();
            while (view.ParaCount() > keep) {
                view.DeleteFirstParagraph();
                ++first;
            }
            ASSERT_EQ(view.ItemCount(), 3 * (m + 1 - first)) << m;
            ASSERT_EQ(view.GetItemTag(0), QStringLiteral("t%1").arg(first)) << m;
            ASSERT_EQ(view.GetItemTag(view.ItemCount() - 1), QStringLiteral("end%1").arg(m)) << m;
            // The last checkpoint stands before the first item of its message while that is held.
            const int lastMarked = m / kCheckpointEvery * kCheckpointEvery;
            ASSERT_EQ(view.GetLastCheckpoint(), lastMarked >= first ? 3 * (lastMarked - first) : -1) << m;
            ASSERT_EQ(view.CheckpointCount(), lastMarked >= first ? (lastMarked - first) / kCheckpointEvery + 1 : 0) << m;
            // Every paragraph's top is the sum of the heights above it, and a position finds its
            // paragraph.
            const RVDocData& d = view.Doc();
            qint64 top = 0;
            for (int p = 0; p < d.ParaCount(); ++p) {
                const int h = d.paras[size_t(p)].height;
                ASSERT_GT(h, 0);
                ASSERT_EQ(d.heights.Top(p), top) << m << " " << p;
                ASSERT_EQ(d.heights.Find(top), p) << m << " " << p;
                ASSERT_EQ(d.heights.Find(top + h - 1), p) << m << " " << p;
                top += h;
            }
            ASSERT_EQ(d.heights.Total(), top) << m;
        }
        for (int i = 0; i < view.ItemCount(); i += 3)
            EXPECT_EQ(view.GetItemTag(i), QStringLiteral("t%1").arg(first + i / 3));
    }
}

// Paragraphs deleted from the top only leave slots behind in the height index until it is built
// again: a view trimmed for as long as a chat runs holds an index the size of what it keeps, not
// of what it once held.
TEST_F(ModelTest, AViewTrimmedForLongHoldsAHeightIndexSizedToWhatItKeeps)
{
    struct Case {
        int keep;            // paragraphs the view keeps
        bool oneByOne;       // trimmed a paragraph at a time, as the chat window does, or by TrimTop
    };
    for (const Case c : {Case{10, true}, Case{100, true}, Case{1111, true}, Case{100, false}, Case{1111, false}}) {
        SCOPED_TRACE(c.keep);
        SCOPED_TRACE(c.oneByOne);
        view.Clear();
        for (int m = 0; m < 20000; ++m) {
            view.AddText(QStringLiteral("line %1").arg(m), 0, 0);
            if (m % 16 == 15)
                view.FormatTail();
            if (c.oneByOne) {
                while (view.ParaCount() > c.keep)
                    view.DeleteFirstParagraph();
            } else {
                view.TrimTop(c.keep);
            }
            ASSERT_LE(view.Doc().heights.Slots(), size_t(4 * (view.ParaCount() + 64))) << m;
        }
        view.FormatTail();
        EXPECT_EQ(view.ParaCount(), c.keep);
        EXPECT_EQ(view.GetItemText(0), QStringLiteral("line %1").arg(20000 - c.keep));
    }
    view.Clear();
    EXPECT_LE(view.Doc().heights.Slots(), 1u);
}

} // namespace

namespace {

// Trimming takes the last paragraphs too: the view is empty, reports every item gone, forgets its
// selection and checkpoints, and takes new items from number 0.
TEST_F(ModelTest, TrimmingEverythingLeavesAnEmptyViewThatTakesNewItems)
{
    enum class How { TrimToNothing, TrimToLessThanTheLastParagraph, FirstParagraphOneByOne };
    view.show();
    for (How how : {How::TrimToNothing, How::TrimToLessThanTheLastParagraph, How::FirstParagraphOneByOne}) {
        SCOPED_TRACE(int(how));
        view.Clear();
        for (int m = 0; m < 40; ++m) {
            view.AddText(QStringLiteral("12:00 "), 1, 0, QStringLiteral("t%1").arg(m));
            view.AddText(QStringLiteral("line %1").arg(m), 0, -1);
        }
        view.AddCheckpoint();
        view.AddText(QStringLiteral("last"), 0, 0);
        view.AddText(QString(), 1, -1, QStringLiteral("end"));
        view.FormatTail();
        view.SelectAll();
        ASSERT_TRUE(view.SelectionExists());
        const int items = view.ItemCount();
        switch (how) {
        case How::TrimToNothing:
            EXPECT_EQ(view.TrimTop(0), items);
            break;
        case How::TrimToLessThanTheLastParagraph:
            // The last paragraph has two items: keeping one of them takes it whole.
            EXPECT_EQ(view.TrimTop(1), items);
            EXPECT_EQ(view.TrimTop(1), 0);
            break;
        case How::FirstParagraphOneByOne:
            while (view.FirstParagraphItemCount() > 0)
                view.DeleteFirstParagraph();
            view.DeleteFirstParagraph();   // nothing left: nothing happens
            break;
        }
        EXPECT_EQ(view.ItemCount(), 0);
        EXPECT_EQ(view.ParaCount(), 0);
        EXPECT_EQ(view.Doc().heights.Total(), 0);
        EXPECT_FALSE(view.SelectionExists());
        EXPECT_EQ(view.GetLastCheckpoint(), -1);
        EXPECT_EQ(view.VScrollPos(), 0);
        EXPECT_EQ(view.VScrollMax(), 0);
        view.AddText(QStringLiteral("again"), 0, 0, QStringLiteral("a"));
        view.FormatTail();
        view.repaint();
        ASSERT_EQ(view.ItemCount(), 1);
        EXPECT_EQ(view.GetItemText(0), QStringLiteral("again"));
        EXPECT_EQ(view.GetItemTag(0), QStringLiteral("a"));
        EXPECT_GT(view.Doc().heights.Total(), 0);
        EXPECT_EQ(view.Doc().heights.Find(0), 0);
    }
}

// A menu asked for from the keyboard acts where a right click would: on the selection's start
// (whichever way it was made) while something is selected, else on the caret, to its character;
// in an empty view on no item.
TEST_F(ModelTest, TheKeyboardMenuActsOnTheSelectionsStartElseOnTheCaret)
{
    int item = 7, offset = 7;
    view.GetKeyboardMenuPlace(item, offset);
    EXPECT_EQ(item, -1);
    EXPECT_EQ(offset, 0);
    view.AddText(QStringLiteral("first line"), 0, 0);
    view.AddText(QStringLiteral("second line"), 0, 0);
    view.FormatTail();
    const struct {
        const char* name;
        int anchorItem, anchorOffset, caretItem, caretOffset;
        int item, offset;
    } cases[] = {
        {"the caret inside the first item", 0, 3, 0, 3, 0, 3},
        {"the caret at the first item's start", 0, 0, 0, 0, 0, 0},
        {"the caret inside the second item", 1, 4, 1, 4, 1, 4},
        {"a selection made forwards", 0, 2, 1, 5, 0, 2},
        {"a selection made backwards", 1, 5, 0, 2, 0, 2},
        {"a selection inside the second item", 1, 1, 1, 6, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetSelectionBounds(c.anchorItem, c.anchorOffset, c.caretItem, c.caretOffset);
        view.GetKeyboardMenuPlace(item, offset);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(offset, c.offset);
    }
}

} // namespace
