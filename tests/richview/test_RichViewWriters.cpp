/*
 * Builds a small chat-like document in a rich view and checks what its plain text, RTF and HTML
 * writers give out. The fixture fills the view once per test, and a test may add tables or
 * pictures or install the save hook before it saves again, so the order of steps inside a test
 * matters. RTF is checked both by exact fragments and by helpers that walk its braces, colour
 * table and colour indexes. Tests that write files use a temporary directory and read the bytes
 * back.
 */
#include "tests/richview/RichViewFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small fixture: a header line, a long body, an emoticon, a break and a centred line.
struct WritersTest : ::testing::Test {
    // Declared before the view, which is given its address: members are destroyed in reverse
    // order, so the view goes first.
    RVStyle style;
    RichView view;
    // The 12 by 12 size comes back in the expected RTF (picw12, pich12) and in the HTML width and
    // height.
    std::shared_ptr<RVGraphic> smile = RVGraphic::FromBytes(PictureBytes({12, 12}, Qt::yellow));
    WritersTest()
    {
        FillTestStyle(style);
        view.SetStyle(&style);
        // The last argument is the paragraph: 0 or more starts one in that style, -1 continues the
        // current one. Items 0 to 5 therefore form one paragraph, followed by the break and the
        // line in paragraph style 1.
        view.AddText(QStringLiteral("12:00 "), 1, 0);
        view.AddText(QStringLiteral("Anna"), 3, -1);
        view.AddText(QStringLiteral(": "), 1, -1);
        // 93 characters, so the text writer has to wrap it at 70.
        view.AddText(QStringLiteral("The quick brown fox jumps over the lazy dog and keeps running far beyond the end of the line "), 0, -1);
        view.AddPicture(QStringLiteral(":-)"), smile, -1);
        // Braces and the backslash are RTF's own syntax and need escaping. The accented letters
        // are missing from windows-1251 while the Cyrillic one is in it, so a single save shows
        // both outcomes.
        view.AddText(QStringLiteral(" {braces} \\ and \u00e9t\u00e9 \u0416"), 0, -1);
        view.AddBreak(1, RVBreakStyle::Line, Qt::gray);
        view.AddText(QStringLiteral("centred"), 2, 1);
    }
};

// Braces balance, counting only unescaped ones; the first group closes at the very end.
bool BalancedGroups(const QByteArray& rtf)
{
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        // A backslash takes the next byte with it, so an escaped brace or an escaped backslash
        // never changes the depth.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        // Depth may return to 0 only on the last byte: "{a}{b}" fails at index 2, because its last
        // index is 5. Even a newline after the final brace would fail.
        if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0 && i != rtf.size() - 1)
            return false;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

TEST_F(WritersTest, TextIsWrappedAtSeventyWithPicturesThroughTheHook)
{
    // Returning true puts the hook's text in place of the item; returning false leaves the item to
    // the writer. The hook stays installed for the file save below.
    view.OnSaveItemToFile = [&](int item, RVSaveFormat, QString& text) {
        if (view.GetItemType(item) == RVItemType::Picture) {
            text = view.GetItemText(item);
            return true;
        }
        if (view.GetItemType(item) == RVItemType::Break) {
            text = QString(36, QLatin1Char('-'));
            return true;
        }
        return false;
    };
    const QString text = view.SaveTextToString(70);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 70) << line.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("12:00 Anna: The quick brown fox")));
    EXPECT_TRUE(text.contains(QStringLiteral(":-) {braces}")));
    // The 36 dashes from the hook stand on a line of their own.
    EXPECT_TRUE(text.contains(QStringLiteral("\n------------------------------------\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("centred\n")));
    // The file is written in the ANSI code page.
    QTemporaryDir dir;
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(view.SaveText(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains(char(0xC6)));    // the Cyrillic letter in windows-1251
    EXPECT_TRUE(bytes.contains("?t?"));         // letters the code page lacks
    qunsetenv("HALVENOR_ANSI_CODEPAGE");
}

TEST_F(WritersTest, RtfHasTablesGroupsAndTheText)
{
    const QByteArray rtf = view.SaveRTFToBytes();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(BalancedGroups(rtf));
    // The closing braces are part of the match, so the table must hold this one font and nothing
    // after it.
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil DejaVu Sans;}}"));
    EXPECT_TRUE(rtf.contains("{\\colortbl;"));
    EXPECT_TRUE(rtf.contains("\\red128\\green0\\blue0;"));   // the header's colour
    EXPECT_TRUE(rtf.contains("\\b Anna}"));
    // RTF writes a character outside ASCII as its decimal code, 233 for U+00E9 and 1046 for
    // U+0416, followed by "?" for readers that don't know the escape.
    EXPECT_TRUE(rtf.contains("\\{braces\\} \\\\ and \\u233?t\\u233? \\u1046?"));
    EXPECT_TRUE(rtf.contains("\\pict\\pngblip\\picw12\\pich12"));
    EXPECT_TRUE(rtf.contains("\\qc "));
    // Read back as text, the words are all there.
    const QString back = RichView::RtfToText(rtf);
    EXPECT_TRUE(back.contains(QStringLiteral("12:00 Anna: The quick")));
    // The "?" fallbacks must be dropped on reading, or they would show up after each such letter.
    EXPECT_TRUE(back.contains(QStringLiteral("{braces} \\ and \u00e9t\u00e9 \u0416")));
    // A table: rows, cells, a horizontal merge and a nested table's text.
    auto table = std::make_unique<RVTable>(2, 2);
    // Merges the two cells of the top row; the row still goes out with both, the first marked
    // clmgf and the second clmrg.
    table->MergeCells(0, 0, 1, 2);
    table->Cell(0, 0).doc.AddTextSplit(QStringLiteral("wide"), 0, 0, QString());
    table->Cell(1, 0).doc.AddTextSplit(QStringLiteral("left"), 0, 0, QString());
    auto nested = std::make_unique<RVTable>(1, 1);
    nested->Cell(0, 0).doc.AddTextSplit(QStringLiteral("deep"), 0, 0, QString());
    table->Cell(1, 1).doc.AddItem(RVMakeTable(std::move(nested)), 0);
    view.AddTable(std::move(table));
    const QByteArray withTable = view.SaveRTFToBytes();
    EXPECT_TRUE(BalancedGroups(withTable));
    // Two rows of two cells give 2 row ends and 4 cell ends. The nested table adds to neither
    // count, since only its text is expected.
    EXPECT_EQ(withTable.count("\\row"), 2);
    EXPECT_EQ(withTable.count("\\cell\n"), 4);
    EXPECT_TRUE(withTable.contains("\\clmgf"));
    EXPECT_TRUE(withTable.contains("\\clmrg"));
    EXPECT_TRUE(withTable.contains("wide"));
    EXPECT_TRUE(withTable.contains("deep"));
    // Takes the table, the last item, out again so that the hooked save covers the fixture's own
    // items.
    view.DeleteItems(view.ItemCount() - 1, 1);
    // With the hook, pictures go out as their text instead.
    view.OnSaveItemToFile = [&](int item, RVSaveFormat, QString& text) {
        if (view.GetItemType(item) != RVItemType::Picture)
            return false;
        text = view.GetItemText(item);
        return true;
    };
    const QByteArray hooked = view.SaveRTFToBytes();
    EXPECT_FALSE(hooked.contains("\\pict"));
    EXPECT_TRUE(hooked.contains(":-)"));
    EXPECT_TRUE(BalancedGroups(hooked));
}

// The colours of the RTF colour table, in order ("\\redR\\greenG\\blueB;" each).
QStringList RtfColours(const QByteArray& rtf)
{
    // The marker is 11 characters long and ends with the semicolon of the automatic colour, index
    // 0. That entry is left out, so the first string in the list is colour index 1.
    const qsizetype from = rtf.indexOf("{\\colortbl;");
    const qsizetype to = rtf.indexOf('}', from);
    if (from < 0 || to < 0)
        return {};
    QStringList colours = QString::fromLatin1(rtf.mid(from + 11, to - from - 11)).split(QLatin1Char(';'));
    // The semicolon after the last colour leaves an empty piece when split.
    colours.removeAll(QString());
    return colours;
}

// Every colour index a control word names stands in the colour table.
bool IndexesInTable(const QByteArray& rtf, const char* word, int colours)
{
    // With no occurrence of the word the result is true, so callers also check how often the word
    // occurs.
    for (qsizetype at = rtf.indexOf(word); at >= 0; at = rtf.indexOf(word, at + 1)) {
        qsizetype i = at + qstrlen(word);
        int n = 0;
        while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9')
            n = n * 10 + (rtf[i++] - '0');
        // Index 0 is the automatic colour and is refused here, as is a word with no digits after
        // it, which leaves n at 0.
        if (n < 1 || n > colours)
            return false;
    }
    return true;
}

// A cell with a colour of its own is drawn in it; a cell without one shows the table's; cell
// borders are drawn in theirs. Each of these colours stands in the colour table, and a border
// of width 0 puts none there.
TEST_F(WritersTest, ACellsOwnColourOrElseTheTablesGoesOut)
{
    auto table = std::make_unique<RVTable>(1, 2);
    table->Color = QColor(1, 2, 3);
    // No border width is set on this table, so this colour must stay out of the colour table.
    table->CellBorderColor = QColor(7, 8, 9);
    table->Cell(0, 0).doc.AddTextSplit(QStringLiteral("plain"), 0, 0, QString());
    table->Cell(0, 1).Color = QColor(200, 100, 50);
    table->Cell(0, 1).doc.AddTextSplit(QStringLiteral("coloured"), 0, 0, QString());
    view.AddTable(std::move(table));
    const QByteArray rtf = view.SaveRTFToBytes();
    const QStringList colours = RtfColours(rtf);
    // One for each cell: the first takes the table's colour, the second its own.
    EXPECT_EQ(rtf.count("\\clcbpat"), 2);
    EXPECT_TRUE(colours.contains(QStringLiteral("\\red1\\green2\\blue3"))) << colours.join(' ').toStdString();
    EXPECT_TRUE(colours.contains(QStringLiteral("\\red200\\green100\\blue50")));
    EXPECT_FALSE(colours.contains(QStringLiteral("\\red7\\green8\\blue9")));
    EXPECT_TRUE(IndexesInTable(rtf, "\\clcbpat", int(colours.size())));
    // With borders drawn, their colour too.
    auto bordered = std::make_unique<RVTable>(1, 1);
    bordered->CellBorderWidth = 1;
    bordered->CellBorderColor = QColor(7, 8, 9);
    bordered->Cell(0, 0).doc.AddTextSplit(QStringLiteral("framed"), 0, 0, QString());
    view.AddTable(std::move(bordered));
    const QByteArray framed = view.SaveRTFToBytes();
    const QStringList framedColours = RtfColours(framed);
    EXPECT_TRUE(framedColours.contains(QStringLiteral("\\red7\\green8\\blue9")));
    EXPECT_GT(framed.count("\\brdrcf"), 0);
    EXPECT_TRUE(IndexesInTable(framed, "\\brdrcf", int(framedColours.size())));
    EXPECT_TRUE(IndexesInTable(framed, "\\clcbpat", int(framedColours.size())));
    // Removes the bordered table so the HTML counts below see only the first one.
    view.DeleteItems(view.ItemCount() - 1, 1);
    const QString html = view.SaveHTMLToString(QStringLiteral("t"), QStringLiteral("img"), QString());
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"#010203\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td bgcolor=\"#c86432\">")));
    // One on the table and one on the coloured cell, 200, 100, 50 being c86432 in hex. The plain
    // cell gets no attribute of its own.
    EXPECT_EQ(html.count(QStringLiteral("bgcolor=")), 2);
}

TEST_F(WritersTest, HtmlHasTitleStylesAndPictureFilesBesideThePage)
{
    view.AddPicture(QStringLiteral(":-)"), smile, -1);   // the same picture twice: one file
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.html"));
    ASSERT_TRUE(view.SaveHTML(path, QStringLiteral("Halvenor")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Halvenor</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral(".rvts3 { font-family: 'DejaVu Sans'; font-size: 10pt; color: #800000; font-weight: bold;")));
    EXPECT_TRUE(html.contains(QStringLiteral("{braces} \\ and \u00e9t\u00e9")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"img1.png\" width=\"12\" height=\"12\" alt=\":-)\">")));
    // Both picture items hold the same graphic object, so the second must reuse img1.png.
    EXPECT_FALSE(html.contains(QStringLiteral("img2")));
    EXPECT_TRUE(html.contains(QStringLiteral("text-align: center")));
    EXPECT_TRUE(html.contains(QStringLiteral("<hr>")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("img1.png"))));
    // Markup characters in the text are escaped.
    view.AddText(QStringLiteral("<script>&"), 0, 0);
    // Saved afresh, because the markup text was added after the page was written.
    const QString again = view.SaveHTMLToString(QStringLiteral("t"), QStringLiteral("img"), QString());
    EXPECT_TRUE(again.contains(QStringLiteral("&lt;script&gt;&amp;")));
}

} // namespace
