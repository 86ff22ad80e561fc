#include "client/transfer/TransferTexts.h"

#include "client/chat/markup/MarkupData.h"

#include "client/foundation/wire/WideStrings.h"

QString TransferSpeedText(qint64 s)
{
    const bool mega = s >= 1000000;
    QString digits = QString::number(mega ? s / 100000 : s / 100);
    digits.insert(digits.size() - 1, QLatin1Char('.'));
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    return digits + (mega ? QStringLiteral(" MB/s") : QStringLiteral(" KB/s"));
}

QString TransferTimeLeftText(qint64 remaining, qint64 s, const FileTransferText& text)
{
    if (s <= 0)
        return QString();
    const qint64 seconds = remaining / s;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const QString sec = QStringLiteral("%SEC%"), min = QStringLiteral("%MIN%");
    if (seconds <= 60)
        return ReplaceFirst(text(35), sec, QString::number(seconds));
    if (seconds <= 180)
        return ReplaceFirst(ReplaceFirst(text(18), min, QString::number(minutes)), sec,
                            QString::number(seconds - 60 * minutes));
    if (minutes <= 60)
        return ReplaceFirst(text(5), min, QString::number(minutes));
    return ReplaceFirst(ReplaceFirst(text(6), QStringLiteral("%HOURS%"), QString::number(hours)), min,
                        QString::number(minutes - 60 * hours));
}

namespace {

// Whether a text can stand between the quotes of a link target: nothing in it may end the
// target ("\"]"), end the link ("[/url]") or break the line.
bool FitsQuotedTarget(const QString& text)
{
    if (text.contains(QStringLiteral("\"]")) || text.contains(QStringLiteral("[/url]")))
        return false;
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

// Whether a name read below a folder stays in it: a part "." or ".." would have a link to it show
// the folder above, or one of the peer's choosing.
bool StaysInTheFolder(const QString& name)
{
    QString parts = name;
    parts.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& part : parts.split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

}  // namespace

QString ReceivedObjectLink(const QString& folder, const QString& object)
{
    const QString shown = MarkupData(object);
    if (!FitsQuotedTarget(folder))
        return shown;
    // A list of several objects names no single one; the object's own text splits the link's
    // object from its folder at the first "|", so one holding a "|" cannot be named either.
    const bool single = !object.contains(QLatin1Char(',')) && !object.contains(QStringLiteral("..."))
                        && !object.contains(QLatin1Char('|')) && StaysInTheFolder(object) && FitsQuotedTarget(object);
    if (!single)
        return QStringLiteral("[url=\"") + folder + QStringLiteral("\"]") + shown + QStringLiteral("[/url]");
    return QStringLiteral("[url=\"/showfile:") + object + QLatin1Char('|') + folder + QStringLiteral("\"]") + shown
           + QStringLiteral("[/url]");
}
