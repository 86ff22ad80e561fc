#pragma once
#include <QColor>

class RVStyle;

// The style sheets of the markup views: the chat views' sheet with its nine designed text styles,
// three paragraph styles and 45 composed styles, and the sheets derived from it (personal
// messages, bulletin board, user information), which keep every text style at the same number.
namespace ChatStyles {
// Style numbers the renderers use directly.
enum : int { stPlain = 0, stSystem = 1, stUrl = 2, stError = 3, stHeader = 4, stHeaderMy = 5, stAppealToMe = 6,
             stSectionTitle = 7, stForumComment = 8 };
// The sheet's text-style count right after the composed styles: per-user header styles follow.
constexpr int kComposedStyleCount = 54;

void SetMainDesignStyles(RVStyle& styleMain);
// Appends the composed styles to styleMain and builds the derived sheets from it.
void CreateTextStyles(RVStyle& styleMain, RVStyle& styleMes, RVStyle& styleForumWindow,
                      RVStyle& styleUserInformation);
// The bulletin board's background.
QColor ForumBackground();

// The style of a kind (0 plain, 1 system, 2 link, 3 error; 6, 7, 8 as they are; others 0) with
// attributes that count only when exactly 1; 0 when the sheet has no such style.
int FindTextStyle(const RVStyle& styleMain, int kind, int bold, int strike, int underline, int italic);
}
