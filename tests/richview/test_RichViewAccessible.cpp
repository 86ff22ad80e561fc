// The rich view as assistive technology reads it: one text object, a line per paragraph, read by
// line and by character, with the caret and the selection, kept right while lines are added,
// trimmed and changed, and the lines added announced while the view's window is the active one.
#include "tests/richview/RichViewFixtures.h"
#include "richview/RichViewEdit.h"
#include "richview/RVAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives null both when the widget has no accessible interface and when that interface offers no
// text, so callers assert on the one pointer before using it. The interface belongs to Qt's
// accessibility cache: a test may keep the pointer while the widget lives, but must not delete it.
QAccessibleTextInterface* TextOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->textInterface() : nullptr;
}

// What the view reads as, made independently of the accessible text: each paragraph's items, by
// GetItemText, paragraphs joined by line breaks.
QString Expected(const RichView& v)
{
    QString out;
    for (int i = 0; i < v.ItemCount(); ++i) {
        // The line break goes in front of each paragraph but the first, so neither the start nor
        // the end of the text carries an extra one: two paragraphs "a" and "b" give "a\nb".
        if (v.IsParaStart(i) && i > 0)
            out += QLatin1Char('\n');
        // A Break item adds no text of its own, but when it starts a paragraph the line break
        // above has already been counted for it.
        if (v.GetItemType(i) != RVItemType::Break)
            out += v.GetItemText(i);
    }
    return out;
}

// A chat line as the chat writes one: time, author, text in one paragraph.
void AddLine(RichView& v, const QString& author, const QString& text)
{
    // The last argument decides the paragraph: 0 opens a new one, -1 continues the one before.
    // Each call therefore adds three items and one paragraph, and the tests count their item
    // numbers and offsets on that: the author is the second item and starts six characters into
    // the line.
    v.AddText(QStringLiteral("12:00 "), 1, 0);
    v.AddText(author, 3, -1);
    v.AddText(QStringLiteral(": ") + text, 0, -1);
}

// Each test gets its own view and style. The view holds a pointer to the style, so the style is
// declared first: members go in reverse order, and the view is gone before the style it points to.
struct AccessibleTest : ::testing::Test {
    RVStyle style;
    RichView view;
    AccessibleTest()
    {
        FillTestStyle(style);
        view.SetStyle(&style);
        view.resize(400, 300);
    }
    QString All()
    {
        QAccessibleTextInterface* t = TextOf(&view);
        // The placeholder makes a missing interface show up as a readable mismatch in the
        // comparison instead of a crash on a null pointer.
        return t ? t->text(0, t->characterCount()) : QStringLiteral("<no text interface>");
    }
};

// The picture reads as the text it was added with, so ":-)" counts as three characters. The first
// line is 21 characters and a break, the second 23, which makes 45 in all. The end of a range is
// exclusive: 6 to 10 is "Anna".
TEST_F(AccessibleTest, TheViewIsOneTextObjectWithItsLinesAsShown)
{
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("hello "));
    view.AddPicture(QStringLiteral(":-)"), RVGraphic::FromImage(QImage(16, 16, QImage::Format_ARGB32)), -1);
    view.AddText(QStringLiteral("see "), 0, 0);
    view.AddText(QStringLiteral("http://example.org/"), 2, -1);
    view.FormatTail();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().multiLine);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    const QString expected = QStringLiteral("12:00 Anna: hello :-)\nsee http://example.org/");
    EXPECT_EQ(text->characterCount(), expected.size());
    EXPECT_EQ(text->text(0, text->characterCount()), expected);
    EXPECT_EQ(text->text(6, 10), QStringLiteral("Anna"));
}

// The callback supplies the words for a picture and for an item tagged as a link. The first text
// item matches neither branch.
TEST_F(AccessibleTest, PicturesAndLinksReadAsTheViewDescribesThem)
{
    view.AddText(QStringLiteral("look "), 0, 0);
    view.AddPicture(QStringLiteral("cat.jpg"), RVGraphic::FromImage(QImage(8, 8, QImage::Format_ARGB32)), -1);
    view.AddText(QStringLiteral("here"), 2, 0, QStringLiteral("link"));
    view.OnItemAccessibleText = [this](int item) -> QString {
        if (view.GetItemType(item) == RVItemType::Picture)
            return QStringLiteral("picture ") + view.GetItemText(item);
        if (view.GetItemTag(item) == QStringLiteral("link"))
            return view.GetItemText(item) + QStringLiteral(" (http://t/)");
        // An empty answer leaves the item with its own text, which is why "look " is still
        // expected in the result.
        return QString();
    };
    view.FormatTail();
    EXPECT_EQ(All(), QStringLiteral("look picture cat.jpg\nhere (http://t/)"));
}

// The three lines start at 0, 16 and 31, and the text ends at 35. A line's range takes in its
// closing break, so offset 15, on the break, still belongs to the first line; the last line has no
// break and ends at 35.
TEST_F(AccessibleTest, ReadsByLineAndByCharacter)
{
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("one"));     // "12:00 Anna: one" 15 + \n
    AddLine(view, QStringLiteral("Ben"), QStringLiteral("two"));       // "12:00 Ben: two"  14 + \n
    view.AddText(QStringLiteral("last"), 0, 0);                       // "last"
    view.FormatTail();
    QAccessibleTextInterface* t = TextOf(&view);
    ASSERT_NE(t, nullptr);
    struct Case {
        int offset;
        QAccessible::TextBoundaryType boundary;
        const char* text;
        int start, end;
    };
    const Case cases[] = {
        {0, QAccessible::LineBoundary, "12:00 Anna: one\n", 0, 16},
        {15, QAccessible::LineBoundary, "12:00 Anna: one\n", 0, 16},   // on the line break
        {16, QAccessible::LineBoundary, "12:00 Ben: two\n", 16, 31},
        {31, QAccessible::LineBoundary, "last", 31, 35},
        {35, QAccessible::LineBoundary, "last", 31, 35},              // at the very end
        {6, QAccessible::CharBoundary, "A", 6, 7},
        {34, QAccessible::CharBoundary, "t", 34, 35},
        {7, QAccessible::WordBoundary, "Anna", 6, 10},
        {20, QAccessible::ParagraphBoundary, "12:00 Ben: two\n", 16, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // -2 is neither an offset nor the -1 that stands for nothing found, so a call that leaves
        // its outputs untouched fails the checks below.
        int s = -2, e = -2;
        EXPECT_EQ(t->textAtOffset(c.offset, c.boundary, &s, &e), QString::fromUtf8(c.text));
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
    }
    int s = 0, e = 0;
    // The neighbour is counted from the unit that holds the offset, not from the offset itself: 3
    // lies in the first line, so the line after it is the whole second one, starting at 16.
    EXPECT_EQ(t->textAfterOffset(3, QAccessible::LineBoundary, &s, &e), QStringLiteral("12:00 Ben: two\n"));
    EXPECT_EQ(s, 16);
    EXPECT_EQ(t->textBeforeOffset(33, QAccessible::LineBoundary, &s, &e), QStringLiteral("12:00 Ben: two\n"));
    EXPECT_EQ(s, 16);
    // The first line has none before it: the text is empty and the start is set to -1. Offset 32,
    // in the last line, likewise has no line after it.
    EXPECT_EQ(t->textBeforeOffset(3, QAccessible::LineBoundary, &s, &e), QString());
    EXPECT_EQ(s, -1);
    EXPECT_EQ(t->textAfterOffset(32, QAccessible::LineBoundary, &s, &e), QString());
    EXPECT_EQ(t->textBeforeOffset(7, QAccessible::CharBoundary, &s, &e), QStringLiteral("A"));
    EXPECT_EQ(t->textAfterOffset(6, QAccessible::CharBoundary, &s, &e), QStringLiteral("n"));
    // Past the end there is nothing.
    EXPECT_EQ(t->textAtOffset(36, QAccessible::LineBoundary, &s, &e), QString());
}

// Selection and caret are checked in both directions: set in the view and read through the
// interface, then set through the interface and read from the view.
TEST_F(AccessibleTest, CaretAndSelectionAreTheViewsBothWays)
{
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("one"));
    AddLine(view, QStringLiteral("Ben"), QStringLiteral("two"));
    view.FormatTail();
    QAccessibleTextInterface* t = TextOf(&view);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->selectionCount(), 0);
    // "Ben" is item 4 of the second paragraph, which starts at 16.
    view.SetSelectionBounds(4, 0, 4, 3);
    ASSERT_EQ(t->selectionCount(), 1);
    int s = 0, e = 0;
    t->selection(0, &s, &e);
    // Item numbers run through the whole document: 0 to 2 are Anna's line, 3 is the second time
    // and 4 is "Ben". The second line starts at 16 and its time takes 6 characters, so the name
    // covers 22 to 25.
    EXPECT_EQ(s, 22);
    EXPECT_EQ(e, 25);
    // The caret stands at the end of the selection, not at its start.
    EXPECT_EQ(t->cursorPosition(), 25);
    EXPECT_EQ(t->text(s, e), QStringLiteral("Ben"));
    // The assistive technology selects "Anna" (6..10): the view selects it.
    t->setSelection(0, 6, 10);
    EXPECT_EQ(view.GetSelectedText(), QStringLiteral("Anna"));
    t->removeSelection(0);
    EXPECT_FALSE(view.SelectionExists());
    t->setCursorPosition(13);
    EXPECT_EQ(t->cursorPosition(), 13);
}

// One interface pointer is kept through every change, and after each the text is compared with the
// one built afresh from the items. From the trimming to the clearing no formatting is asked for,
// so the text has to be right without it.
TEST_F(AccessibleTest, TheTextFollowsAddingTrimmingAndChanging)
{
    QAccessibleTextInterface* t = TextOf(&view);
    ASSERT_NE(t, nullptr);
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(All(), Expected(view));
        EXPECT_EQ(t->characterCount(), Expected(view).size());
    };
    EXPECT_EQ(t->characterCount(), 0);
    for (int i = 0; i < 30; ++i) {
        AddLine(view, QStringLiteral("u%1").arg(i), QStringLiteral("line %1").arg(i));
        view.FormatTail();
        // Without this read the text would first be asked for after all thirty lines were there,
        // and following it from one addition to the next would go untested.
        t->characterCount();   // read between additions, as a screen reader does
    }
    check("added");
    // With -1 the text joins the last paragraph, so the last line gets longer and no line is
    // added.
    view.AddText(QStringLiteral(" more"), 0, -1);   // the last paragraph grows
    view.FormatTail();
    check("grown");
    view.TrimTop(40);
    check("trimmed");
    view.SetItemText(view.ItemCount() - 1, QStringLiteral("corrected"));
    check("changed");
    // A change above the last line moves where every later line starts.
    view.SetItemText(2, QStringLiteral("a first line written again, longer"));
    check("changed above the last line");
    view.DeleteItems(3, 3);
    check("deleted");
    RichView older;
    older.SetStyle(&style);
    AddLine(older, QStringLiteral("old"), QStringLiteral("history"));
    // The older line goes in front of everything, which moves the start of each line already
    // there.
    view.PrependFrom(older);
    check("prepended");
    view.DeleteFirstParagraph();
    check("first paragraph gone");
    view.Clear();
    check("cleared");
    AddLine(view, QStringLiteral("new"), QStringLiteral("start"));
    view.FormatTail();
    check("after clearing");
}

// Typed text must be readable straight after InsertText, with no formatting call between. The
// caret follows the typing: 5 after "hello", and " world" adds six more characters to make 11.
TEST_F(AccessibleTest, AnEditorReadsItsTextAsItIsTyped)
{
    RichViewEdit edit;
    edit.SetStyle(&style);
    edit.resize(200, 60);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().editable);
    EXPECT_FALSE(iface->state().readOnly);
    edit.InsertText(QStringLiteral("hello"));
    ASSERT_NE(iface->textInterface(), nullptr);
    EXPECT_EQ(iface->textInterface()->text(0, 5), QStringLiteral("hello"));
    EXPECT_EQ(iface->textInterface()->cursorPosition(), 5);
    edit.InsertText(QStringLiteral(" world"));
    EXPECT_EQ(iface->textInterface()->characterCount(), 11);
}

// Cells are parted by tabs and rows by line breaks, so each row reads as a line of its own
// although the table is added in one call. "before" and its break take 0 to 7, the first row 7 to
// 11 and the second 11 to 14; offsets 8 and 12 are the tabs in the two rows.
TEST_F(AccessibleTest, TablesReadRowByRow)
{
    auto table = std::make_unique<RVTable>(2, 2);
    table->Cell(0, 0).doc.AddItem(RVMakeText(QStringLiteral("a"), 0), 0);
    table->Cell(0, 1).doc.AddItem(RVMakeText(QStringLiteral("b"), 0), 0);
    table->Cell(1, 0).doc.AddItem(RVMakeText(QStringLiteral("c"), 0), 0);
    table->Cell(1, 1).doc.AddItem(RVMakeText(QStringLiteral("d"), 0), 0);
    view.AddText(QStringLiteral("before"), 0, 0);
    view.AddTable(std::move(table));
    view.FormatTail();
    QAccessibleTextInterface* t = TextOf(&view);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(All(), QStringLiteral("before\na\tb\nc\td"));
    int s = 0, e = 0;
    EXPECT_EQ(t->textAtOffset(12, QAccessible::LineBoundary, &s, &e), QStringLiteral("c\td"));
    EXPECT_EQ(t->textAtOffset(8, QAccessible::LineBoundary, &s, &e), QStringLiteral("a\tb\n"));
}

// The events the toolkit would hand to the platform's bridge.
std::vector<std::pair<QAccessible::Event, QString>> g_events;
// Filled only for insertions, in the same order as their texts, so entry i here belongs to entry i
// of Inserted().
std::vector<int> g_insertedAt;   // where each insertion was told to go in the text
void Record(QAccessibleEvent* event)
{
    // Insertions alone carry a text and a position, and the type is tested before the cast to the
    // event class that has them. Other events are kept by type with an empty text.
    if (event->type() == QAccessible::TextInserted) {
        g_events.emplace_back(event->type(), static_cast<QAccessibleTextInsertEvent*>(event)->textInserted());
        g_insertedAt.push_back(static_cast<QAccessibleTextInsertEvent*>(event)->changePosition());
        return;
    }
    g_events.emplace_back(event->type(), QString());
}

// Adds a listener, a shown and active window and the request for announcements to the plain
// fixture. The listener is a plain function with no object to write to, so the events go to
// globals.
struct AnnouncingTest : AccessibleTest {
    AnnouncingTest()
    {
        // The globals outlive each test, so what an earlier one recorded has to go before this one
        // counts.
        g_events.clear();
        g_insertedAt.clear();
        // The offscreen platform has no bridge to turn on: a listener plays one.
        RVSetAccessibilityListener(&Record);
        view.AnnounceNewLines = true;
        view.show();
        QApplication::setActiveWindow(&view);
    }
    ~AnnouncingTest() override
    {
        // Runs before the base fixture destroys the view, so events sent during its destruction
        // are not recorded, and later tests start without this listener.
        RVSetAccessibilityListener(nullptr);
    }
    // Leaves out caret, selection and other events, so tests can count insertions whatever else
    // was reported between them.
    std::vector<QString> Inserted() const
    {
        std::vector<QString> out;
        for (const auto& [type, text] : g_events)
            if (type == QAccessible::TextInserted)
                out.push_back(text);
        return out;
    }
};

// Six items are added but two insertions expected: one for each formatted line, not one for each
// AddText. The first line has 17 characters, so the second insertion is told to go at 17.
TEST_F(AnnouncingTest, ALineAddedInTheActiveWindowIsAnnounced)
{
    // Both are conditions for an announcement; asserting them first tells a failed setup from a
    // missing announcement.
    ASSERT_TRUE(RVAccessibilityActive());
    ASSERT_TRUE(view.isActiveWindow());
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("first"));
    view.FormatTail();
    AddLine(view, QStringLiteral("Ben"), QStringLiteral("second"));
    view.FormatTail();
    const std::vector<QString> inserted = Inserted();
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[0], QStringLiteral("12:00 Anna: first"));
    // The line break ending the line before is part of what was added.
    EXPECT_EQ(inserted[1], QStringLiteral("\n12:00 Ben: second"));
    // Each goes where the text grew: the second at the end of the first line, on its new break.
    EXPECT_EQ(g_insertedAt, (std::vector<int>{0, int(QStringLiteral("12:00 Anna: first").size())}));
}

// Each condition is taken away alone: first the request, with the window active, then the active
// window, with the request back. The events are not cleared between, so the last check also shows
// that the quiet line was not announced late.
TEST_F(AnnouncingTest, NothingIsAnnouncedInAViewThatDoesNotAskOrOutsideTheActiveWindow)
{
    view.AnnounceNewLines = false;
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("quiet"));
    view.FormatTail();
    EXPECT_TRUE(Inserted().empty());

    view.AnnounceNewLines = true;
    QPushButton other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(view.isActiveWindow());
    AddLine(view, QStringLiteral("Ben"), QStringLiteral("elsewhere"));
    view.FormatTail();
    EXPECT_TRUE(Inserted().empty());
}

}  // namespace

namespace {

TEST_F(AnnouncingTest, TheCaretAndTheSelectionAreToldAsTheyMove)
{
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("first"));
    view.FormatTail();
    // Adding the line may have reported events of its own; only those of the selection below are
    // to be counted.
    g_events.clear();
    view.SetSelectionBounds(1, 0, 1, 4);
    int caret = 0, selections = 0;
    for (const auto& [type, text] : g_events) {
        // The comparison adds 1 for a match and 0 otherwise. One change of the selection must give
        // exactly one event of each kind, not one for each end that moved.
        caret += type == QAccessible::TextCaretMoved;
        selections += type == QAccessible::TextSelectionChanged;
    }
    EXPECT_EQ(caret, 1);
    EXPECT_EQ(selections, 1);
}

}  // namespace

namespace {

// Where a character stands on screen, and which character stands at a point: the two agree, and
// the text is one run without attributes up to its very end.
TEST_F(AccessibleTest, CharactersHaveTheirPlaceOnScreenAndTheTextOneRun)
{
    AddLine(view, QStringLiteral("Anna"), QStringLiteral("one"));
    AddLine(view, QStringLiteral("Ben"), QStringLiteral("two"));
    view.show();
    view.FormatTail();
    // Lets the pending show and layout events run before places on screen are asked for.
    QApplication::processEvents();
    QAccessibleTextInterface* t = TextOf(&view);
    ASSERT_NE(t, nullptr);
    const QRect a = t->characterRect(6);
    const QRect n = t->characterRect(7);
    EXPECT_GT(a.width(), 0);
    EXPECT_GT(a.height(), 0);
    // Neighbours touch without a gap or overlap. The sum is used because QRect::right() is one
    // less than left plus width.
    EXPECT_EQ(n.left(), a.left() + a.width());
    EXPECT_EQ(t->offsetAtPoint(a.center()), 6);
    const QRect second = t->characterRect(16);
    EXPECT_GT(second.top(), a.top()) << "the second line stands below the first";
    // One pixel inside the corner, so the point lies within the character and not on its edge.
    EXPECT_EQ(t->offsetAtPoint(second.topLeft() + QPoint(1, 1)), 16);
    // Outside the view no character stands.
    EXPECT_EQ(t->offsetAtPoint(view.viewport()->mapToGlobal(QPoint(-5, -5))), -1);

    int s = -2, e = -2;
    // The end of the text is still a valid offset and gives the whole run, from 0 to the character
    // count. One further gives the same empty string, so only the start of -1 tells the two apart.
    EXPECT_EQ(t->attributes(t->characterCount(), &s, &e), QString());
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, t->characterCount());
    EXPECT_EQ(t->attributes(t->characterCount() + 1, &s, &e), QString());
    EXPECT_EQ(s, -1);
}

}  // namespace
