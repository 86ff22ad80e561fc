// The view's writers: text (wrapped, in the ANSI code page), RTF and HTML.
#include "richview/RichView.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileWrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <map>

// Turns a view's document into text, RTF or HTML. An object serves one save: the font and colour
// tables, the used styles and the picture names gather in its members as it runs, and the numbers
// it hands out are positions in them. It refers to the view, its document and its style sheet
// without copying them, so it must not outlive the view.
class RVWriter {
public:
    explicit RVWriter(RichView& v) : view(v), doc(v.doc), style(*v.style) {}

    struct Range {
        int startItem, startOffset, endItem, endOffset;
    };
    Range Whole() const
    {
        // The end item of -1 lies before the start item, so loops over this range do not run for
        // an empty document.
        if (doc.ItemCount() == 0)
            return {0, 0, -1, 0};
        return {0, 0, doc.ItemCount() - 1, view.ItemLength(doc.ItemCount() - 1)};
    }
    Range Selection() const
    {
        const auto s = view.SelStart(), e = view.SelEnd();
        return {s.item, s.offset, e.item, e.offset};
    }
    // True means that the application's handler has put a replacement for the item into text.
    // Without a handler, or when it declines, the item is written in the usual way. The callers
    // ask for non-text items of the main document only; the RTF and HTML code for table cells does
    // not ask.
    bool Hook(int item, RVSaveFormat format, QString& text) const
    {
        return view.OnSaveItemToFile && view.OnSaveItemToFile(item, format, text);
    }

    // ---- text ----
    QString Text(int lineWidth)
    {
        // Whole paragraphs are gathered before any wrapping, because one paragraph may be spread
        // over several items and its line breaks depend on all of them.
        QStringList paragraphs;
        QString current;
        bool any = false;
        const Range r = Whole();
        for (int i = r.startItem; i <= r.endItem; ++i) {
            const RVItem& it = doc.items[size_t(i)];
            // The first item closes no paragraph, since there is none before it.
            if (it.paraStart && any) {
                paragraphs << current;
                current.clear();
            }
            any = true;
            QString replaced;
            // A replacement joins the current paragraph and is split and wrapped together with the
            // text around it.
            if (it.type != RVItemType::Text && Hook(i, RVSaveFormat::Text, replaced)) {
                current += replaced;
                continue;
            }
            switch (it.type) {
            case RVItemType::Text: current += it.text; break;
            // On a paragraph of its own the rule is exactly one line long, so Wrap leaves it in
            // one piece. Without wrapping it is 36 dashes.
            case RVItemType::Break: current += QString(lineWidth > 0 ? lineWidth : 36, QLatin1Char('-')); break;
            case RVItemType::Table: current += view.ItemTextForCopy(i, RVSaveFormat::Text); break;
            default: break;
            }
        }
        // This tells an empty document, which gives no output, from one with a single empty
        // paragraph, which gives one line feed.
        if (any)
            paragraphs << current;
        QString out;
        for (const QString& p : paragraphs)
            for (const QString& line : p.split(QLatin1Char('\n')))
                out += Wrap(line, lineWidth);
        return out;
    }
    // Breaks one line at spaces into pieces of at most width UTF-16 units, each ended by a line
    // feed. A width of zero or less means no wrapping.
    static QString Wrap(const QString& line, int width)
    {
        if (width <= 0 || line.size() <= width)
            return line + QLatin1Char('\n');
        QString out;
        QString rest = line;
        while (rest.size() > width) {
            // The search starts at index width itself, so a word that fills the line exactly still
            // fits: "hello world" at width 5 finds the space at 5 and gives "hello" and "world". A
            // space at index 0 does not count, as cutting there would take nothing off and the
            // loop would not move on.
            int cut = int(rest.lastIndexOf(QLatin1Char(' '), width));
            if (cut <= 0)
                cut = width;   // one long word: broken hard
            out += rest.left(cut) + QLatin1Char('\n');
            rest = rest.mid(cut);
            // The spaces at the break are dropped, so a continued line starts with a word. Spaces
            // that begin the original line stay.
            while (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
        }
        out += rest + QLatin1Char('\n');
        return out;
    }

    // ---- RTF ----
    QByteArray Rtf(const Range& r)
    {
        // Font and colour tables hold what the range uses.
        for (int i = r.startItem; i <= r.endItem && i >= 0; ++i)
            CollectStyles(doc.items[size_t(i)]);
        // The header stands before the body, so the tables are written from what CollectStyles has
        // gathered by now. That is why the range is walked twice.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg" + CodePageNumber() + "\\deff0{\\fonttbl";
        for (size_t f = 0; f < fonts.size(); ++f)
            out += "{\\f" + QByteArray::number(qulonglong(f)) + "\\fnil " + Escape(fonts[f]) + ";}";
        // The lone semicolon makes the empty entry 0, so the first colour in the vector becomes
        // number 1.
        out += "}{\\colortbl;";
        for (const QColor& c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ";";
        out += "}\n";
        bool open = false;
        for (int i = r.startItem; i <= r.endItem && i >= 0; ++i) {
            const RVItem& it = doc.items[size_t(i)];
            // A selection may begin in the middle of a paragraph, at an item without paraStart; it
            // still needs a paragraph header of its own.
            if (it.paraStart || !open) {
                if (open)
                    out += "\\par\n";
                out += ParaHeader(doc.paras[size_t(doc.ParaOfItem(i))].paraStyle);
                open = true;
            }
            // The part of the item to write, [a, b). Anything but text counts as one unit. The
            // ends of the range narrow it, both of them when it lies within one item: "Hello"
            // selected from 1 to 4 gives "ell".
            int a = 0, b = it.type == RVItemType::Text ? int(it.text.size()) : 1;
            if (i == r.startItem)
                a = r.startOffset;
            if (i == r.endItem)
                b = r.endOffset;
            // A range that ends before an item or starts behind it leaves nothing of that item,
            // while an empty text item still goes out as an empty group. The test comes after the
            // paragraph header, so the paragraph break is kept even when the item is skipped.
            if (b <= a && !(it.type == RVItemType::Text && it.text.isEmpty()))
                continue;
            QString replaced;
            if (it.type != RVItemType::Text && Hook(i, RVSaveFormat::RTF, replaced)) {
                // The replacement is plain text in style 0. It is escaped, so RTF codes in it
                // would show as characters.
                out += "{" + CharHeader(0) + " " + Escape(replaced) + "}";
                continue;
            }
            out += RtfItem(it, a, b, 1);
        }
        if (open)
            out += "\\par\n";
        out += "}";
        return out;
    }
    // Writes one item. The offsets a and b matter for text only, and depth is handed on to tables.
    QByteArray RtfItem(const RVItem& it, int a, int b, int depth)
    {
        switch (it.type) {
        case RVItemType::Text:
            // The braces end the run's formatting with the run. The space closes the last control
            // word and is not part of the text.
            return "{" + CharHeader(it.style) + " " + Escape(it.text.mid(a, b - a)) + "}";
        case RVItemType::Picture:
        case RVItemType::HotPicture: {
            if (!it.data || !it.data->graphic)
                return {};
            // RTF carries the picture within the text, as the hexadecimal digits of a PNG made
            // from the current image.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            it.data->graphic->CurrentImage().save(&buffer, "PNG");
            // The goal sizes are in twips, 15 to a pixel at 96 dots per inch: 100 pixels become
            // 1500.
            const QSize s = it.data->graphic->Size();
            return "{\\pict\\pngblip\\picw" + QByteArray::number(s.width()) + "\\pich" + QByteArray::number(s.height())
                   + "\\picwgoal" + QByteArray::number(s.width() * 15) + "\\pichgoal"
                   + QByteArray::number(s.height() * 15) + "\n" + png.toHex() + "}";
        }
        case RVItemType::Break:
            // A rule is an empty paragraph with a bottom border, in a group of its own so that the
            // border does not reach the text after it.
            return "{\\pard\\brdrb\\brdrs\\brdrw10\\par}";
        case RVItemType::Table:
            return it.data && it.data->table ? RtfTable(*it.data->table, depth) : QByteArray();
        case RVItemType::Control:
            return "{" + CharHeader(0) + " " + Escape(it.text) + "}";
        }
        return {};
    }
    QByteArray RtfTable(RVTable& t, int depth)
    {
        // Nested tables go out as the text of their cells: plain RTF readers differ too much on
        // nesting to be worth it.
        QByteArray out = "\\par\n";
        int x = 0;
        // Columns all get the same width of 1800 twips, which is 1.25 inches; the table's laid-out
        // widths are not carried over.
        const int colTw = 1800;
        for (int r = 0; r < t.RowCount(); ++r) {
            // A row first defines all its cells, up to their \cellx, and then gives their contents
            // in the same order. The two loops over the columns must therefore go through the same
            // cells.
            out += "\\trowd\\trgaph" + QByteArray::number(std::max(0, t.CellPadding) * 15);
            x = 0;
            for (int c = 0; c < t.ColCount(); ++c) {
                const RVTableCell& cell = t.Cell(r, c);
                const RVTableCell* owner = &cell;
                // A covered cell continues the merge of the cell above or to the left.
                bool vcont = false, hcont = false;
                // Looks for the uncovered cell whose spans reach this one, going left along the
                // row and then up row by row. With a 2 by 2 merge at (0, 0), the cell (0, 1)
                // continues to the right only, (1, 0) downwards only and (1, 1) both ways. If
                // nothing is found, the cell remains its own owner and gets no continuation mark.
                if (cell.Covered) {
                    for (int rr = r; rr >= 0 && !vcont && !hcont; --rr)
                        for (int cc = c; cc >= 0; --cc) {
                            const RVTableCell& o = t.Cell(rr, cc);
                            if (!o.Covered && rr + o.RowSpan > r && cc + o.ColSpan > c) {
                                owner = &o;
                                vcont = rr < r;
                                hcont = cc < c && rr == r;
                                // A cell both below and to the right of its owner needs both
                                // marks.
                                if (rr < r && cc < c)
                                    hcont = true;
                                break;
                            }
                        }
                }
                if (!cell.Covered && cell.RowSpan > 1)
                    out += "\\clvmgf";
                if (vcont)
                    out += "\\clvmrg";
                if (!cell.Covered && cell.ColSpan > 1)
                    out += "\\clmgf";
                if (hcont)
                    out += "\\clmrg";
                // Alignment and background come from the owner, so a merged area looks the same in
                // all its cells.
                if (owner->VCenter)
                    out += "\\clvertalc";
                // The cell's own colour goes before the table's; when neither is valid, no
                // background is written.
                const QColor bg = owner->Color.isValid() ? QColor(owner->Color) : t.Color;
                if (bg.isValid())
                    out += "\\clcbpat" + QByteArray::number(ColorIndex(bg));
                if (t.CellBorderWidth > 0) {
                    const QByteArray bw = QByteArray::number(t.CellBorderWidth * 15);
                    const QByteArray cf = QByteArray::number(ColorIndex(t.CellBorderColor));
                    for (const char* side : {"t", "l", "b", "r"})
                        out += QByteArray("\\clbrdr") + side + "\\brdrs\\brdrw" + bw + "\\brdrcf" + cf;
                }
                x += colTw;
                // \cellx gives the cell's right edge measured from the row's start, not its width:
                // 1800, 3600, 5400 and so on.
                out += "\\cellx" + QByteArray::number(x);
            }
            out += "\n";
            for (int c = 0; c < t.ColCount(); ++c) {
                RVTableCell& cell = t.Cell(r, c);
                out += "\\pard\\intbl ";
                // A covered cell writes no contents but still its \cell, because the row needs one
                // for each \cellx.
                if (!cell.Covered)
                    for (int i = 0; i < cell.doc.ItemCount(); ++i) {
                        // Paragraphs in a cell are parted by \line, and the alignment and indents
                        // of their styles are not written.
                        const RVItem& ci = cell.doc.items[size_t(i)];
                        if (i > 0 && ci.paraStart)
                            out += "\\line ";
                        // Rtf starts at depth 1, so a table inside a cell is flattened at the
                        // first level already.
                        if (ci.type == RVItemType::Table && depth > 0) {
                            out += "{" + CharHeader(0) + " " + Escape(FlatText(*ci.data->table)) + "}";
                            continue;
                        }
                        out += RtfItem(ci, 0, ci.type == RVItemType::Text ? int(ci.text.size()) : 1, depth + 1);
                    }
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        // Ends the \intbl setting, so that what follows is no longer part of the table.
        out += "\\pard ";
        return out;
    }
    // The text of a table's cells, row by row with a space between cells: a 2 by 2 table of a, b,
    // c and d gives "a b c d". Texts within one cell are joined without a separator, tables inside
    // it are flattened the same way, and other items add nothing.
    static QString FlatText(RVTable& t)
    {
        QStringList cells;
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c) {
                const RVTableCell& cell = t.Cell(r, c);
                // A covered cell would only add a stray space.
                if (cell.Covered)
                    continue;
                QString s;
                for (const RVItem& ci : cell.doc.items)
                    if (ci.type == RVItemType::Text)
                        s += ci.text;
                    else if (ci.type == RVItemType::Table && ci.data && ci.data->table)
                        s += FlatText(*ci.data->table);
                cells << s;
            }
        return cells.join(QLatin1Char(' '));
    }
    // Enters an item's fonts and colours into the tables, going down through table cells and
    // tables within them. What RtfItem and RtfTable look up has to be entered here, before the
    // header is written.
    void CollectStyles(const RVItem& it)
    {
        if (it.type == RVItemType::Text) {
            FontIndex(style.TextStyle(it.style).FontName);
            ColorIndex(style.TextStyle(it.style).Color);
        } else if (it.type == RVItemType::Table && it.data && it.data->table) {
            RVTable& t = *it.data->table;
            // The cells' backgrounds and borders name their colours in the table too.
            if (t.Color.isValid())
                ColorIndex(t.Color);
            // The same condition as in RtfTable, so a border colour gets an entry only when
            // borders are drawn.
            if (t.CellBorderWidth > 0)
                ColorIndex(t.CellBorderColor);
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < t.ColCount(); ++c) {
                    const RVTableCell& cell = t.Cell(r, c);
                    if (cell.Color.isValid())
                        ColorIndex(cell.Color);
                    for (const RVItem& ci : cell.doc.items)
                        CollectStyles(ci);
                }
        }
        // Style 0 goes in whatever the item is, because replacements, controls and flattened
        // tables are written with it. Entering it again changes nothing.
        FontIndex(style.TextStyle(0).FontName);
        ColorIndex(style.TextStyle(0).Color);
    }
    // The number of a font in the table, adding the name when it is new. The vector only grows at
    // its end, so a number once given stays right.
    int FontIndex(const QString& name)
    {
        auto at = std::find(fonts.begin(), fonts.end(), name);
        if (at != fonts.end())
            return int(at - fonts.begin());
        fonts.push_back(name);
        return int(fonts.size()) - 1;
    }
    int ColorIndex(const QColor& c)
    {
        // Colours are compared as RGB without their alpha, so two that differ only in transparency
        // share one entry.
        const QColor rgb = c.toRgb();
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i].rgb() == rgb.rgb())
                return int(i) + 1;   // 0 is the table's "auto" entry
        colors.push_back(rgb);
        // After the push the size is already the new colour's number: the first colour gets 1.
        return int(colors.size());
    }
    // The control words for a text style, without a closing space: the caller adds it before the
    // text. \fs counts half points, so 10 points become \fs20.
    QByteArray CharHeader(int no)
    {
        const RVTextStyle& s = style.TextStyle(no);
        QByteArray h = "\\f" + QByteArray::number(FontIndex(s.FontName)) + "\\fs" + QByteArray::number(s.Size * 2)
                       + "\\cf" + QByteArray::number(ColorIndex(s.Color));
        if (s.Bold)
            h += "\\b";
        if (s.Italic)
            h += "\\i";
        // Links are underlined here as on the screen, where RVStyle underlines them whatever their
        // Underline says.
        if (s.Underline || s.Jump)
            h += "\\ul";
        if (s.StrikeOut)
            h += "\\strike";
        return h;
    }
    QByteArray ParaHeader(int no)
    {
        const RVParaStyle& p = style.ParaStyle(no);
        // \pard undoes the settings of the paragraph before, so indents of zero need not be
        // written.
        QByteArray h = "\\pard";
        h += p.Alignment == RVAlignment::Center ? "\\qc" : p.Alignment == RVAlignment::Right ? "\\qr" : "\\ql";
        // Pixels to twips again: an indent of 20 becomes \li300.
        if (p.LeftIndent)
            h += "\\li" + QByteArray::number(p.LeftIndent * 15);
        if (p.RightIndent)
            h += "\\ri" + QByteArray::number(p.RightIndent * 15);
        if (p.BackgroundColor.isValid())
            h += "\\cbpat" + QByteArray::number(ColorIndex(p.BackgroundColor));
        // The space closes the last control word, so the text that follows is not read as part of
        // it.
        return h + " ";
    }
    static QByteArray Escape(const QString& text)
    {
        QByteArray out;
        for (QChar ch : text) {
            const ushort c = ch.unicode();
            // These three are RTF's own syntax, and a bare one would break the grouping of the
            // file.
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c == '\t')
                out += "\\tab ";
            else if (c == '\n' || c == '\r' || c == 0x2028)
                out += "\\line ";
            else if (c >= 0x20 && c < 0x80)
                out += char(c);
            else if (c < 0x20)
                continue;
            else
                out += "\\u" + QByteArray::number(short(c)) + "?";
        }
        return out;
    }
    static QByteArray CodePageNumber()
    {
        const QByteArray cp = SystemAnsiCodePage();
        // The number is taken from behind the last dash, so windows-1251 gives 1251. A name
        // without a dash is tried whole, and 1252 is used when no number comes out.
        const int dash = int(cp.lastIndexOf('-'));
        const QByteArray digits = dash >= 0 ? cp.mid(dash + 1) : cp;
        bool ok = false;
        const int n = digits.toInt(&ok);
        return ok ? QByteArray::number(n) : QByteArray("1252");
    }

    // ---- HTML ----
    QString Html(const QString& title, const QString& imagePrefix, const QString& imageFolder, const QString& imageHref)
    {
        // The body is built first, because building it finds out which styles the style sheet has
        // to describe.
        QString body;
        bool open = false;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            const RVItem& it = doc.items[size_t(i)];
            if (it.paraStart || !open) {
                if (open)
                    body += QStringLiteral("</p>\n");
                const int ps = doc.paras[size_t(doc.ParaOfItem(i))].paraStyle;
                // The paragraph's class carries its style number; noting the number here gives the
                // class its rule further down.
                usedParas[ps] = true;
                body += QStringLiteral("<p class=\"rvps%1\">").arg(ps);
                open = true;
            }
            QString replaced;
            if (it.type != RVItemType::Text && Hook(i, RVSaveFormat::HTML, replaced)) {
                // The replacement is escaped, so markup in it shows as text.
                body += replaced.toHtmlEscaped();
                continue;
            }
            body += HtmlItem(it, imagePrefix, imageFolder, imageHref);
        }
        if (open)
            body += QStringLiteral("</p>\n");
        QString css;
        // Only styles met in the body get a rule, in the order of their numbers. A number past the
        // end of the sheet keeps its own class, with the look of style 0 that TextStyle returns
        // for it.
        for (const auto& [no, used] : usedText) {
            const RVTextStyle& s = style.TextStyle(no);
            css += QStringLiteral(".rvts%1 { font-family: '%2'; font-size: %3pt; color: %4;%5%6%7 }\n")
                       .arg(no)
                       .arg(s.FontName.toHtmlEscaped())
                       .arg(s.Size)
                       .arg(s.Color.name())
                       .arg(s.Bold ? QStringLiteral(" font-weight: bold;") : QString())
                       .arg(s.Italic ? QStringLiteral(" font-style: italic;") : QString())
                       .arg(s.Underline || s.Jump ? QStringLiteral(" text-decoration: underline;")
                            : s.StrikeOut        ? QStringLiteral(" text-decoration: line-through;")
                                                 : QString());
        }
        for (const auto& [no, used] : usedParas) {
            // The margin is 0 because browsers put space between paragraphs by default. Indents
            // are written as padding, which the background colour covers too.
            const RVParaStyle& p = style.ParaStyle(no);
            css += QStringLiteral(".rvps%1 { margin: 0; text-align: %2; padding-left: %3px; padding-right: %4px;%5 }\n")
                       .arg(no)
                       .arg(p.Alignment == RVAlignment::Center  ? QStringLiteral("center")
                            : p.Alignment == RVAlignment::Right ? QStringLiteral("right")
                                                                : QStringLiteral("left"))
                       .arg(p.LeftIndent)
                       .arg(p.RightIndent)
                       .arg(p.BackgroundColor.isValid() ? QStringLiteral(" background-color: %1;").arg(p.BackgroundColor.name())
                                                        : QString());
        }
        // The three values go in with a single arg call, so a %2 or %3 that occurs in the title or
        // the body is not filled in as a place of its own.
        return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                              "<style>\n%2</style>\n</head>\n<body>\n%3</body>\n</html>\n")
            .arg(title.toHtmlEscaped(), css, body);
    }
    QString HtmlItem(const RVItem& it, const QString& imagePrefix, const QString& imageFolder, const QString& imageHref)
    {
        switch (it.type) {
        case RVItemType::Text: {
            // Text in table cells passes here as well, so its styles get their rules too.
            usedText[it.style] = true;
            QString t = it.text.toHtmlEscaped();
            // This has to follow the escaping, which would otherwise turn the br tags into visible
            // text.
            t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            // The text is filled in last, so a percent sign and digit in it are not taken for a
            // place to fill.
            return QStringLiteral("<span class=\"rvts%1\">%2</span>").arg(it.style).arg(t);
        }
        case RVItemType::Picture:
        case RVItemType::HotPicture: {
            if (!it.data || !it.data->graphic)
                return {};
            const auto& g = it.data->graphic;
            QByteArray bytes = g->SourceBytes();
            QString ext = QString::fromLatin1(g->SourceFormat()).toLower();
            // The picture's own bytes are used when they come with a format name. Otherwise, and
            // for a placeholder, the current image is saved as PNG, and the extension has to
            // change with it.
            if (bytes.isEmpty() || ext.isEmpty() || g->IsPlaceholder()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                g->CurrentImage().save(&buffer, "PNG");
                ext = QStringLiteral("png");
            }
            if (ext == QLatin1String("jpeg"))
                ext = QStringLiteral("jpg");
            // One file per distinct picture, however often it appears.
            auto known = imageFiles.find(g.get());
            QString name;
            // Pictures are told apart by their graphic object and not by content: items that share
            // one object share a file, while equal pictures in two objects get two.
            if (known != imageFiles.end())
                name = known->second;
            else {
                // The counter is raised before use: the prefix img gives img1.png, then img2.jpg.
                name = QStringLiteral("%1%2.%3").arg(imagePrefix).arg(++imageCounter).arg(ext);
                // With no folder the names are still numbered and linked, but no file is written.
                if (!imageFolder.isEmpty()) {
                    QFile f(QDir(imageFolder).filePath(name));
                    if (f.open(QIODevice::WriteOnly))
                        f.write(bytes);
                }
                imageFiles[g.get()] = name;
            }
            return QStringLiteral("<img src=\"%1%2\" width=\"%3\" height=\"%4\" alt=\"%5\">")
                .arg(imageHref, name)
                .arg(g->Size().width())
                .arg(g->Size().height())
                .arg(it.text.toHtmlEscaped());
        }
        case RVItemType::Break:
            return QStringLiteral("<hr>");
        case RVItemType::Control:
            return it.text.toHtmlEscaped();
        case RVItemType::Table:
            return it.data && it.data->table ? HtmlTable(*it.data->table, imagePrefix, imageFolder, imageHref) : QString();
        }
        return {};
    }
    // Unlike in RTF, a table inside a cell stays a table: HtmlItem and this method call each other
    // down to any depth.
    QString HtmlTable(RVTable& t, const QString& imagePrefix, const QString& imageFolder, const QString& imageHref)
    {
        // A negative BestWidth is a percentage and a positive one is pixels: -50 gives a width of
        // 50%, 300 gives 300. Zero leaves the width to the browser.
        QString out = QStringLiteral("<table border=\"%1\" cellpadding=\"%2\" cellspacing=\"%3\"%4%5>\n")
                          .arg(t.BorderWidth)
                          .arg(t.CellPadding)
                          .arg(std::max(0, t.CellSpacing))
                          .arg(t.BestWidth < 0 ? QStringLiteral(" width=\"%1%\"").arg(-t.BestWidth)
                               : t.BestWidth > 0 ? QStringLiteral(" width=\"%1\"").arg(t.BestWidth)
                                                 : QString())
                          .arg(t.Color.isValid() ? QStringLiteral(" bgcolor=\"%1\"").arg(t.Color.name()) : QString());
        for (int r = 0; r < t.RowCount(); ++r) {
            out += QStringLiteral("<tr>");
            for (int c = 0; c < t.ColCount(); ++c) {
                RVTableCell& cell = t.Cell(r, c);
                // The owner's rowspan and colspan already take up this place, and a td here would
                // push the rest of the row to the right.
                if (cell.Covered)
                    continue;
                out += QStringLiteral("<td");
                if (cell.RowSpan > 1)
                    out += QStringLiteral(" rowspan=\"%1\"").arg(cell.RowSpan);
                if (cell.ColSpan > 1)
                    out += QStringLiteral(" colspan=\"%1\"").arg(cell.ColSpan);
                if (cell.Color.isValid())
                    out += QStringLiteral(" bgcolor=\"%1\"").arg(cell.Color.name());
                if (cell.VCenter)
                    out += QStringLiteral(" valign=\"middle\"");
                out += QLatin1Char('>');
                for (int i = 0; i < cell.doc.ItemCount(); ++i) {
                    // Paragraphs in a cell are parted by br and get no paragraph class, so their
                    // alignment and indents are not written.
                    const RVItem& ci = cell.doc.items[size_t(i)];
                    if (i > 0 && ci.paraStart)
                        out += QStringLiteral("<br>");
                    out += HtmlItem(ci, imagePrefix, imageFolder, imageHref);
                }
                out += QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        return out + QStringLiteral("</table>");
    }

private:
    RichView& view;
    RVDocData& doc;
    const RVStyle& style;
    // The position in fonts is the \f number, and in colors the \cf number less one. Neither may
    // be sorted or shortened once a number has been given out.
    std::vector<QString> fonts;
    std::vector<QColor> colors;
    // The keys are the style numbers met while the body was built.
    std::map<int, bool> usedText, usedParas;
    // The pointer serves only as a key and is never followed.
    std::map<const RVGraphic*, QString> imageFiles;
    int imageCounter = 0;
};

QString RichView::SaveTextToString(int lineWidth)
{
    // Each save makes a new writer, so tables and picture numbers start afresh.
    return RVWriter(*this).Text(lineWidth);
}

// A file the user asked for is written beside its place and renamed over it once the disk took
// every byte: a full disk leaves the file that was there whole. (A folder where no new file can be
// made gets the file rewritten in place, as before.)
static bool replaceSavedFile(const QString& path, const QByteArray& bytes, QString* errorString)
{
    hvReplaceFileOptions options;
    options.directWriteFallback = true;
    options.writeAtOnce = true;
    return hvReplaceFile(path, bytes, options, errorString);
}

bool RichView::SaveText(const QString& path, int lineWidth)
{
    // Text is stored in the system's ANSI code page, unlike HTML, and the caller learns of a
    // failure from the result alone.
    return replaceSavedFile(path, StringToAnsi(SaveTextToString(lineWidth)), nullptr);
}

QByteArray RichView::SaveRTFToBytes(bool selectionOnly)
{
    RVWriter w(*this);
    // Without a selection there are no bytes at all, not even an RTF frame, and Selection() is not
    // asked for ends that do not exist. An empty document saved whole still gives a frame.
    if (selectionOnly && !SelectionExists())
        return {};
    return w.Rtf(selectionOnly ? w.Selection() : w.Whole());
}

bool RichView::SaveRTF(const QString& path, bool selectionOnly, QString* errorString)
{
    return replaceSavedFile(path, SaveRTFToBytes(selectionOnly), errorString);
}

QString RichView::SaveHTMLToString(const QString& title, const QString& imagePrefix, const QString& imageFolder)
{
    // With an empty image address the page names its pictures by file name alone, so they have to
    // lie in the same folder as the page.
    return RVWriter(*this).Html(title, imagePrefix, imageFolder, QString());
}

bool RichView::SaveHTML(const QString& path, const QString& title, const QString& imagePrefix)
{
    // Building the page also writes its pictures into the page's folder, before the page itself is
    // stored.
    const QString html = SaveHTMLToString(title, imagePrefix, QFileInfo(path).absolutePath());
    // UTF-8 has to match the charset that Html names in the page's head.
    return replaceSavedFile(path, html.toUtf8(), nullptr);
}
