#pragma once
// Small skins built in the test: the generated default skin copied into a temporary program
// folder, changed file by file, and packed into zip archives where a test needs one.
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <zip.h>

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

// A folder packed into a zip archive; entries lower-cased when lower is set.
inline bool zipFolder(const QString& folder, const QString& archivePath, bool lower = true)
{
    QFile::remove(archivePath);
    QDir().mkpath(QFileInfo(archivePath).absolutePath());
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    QList<QByteArray> keep;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString rel = QDir(folder).relativeFilePath(path);
        if (lower)
            rel = rel.toLower();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        keep.append(f.readAll());
        zip_source_t* src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, rel.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    return zip_close(z) == 0;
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
