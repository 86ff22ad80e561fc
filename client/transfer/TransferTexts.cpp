#include "client/transfer/TransferTexts.h"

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
