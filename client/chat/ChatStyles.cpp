/*
 * Fills the main style sheet and derives the three others from it. CreateTextStyles completes
 * styleMain first, then copies its text styles into a list for personal messages, and the bulletin
 * board and user information lists start as copies of that one. The copies are recoloured or given
 * another font in place, with nothing added, removed or moved, so a style index means the same in
 * each sheet. FindTextStyle looks numbers up in the main sheet.
 */
#include "client/chat/ChatStyles.h"

#include "client/chat/markup/MarkupStyles.h"
#include "richview/RVStyle.h"

#include <QApplication>
#include <QPalette>

namespace ChatStyles {

namespace {
std::vector<RVParaStyle> ThreeParagraphs()
{
    return MarkupStyles::AlignedParaStyles();
}

std::vector<RVTextStyle> TextStylesOf(const RVStyle& sheet)
{
    std::vector<RVTextStyle> out;
    for (int i = 0; i < sheet.TextStyleCount(); ++i)
        out.push_back(sheet.TextStyle(i));
    return out;
}
}

void SetMainDesignStyles(RVStyle& style)
{
    style.SetTextStyles(MarkupStyles::DesignedTextStyles());
    style.SetParaStyles(ThreeParagraphs());
}

QColor ForumBackground()
{
    return QColor(228, 233, 240);
}

void CreateTextStyles(RVStyle& styleMain, RVStyle& styleMes, RVStyle& styleForumWindow,
                      RVStyle& styleUserInformation)
{
    // A sheet that does not hold the designed styles yet (a new sheet has one default style) gets them.
    if (styleMain.TextStyleCount() < 9 || styleMain.TextStyle(0).StyleName != QLatin1String(":PLAIN:"))
        SetMainDesignStyles(styleMain);
    // One composed style stands for the whole set: if it is found, a second call appends nothing.
    if (styleMain.FindTextStyleByName(QStringLiteral(":PLAIN: :B:")) < 0)
        MarkupStyles::AppendComposedStyles(styleMain);

    // Personal messages: links blue with a red hover, plain text in the window text colour, system
    // text grey; six paragraph styles, the last three for quotes.
    std::vector<RVTextStyle> mes = TextStylesOf(styleMain);
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    for (RVTextStyle& s : mes) {
        // The names are tested by substring so that composed styles such as ":PLAIN: :B:" are
        // recoloured along with their base style. The first match wins.
        if (s.StyleName.contains(QStringLiteral(":URL:"))) {
            s.Color = QColor(0, 0, 255);
            s.HoverColor = QColor(255, 0, 0);
        } else if (s.StyleName.contains(QStringLiteral(":PLAIN:"))) {
            s.Color = windowText;
        } else if (s.StyleName.contains(QStringLiteral(":SYSTEM:"))) {
            s.Color = QColor(128, 128, 128);
        }
    }
    styleMes.SetTextStyles(mes);
    std::vector<RVParaStyle> paras(6);
    for (int i = 0; i < 6; ++i) {
        RVParaStyle& p = paras[size_t(i)];
        // The three alignments repeat for quotes: style 4 gives 4 % 3 = 1, centred, on the darker
        // background.
        p.Alignment = i % 3 == 0 ? RVAlignment::Left : i % 3 == 1 ? RVAlignment::Center : RVAlignment::Right;
        p.LeftIndent = p.RightIndent = 10;
        p.BorderLeft = p.BorderRight = p.BorderTop = p.BorderBottom = 10;
        p.BackgroundColor = i < 3 ? QColor(248, 248, 248) : QColor(238, 238, 238);
    }
    styleMes.SetParaStyles(std::move(paras));

    std::vector<RVTextStyle> forum = mes;
    for (size_t i = 0; i < forum.size(); ++i) {
        RVTextStyle& s = forum[i];
        // The section title is picked by its index, which relies on the order of the copied list.
        if (s.Jump || i == size_t(stSectionTitle)) {
            s.Color = QColor(0, 0, 110);
            s.HoverColor = QColor(0, 0, 180);
        }
    }
    styleForumWindow.SetTextStyles(std::move(forum));
    styleForumWindow.SetParaStyles(ThreeParagraphs());

    std::vector<RVTextStyle> info = mes;
    for (RVTextStyle& s : info) {
        s.FontName = QStringLiteral("Tahoma");
        s.Size = 8;
    }
    styleUserInformation.SetTextStyles(std::move(info));
    styleUserInformation.SetParaStyles(ThreeParagraphs());
}

int FindTextStyle(const RVStyle& styleMain, int kind, int bold, int strike, int underline, int italic)
{
    if (kind == 6 || kind == 7 || kind == 8)
        return kind;
    // Kinds 4 and 5 end up here as well and give the plain style.
    if (kind < 0 || kind > 3)
        return 0;
    // The order of the attributes differs from this function's own: italic is passed second and
    // strike last.
    return MarkupStyles::FindTextStyle(styleMain, kind, bold == 1, italic == 1, underline == 1, strike == 1);
}

}
