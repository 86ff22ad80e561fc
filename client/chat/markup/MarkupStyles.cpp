/*
 * Builds the style tables for chat markup and finds styles in them by name. DesignedTextStyles
 * gives the fixed start of the table, AppendComposedStyles adds the attribute variants after it,
 * and FindTextStyle turns a kind and four flags back into an index. The adding and the lookup both
 * build names with ComposedName, so they agree on spelling. The designed styles must be in place
 * first, because the variants take their font from style 0.
 */
#include "client/chat/markup/MarkupStyles.h"

#include "richview/RVStyle.h"

namespace MarkupStyles {

QString KindBase(int kind)
{
    switch (kind) {
    case Plain: return QStringLiteral(":PLAIN:");
    case System: return QStringLiteral(":SYSTEM:");
    case Url: return QStringLiteral(":URL:");
    default: return QStringLiteral(":ERROR:");
    }
}

namespace {
RVTextStyle Designed(const char* name, const char* font, int size, bool bold, QColor color, bool jump,
                     bool underline = false)
{
    RVTextStyle s;
    s.StyleName = QString::fromLatin1(name);
    s.FontName = QString::fromLatin1(font);
    s.Size = size;
    s.Bold = bold;
    s.Underline = underline;
    s.Color = color;
    s.Jump = jump;
    // A link keeps its own colour under the pointer.
    if (jump)
        s.HoverColor = color;
    return s;
}
}

// Position matters here, not the digit in a name: style 0 is the fallback of FindTextStyle and the
// font source of AppendComposedStyles.
std::vector<RVTextStyle> DesignedTextStyles()
{
    std::vector<RVTextStyle> texts;
    texts.push_back(Designed(":PLAIN:", "Arial", 10, false, Qt::black, false));
    texts.push_back(Designed(":SYSTEM:", "Arial", 10, false, Qt::black, false));
    texts.push_back(Designed(":URL:", "Arial", 10, false, Qt::black, true, true));
    texts.push_back(Designed(":ERROR:", "Arial", 10, false, Qt::black, false));
    texts.push_back(Designed("custom1_Messages Header", "Tahoma", 8, true, QColor(0x80, 0, 0), true));
    texts.push_back(Designed("custom2_Messages Header My", "Arial", 10, false, Qt::black, true));
    texts.push_back(Designed("custom3_Appeal To Me", "Arial", 10, false, Qt::red, false));
    texts.push_back(Designed("custom5_SectionTitle", "Tahoma", 14, false, Qt::blue, true));
    texts.push_back(Designed("custom4_forum_NewPostComment", "Tahoma", 8, false, Qt::red, false));
    return texts;
}

// MarkupWriter adds 1 for centred and 2 for right-aligned text to its paragraph base, so these
// indexes must keep their meaning.
std::vector<RVParaStyle> AlignedParaStyles()
{
    std::vector<RVParaStyle> paras(3);
    paras[1].Alignment = RVAlignment::Center;
    paras[2].Alignment = RVAlignment::Right;
    return paras;
}

// Lookup needs the whole name, so the suffix order is fixed: a bold, underlined link is ":URL: :B:
// :U:".
QString ComposedName(int kind, bool bold, bool italic, bool underline, bool strike)
{
    QString name = KindBase(kind);
    if (bold) name += QStringLiteral(" :B:");
    if (italic) name += QStringLiteral(" :I:");
    if (underline) name += QStringLiteral(" :U:");
    if (strike) name += QStringLiteral(" :S:");
    return name;
}

void AppendComposedStyles(RVStyle& style)
{
    // B, B+I, B+U, B+S, B+I+S, B+I+U, B+U+S, B+I+U+S, I, I+U, I+S, I+U+S, U, U+S, S
    static const char* const combos[15] = {"B", "BI", "BU", "BS", "BIS", "BIU", "BUS", "BIUS",
                                           "I", "IU", "IS", "IUS", "U", "US", "S"};
    const RVTextStyle base = style.TextStyleCount() > 0 ? style.TextStyle(0) : RVTextStyle();
    for (int kind = Plain; kind <= Url; ++kind) {
        for (const char* combo : combos) {
            const QByteArray c(combo);
            RVTextStyle s;
            s.FontName = base.FontName;
            s.Size = base.Size;
            s.Bold = c.contains('B');
            s.Italic = c.contains('I');
            // Links are underlined in every variant, so the name below takes " :U:" from the
            // combination and not from this flag; otherwise "B" and "BU" links would share one
            // name.
            s.Underline = c.contains('U') || kind == Url;
            s.StrikeOut = c.contains('S');
            s.Jump = kind == Url;
            s.Standard = false;
            s.StyleName = ComposedName(kind, s.Bold, s.Italic, c.contains('U'), s.StrikeOut);
            style.AddTextStyle(s);
        }
    }
}

int FindTextStyle(const RVStyle& style, int kind, bool bold, bool italic, bool underline, bool strike)
{
    const int no = style.FindTextStyleByName(ComposedName(kind, bold, italic, underline, strike));
    return no < 0 ? 0 : no;
}

void ApplyFontToStyle(RVStyle& style, int no, const QFont& font)
{
    RVTextStyle& s = style.EditTextStyle(no);
    s.FontName = font.family();
    // pointSize() is -1 for a font sized in pixels; the old size then stays.
    s.Size = font.pointSize() > 0 ? font.pointSize() : s.Size;
    // The name is tested, not the current flag, which an earlier font may have set: after a bold
    // font, a regular one clears Bold on ":PLAIN:" but not on ":PLAIN: :B:".
    s.Bold = s.StyleName.contains(QStringLiteral(" :B:")) || font.bold();
    s.Italic = s.StyleName.contains(QStringLiteral(" :I:")) || font.italic();
    s.Underline = s.StyleName.contains(QStringLiteral(" :U:")) || s.StyleName.contains(QStringLiteral(":URL:"))
                  || font.underline();
    s.StrikeOut = s.StyleName.contains(QStringLiteral(" :S:")) || font.strikeOut();
}

}
