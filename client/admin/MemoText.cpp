/*
 * Restores the stored line breaks of an edited memo in one pass and returns an untouched memo's
 * loaded text unchanged.
 */
#include "client/admin/MemoText.h"

QString MemoStoredText(const QString& memo, const QString& shownAtLoad, const QString& storedAtLoad)
{
    if (memo == shownAtLoad)
        return storedAtLoad;
    QString stored;
    // One extra unit per LF: "a\nb" grows from 3 units to 4.
    stored.reserve(memo.size() + memo.count(QLatin1Char('\n')));
    for (const QChar ch : memo) {
        if (ch == QLatin1Char('\n'))
            stored += QLatin1Char('\r');
        stored += ch;
    }
    return stored;
}
