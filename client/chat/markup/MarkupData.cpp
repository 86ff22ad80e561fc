/*
 * Copies text character by character, so "[b]" becomes "[", U+2060, "b]", which the exact
 * comparison in MarkupWriter's scanner never matches.
 */
#include "client/chat/markup/MarkupData.h"

QString MarkupData(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 32 || u == 127) {
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
        if (c == QLatin1Char('['))
            out += QChar(0x2060);
    }
    return out;
}
