/*
 * Sets up the text and paragraph styles of a RichView style object, then paints them with a font
 * and an eight-colour set. SetDesignStyles lays down the base styles, CreateTextStyles appends the
 * composed ones, and ApplyFont and ApplyColors then run over whatever styles exist, so styles
 * added later stay unpainted until these are called again.
 */
#include "historyviewer/ViewerStyles.h"

#include "client/chat/markup/MarkupStyles.h"
#include "richview/RVStyle.h"

#include <QApplication>
#include <QPalette>

namespace ViewerStyles {

const char* const kColorKeys[kColorCount] = {"Background1", "Background2", "Text", "SystemText",
                                              "Hyperlink", "ErrorText", "Header", "HeaderMy"};

sColors DefaultColors()
{
    return sColors{{0xFF000005u, 0xE4F5F9u, 0x000000u, 0x808080u, 0xFF0000u, 0x0000FFu, 0xFF0000u, 0x0000FFu}};
}

QColor TColorToQColor(quint32 color)
{
    if (color & 0xFF000000u) {
        // System colours: only the window colour is ever stored by the viewer; others map to text.
        const QPalette palette = QApplication::palette();
        return (color & 0xFFu) == 5 ? palette.color(QPalette::Base) : palette.color(QPalette::Text);
    }
    // The lowest byte is red and the third is blue: 0xE4F5F9 gives red 249, green 245, blue 228.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QString FamilyBase(int family)
{
    return MarkupStyles::KindBase(family);
}

void SetDesignStyles(RVStyle& style)
{
    style.SetTextStyles(MarkupStyles::DesignedTextStyles());

    std::vector<RVParaStyle> paras = MarkupStyles::AlignedParaStyles();
    paras.resize(6);
    // Paragraphs 3 to 5 repeat the three alignments with a border and indents; ApplyColors relies
    // on these indices for the second background.
    for (int i = 3; i < 6; ++i) {
        RVParaStyle& p = paras[size_t(i)];
        p.Alignment = i == 3 ? RVAlignment::Left : i == 4 ? RVAlignment::Center : RVAlignment::Right;
        p.LeftIndent = p.RightIndent = 5;
        p.BorderLeft = p.BorderRight = 2;
        p.BorderTop = p.BorderBottom = 3;
    }
    style.SetParaStyles(std::move(paras));
}

void CreateTextStyles(RVStyle& style)
{
    MarkupStyles::AppendComposedStyles(style);
}

void ApplyFontToStyle(RVStyle& style, int no, const QFont& font)
{
    MarkupStyles::ApplyFontToStyle(style, no, font);
}

void ApplyFont(RVStyle& style, const QFont& font)
{
    for (int i = 0; i < style.TextStyleCount(); ++i)
        ApplyFontToStyle(style, i, font);
    style.Update();
}

QColor ApplyColors(RVStyle& style, const sColors& colors)
{
    for (int p = 3; p <= 5 && p < style.ParaStyleCount(); ++p)
        style.EditParaStyle(p).BackgroundColor = TColorToQColor(colors.c[1]);
    // Colours 2 to 7 belong to text styles 0 to 5. These come first because the loop below copies
    // from them.
    for (int i = 0; i < 6 && i < style.TextStyleCount(); ++i)
        style.EditTextStyle(i).Color = TColorToQColor(colors.c[2 + i]);
    for (int i = 6; i < style.TextStyleCount(); ++i) {
        RVTextStyle& s = style.EditTextStyle(i);
        for (int f = Plain; f <= Error; ++f) {
            // The first family whose base occurs in the style's name wins.
            if (s.StyleName.contains(FamilyBase(f))) {
                s.Color = style.TextStyle(f).Color;
                break;
            }
        }
        if (s.Jump)
            s.HoverColor = s.Color;
    }
    style.Update();
    // The main background is not stored in the style; the caller has to apply it.
    return TColorToQColor(colors.c[0]);
}

int FindTextStyle(const RVStyle& style, int family, bool bold, bool italic, bool underline, bool strike)
{
    return MarkupStyles::FindTextStyle(style, family, bold, italic, underline, strike);
}

}
