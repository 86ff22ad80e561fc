// The markup parser and emoticon replacement of the chat views, on a view with the chat style sheet.
#include "tests/support/TestPictures.h"
#include "client/chat/ChatStyles.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/markup/MarkupWriter.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray SmallJpeg(QColor colour) { return testpeer::SolidJpeg(8, 8, colour); }

struct Item {
    QString text;   // "picture:<name>" for a picture
    QString style;  // the style's name; empty for a picture
    int para;       // paragraph style when the item starts a paragraph, else -1
    bool operator==(const Item& o) const { return text == o.text && style == o.style && para == o.para; }
};
std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << "{" << i.text.toStdString() << "|" << i.style.toStdString() << "|" << i.para << "}";
}

class ChatMarkup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChatStyles::CreateTextStyles(styleMain, styleMes, styleForum, styleInfo);
        view.SetStyle(&styleMain);
        view.AddText(QStringLiteral("head"), 0, 0);
    }
    // Items after the "head" item that every case starts with.
    std::vector<Item> Items() const
    {
        std::vector<Item> out;
        for (int i = 1; i < view.ItemCount(); ++i) {
            const int para = view.IsParaStart(i) ? view.GetItemParaStyle(i) : -1;
            if (view.GetItemType(i) == RVItemType::Text)
                out.push_back({view.GetItemText(i), styleMain.TextStyle(view.GetItemStyle(i)).StyleName, para});
            else
                out.push_back({QStringLiteral("picture:") + view.GetItemText(i), QString(), para});
        }
        return out;
    }
    int Pictures() const
    {
        int n = 0;
        for (int i = 0; i < view.ItemCount(); ++i)
            n += view.GetItemType(i) != RVItemType::Text;
        return n;
    }
    void Reset()
    {
        view.Clear();
        view.AddText(QStringLiteral("head"), 0, 0);
    }

    RVStyle styleMain, styleMes, styleForum, styleInfo;
    RichView view;
    MarkupWriter writer;
};

TEST_F(ChatMarkup, StyleCatalogueHasTheDesignedAndComposedStylesAtFixedNumbers)
{
    EXPECT_EQ(styleMain.TextStyleCount(), ChatStyles::kComposedStyleCount);
    EXPECT_EQ(styleMain.TextStyle(4).StyleName, "custom1_Messages Header");
    EXPECT_EQ(styleMain.TextStyle(9).StyleName, ":PLAIN: :B:");
    EXPECT_EQ(styleMain.TextStyle(53).StyleName, ":URL: :S:");
    EXPECT_TRUE(styleMain.TextStyle(53).Underline);   // links are always underlined
    EXPECT_EQ(styleMes.TextStyleCount(), styleMain.TextStyleCount());
    EXPECT_EQ(styleMes.ParaStyleCount(), 6);
    EXPECT_EQ(styleMes.TextStyle(2).Color, QColor(0, 0, 255));
    EXPECT_EQ(styleInfo.TextStyle(30).FontName, "Tahoma");
    // Lookup: the suffix order is fixed, attributes count only when exactly 1, error variants
    // do not exist, kinds 6 to 8 are themselves and unknown kinds give 0.
    EXPECT_EQ(styleMain.TextStyle(ChatStyles::FindTextStyle(styleMain, 0, 1, 0, 1, 1)).StyleName,
              ":PLAIN: :B: :I: :U:");
    EXPECT_EQ(ChatStyles::FindTextStyle(styleMain, 0, 2, 0, 0, 0), 0);
    EXPECT_EQ(ChatStyles::FindTextStyle(styleMain, 3, 1, 0, 0, 0), 0);
    EXPECT_EQ(ChatStyles::FindTextStyle(styleMain, 3, 0, 0, 0, 0), 3);
    EXPECT_EQ(ChatStyles::FindTextStyle(styleMain, 7, 1, 1, 1, 1), 7);
    EXPECT_EQ(ChatStyles::FindTextStyle(styleMain, 5, 0, 0, 0, 0), 0);
}

TEST_F(ChatMarkup, TableOfMarkupCases)
{
    struct Case {
        QString text;
        int base;
        std::vector<Item> items;
        QString link;   // the link target of the first link item, when there is one
    };
    const QString P = QStringLiteral(":PLAIN:");
    const Case cases[] = {
        {"a [b]bold[/b] rest", 0, {{"a ", P, -1}, {"bold", ":PLAIN: :B:", -1}, {" rest", P, -1}}, ""},
        {"x [b]unclosed", 0, {{"x [b]unclosed", P, -1}}, ""},
        {"[b][i]w[/i][/b]", 0, {{"", P, -1}, {"", ":PLAIN: :B:", -1}, {"w", ":PLAIN: :B: :I:", -1}, {"", ":PLAIN: :B:", -1}},
         ""},
        {"[i][b]w[/b][/i]", 0, {{"", P, -1}, {"", ":PLAIN: :I:", -1}, {"w", ":PLAIN: :B: :I:", -1}, {"", ":PLAIN: :I:", -1}},
         ""},
        {"go [url=http://a.b/c]there[/url] now", 0, {{"go ", P, -1}, {"there", ":URL:", -1}, {" now", P, -1}},
         "http://a.b/c"},
        {"[url=\"http://a.b/x] y\"]q[/url]", 0, {{"", P, -1}, {"q", ":URL:", -1}}, "http://a.b/x] y"},
        {"[url]http://s.t/[/url]", 0, {{"", P, -1}, {"http://s.t/", ":URL:", -1}}, "http://s.t/"},
        {"[url=nobracket[/url] x", 0, {{"", P, -1}, {"nobracket", P, -1}, {" x", P, -1}}, ""},
        {"[b]err[/b]", 3, {{"", ":ERROR:", -1}, {"err", P, -1}}, ""},
        {"sys", 1, {{"sys", ":SYSTEM:", -1}}, ""},
        {"[center]mid[/center]", 0, {{"", P, -1}, {"mid", P, 1}}, ""},
        {"top\n[center]mid[/center] more", 0, {{"top", P, -1}, {"mid", P, 1}, {" more", P, -1}}, ""},
        {"top\r\n[right]r[/right]", 0, {{"top", P, -1}, {"r", P, 2}}, ""},
        {"\n[center]c[/center]", 0, {{"c", P, 1}}, ""},
        {"[code][b]as typed[/b]\nline[/code][b]b[/b]", 0,
         {{"", P, -1}, {"[b]as typed[/b]", P, -1}, {"line", P, 0}, {"", P, -1}, {"b", ":PLAIN: :B:", -1}}, ""},
        {"[code]rest [i]x", 0, {{"", P, -1}, {"rest [i]x", P, -1}}, ""},
        {"[b][url=http://x.y/]bl[/url][/b]", 0, {{"", P, -1}, {"", ":PLAIN: :B:", -1}, {"bl", ":URL: :B:", -1}, {"", ":PLAIN: :B:", -1}},
         "http://x.y/"},
        {"one\ntwo", 0, {{"one", P, -1}, {"two", P, 0}}, ""},
        // An opening tag counts while its closing tag occurs anywhere in the rest of the text.
        {"[/b]x[b]y", 0, {{"", P, -1}, {"x[b]y", P, -1}}, ""},
        {"[b]a[/b][b]b", 0, {{"", P, -1}, {"a", ":PLAIN: :B:", -1}, {"[b]b", P, -1}}, ""},
        {"[u]a[/b][b]b[/u]", 0, {{"", P, -1}, {"a", ":PLAIN: :U:", -1}, {"[b]b", ":PLAIN: :U:", -1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Reset();
        writer.AddMarkupText(view, c.text, false, c.base);
        EXPECT_EQ(Items(), c.items);
        QString link;
        for (int i = 1; i < view.ItemCount() && link.isEmpty(); ++i)
            link = MarkupWriter::LinkTarget(view.GetItemTag(i));
        EXPECT_EQ(link, c.link);
    }
}

TEST_F(ChatMarkup, QuoteFlagUsesTheQuoteParagraphStyles)
{
    writer.AddMarkupText(view, QStringLiteral("a\nb[center]c[/center]"), true, 0);
    const std::vector<Item> expected = {{"a", ":PLAIN:", -1}, {"b", ":PLAIN:", 3}, {"c", ":PLAIN:", 4}};
    EXPECT_EQ(Items(), expected);
}

TEST_F(ChatMarkup, EmoticonLimits)
{
    hvSmilies pack;
    pack.Smilies.push_back({":)", 0, 1, SmallJpeg(Qt::yellow), {}});
    pack.Smilies.push_back({":)>", 0, 1, SmallJpeg(Qt::green), {}});
    writer.Smilies = &pack;

    // The earlier code in the table wins over a later one that begins with it.
    writer.AddMarkupText(view, QStringLiteral("x:)>"), false, 0);
    std::vector<Item> expected = {{"x", ":PLAIN:", -1}, {"picture::)", "", -1}, {">", ":PLAIN:", -1}};
    EXPECT_EQ(Items(), expected);

    // 40 characters with 8 occurrences: only the first 5 become pictures.
    Reset();
    QString forty = QString(":)").repeated(8) + QString(24, QLatin1Char('.'));
    ASSERT_EQ(forty.size(), 40);
    writer.AddMarkupText(view, forty, false, 0);
    EXPECT_EQ(Pictures(), 5);

    // 2,000 characters allow 100 of one code.
    Reset();
    QString long1 = QString(":)").repeated(150) + QString(1700, QLatin1Char('.'));
    writer.AddMarkupText(view, long1, false, 0);
    EXPECT_EQ(Pictures(), 100);

    // Off: no pictures.
    Reset();
    writer.ShowSmilies = false;
    writer.AddMarkupText(view, QStringLiteral("a :) b"), false, 0);
    EXPECT_EQ(Pictures(), 0);
}

TEST_F(ChatMarkup, AtMost351PicturesPerRunAndTheNextStaysText)
{
    hvSmilies pack;
    for (const char* code : {"A", "B", "C", "D"})
        pack.Smilies.push_back({QString::fromLatin1(code), 0, 1, SmallJpeg(Qt::red), {}});
    writer.Smilies = &pack;
    // 100 of each code (400 candidates) in 2,000 characters: the per-code limit is 100, the
    // length budget 1,000, so only the total limit stops the search.
    const QString run = QStringLiteral("ABCD").repeated(100) + QString(1600, QLatin1Char('.'));
    writer.AddMarkupText(view, run, false, 0);
    EXPECT_EQ(Pictures(), 351);
    QString text;
    for (int i = 1; i < view.ItemCount(); ++i)
        if (view.GetItemType(i) == RVItemType::Text)
            text += view.GetItemText(i);
    // The 352nd code and every one after it stay as typed: 49 of D.
    EXPECT_EQ(text.count(QLatin1Char('D')), 49);
    EXPECT_EQ(text.count(QLatin1Char('A')) + text.count(QLatin1Char('B')) + text.count(QLatin1Char('C')), 0);
}

TEST_F(ChatMarkup, CodesStopWhenTheirLengthPassesHalfTheText)
{
    hvSmilies pack;
    QString run;
    for (int i = 0; i < 20; ++i) {
        const QString code = QStringLiteral("%1%2").arg(QChar(u'a' + i)).arg(QStringLiteral("!!"));
        pack.Smilies.push_back({code, 0, 1, SmallJpeg(Qt::blue), {}});
        run += code;
    }
    ASSERT_EQ(run.size(), 60);
    writer.Smilies = &pack;
    writer.AddMarkupText(view, run, false, 0);
    EXPECT_EQ(Pictures(), 11);
}

TEST_F(ChatMarkup, EveryOccurrenceOfAnEmoticonSharesOnePicture)
{
    hvSmilies pack;
    pack.Smilies.push_back({":)", 0, 1, SmallJpeg(Qt::yellow), {}});
    writer.Smilies = &pack;
    writer.AddMarkupText(view, QStringLiteral("a :) b :) [url=http://x/]c :)[/url]"), false, 0);
    std::vector<std::shared_ptr<RVGraphic>> pictures;
    int linked = -1;
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.GetItemType(i) != RVItemType::Text) {
            pictures.push_back(view.GetPicture(i));
            linked = i;
        }
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].get(), pictures[1].get());
    EXPECT_EQ(pictures[0].get(), pictures[2].get());
    // An emoticon inside a link follows the link.
    EXPECT_EQ(MarkupWriter::LinkTarget(view.GetItemTag(linked)), "http://x/");
}

TEST_F(ChatMarkup, OneItemRunsAreOfferedForCorrections)
{
    std::vector<std::pair<int, QString>> offered;
    writer.OnSingleItemRun = [&](int item, const QString& text) { offered.push_back({item, text}); };
    writer.AddMarkupText(view, QStringLiteral("hello [b]w[/b]\ntwo\nlines"), false, 0);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0].second, "hello ");
    EXPECT_EQ(view.GetItemText(offered[0].first), "hello ");
    for (const auto& o : offered)
        EXPECT_NE(o.second, "\ntwo\nlines");
}

}

// Sums what the items of a view keep in their tags, counting a tag shared with the item before
// it once: that is the memory the link targets take.
static qint64 TagUnits(const RichView& view)
{
    qint64 units = 0;
    const QChar* last = nullptr;
    for (int i = 0; i < view.ItemCount(); ++i) {
        const QString tag = view.GetItemTag(i);
        if (tag.constData() != last)
            units += tag.size();
        last = tag.constData();
    }
    return units;
}

TEST_F(ChatMarkup, LinkTargetsOfManyUrlTagsTakeAtMostTheTextOnce)
{
    // Each "[url]" used to take everything up to the one "[/url]" as its target, so n tags kept
    // about n * n / 2 characters of targets.
    struct Case {
        const char* what;
        QString text;
    };
    const QString filler(40, QLatin1Char('w'));
    const Case cases[] = {
        {"bare tags", QStringLiteral("[url]").repeated(4000) + QStringLiteral("[/url]")},
        {"tags with text between", (QStringLiteral("[url]") + filler).repeated(800) + QStringLiteral("[/url]")},
        {"mixed link tags", (QStringLiteral("[url]") + filler + QStringLiteral("[url=x]")).repeated(500) + QStringLiteral("[/url]")},
        {"one link cut by attribute tags", QStringLiteral("[url]") + (filler + QStringLiteral("[b][/b]")).repeated(800) + QStringLiteral("[/url]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        writer.AddMarkupText(view, c.text, false, 0);
        EXPECT_GT(view.ItemCount(), 400);
        EXPECT_LE(TagUnits(view), 2 * c.text.size());
    }
}

TEST_F(ChatMarkup, AUrlTagsTargetRunsToTheClosingTag)
{
    struct Case {
        QString text;
        QStringList targets;   // the link target of every link item, in order
    };
    const Case cases[] = {
        {"[url]a.b[/url]", {"a.b"}},
        {"[url]a[b]b[/b]c[/url]", {"a[b]b[/b]c", "a[b]b[/b]c", "a[b]b[/b]c"}},
        {"[url]a[url]b[/url]", {"a[url]b", "b"}},
        {"[url]a[url=t]b[/url]", {"a[url=t]b", "t"}},
        {"[url]a[url=nobracket[/url]", {"a[url=nobracket", "a[url=nobracket"}},
        {"x[url]a[url]b[url]c[/url] y", {"a[url]b[url]c", "b[url]c", "c"}},
        // The targets of one text take at most its length in full; past that a target ends at the
        // next link tag. Here the first takes all but 11 characters, which the second fits exactly
        // and, one character longer, no more.
        {"[url]x[url]ab[url]cdef[/url]", {"x[url]ab[url]cdef", "ab[url]cdef", "cdef"}},
        {"[url]x[url]ab[url]cdefg[/url]", {"x[url]ab[url]cdefg", "ab", "cdefg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Reset();
        writer.AddMarkupText(view, c.text, false, 0);
        QStringList targets;
        for (int i = 1; i < view.ItemCount(); ++i)
            if (const QString t = MarkupWriter::LinkTarget(view.GetItemTag(i)); !t.isEmpty())
                targets << t;
        EXPECT_EQ(targets, c.targets);
    }
}

TEST_F(ChatMarkup, ManyUnfinishedUrlTagsLoseOnlyTheirOpening)
{
    // No "]" anywhere: every "[url=" disappears and its text stays plain; the search for the
    // terminator is not repeated to the end of the text for each one.
    const QString text = QStringLiteral("[url=ab").repeated(3000) + QStringLiteral("[/url]");
    writer.AddMarkupText(view, text, false, 0);
    QString shown;
    for (int i = 1; i < view.ItemCount(); ++i)
        shown += view.GetItemText(i);
    EXPECT_EQ(shown, QStringLiteral("ab").repeated(3000));
    EXPECT_EQ(TagUnits(view), 0);
}
