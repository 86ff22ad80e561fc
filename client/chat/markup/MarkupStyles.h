#pragma once
#include <QFont>
#include <QString>

#include <vector>

#include "richview/RVStyle.h"

// Text styles are looked up by a composed name: a base (":PLAIN:", ":SYSTEM:", ":URL:", ":ERROR:")
// followed by " :B:", " :I:", " :U:" and " :S:" in that order. Every view that shows markup holds
// the same composed styles at the same numbers.
namespace MarkupStyles {
enum Kind { Plain = 0, System = 1, Url = 2, Error = 3 };

QString KindBase(int kind);
// The nine designed text styles every markup view starts from: the four bases at 0 to 3, then the
// message header, the own message header, the appeal to the reader, the section title and the
// forum comment.
std::vector<RVTextStyle> DesignedTextStyles();
// Paragraph styles 0 to 2: left, centred and right aligned.
std::vector<RVParaStyle> AlignedParaStyles();
QString ComposedName(int kind, bool bold, bool italic, bool underline, bool strike);
// Appends the 45 composed styles of the three bases that have variants (no ":ERROR:" variants).
void AppendComposedStyles(RVStyle& style);
// The first style whose name is the composed name; 0 when there is none. The error family has no
// variants, so an error run with attributes (inside "[b]", say) falls back to style 0.
int FindTextStyle(const RVStyle& style, int kind, bool bold, bool italic, bool underline, bool strike);
// Gives a style the font's name and size; a composed style keeps its own attributes on.
void ApplyFontToStyle(RVStyle& style, int no, const QFont& font);
}
