/*
 * Keeps the lines grouped by window name and trims them by count and by size. Add appends a line
 * together with an arrival number and its byte count, then lets dropOldest cut the line's own
 * window and after that the whole store. The line lists, arrival numbers and byte sums share the
 * window name as key and have to change together, or the bounds drift.
 */
#include "client/chat/SystemLineStore.h"

#include <QLocale>
#include <QStringList>

qint64 hvSystemLineStore::LineBytes(const sSystemLine& line)
{
    // Each QChar takes two bytes, so a 10-character text adds 20 to the fixed size of the struct.
    return qint64(sizeof(sSystemLine))
        + 2 * (qint64(line.window.size()) + line.text.size() + line.shownText.size() + line.style.size());
}

void hvSystemLineStore::dropOldest(const QString& window)
{
    QList<sSystemLine>& list = lines[window];
    // The size is taken before the line is removed, so exactly what Add counted is subtracted.
    const qint64 n = LineBytes(list.first());
    list.removeFirst();
    order[window].removeFirst();
    windowBytes[window] -= n;
    totalBytes -= n;
    if (list.isEmpty()) {
        lines.remove(window);
        order.remove(window);
        windowBytes.remove(window);
    }
}

void hvSystemLineStore::Add(const sSystemLine& line)
{
    const QString window = line.window;
    lines[window].append(line);
    order[window].append(++added);
    const qint64 n = LineBytes(line);
    windowBytes[window] += n;
    totalBytes += n;
    while (lines[window].size() > 1
           && (lines[window].size() > MaxLinesPerWindow || windowBytes.value(window) > MaxBytesPerWindow))
        dropOldest(window);
    // Beyond the total, the oldest line of all goes first; the line just added never does.
    while (totalBytes > MaxBytesTotal) {
        QString oldestWindow;
        // The search starts at the newest line's number and accepts only smaller ones. When just
        // that line is left, no window is found and the loop ends.
        quint64 oldest = added;
        for (auto it = order.cbegin(); it != order.cend(); ++it) {
            if (it.value().first() < oldest) {
                oldest = it.value().first();
                oldestWindow = it.key();
            }
        }
        if (oldestWindow.isNull())
            break;
        dropOldest(oldestWindow);
    }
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
