#include "client/foundation/text/FileHelpers.h"

#include "platform/EnvironmentStrings.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    // Only ordinary files: opening a pipe would wait for a writer, and a device has no end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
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
        if (FileOrFolderExists(path))
            QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    // A file in a folder we may not create files in is still rewritten in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (mode >= 0 && !file.setPermissions(permissionsOf(mode))) {
        file.cancelWriting();
        return;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

void AppendFileBytes(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty() || path.isEmpty())
        return;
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

void WriteTextLines(const QStringList& lines, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar ch : text) {
        bytes += char(ch.unicode() & 0xFF);
        bytes += char(ch.unicode() >> 8);
    }
    file.write(bytes);
}
