// Names of received files: what a peer sends is never trusted to name a place on the disk.
#include "client/transfer/TransferEngine.h"

#include "client/foundation/text/FileHelpers.h"

QString SafeReceivedName(const QString& wireName)
{
    QString name = wireName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return QString();
    // A drive letter ("C:") names a place of its own, whatever follows.
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return QString();
    const bool folder = name.endsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString& raw : name.split(QLatin1Char('/'))) {
        if (raw.isEmpty() || raw == QLatin1String("."))
            continue;
        if (raw == QLatin1String(".."))
            return QString();
        QString part = raw;
        for (QChar& c : part) {
            const ushort u = c.unicode();
            if (u < 32 || u == 127 || c == QLatin1Char(':'))
                c = QLatin1Char('_');
        }
        // Trailing dots and spaces name the same file as without them elsewhere; keep names
        // that read the same on every system. A part that begins with a dot would be hidden, and
        // hidden folders are where the desktop keeps what it starts (".config/autostart"): such
        // a part loses its leading dots, as a file downloaded from the server does.
        while (part.endsWith(QLatin1Char(' ')) || part.endsWith(QLatin1Char('.')))
            part.chop(1);
        while (part.startsWith(QLatin1Char('.')) || part.startsWith(QLatin1Char(' ')))
            part.remove(0, 1);
        if (part.isEmpty() || part == QLatin1String(".."))
            return QString();
        parts.append(part);
    }
    if (parts.isEmpty())
        return QString();
    QString result = parts.join(QLatin1Char('/'));
    if (folder)
        result += QLatin1Char('/');
    return result;
}

QString LauncherSafeReceivedName(const QString& receiveFolder, const QString& safeName)
{
    // A launcher from someone else never lands where the desktop looks for launchers: there it
    // is kept as text, as a file downloaded from the server is.
    if (safeName.endsWith(QLatin1Char('/')) || !IsDesktopEntryName(safeName))
        return safeName;
    // The folder it lands in (a safe name never begins with "/": no cut leaves the receive folder).
    const QString folder = receiveFolder + safeName.left(qMax<qsizetype>(0, safeName.lastIndexOf(QLatin1Char('/'))));
    return IsFolderReadByDesktop(folder) ? safeName + QStringLiteral(".txt") : safeName;
}
