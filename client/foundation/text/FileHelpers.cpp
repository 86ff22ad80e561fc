#include "client/foundation/text/FileHelpers.h"
#include "platform/FileWrite.h"

#include "platform/EnvironmentStrings.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr qint64 kMaxWholeFileBytes = 0x7FFFFFFF;

QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 040) p |= QFileDevice::ReadGroup;
    if (mode & 020) p |= QFileDevice::WriteGroup;
    if (mode & 010) p |= QFileDevice::ExeGroup;
    if (mode & 04) p |= QFileDevice::ReadOther;
    if (mode & 02) p |= QFileDevice::WriteOther;
    if (mode & 01) p |= QFileDevice::ExeOther;
    return p;
}

// Entries of one folder in the order the file system gives them, hidden ones included.
QFileInfoList folderEntries(const QString& folder)
{
    QDir dir(folder);
    return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
}

void walk(QStringList& list, const QString& folder)
{
    for (const QFileInfo& info : folderEntries(folder)) {
        if (info.isDir() && !info.isSymLink()) {
            const QString sub = folder + info.fileName() + QLatin1Char('/');
            list.append(sub);
            walk(list, sub);
        } else if (!info.isDir()) {
            list.append(folder + info.fileName());
        }
    }
}

} // namespace

bool IsFolderPath(const QString& path)
{
    return !path.isEmpty() && path.endsWith(QLatin1Char('/'));
}

bool FileOrFolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (IsFolderPath(path))
        return info.isDir();
    return info.exists() && !info.isDir();
}

QString GetLastPathPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString GetNormalisedExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = name.mid(dot + 1).toLower();
    return ext == QLatin1String("jpeg") ? QStringLiteral("jpg") : ext;
}

quint64 GetFileSizeOf(const QString& path)
{
    if (path.isEmpty() || IsFolderPath(path))
        return 0;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return 0;
    return quint64(info.size());
}

QString ExpandEnvironmentText(const QString& text)
{
    QString result;
    if (!ExpandEnvironmentStrings(text, result, 32000))
        return text;
    return result;
}

QByteArray ReadFileBytes(const QString& path)
{
    if (path.isEmpty())
        return QByteArray();
    // A replacement still held in memory is the file's contents.
    QByteArray held;
    if (hvHeldReplacement(path, &held))
        return held;
    // Only ordinary files: opening a pipe would wait for a writer, and a device has no end.
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return QByteArray();
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxWholeFileBytes)
        return QByteArray();
    QByteArray bytes = file.read(size);
    return bytes;
}

void WriteFileBytes(const QByteArray& bytes, const QString& path, int mode)
{
    if (path.isEmpty())
        return;
    if (bytes.isEmpty()) {
        // A held replacement is written first, so that the removal comes after it.
        hvReleaseReplacement(path);
        if (FileOrFolderExists(path))
            QFile::remove(path);
        return;
    }
    hvReplaceFileOptions options;
    // A file in a folder we may not create files in is still rewritten in place.
    options.directWriteFallback = true;
    if (mode >= 0) {
        options.setPermissions = true;
        options.permissions = permissionsOf(mode);
    }
    hvReplaceFile(path, bytes, options);
}

void AppendFileBytes(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty() || path.isEmpty())
        return;
    // A held replacement is written first, so that these bytes follow it.
    hvReleaseReplacement(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(bytes);
}

bool DeleteFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QFileInfo self(folder);
    // A link in place of the folder is removed as a link; what it points to is left alone.
    if (self.isSymLink()) {
        QFile::remove(folder);
        return true;
    }
    // Without write and search rights on the folder its entries cannot be removed.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                                      | QFileDevice::ExeUser);
    for (const QFileInfo& info : folderEntries(prefix)) {
        const QString path = prefix + info.fileName();
        if (info.isDir() && !info.isSymLink())
            DeleteFolderTree(path);
        else
            QFile::remove(path);
    }
    QDir().rmdir(folder);
    return true;
}

void ListFolderTree(QStringList& list, const QString& folder)
{
    list.clear();
    list.append(folder);
    walk(list, folder);
}

void ListFolderTreeLimited(const QString& folder, int baseLength, QStringList& bases, int& count, int limit,
                           const QString& extension, QStringList& relativeNames)
{
    const QString ext = extension.toLower();
    const QString base = folder.left(baseLength);
    for (const QFileInfo& info : folderEntries(folder)) {
        const bool isFolder = info.isDir();
        if (isFolder && info.isSymLink())
            continue;   // a link to a folder could lead back up the tree
        const QString name = info.fileName();
        if (!isFolder && !ext.isEmpty()
            && !(name.size() > ext.size() && name.right(ext.size()).toLower() == ext))
            continue;
        const QString full = folder + name + (isFolder ? QStringLiteral("/") : QString());
        bases.append(base);
        relativeNames.append(full.mid(baseLength));
        ++count;
        if (count >= limit)
            return;
        if (isFolder)
            ListFolderTreeLimited(full, baseLength, bases, count, limit, extension, relativeNames);
    }
}

QStringList ReadTextLines(const QString& path)
{
    QString text = TMemIniFile::DecodeFileText(ReadFileBytes(path));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteTextLines(const QStringList& lines, const QString& path)
{
    if (path.isEmpty())
        return false;
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar ch : text) {
        bytes += char(ch.unicode() & 0xFF);
        bytes += char(ch.unicode() >> 8);
    }
    // These lists are what the user typed: replaced in one step, so a full disk or a kill halfway
    // leaves the old list whole, and written at once even while the start holds its files.
    hvReplaceFileOptions options;
    options.directWriteFallback = true;
    options.writeAtOnce = true;
    return hvReplaceFile(path, bytes, options);
}

namespace {

// The path with links resolved as far as it exists; the rest is added as written.
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = int(existing.lastIndexOf(QLatin1Char('/')));
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : QDir::cleanPath(canonical + rest);
}

bool isAtOrBelow(const QString& path, const QString& base)
{
    if (base.isEmpty())
        return false;
    if (base == QLatin1String("/"))
        return true;
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

// An XDG folder from its variable when that holds an absolute path (the standard ignores others),
// else its default below the home folder.
QString xdgHomeFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallback);
}

QStringList xdgFolderList(const char* variable, const QString& fallback)
{
    QStringList out;
    const QString value = qEnvironmentVariable(variable);
    for (const QString& part : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(part))
            out.append(QDir::cleanPath(part));
    return out;
}

// Each folder as written and as its links lead.
QStringList withResolved(const QStringList& folders)
{
    QStringList out;
    for (const QString& f : folders) {
        out.append(QDir::cleanPath(f));
        const QString r = resolvedPath(f);
        if (!out.contains(r))
            out.append(r);
    }
    return out;
}

bool folderFormAllowed(const QString& folder, const QString& home, const QStringList& desktopFolders)
{
    if (home.isEmpty() || home == QLatin1String("/") || !folder.startsWith(home + QLatin1Char('/')))
        return false;
    for (const QString& part : folder.mid(home.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1Char('.')))
            return false;
    for (const QString& d : desktopFolders)
        if (isAtOrBelow(folder, d))
            return false;
    return true;
}

} // namespace

bool IsFolderAllowedForServerFiles(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QStringList desktopFolders = withResolved({xdgHomeFolder("XDG_CONFIG_HOME", QStringLiteral(".config")),
                                                     xdgHomeFolder("XDG_DATA_HOME", QStringLiteral(".local/share")),
                                                     xdgHomeFolder("XDG_STATE_HOME", QStringLiteral(".local/state"))});
    const QString home = QDir::cleanPath(QDir::homePath());
    // Nor where the desktop reads launchers from (the Desktop among them).
    return folderFormAllowed(QDir::cleanPath(folder), home, desktopFolders)
        && folderFormAllowed(resolvedPath(folder), resolvedPath(home), desktopFolders) && !IsFolderReadByDesktop(folder);
}

bool IsFolderReadByDesktop(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QStringList read;
    read.append(xdgHomeFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart"));
    for (const QString& d : xdgFolderList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        read.append(d + QStringLiteral("/autostart"));
    read.append(xdgHomeFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/applications"));
    for (const QString& d : xdgFolderList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        read.append(d + QStringLiteral("/applications"));
    read.append(QDir::homePath() + QStringLiteral("/Desktop"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty())
        read.append(desktop);
    const QStringList folders = withResolved(read);
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QString resolved = resolvedPath(clean);
    for (const QString& d : folders)
        if (isAtOrBelow(clean, d) || isAtOrBelow(resolved, d))
            return true;
    return false;
}

bool IsDesktopEntryName(const QString& name)
{
    return GetLastPathPart(name).endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

QString LauncherSafeFileName(const QString& folder, const QString& name)
{
    if (!IsDesktopEntryName(name) || !IsFolderReadByDesktop(folder))
        return name;
    return name + QStringLiteral(".txt");
}

void RemoveExecuteBits(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return;
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions exec =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (p & exec)
        QFile::setPermissions(path, p & ~exec);
}
