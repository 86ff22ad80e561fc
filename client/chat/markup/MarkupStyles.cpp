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
            s.Underline = c.contains('U') || kind == Url;
            s.StrikeOut = c.contains('S');
            s.Jump = kind == Url;
            s.Standard = false;
            s.StyleName = ComposedName(kind, s.Bold, s.Italic, c.contains('U'), s.StrikeOut);
            style.AddTextStyle(s);
        }
    }
}

int FindTextStyle(const RVStyle& style, int kind, bool bold, bool italic, bool underline, bool strike,
                  ErrorVariants error)
{
    if (kind == Error && error == ErrorVariants::BaseOnly)
        bold = italic = underline = strike = false;
    const int no = style.FindTextStyleByName(ComposedName(kind, bold, italic, underline, strike));
    return no < 0 ? 0 : no;
}

void ApplyFontToStyle(RVStyle& style, int no, const QFont& font)
{
    RVTextStyle& s = style.EditTextStyle(no);
    s.FontName = font.family();
    s.Size = font.pointSize() > 0 ? font.pointSize() : s.Size;
    s.Bold = s.StyleName.contains(QStringLiteral(" :B:")) || font.bold();
    s.Italic = s.StyleName.contains(QStringLiteral(" :I:")) || font.italic();
    s.Underline = s.StyleName.contains(QStringLiteral(" :U:")) || s.StyleName.contains(QStringLiteral(":URL:"))
                  || font.underline();
    s.StrikeOut = s.StyleName.contains(QStringLiteral(" :S:")) || font.strikeOut();
}

}
