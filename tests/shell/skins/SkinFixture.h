#pragma once
// Small skins built in the test: the generated default skin copied into a temporary program
// folder, changed file by file, and packed into zip archives where a test needs one.
#include "tests/support/TestEnvironment.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "tests/support/ZipWriting.h"

namespace skinfixture {

inline void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(to + QLatin1Char('/') + rel);
        else
            QFile::copy(path, to + QLatin1Char('/') + rel);
    }
}

// The generated default skin at scale suffix (may be empty) copied to programFolder/Skins/name.
inline void copyDefaultSkin(const QString& programFolder, const QString& name, const QString& suffix = QString())
{
    copyTree(testenv::programFolder() + QStringLiteral("Skins/Modern") + suffix, programFolder + QStringLiteral("Skins/") + name);
}

// A folder packed into a zip archive; entries lower-cased when lower is set (of two names that
// are then the same, the one listed later is kept).
inline bool zipFolder(const QString& folder, const QString& archivePath, bool lower = true)
{
    QDir().mkpath(QFileInfo(archivePath).absolutePath());
    QList<zipwriting::Entry> entries;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString rel = QDir(folder).relativeFilePath(path);
        if (lower)
            rel = rel.toLower();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const zipwriting::Entry entry{rel.toUtf8(), f.readAll()};
        auto same = std::find_if(entries.begin(), entries.end(), [&](const zipwriting::Entry& e) { return e.name == entry.name; });
        if (same != entries.end())
            *same = entry;
        else
            entries.append(entry);
    }
    return zipwriting::writeZip(archivePath, entries);
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline void writeImage(const QString& path, const QImage& image, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, format);
}

inline QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

}  // namespace skinfixture
