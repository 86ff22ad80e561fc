#include "client/foundation/text/ServerAddress.h"

#include "platform/StrToInt.h"

#include <QStringList>

QString GetHostOfAddress(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    return colon < 0 ? address : address.left(colon);
}

int GetPortOfAddress(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return DefaultServerPort;
    int port = 0;
    if (!TryStrToInt(QStringView(address).mid(colon + 1), port))
        return DefaultServerPort;
    if (port < 0 || port > 65535)
        return DefaultServerPort;
    return port;
}

namespace {

// The whole-text comparison used when the numbers cannot decide: the user's locale order, with
// the plain code-unit order to part texts the locale counts as equal.
int compareWholeTexts(const QString& a, const QString& b)
{
    const int c = QString::localeAwareCompare(a, b);
    if (c != 0)
        return c < 0 ? -1 : 1;
    const int d = QString::compare(a, b, Qt::CaseSensitive);
    return d == 0 ? 0 : (d < 0 ? -1 : 1);
}

} // namespace

int CompareIPv4Text(const QString& first, const QString& second)
{
    const bool firstNone = first.size() == 3;
    const bool secondNone = second.size() == 3;
    if (firstNone && secondNone)
        return 0;
    if (firstNone)
        return -1;
    if (secondNone)
        return 1;
    const QStringList a = first.split(QLatin1Char('.'));
    const QStringList b = second.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        // The fourth octet is the whole rest of the text.
        const QString pa = i < 3 ? a.value(i) : QStringList(a.mid(3)).join(QLatin1Char('.'));
        const QString pb = i < 3 ? b.value(i) : QStringList(b.mid(3)).join(QLatin1Char('.'));
        int va = 0, vb = 0;
        if (!TryStrToInt(pa, va) || !TryStrToInt(pb, vb))
            return compareWholeTexts(first, second);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return compareWholeTexts(first, second);
}
