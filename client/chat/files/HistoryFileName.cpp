#include "client/chat/files/HistoryFileName.h"

#include "client/foundation/text/NameRules.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// "~" and 16 lower-case hex digits at the end: the mark of a shortened name.
constexpr int kDigestDigits = 16;

bool EndsLikeShortened(const QString& s)
{
    static const QRegularExpression mark(QStringLiteral("~[0-9a-f]{16}$"));
    return mark.match(s).hasMatch();
}

// The name without unpaired surrogates; `hadLone` tells whether there were any.
QString WithoutLoneSurrogates(const QString& s, bool& hadLone)
{
    QString out;
    out.reserve(s.size());
    hadLone = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.append(c).append(s.at(i + 1));
            ++i;
        } else if (c.isSurrogate()) {
            hadLone = true;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

QString HistoryFileName(const QString& partner)
{
    bool hadLone = false;
    const QString clean = WithoutLoneSurrogates(MakeSafeFileName(partner), hadLone);
    if (!hadLone && clean == partner && !EndsLikeShortened(clean) && clean.toUtf8().size() <= kHistoryFileNameBytes)
        return clean;
    // The digest covers the name's own UTF-16 code units, unpaired surrogates included, so names
    // that differ only in what was dropped still get files of their own.
    const QByteArray units(reinterpret_cast<const char*>(partner.utf16()), partner.size() * 2);
    const QString suffix = QLatin1Char('~')
        + QString::fromLatin1(QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex().left(kDigestDigits));
    // Keep whole code points from the front while they fit; a pair is never cut in half.
    const int room = kHistoryFileNameBytes - int(suffix.size());
    int bytes = 0;
    qsizetype keep = 0;
    while (keep < clean.size()) {
        const bool pair = clean.at(keep).isHighSurrogate();
        const char16_t u = clean.at(keep).unicode();
        const int width = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + width > room)
            break;
        bytes += width;
        keep += pair ? 2 : 1;
    }
    return clean.left(keep) + suffix;
}
