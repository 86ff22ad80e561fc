#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The absolute, clean form of a path: no "." or ".." parts, no slash at its end but the root's.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool makeOne(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st {};
    // A link is not followed: what it points to is not this program's folder to change.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return QFileInfo(folder).isDir();
    if (!S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid == ::getuid() && (st.st_mode & 0077) != 0)
        ::chmod(path.constData(), st.st_mode & 07700);
    return true;
}

}  // namespace

bool MakePrivateFolder(const QString& folder)
{
    // An empty path names no folder (made absolute it would be the working folder).
    if (folder.isEmpty())
        return false;
    const QString target = cleanAbsolute(folder);
    // The root folder is nobody's profile: its mode is never touched.
    if (target == QLatin1String("/"))
        return true;
    // Missing folders above it are made the same way, outermost first; the ones there are left
    // as they are.
    QStringList missing;
    for (QString at = target; !at.isEmpty() && at != QLatin1String("/") && !QFileInfo::exists(at);
         at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString& level : missing)
        makeOne(level);
    return makeOne(target);
}

QString NearestPlaceAnybodyMayWrite(const QString& path)
{
    QString at = cleanAbsolute(path);
    while (!at.isEmpty()) {
        struct stat st {};
        // A link's own mode says nothing; what it leads to is asked (and the folder holding the
        // link is asked next).
        if (::stat(QFile::encodeName(at).constData(), &st) == 0 && (st.st_mode & S_IWOTH) != 0)
            return at;
        if (at == QLatin1String("/"))
            break;
        at = QFileInfo(at).path();
    }
    return QString();
}
