#include "client/chat/SystemLineStore.h"

#include <QLocale>
#include <QStringList>

void hvSystemLineStore::Add(const sSystemLine& line)
{
    QList<sSystemLine>& list = lines[line.window];
    list.append(line);
    if (list.size() > MaxLinesPerWindow)
        list.remove(0, list.size() - MaxLinesPerWindow);
}

QStringList hvSystemLineStore::Texts(const QString& window) const
{
    QStringList out;
    for (const sSystemLine& l : lines.value(window))
        out.append(l.text);
    return out;
}

QString hvSystemLineStore::TimePrefix(const QString& window, const QDateTime& when)
{
    const QString time = when.time().toString(QStringLiteral("HH:mm:ss"));
    if (window.startsWith(QLatin1Char(';')))
        return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return time;
}
