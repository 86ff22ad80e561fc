/*
 * Keeps the numbered text and paragraph styles and turns a text style into the font, character
 * format and measurements that layout works with. Edits go straight into the two style vectors,
 * while the getters at the end read a cache that CacheOf fills on first use. An edit of a style
 * already cached therefore shows only after Update(), which empties the cache, raises the
 * generation and emits Changed().
 */
#include "richview/RVStyle.h"

#include <QFontMetricsF>

QFont RVTextStyle::Font() const
{
    QFont font(FontName);
    // Qt takes only point sizes above zero, so any other Size becomes 10.
    font.setPointSize(Size > 0 ? Size : 10);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    return font;
}

RVStyle::RVStyle(QObject* parent) : QObject(parent)
{
    textStyles.emplace_back();
    paraStyles.emplace_back();
}

const RVTextStyle& RVStyle::TextStyle(int no) const
{
    // Static, so the reference handed out for an empty sheet stays valid after the call.
    static const RVTextStyle fallback;
    if (no >= 0 && no < int(textStyles.size()))
        return textStyles[size_t(no)];
    return textStyles.empty() ? fallback : textStyles[0];
}

const RVParaStyle& RVStyle::ParaStyle(int no) const
{
    static const RVParaStyle fallback;
    if (no >= 0 && no < int(paraStyles.size()))
        return paraStyles[size_t(no)];
    return paraStyles.empty() ? fallback : paraStyles[0];
}

RVTextStyle& RVStyle::EditTextStyle(int no)
{
    // An empty sheet gets its style 0 here, so there is a real entry to edit. A number out of
    // range edits style 0 and appends nothing.
    if (textStyles.empty())
        textStyles.emplace_back();
    if (no < 0 || no >= int(textStyles.size()))
        no = 0;
    return textStyles[size_t(no)];
}

RVParaStyle& RVStyle::EditParaStyle(int no)
{
    if (paraStyles.empty())
        paraStyles.emplace_back();
    if (no < 0 || no >= int(paraStyles.size()))
        no = 0;
    return paraStyles[size_t(no)];
}

int RVStyle::AddTextStyle(const RVTextStyle& style)
{
    textStyles.push_back(style);
    return int(textStyles.size()) - 1;
}

int RVStyle::AddParaStyle(const RVParaStyle& style)
{
    paraStyles.push_back(style);
    return int(paraStyles.size()) - 1;
}

void RVStyle::SetTextStyles(std::vector<RVTextStyle> styles)
{
    textStyles = std::move(styles);
    Update();
}

void RVStyle::SetParaStyles(std::vector<RVParaStyle> styles)
{
    paraStyles = std::move(styles);
    Update();
}

void RVStyle::Assign(const RVStyle& other)
{
    textStyles = other.textStyles;
    paraStyles = other.paraStyles;
    Update();
}

int RVStyle::FindTextStyleByName(const QString& name) const
{
    for (size_t i = 0; i < textStyles.size(); ++i)
        if (textStyles[i].StyleName == name)
            return int(i);
    return -1;
}

void RVStyle::Update()
{
    cache.clear();
    ++generation;
    emit Changed();
}

RVStyle::Cache& RVStyle::CacheOf(int no) const
{
    if (no < 0 || no >= int(textStyles.size()))
        no = 0;
    // Styles appended since the last call get blank entries here, and filled ones are kept. The
    // resize may move them, so do not hold a reference from CachedFont or CharFormat across it.
    if (cache.size() < textStyles.size())
        cache.resize(textStyles.size());
    if (cache.empty()) {
        static Cache empty;
        return empty;
    }
    Cache& c = cache[size_t(no)];
    if (!c.valid) {
        const RVTextStyle& s = TextStyle(no);
        c.font = s.Font();
        if (s.Jump)
            c.font.setUnderline(true);   // links are always underlined
        c.format = QTextCharFormat();
        c.format.setFont(c.font, QTextCharFormat::FontPropertiesAll);
        c.format.setForeground(s.Color);
        QFontMetricsF fm(c.font);
        c.avgChar = fm.averageCharWidth();
        if (c.avgChar <= 0)
            c.avgChar = fm.horizontalAdvance(QLatin1Char('x'));
        // Ascent and descent are rounded up separately: 11.2 and 3.1 give 12 + 4 = 16, not 15.
        c.lineHeight = int(fm.ascent() + 0.999) + int(fm.descent() + 0.999);
        c.valid = true;
    }
    return c;
}

QTextCharFormat RVStyle::ObjectFormat(int no, int width) const
{
    // A few widths per style are kept; pictures of many sizes take turns.
    constexpr size_t kWidthsKept = 16;
    Cache& c = CacheOf(no);
    for (const auto& [w, format] : c.objectFormats)
        if (w == width)
            return format;
    QFont f = c.font;
    f.setUnderline(false);
    f.setStrikeOut(false);
    const double natural = QFontMetricsF(f).horizontalAdvance(RVObjectChar);
    // Letter spacing is added to the glyph's own advance: a glyph 8 wide for an object of 20 gets
    // 12, and a narrower object gets a negative spacing.
    f.setLetterSpacing(QFont::AbsoluteSpacing, width - natural);
    QTextCharFormat format;
    format.setFont(f, QTextCharFormat::FontPropertiesAll);
    format.setForeground(Qt::transparent);
    // The format added first goes, even when it was used a moment ago.
    if (c.objectFormats.size() >= kWidthsKept)
        c.objectFormats.erase(c.objectFormats.begin());
    c.objectFormats.emplace_back(width, format);
    return format;
}

const QFont& RVStyle::CachedFont(int no) const { return CacheOf(no).font; }
const QTextCharFormat& RVStyle::CharFormat(int no) const { return CacheOf(no).format; }
double RVStyle::AverageCharWidth(int no) const { return CacheOf(no).avgChar; }
int RVStyle::LineHeight(int no) const { return CacheOf(no).lineHeight; }
