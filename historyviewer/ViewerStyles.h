#pragma once
#include <QFont>
#include <QString>

class RVStyle;

// The viewer's style sheet: the nine designed text styles, the six paragraph styles and the 45
// generated ":PLAIN:", ":SYSTEM:", ":URL:" variants, with the font and the eight colours.
namespace ViewerStyles {
enum Family { Plain = 0, System = 1, Url = 2, Error = 3 };
enum TextStyleNo { stPlain = 0, stSystem = 1, stUrl = 2, stError = 3, stHeader = 4, stHeaderMy = 5,
                   stAppealToMe = 6, stSectionTitle = 7, stForumComment = 8 };
enum ParaStyleNo { psLeft = 0, psCentered = 1, psRight = 2, psMessageLeft = 3, psMessageCentered = 4,
                   psMessageRight = 5 };
constexpr int kColorCount = 8;
// Colours in the order background, message background, text, system text, link, error text,
// header, own header; VCL TColor values (0x00BBGGRR, or a system colour 0xFF0000nn).
struct sColors {
    quint32 c[kColorCount];
};
extern const char* const kColorKeys[kColorCount];
sColors DefaultColors();
QColor TColorToQColor(quint32 color);

// Fills the sheet with the designed styles.
void SetDesignStyles(RVStyle& style);
// Appends the 45 generated text styles (indexes 9 to 53).
void CreateTextStyles(RVStyle& style);
void ApplyFontToStyle(RVStyle& style, int no, const QFont& font);
void ApplyFont(RVStyle& style, const QFont& font);
// Applies the colours; returns the view background.
QColor ApplyColors(RVStyle& style, const sColors& colors);
// The style of a family with the four flags (the ":ERROR:" family has only its base style);
// 0 when the sheet lacks it.
int FindTextStyle(const RVStyle& style, int family, bool bold, bool italic, bool underline, bool strike);
QString FamilyBase(int family);
}
