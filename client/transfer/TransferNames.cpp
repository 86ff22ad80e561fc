// Names of received files: what a peer sends is never trusted to name a place on the disk.
#include "client/transfer/TransferEngine.h"

#include "client/foundation/text/FileHelpers.h"

#include <QDir>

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
    if (safeName.endsWith(QLatin1Char('/')))
        return safeName;
    // The folder it lands in (a safe name never begins with "/": no cut leaves the receive folder).
    const QString folder = receiveFolder + safeName.left(qMax<qsizetype>(0, safeName.lastIndexOf(QLatin1Char('/'))));
    return LauncherSafeFileName(folder, safeName);
}

QString PeerFolderName(const QString& peer)
{
    QString part = peer;
    for (QChar& c : part) {
        const ushort u = c.unicode();
        if (u < 32 || u == 127 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    // A leading dot would hide the folder and, in the home folder, name the desktop's own
    // (".ssh", ".config"); trailing dots and blanks make names that differ only there.
    while (part.startsWith(QLatin1Char('.')) || part.startsWith(QLatin1Char(' ')))
        part.remove(0, 1);
    while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
        part.chop(1);
    // A folder name holds at most 255 bytes; cut whole characters only.
    constexpr qsizetype kMaxNameBytes = 255;
    while (part.toUtf8().size() > kMaxNameBytes) {
        part.chop(1);
        if (!part.isEmpty() && part.back().isHighSurrogate())
            part.chop(1);
    }
    while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
        part.chop(1);
    if (part.isEmpty())
        return QStringLiteral("_");
    return part;
}

QString ReceiveFolderForPeer(const QString& configuredFolder, const QString& peer, bool divide)
{
    // The configured folder is the user's own text and may name variables; it is expanded before
    // anything from the peer is added, so that the peer's name is never read as one.
    QString folder = ExpandEnvironmentText(configuredFolder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty())
        return QString();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!divide)
        return folder;
    const QString result = folder + PeerFolderName(peer) + QLatin1Char('/');
    // The level lies one step inside the folder, or the folder is not used at all.
    const QString base = QDir::cleanPath(folder);
    const QString inside = QDir::cleanPath(result);
    const QString parentOfInside = inside.left(qMax<qsizetype>(0, inside.lastIndexOf(QLatin1Char('/'))));
    if (parentOfInside != base && !(base == QLatin1String("/") && parentOfInside.isEmpty()))
        return QString();
    return result;
}
