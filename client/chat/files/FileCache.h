#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// The file cache: files received from or sent to the server kept in <data folder>/Cache/ under
// "<key>.<extension>", with an index of at most 150 entries (size and last use) in data_0.hvcd and
// its spare copy data_1.hvcd. Old files expire (30 days, emoticon packs 90), the least recently
// used give way when the cache is full (150 files or 500,000,000 bytes).
struct sCacheFileItem {
    QString name;
    qint32 size = 0;
    double lastUse = 0;
};

constexpr int kCacheMaxEntries = 150;
constexpr qint64 kCacheMaxBytes = 500000000;

// The folder of the cache ("<data folder>/Cache/"); forgets the loaded table.
void SetCacheFolder(const QString& folder);
QString CacheFolder();
// The 16-byte identifier of the current emoticon pack, which eviction never removes.
void SetCacheProtectedPack(std::function<QByteArray()> source);

void StoreCachedFile(const QByteArray& data, const QByteArray& key, const QString& extension);
// The same for a file on disk, copied without reading it whole into memory.
void StoreCachedFileFromPath(const QString& path, const QByteArray& key, const QString& extension);
int LoadCachedFile(QByteArray& data, const QByteArray& key, const QString& extension);
bool IsFileCached(const QByteArray& key, const QString& extension);
void LoadCacheIndex();
void SaveCacheIndex();
void ExpireCachedFiles();
void RemoveCachedFile(int index);
void EvictLeastRecentlyUsed();
qint64 CachedBytesTotal();
const std::vector<sCacheFileItem>& CacheFiles();

// The index file's bytes (count, entries, MD5 of what precedes it) and back; at most 150 entries
// are read, and a file that fails its digest gives false.
QByteArray EncodeCacheIndex(const std::vector<sCacheFileItem>& items);
bool DecodeCacheIndex(const QByteArray& file, std::vector<sCacheFileItem>& items);
// The legacy index (data.hvcd): count, entries of name, size and age in whole hours; no digest.
// It is only ever read, once, and replaced by the index above.
void DecodeLegacyCacheIndex(const QByteArray& file, std::vector<sCacheFileItem>& items, double now);
