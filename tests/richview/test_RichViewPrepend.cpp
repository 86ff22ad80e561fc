// Items moved in front of a view's first item, as a history is read from its end backwards: the
// result is the document built in one go, and what is on screen, the selection and the caret stay
// with their items.
#include "tests/richview/RichViewFixtures.h"

#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct PrependTest : ::testing::Test {
    RVStyle style;
    RichView view, older, whole;
    std::shared_ptr<RVGraphic> picture = RVGraphic::FromBytes(PictureBytes(QSize(18, 14), Qt::darkGreen), "png");
    PrependTest()
    {
        FillTestStyle(style);
        for (RichView* v : {&view, &older, &whole}) {
            v->SetStyle(&style);
            v->resize(400, 300);
        }
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // A line as a chat shows it: a time, a name, text that wraps on some lines, a link, a
    // picture, and a break now and then.
    static void AddLine(RichView& v, int i, const std::shared_ptr<RVGraphic>& picture)
    {
        v.AddText(QStringLiteral("12:%1 ").arg(i % 60, 2, 10, QLatin1Char('0')), 1, i % 3);
        v.AddText(QStringLiteral("User%1").arg(i % 7), 3, -1, QStringLiteral("tag%1").arg(i));
        v.AddText(QStringLiteral(" line %1 ").arg(i) + QStringLiteral("word ").repeated(i % 23), 0, -1);
        if (i % 3 == 0)
            v.AddPicture(QStringLiteral(":)"), picture, -1);
        if (i % 5 == 0)
            v.AddText(QStringLiteral("http://example.org/%1").arg(i), 2, -1);
        if (i % 11 == 0)
            v.AddBreak(1, RVBreakStyle::ThreeD, Qt::black);
    }
    void Lines(RichView& v, int from, int to)
    {
        for (int i = from; i < to; ++i) {
            if (i % 17 == 0)
                v.AddCheckpoint();
            AddLine(v, i, picture);
        }
    }
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    QImage Shown()
    {
        QWidget* vp = view.viewport();
        const QPoint at = vp->mapTo(view.window(), QPoint(0, 0));
        const QPixmap window = view.screen()->grabWindow(view.window()->winId());
        return window.copy(QRect(at, vp->size())).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Full() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}

TEST_F(PrependTest, TheResultIsTheDocumentBuiltInOneGo)
{
    Lines(older, 0, 150);
    Lines(view, 150, 300);
    view.FormatTail();
    Lines(whole, 0, 300);
    const int olderItems = older.ItemCount(), viewItems = view.ItemCount();
    view.PrependFrom(older);
    EXPECT_EQ(older.ItemCount(), 0);
    EXPECT_EQ(older.ParaCount(), 0);
    ASSERT_EQ(view.ItemCount(), olderItems + viewItems);
    ASSERT_EQ(view.ItemCount(), whole.ItemCount());
    EXPECT_EQ(view.ParaCount(), whole.ParaCount());
    for (int i = 0; i < view.ItemCount(); ++i) {
        ASSERT_EQ(view.GetItemText(i), whole.GetItemText(i)) << i;
        ASSERT_EQ(view.GetItemTag(i), whole.GetItemTag(i)) << i;
        ASSERT_EQ(view.GetItemType(i), whole.GetItemType(i)) << i;
        ASSERT_EQ(view.GetItemStyle(i), whole.GetItemStyle(i)) << i;
        ASSERT_EQ(view.IsParaStart(i), whole.IsParaStart(i)) << i;
        if (view.IsParaStart(i)) {
            ASSERT_EQ(view.GetItemParaStyle(i), whole.GetItemParaStyle(i)) << i;
        }
    }
    EXPECT_EQ(view.CheckpointCount(), whole.CheckpointCount());
    EXPECT_EQ(view.GetLastCheckpoint(), whole.GetLastCheckpoint());
    // Laid out in full, both are as high: nothing of the estimates stays.
    whole.show();
    EXPECT_EQ(view.DocumentHeight(), whole.DocumentHeight());
    // The front is bookkept as for a document built in one go: trimming from the top still works.
    const int removed = view.TrimTop(view.ItemCount() - 40);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(view.GetItemText(view.ItemCount() - 1), whole.GetItemText(whole.ItemCount() - 1));
    view.DeleteFirstParagraph();
    EXPECT_TRUE(view.IsParaStart(0));
}

TEST_F(PrependTest, WhatIsOnScreenStaysWhereItIs)
{
    // At the top, in the middle and at the end of what was shown: the same items under the same
    // points afterwards, and the screen as a full paint shows it.
    for (const double at : {0.0, 0.5, 1.0}) {
        view.Clear();
        older.Clear();
        Lines(older, 0, 120);
        Lines(view, 120, 260);
        view.FormatTail();
        view.SetVScrollPos(int(view.VScrollMax() * at));
        Settle();
        const QImage before = Shown();
        std::vector<std::pair<QPoint, RVHitResult>> hits;
        for (int y = 5; y < view.viewport()->height(); y += 37)
            for (int x : {3, 90, 250})
                hits.push_back({QPoint(x, y), view.HitTest(QPoint(x, y))});
        const int n = older.ItemCount();
        view.PrependFrom(older);
        Settle();
        SCOPED_TRACE(at);
        EXPECT_GT(view.VScrollPos(), 0);
        for (const auto& [point, hit] : hits) {
            const RVHitResult now = view.HitTest(point);
            EXPECT_EQ(now.item, hit.item < 0 ? hit.item : hit.item + n) << point.x() << "," << point.y();
            EXPECT_EQ(now.offset, hit.offset) << point.x() << "," << point.y();
        }
        EXPECT_EQ(PixelDifferences(Shown(), before), 0);
        EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
        // The items put in front are there to scroll to.
        view.ScrollToTop();
        Settle();
        EXPECT_EQ(view.HitTest(QPoint(3, 5)).item, 0);
    }
}

TEST_F(PrependTest, SelectionCaretAndSearchFollowTheirItems)
{
    Lines(older, 0, 60);
    Lines(view, 60, 120);
    view.FormatTail();
    view.SetSelectionBounds(10, 2, 14, 3);
    const QString selected = view.GetSelectedText();
    ASSERT_FALSE(selected.isEmpty());
    int b0, p0, b1, p1;
    view.GetSelectionBounds(b0, p0, b1, p1);
    const int n = older.ItemCount();
    view.PrependFrom(older);
    int s0, o0, s1, o1;
    view.GetSelectionBounds(s0, o0, s1, o1);
    EXPECT_EQ(s0, b0 + n);
    EXPECT_EQ(o0, p0);
    EXPECT_EQ(s1, b1 + n);
    EXPECT_EQ(o1, p1);
    EXPECT_EQ(view.GetSelectedText(), selected);
    // Upwards from the selection the search reaches into what was put in front.
    EXPECT_TRUE(view.SearchText(QStringLiteral("line 59 "), false, true));
    view.GetSelectionBounds(s0, o0, s1, o1);
    EXPECT_LT(s0, n);
    EXPECT_EQ(view.GetSelectedText(), QStringLiteral("line 59 "));
    // A caret without a selection moves with its item too: a search down from it starts there.
    view.SetSelectionBounds(n, 0, n, 0);
    view.PrependFrom(older);   // nothing left to move: no change
    EXPECT_TRUE(view.SearchText(QStringLiteral("line 60 "), true, true));
    view.GetSelectionBounds(s0, o0, s1, o1);
    EXPECT_GE(s0, n);
}

TEST_F(PrependTest, IntoAnEmptyViewAndFromAnEmptyOne)
{
    Lines(older, 0, 30);
    Lines(whole, 0, 30);
    view.PrependFrom(older);
    EXPECT_EQ(view.GetPlainText(), whole.GetPlainText());
    EXPECT_EQ(view.ParaCount(), whole.ParaCount());
    const QString text = view.GetPlainText();
    view.PrependFrom(older);
    view.PrependFrom(view);
    EXPECT_EQ(view.GetPlainText(), text);
    // A break at the end of the older items and at the start of the view stands alone.
    older.AddText(QStringLiteral("before"), 0, 0);
    older.AddBreak(1, RVBreakStyle::Line, Qt::black);
    RichView tail;
    tail.SetStyle(&style);
    tail.AddBreak(1, RVBreakStyle::Line, Qt::black);
    tail.AddText(QStringLiteral("after"), 0, -1);
    tail.PrependFrom(older);
    ASSERT_EQ(tail.ItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tail.IsParaStart(i)) << i;
    EXPECT_EQ(tail.ParaCount(), 4);
}
