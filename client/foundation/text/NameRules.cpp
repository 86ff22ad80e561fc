#include "client/foundation/text/NameRules.h"

const QString PunctuationChars = QStringLiteral(
    u"!\"#$%&'()*+,-./:;<=>?\u00A6\u00A7\u00A8\u00AF\u00B0\u00B1\u00B7\u00B8\u00AB\u00BB\u00F7");
const QString ForbiddenFileNameChars = QStringLiteral(u"\\/:*?\"<>|");

namespace {

// The prefix by which the server itself signs its messages; no user name may begin with it.
const QString kServerPrefix = QStringLiteral("halvenor server");

bool startsWithServerPrefix(const QString& text)
{
    return text.size() >= kServerPrefix.size() && text.left(kServerPrefix.size()).toLower() == kServerPrefix;
}

template <typename Pred>
QString keepIf(const QString& text, Pred keep)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (keep(c.unicode()))
            result.append(c);
    return result;
}

void dropLeadingWhile(QString& s, bool (*pred)(char16_t))
{
    qsizetype i = 0;
    while (i < s.size() && pred(s.at(i).unicode()))
        ++i;
    s.remove(0, i);
}

void dropTrailingWhile(QString& s, bool (*pred)(char16_t))
{
    qsizetype n = s.size();
    while (n > 0 && pred(s.at(n - 1).unicode()))
        --n;
    s.truncate(n);
}

bool notNameStart(char16_t c)
{
    return !IsNameStartChar(c);
}

} // namespace

bool IsNameStartChar(char16_t c)
{
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x2B0 && c <= 0x2FF) || (c >= 0x2000 && c <= 0x2BFF)
        || c == 0x3000)
        return false;
    return !PunctuationChars.contains(QChar(c));
}

bool IsNameChar(char16_t c)
{
    if (c <= 0x1F || (c >= 0x7F && c <= 0xA0))
        return false;
    if (c == 0x200B || c == 0x202D || c == 0x2060 || c == 0xFEFF || c == 0xFFFE)
        return false;
    return !ForbiddenFileNameChars.contains(QChar(c));
}

bool IsTrimmableChar(char16_t c)
{
    return c == 0x20 || c == 0x2E || (c >= 0x2000 && c <= 0x200B) || c == 0x202D || c == 0x202F || c == 0x2060;
}

bool IsPrintableChar(char16_t c)
{
    return !(c <= 0x1F || (c >= 0x7F && c <= 0xA0));
}

bool IsValidNick(const QString& text)
{
    if (text.isEmpty() || text.size() > MaxNickLength)
        return false;
    if (!IsNameStartChar(text.front().unicode()) || IsTrimmableChar(text.back().unicode()))
        return false;
    for (const QChar c : text)
        if (!IsNameChar(c.unicode()))
            return false;
    return !startsWithServerPrefix(text);
}

QString NormaliseNick(const QString& text, bool trimEnd)
{
    if (text.isEmpty())
        return QString();
    QString s = keepIf(text, IsNameChar);
    dropLeadingWhile(s, notNameStart);
    if (trimEnd)
        dropTrailingWhile(s, IsTrimmableChar);
    // Twice, so that a doubled prefix goes as well.
    for (int round = 0; round < 2; ++round)
        if (startsWithServerPrefix(s))
            s.remove(0, kServerPrefix.size());
    return s.left(MaxNickLength);
}

bool IsValidChannelName(const QString& text)
{
    if (text.isEmpty() || text.size() > MaxChannelNameLength)
        return false;
    if (!IsNameStartChar(text.front().unicode()) || IsTrimmableChar(text.back().unicode()))
        return false;
    // "&" opens the names of private chats and ";" names the program's own windows.
    if (text.contains(QLatin1Char('&')) || text.contains(QLatin1Char(';')))
        return false;
    for (const QChar c : text)
        if (!IsNameChar(c.unicode()))
            return false;
    return true;
}

QString NormaliseChannelName(const QString& text, bool trimEnd)
{
    if (text.isEmpty())
        return QString();
    QString s = keepIf(text, IsNameChar);
    s.remove(QLatin1Char('&'));
    s.remove(QLatin1Char(';'));
    dropLeadingWhile(s, notNameStart);
    if (trimEnd)
        dropTrailingWhile(s, IsTrimmableChar);
    return s.left(MaxChannelNameLength);
}

QString NormaliseStateText(const QString& text)
{
    return keepIf(text, IsPrintableChar).left(MaxStateTextLength);
}

QString MakeSafeFileName(const QString& name)
{
    QString s = keepIf(name, IsNameChar);
    dropLeadingWhile(s, IsTrimmableChar);
    dropTrailingWhile(s, IsTrimmableChar);
    if (s.isEmpty())
        return QStringLiteral("noname");
    return s;
}

bool HasRepeatedCharRun(const QString& text, quint8 limit, bool exempt)
{
    if (exempt || limit == 0 || text.size() < 2)
        return false;
    int run = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == text.at(i - 1)) {
            if (++run >= limit)
                return true;
        } else {
            run = 0;
        }
    }
    return false;
}
