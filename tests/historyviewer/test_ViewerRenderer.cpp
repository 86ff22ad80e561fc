/*
 * Checks how ViewerRenderer turns marked-up text and whole chat records into the items of a
 * RichView. A fixture gives each view test its own styles, view and renderer, and reads the drawn
 * items back as pairs of text and style name, so that expectations don't depend on style numbers.
 * Tests of bare markup or emoticons first put an empty text item into the view, while tests of
 * whole records start from an empty one. A deletion is applied after its record is drawn, because
 * it finds that record by its time. The last test needs no view: it unpacks the item tags byte by
 * byte.
 */
#include "historyviewer/ViewerRenderer.h"
#include "historyviewer/ViewerStyles.h"
#include "HistoryFixtures.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RichView.h"
#include "richview/RVStyle.h"

#include <QMap>
#include <cstring>
#include <gtest/gtest.h>

using namespace ViewerStyles;

namespace {
struct Item {
    QString text;
    QString style;
    bool operator==(const Item& o) const { return text == o.text && style == o.style; }
};
// GoogleTest prints a failed comparison through this operator. It stands in the same namespace as
// Item so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << "{" << i.text.toStdString() << "|" << i.style.toStdString() << "}";
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Inside one
// test, view.Clear() removes the drawn items but leaves the settings of r, such as ShowIP,
// ShowSmilies and Smilies, as they were last set.
class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDesignStyles(style);
        CreateTextStyles(style);
        view.SetStyle(&style);
        // Records from "me" count as the user's own and get the header style for own messages; any
        // other name, such as "ann", gets the ordinary one.
        r.Source = "me";
        r.ObjectName = "#main";
        r.LangText = [](const QString& s, int n) {
            static const QMap<QString, QString> texts = {
                {"MainWindow17", "deleted"}, {"MainWindow18", "deleted: %REASON%"}, {"MainWindow19", "no picture"},
                {"MainWindow23", "%NAME% joined"}, {"MainWindow31", "%NAME% cleared"},
                {"MainWindow33", "%NAME% is %STATE%"}};
            // The key is the section name joined to the number, so ("MainWindow", 17) looks up
            // "MainWindow17". A key that isn't in the map gives an empty string.
            return texts.value(s + QString::number(n));
        };
    }
    // Text items from `from` on, empty ones left out, with their style names.
    std::vector<Item> Items(int from = 0) const
    {
        std::vector<Item> out;
        for (int i = from; i < view.ItemCount(); ++i) {
            if (view.GetItemType(i) == RVItemType::Text && view.GetItemText(i).isEmpty())
                continue;
            // Only text items are looked up among the text styles. Everything else, an emoticon
            // image for instance, is reported as "picture".
            const QString name = view.GetItemType(i) == RVItemType::Text ? style.TextStyle(view.GetItemStyle(i)).StyleName
                                                                          : QStringLiteral("picture");
            out.push_back({view.GetItemText(i), name});
        }
        return out;
    }
    // The order of these members matters: view keeps a pointer to style and r is built on view, so
    // style is created first and destroyed last.
    RVStyle style;
    RichView view;
    ViewerRenderer r{view};
};
}

TEST_F(Render, MarkupTable)
{
    struct Case {
        QString text;
        std::vector<Item> items;
        QString link;
    };
    // The style name grows with the open tags: bold plain text is ":PLAIN: :B:", a bold link
    // ":URL: :B:". A tag without its closing partner stays in the text as typed, and so do tags
    // inside [code]. A [url= without its closing bracket leaves its text plain, with no link
    // target.
    const Case cases[] = {
        {"a [b]bold[/b] rest", {{"a ", ":PLAIN:"}, {"bold", ":PLAIN: :B:"}, {" rest", ":PLAIN:"}}, ""},
        {"x [b]unclosed", {{"x [b]unclosed", ":PLAIN:"}}, ""},
        {"[i][u]iu[/u][/i]", {{"iu", ":PLAIN: :I: :U:"}}, ""},
        {"go [url=http://a.b/c]there[/url] now", {{"go ", ":PLAIN:"}, {"there", ":URL:"}, {" now", ":PLAIN:"}}, "http://a.b/c"},
        {"[url=\"http://q.r/\"]quoted[/url]", {{"quoted", ":URL:"}}, "http://q.r/"},
        {"[url]http://s.t/[/url]", {{"http://s.t/", ":URL:"}}, "http://s.t/"},
        {"[url=nobracket[/url] x", {{"nobracket", ":PLAIN:"}, {" x", ":PLAIN:"}}, ""},
        {"[code][b]as typed[/b][/code] [b]b[/b]", {{"[b]as typed[/b]", ":PLAIN:"}, {" ", ":PLAIN:"}, {"b", ":PLAIN: :B:"}}, ""},
        {"[b][url=http://x.y/]bl[/url][/b]", {{"bl", ":URL: :B:"}}, "http://x.y/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        view.Clear();
        // The empty item opens the first paragraph for the markup to continue. Items() leaves it
        // out, so it doesn't show in the expected lists.
        view.AddText(QString(), 0, 0);
        r.AddMarkupText(c.text, ViewerRenderer::Group::Plain, Plain);
        EXPECT_EQ(Items(), c.items);
        // Stays empty when no item carries a target, which is what the cases without a link
        // expect.
        QString link;
        for (int i = 0; i < view.ItemCount(); ++i)
            if (!ViewerRenderer::LinkTarget(view.GetItemTag(i)).isEmpty())
                link = ViewerRenderer::LinkTarget(view.GetItemTag(i));
        EXPECT_EQ(link, c.link);
    }
}

TEST_F(Render, ALinkWhoseTextHoldsAnotherLinkTagTargetsEverythingUpToItsClosingTag)
{
    view.AddText(QString(), 0, 0);
    r.AddMarkupText("[url]a[url]b[/url] c", ViewerRenderer::Group::Plain, Plain);
    std::vector<std::pair<QString, QString>> links;   // text, target
    for (int i = 0; i < view.ItemCount(); ++i)
        if (const QString t = ViewerRenderer::LinkTarget(view.GetItemTag(i)); !t.isEmpty())
            links.emplace_back(view.GetItemText(i), t);
    // The first link's target runs to [/url] and so includes the inner tag, "a[url]b", while its
    // visible text stops at that tag. The inner link then has "b" as both text and target.
    const std::vector<std::pair<QString, QString>> expected = {{"a", "a[url]b"}, {"b", "b"}};
    EXPECT_EQ(links, expected);
    EXPECT_EQ(Items().back(), (Item{" c", ":PLAIN:"}));
}

TEST_F(Render, TheErrorFamilyHasNoVariantsSoMarkedRunsFallBackToStyleZero)
{
    // The name is read from the style table instead of being written here. The check below makes
    // sure that it differs from ":ERROR:"; otherwise the fallback couldn't be told from the normal
    // error style.
    const QString zero = style.TextStyle(0).StyleName;
    ASSERT_NE(zero, ":ERROR:");
    struct Case {
        QString text;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"plain error", {{"plain error", ":ERROR:"}}},
        {"a [b]bold[/b] rest", {{"a ", ":ERROR:"}, {"bold", zero}, {" rest", ":ERROR:"}}},
        {"[i]slanted[/i]", {{"slanted", zero}}},
        {"[url=http://a.b/]link[/url]", {{"link", ":URL:"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        view.Clear();
        view.AddText(QString(), 0, 0);
        r.AddMarkupText(c.text, ViewerRenderer::Group::Plain, Error);
        EXPECT_EQ(Items(), c.items);
    }
    // An error line of a history record goes the same way.
    view.Clear();
    r.ShowMessageLine("me", "", "oops [b]bad[/b]", 0x06, 46000.25);
    const std::vector<Item> items = Items();
    // Item 0 is the time. These flags draw no name header, so the message text begins at item 1.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], (Item{"oops ", ":ERROR:"}));
    EXPECT_EQ(items[2], (Item{"bad", zero}));
}

TEST_F(Render, CentreAfterCrLfAddsNoEmptyLineAndAlignmentFollowsTheFlags)
{
    view.AddText(QString(), 0, 0);
    r.AddMarkupText("top\r\n[center]mid[/center]", ViewerRenderer::Group::Plain, Plain);
    ASSERT_EQ(Items(), (std::vector<Item>{{"top", ":PLAIN:"}, {"mid", ":PLAIN:"}}));
    // "mid" starts a centred paragraph of its own, with no empty line before it.
    int mid = -1;
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.GetItemText(i) == "mid")
            mid = i;
    EXPECT_TRUE(view.IsParaStart(mid));
    EXPECT_EQ(view.GetItemParaStyle(mid), psCentered);
    // The line break and the [center] tag together start one paragraph. An empty line between them
    // would make the count 3.
    EXPECT_EQ(view.ParaCount(), 2);

    view.Clear();
    view.AddText(QString(), 0, psMessageLeft);
    r.AddMarkupText("[center]a[/center]b", ViewerRenderer::Group::Message, Plain);
    EXPECT_EQ(view.ParaCount(), 2);
    // The text after [/center] stays in the centred paragraph: "b" is the last item and the count
    // is still 2. The Message group uses psMessageCentered where the Plain group above uses
    // psCentered.
    EXPECT_EQ(view.GetItemParaStyle(view.ItemCount() - 1), psMessageCentered);
}

TEST_F(Render, MessageLinesByDisplayFlags)
{
    r.ShowMessageLine("ann", "10.0.0.1", "hello", 0x09, 46000.25);
    auto items = Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].style, ":SYSTEM:");
    EXPECT_TRUE(items[0].text.endsWith(' '));
    EXPECT_EQ(items[1], (Item{"ann: ", "custom1_Messages Header"}));
    EXPECT_EQ(items[2], (Item{"hello", ":PLAIN:"}));
    // The header carries the record's time and the object name.
    bool headerTag = false;
    // The tag is rebuilt from the same time and object name and compared whole, so a difference in
    // either one leaves headerTag false.
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.GetItemTag(i) == ViewerRenderer::HeaderTag(46000.25, "#main"))
            headerTag = view.GetItemText(i) == "ann: ";
    EXPECT_TRUE(headerTag);

    view.Clear();
    r.ShowIP = true;
    r.ShowMessageLine("me", "10.0.0.1", "oops", 0x06, 46000.25);
    items = Items();
    ASSERT_EQ(items.size(), 2u);
    // Although ShowIP is on, the address doesn't appear: it belongs to the name header, which
    // flags 0x06 leave out.
    EXPECT_EQ(items[1], (Item{"oops", ":ERROR:"}));

    view.Clear();
    r.ShowMessageLine("me", "10.0.0.1", "hi", 0x08 | 0x01, 46000.25);
    EXPECT_EQ(Items()[1], (Item{"me (10.0.0.1): ", "custom2_Messages Header My"}));

    view.Clear();
    r.ShowIP = false;
    r.ShowMessageLine("ann", "", "waves", 0x10 | 0x01, 46000.25);
    items = Items();
    ASSERT_EQ(items.size(), 2u);
    // Flags 0x10 | 0x01 draw no time, and the name is followed by a space instead of a colon, so
    // the line reads "ann waves".
    EXPECT_EQ(items[0], (Item{"ann ", "custom1_Messages Header"}));
    EXPECT_EQ(items[1], (Item{"waves", ":PLAIN:"}));

    view.Clear();
    r.ShowMessageLine("ann", "", "%NAME% joined", 0x24, 46000.25);
    items = Items();
    ASSERT_EQ(items.size(), 3u);
    // The language text is split at %NAME%: the name gets the header style and the rest the system
    // style.
    EXPECT_EQ(items[1], (Item{"ann", "custom1_Messages Header"}));
    EXPECT_EQ(items[2], (Item{" joined", ":SYSTEM:"}));
}

TEST_F(Render, DeletionReplacesTheBodyOfEveryMessageOfThatTime)
{
    r.ShowMessageLine("ann", "", "first [b]body[/b]", 0x09, 46000.25);
    r.ShowMessageLine("bob", "", "other", 0x09, 46000.30);
    r.ShowDeletedMessage("spam", 46000.25);
    const auto items = Items();
    // Before the deletion there are seven items with text: time, header, "first " and "body" for
    // ann, then time, header and "other" for bob. The deletion puts one item in place of ann's two
    // body items, which leaves six.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].text, "ann: ");
    EXPECT_EQ(items[2], (Item{"deleted: spam", ":SYSTEM:"}));
    EXPECT_EQ(items[5], (Item{"other", ":PLAIN:"}));
    EXPECT_TRUE(r.FullFormat);
    // An empty reason selects the text without a %REASON% part, "deleted" instead of "deleted:
    // ...".
    r.ShowDeletedMessage("", 46000.30);
    EXPECT_EQ(Items()[5].text, "deleted");
    // A time with no drawn message changes nothing.
    const int count = view.ItemCount();
    r.ShowDeletedMessage("x", 1.0);
    EXPECT_EQ(view.ItemCount(), count);
}

TEST_F(Render, ADeletedMessagesTextStandsInAPlainParagraphWhateverItsBodyWasAlignedBy)
{
    // A centred or right-aligned body puts its last items in a paragraph of that alignment; the
    // deletion text takes the plain paragraph style, as a deleted message of any body does.
    for (const char* body : {"[center]mid[/center]", "[right]far[/right]", "line one\r\n[center]two[/center]"}) {
        SCOPED_TRACE(body);
        view.Clear();
        r.ShowMessageLine("ann", "", body, 0x09, 46000.25);
        r.ShowDeletedMessage("spam", 46000.25);
        int at = -1;
        for (int i = 0; i < view.ItemCount(); ++i)
            if (view.GetItemType(i) == RVItemType::Text && view.GetItemText(i) == "deleted: spam")
                at = i;
        // Stops here if the deletion text wasn't drawn, so the next line isn't asked about item
        // -1.
        ASSERT_GE(at, 0);
        EXPECT_EQ(view.GetItemParaStyle(at), 0);
    }
}

TEST_F(Render, PersonalMessageQuoteInSystemFamilyAndSpacers)
{
    r.ShowPersonalMessage("ann", "", 0, 0, "hello\n\n> older text", 0, 46000.25);
    r.ShowPersonalMessage("ann", "", 0, 0, "second", 0, 46000.26);
    int breaks = 0;
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.GetItemType(i) == RVItemType::Break)
            ++breaks;
    EXPECT_EQ(breaks, 2);
    const auto items = Items();
    auto styleOf = [&](const QString& t) {
        for (const Item& i : items)
            if (i.text == t)
                return i.style;
        // A text that isn't in the view gives a name no style has, so the comparison fails with a
        // readable message.
        return QString("missing");
    };
    EXPECT_EQ(styleOf("hello"), ":PLAIN:");
    // A line starting with "> " is drawn in the system family, while the rest of the same message
    // keeps the plain one.
    EXPECT_EQ(styleOf("> older text"), ":SYSTEM:");
    EXPECT_EQ(styleOf("second"), ":PLAIN:");
    for (int i = 0; i < view.ItemCount(); ++i)
        if (view.GetItemText(i) == "> older text") {
            EXPECT_EQ(view.GetItemParaStyle(i), psMessageLeft);
        }
    // The record after a personal message starts with a spacer break.
    r.ShowMessageLine("bob", "", "after", 0x09, 46000.27);
    int last = view.ItemCount() - 1;
    while (last >= 0 && view.GetItemType(last) != RVItemType::Break)
        --last;
    EXPECT_GT(last, 0);
    // Right after the last break come the time and then the header, so the header is two items
    // further on.
    EXPECT_EQ(view.GetItemText(last + 2), "bob: ");
}

TEST_F(Render, EmoticonsWithinTheirLimits)
{
    hvSmilies pack;
    pack.Smilies.push_back({":-)", 0, 1, fixture::Jpeg(8, 8, Qt::yellow), {}});
    pack.Smilies.push_back({"-)", 0, 1, fixture::Jpeg(8, 8, Qt::green), {}});
    r.Smilies = &pack;
    // 600 characters of one three-character emoticon: 30 (600 div 20) become pictures.
    QString run;
    for (int i = 0; i < 200; ++i)
        run += ":-)";
    // The 30 pictures of ":-)" use up 90 characters. The remaining 510 still hold "-)" 170 times,
    // so the second count of 30 comes from the limit and not from a lack of matches.
    const auto taken = ViewerRenderer::FindSmilies(run, pack);
    int first = 0, second = 0;
    for (const auto& t : taken)
        (t.smilie == 0 ? first : second)++;
    EXPECT_EQ(first, 30);
    // The second emoticon overlaps the first: it takes only characters not already taken, and
    // stops at its own limit.
    EXPECT_EQ(second, 30);
    // A short text: the earlier emoticon in the pack takes the characters.
    view.AddText(QString(), 0, 0);
    r.AddTextWithSmilies("hi :-) there", -1, -1, false, QString(), 0);
    auto items = Items();
    // This text has 12 characters, and 12 div 20 is 0, yet one picture is expected: a short text
    // isn't held to that quotient.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "hi ");
    EXPECT_EQ(items[1], (Item{":-)", "picture"}));
    EXPECT_EQ(items[2].text, " there");
    // Hidden emoticons are shown as text.
    view.Clear();
    r.ShowSmilies = false;
    view.AddText(QString(), 0, 0);
    r.AddTextWithSmilies("hi :-) there", -1, -1, false, QString(), 0);
    items = Items();
    // With emoticons hidden the text isn't even split; it stays a single item.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "hi :-) there");
}

namespace {
// The record tags unpack to their kind byte, the record's time and, for a header, the object's
// counted name; one object's tags never carry another's name, in whatever order they are made.
TEST(RenderTags, TagsCarryTheKindTheTimeAndTheObjectName)
{
    const double time = 46000.625;
    QByteArray timeBytes(8, '\0');
    std::memcpy(timeBytes.data(), &time, 8);
    // "#main" comes back after "bob" so that a name kept from an earlier call would show up in the
    // wrong tag. The empty and the 300-character name cover both ends of the length.
    const QString names[] = {QStringLiteral("#main"), QStringLiteral("bob"), QStringLiteral("#main"), QString(),
                             QString(300, QLatin1Char('x'))};
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(10).toStdString());
        const QByteArray header = UnpackBytesFromStringW(ViewerRenderer::HeaderTag(time, name));
        // The expected layout is one kind byte, the eight bytes of the double as they lie in
        // memory, then the packed name.
        EXPECT_EQ(header, QByteArray(1, char(ViewerRenderer::tagHeader)) + timeBytes + PackStringW8(name));
    }
    EXPECT_EQ(UnpackBytesFromStringW(ViewerRenderer::BodyStartTag(time)),
              QByteArray(1, char(ViewerRenderer::tagBodyStart)) + timeBytes);
    // The end tag carries neither time nor name, so it is the same for every record.
    EXPECT_EQ(UnpackBytesFromStringW(ViewerRenderer::BodyEndTag()), QByteArray(1, char(ViewerRenderer::tagBodyEnd)));
    // The flag only adds one trailing space, which separates the time from what follows on the
    // line.
    EXPECT_EQ(ViewerRenderer::FormatTimeText(time, true), ViewerRenderer::FormatTime(time) + QLatin1Char(' '));
    EXPECT_EQ(ViewerRenderer::FormatTimeText(time, false), ViewerRenderer::FormatTime(time));
}
}
