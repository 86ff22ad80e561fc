// The chat font carried into the chat views' and input editors' style sheets, and the chat-font
// dialog of the chat view's menu.
#include "client/chat/ChatPart.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/chat/hvChanVis.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/MainSettings.h"
#include "richview/RVStyle.h"

#include <QFontDialog>

void hvChatRendering::ApplyFontToTextStyle(RVTextStyle& style, const sFontSettings& font)
{
    style.FontName = font.Name;
    style.Size = font.Size;
    // A marker in the style's name forces its attribute whatever the font; links are always
    // underlined.
    style.Bold = style.StyleName.contains(QLatin1String(" :B:")) || font.Bold;
    style.Italic = style.StyleName.contains(QLatin1String(" :I:")) || font.Italic;
    style.Underline = style.StyleName.contains(QLatin1String(" :U:")) || font.UnderLine ||
                      style.StyleName.contains(QLatin1String(":URL:"));
    style.StrikeOut = style.StyleName.contains(QLatin1String(" :S:")) || font.StrikeOut;
}

void ChatPart::ApplyChatFont()
{
    hvLinks& c = links();
    EnsureChatStyles();
    const sFontSettings& font = c.mainSettings().Values().Font;
    if (font.Name.isEmpty() || font.Size <= 0)
        return;
    for (int i = 0; i < styleMain->TextStyleCount(); ++i)
        ApplyFontToTextStyle(styleMain->EditTextStyle(i), font);
    styleMain->Update();
    ChanVis.FormatAll();
    // The personal messages' sheet the same way; the received-messages view and the composer's
    // quote, which share it, are formatted again when it changes.
    if (styleMes) {
        for (int i = 0; i < styleMes->TextStyleCount(); ++i)
            ApplyFontToTextStyle(styleMes->EditTextStyle(i), font);
        styleMes->Update();
    }
    // The input editors' first six styles take the font as it is, markers or not; the composer's
    // editor shares their sheet.
    for (int i = 0; i < std::min(6, styleIn->TextStyleCount()); ++i) {
        RVTextStyle& s = styleIn->EditTextStyle(i);
        s.FontName = font.Name;
        s.Size = font.Size;
        s.Bold = font.Bold;
        s.Italic = font.Italic;
        s.Underline = font.UnderLine;
        s.StrikeOut = font.StrikeOut;
    }
    styleIn->Update();
}

namespace {
bool SameFont(const sFontSettings& a, const sFontSettings& b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic &&
           a.UnderLine == b.UnderLine && a.StrikeOut == b.StrikeOut;
}
}  // namespace

void ChatPart::miFontClick()
{
    hvLinks& c = links();
    sFontSettings chosen = c.mainSettings().Values().Font;
    QFont f(chosen.Name);
    f.setPointSize(std::max(1, chosen.Size));
    f.setBold(chosen.Bold);
    f.setItalic(chosen.Italic);
    if (!ChooseFont(f, &c.formWindow()))
        return;
    chosen.Name = f.family();
    chosen.Size = f.pointSize();
    chosen.Bold = f.bold();
    chosen.Italic = f.italic();
    if (SameFont(chosen, c.mainSettings().Values().Font))
        return;
    // Stored with the next save of the settings, not here; the chat views follow the change.
    c.mainSettings().Store().Set(&sMainSettingsRecord::Font, chosen);
}
