// The banner cache's quota: the server chooses the keys, so without a bound every new key would
// be one more file on disk for good.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "client/shell/Banners.h"

void TrimBannerCache(const QString& folder, const QString& keepFileName) {
    if (folder.isEmpty()) return;
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.hvad")}, QDir::Files | QDir::NoSymLinks);
    // Oldest first; between equal times by name, so the order does not depend on the listing.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    qint64 total = 0;
    for (const QFileInfo& f : files) total += f.size();
    qsizetype count = files.size();
    for (const QFileInfo& f : files) {
        if (count <= BannerRow::MaxCacheFiles && total <= BannerRow::MaxCacheBytes) break;
        if (f.fileName() == keepFileName) continue;
        if (QFile::remove(f.absoluteFilePath())) {
            --count;
            total -= f.size();
        }
    }
}
