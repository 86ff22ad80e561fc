#include "imageviewer/ViewerCommandLine.h"

sViewerCommandLine ParseViewerCommandLine(const QStringList& arguments)
{
    sViewerCommandLine result;
    QStringList items = arguments.mid(1);
    if (!items.isEmpty() && items.first() == QLatin1String("-halvenor"))
        items.removeFirst();
    if (!items.isEmpty()) {
        result.HasPicture = true;
        result.Picture = items.takeFirst();
    }
    // Each option found takes its value with it and the scan starts again from the front, so a
    // stray item before an option does not hide it.
    bool found = true;
    while (found) {
        found = false;
        for (int i = 0; i + 1 < items.size(); ++i) {
            const QString& item = items.at(i);
            if (item != QLatin1String("-language") && item != QLatin1String("-monitor"))
                continue;
            if (item == QLatin1String("-language"))
                result.Language = items.at(i + 1);
            // The monitor number is accepted and has no effect: the window opens maximized.
            items.remove(i, 2);
            found = true;
            break;
        }
    }
    if (result.Language.isEmpty())
        result.Language = QStringLiteral("English");
    return result;
}

bool NamesJpegFile(const QString& argument)
{
    QString lower = argument;
    for (QChar& ch : lower) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    }
    return lower.contains(QLatin1String(".jpg"));
}
