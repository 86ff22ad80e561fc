#include "platform/ProgramLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits.h>
#include <unistd.h>

// The installed folders, relative to the root, as the build's install rules lay them out.
#ifndef HV_INSTALL_BINDIR
#error "HV_INSTALL_BINDIR must name the client's installed folder"
#endif

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The root below which folder lies as relativeFolder, or an empty string when it does not end so.
QString rootAbove(const QString& folder, const QString& relativeFolder)
{
    const QString tail = QLatin1Char('/') + withSlash(relativeFolder);
    if (!folder.endsWith(tail))
        return QString();
    return folder.left(folder.size() - tail.size() + 1);
}

}  // namespace

ProgramLayout ProgramLayoutFor(const QString& executableFolder)
{
    const QString folder = withSlash(QDir::cleanPath(executableFolder));
    const ProgramLayout single{folder, folder};
    // The languages are what every program of the set reads first; where they lie beside the
    // executable, so does everything else.
    if (QFileInfo(folder + QStringLiteral("Languages")).isDir())
        return single;
    const QString dataFolder = QStringLiteral(HV_INSTALL_DATADIR);
    const QString companionFolder = QStringLiteral(HV_INSTALL_COMPANIONDIR);
    for (const QString& own : {QStringLiteral(HV_INSTALL_BINDIR), companionFolder}) {
        const QString root = rootAbove(folder, own);
        if (root.isEmpty())
            continue;
        const ProgramLayout installed{withSlash(root + dataFolder), withSlash(root + companionFolder)};
        if (QFileInfo(installed.DataFolder).isDir())
            return installed;
    }
    return single;
}

QString RunningExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return QString();
    const QString exe = QFile::decodeName(QByteArray(path, int(n)));
    return exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DesktopEntryId()
{
    return QStringLiteral(HV_DESKTOP_ENTRY_ID);
}
