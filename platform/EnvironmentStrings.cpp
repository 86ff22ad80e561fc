/*
 * Copies the text piece by piece into a separate string, replacing each %NAME% whose variable is
 * set. The result is assigned only at the end, so text and result may be the same string.
 */
#include "platform/EnvironmentStrings.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

bool ExpandEnvironmentStrings(const QString& text, QString& result, int maxUnits)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        const QByteArray key = QFile::encodeName(name);
        // An empty name, as in "%%", is no reference and stays as written.
        if (!name.isEmpty() && !key.contains('=') && qEnvironmentVariableIsSet(key.constData())) {
            out += qEnvironmentVariable(key.constData());
            i = close + 1;
        } else {
            // Not a reference: keep the "%" and the name, and let the closing "%" open the next one.
            out += QStringView(text).mid(open, close - open);
            // With only B set, "%A%B%" keeps "%A" and then expands "%B%".
            i = close;
        }
        if (out.size() >= maxUnits)
            break;
    }
    // One unit is kept for the terminator: a limit of 32000 accepts 31999 units.
    if (out.size() + 1 > maxUnits) {
        result.clear();
        return false;
    }
    result = out;
    return true;
}
