/*
 * Splits text at CR, LF or CR LF in a single scan, leaving the line ends out.
 */
#include "platform/TextLines.h"

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // A closing line end adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", ""
    // and "b".
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
