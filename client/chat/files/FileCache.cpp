/*
 * Keeps downloaded data as files in one folder, with an index of name, size and last use that is
 * held in memory and written back after changes. The index is read on demand, when a store or
 * lookup finds the list empty, and old entries expire at that moment. Storing writes the file
 * first, then adds its entry and evicts the least recently used ones until the limits on count and
 * bytes hold. A successful lookup renews the last use, which is what eviction and expiry go by.
 * All functions work on the same static state, so the folder has to be set before the rest is
 * used.
 */
#include "client/chat/files/FileCache.h"

#include "client/chat/files/VclTime.h"
#include "client/foundation/text/CheckedFile.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// The folder is empty or ends in "/", so that pathOf can simply join it to a name. The pack source
// may be unset; EvictLeastRecentlyUsed tests it before the call.
struct CacheState {
    QString folder;
    std::vector<sCacheFileItem> items;
    std::function<QByteArray()> protectedPack;
};

CacheState& state()
{
    static CacheState s;
    return s;
}

QString pathOf(const QString& name) { return state().folder + name; }
// The key is used as text, not converted to hex here: key "ab12" with extension "png" gives
// "ab12.png".
QString nameOf(const QByteArray& key, const QString& extension)
{
    return QString::fromLatin1(key) + QLatin1Char('.') + extension;
}

// An empty list stands for "not loaded yet", so a cache that really is empty looks for its index
// again on each call.
void loadWhenEmpty()
{
    if (state().items.empty())
        LoadCacheIndex();
}

// The index returned holds only until the next removal, which shifts the entries behind it.
int findEntry(const QString& name)
{
    const auto& items = state().items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return int(i);
    return -1;
}

} // namespace

void SetCacheFolder(const QString& folder)
{
    state().folder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Clearing the list drops the old folder's entries and makes the next store or lookup read the
    // new folder's index.
    state().items.clear();
}

QString CacheFolder() { return state().folder; }
void SetCacheProtectedPack(std::function<QByteArray()> source) { state().protectedPack = std::move(source); }
const std::vector<sCacheFileItem>& CacheFiles() { return state().items; }

// Layout: a count word, then for each entry the name, a 4-byte size and an 8-byte last use.
// decodeEntries reads the same order and must change together with it.
QByteArray EncodeCacheIndex(const std::vector<sCacheFileItem>& items)
{
    QByteArray out;
    const int count = int(qMin<size_t>(items.size(), kCacheMaxEntries));
    AppendWord(out, count);
    for (int i = 0; i < count; ++i) {
        AppendStringW8(out, items[i].name);
        AppendInt(out, items[i].size);
        AppendDouble(out, items[i].lastUse);
    }
    return out;
}

// A name the index may hold: one plain file name, so that whatever the index says, removing or
// reading an entry's file stays inside the cache folder.
static bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

static void decodeEntries(const QByteArray& body, std::vector<sCacheFileItem>& items, bool legacy, double now)
{
    hvDataGet get;
    get.SetData(body);
    const int count = qMin(get.ReadWord(), kCacheMaxEntries);
    for (int i = 0; i < count; ++i) {
        if (get.Remaining() < 1)
            break;
        // The name's length byte is looked at without moving the reader, to check that the whole
        // entry is there. A name of 8 characters needs 1 + 16 + 12 = 29 bytes, or 25 in the legacy
        // form. At the first entry that does not fit reading stops, and those before it are kept.
        const int units = quint8(body[get.Position()]);
        if (get.Remaining() < 1 + units * 2 + (legacy ? 8 : 12))
            break;
        sCacheFileItem item;
        item.name = get.ReadStringW8();
        item.size = get.ReadInt();
        // The legacy form stores the hours since the last use instead of a date: 48 gives now
        // minus 2 days.
        if (legacy)
            item.lastUse = now - double(quint32(get.ReadInt())) / 24.0;
        else
            item.lastUse = get.ReadDouble();
        // A damaged or planted entry is dropped; the entries after it are read as usual.
        if (isPlainFileName(item.name))
            items.push_back(item);
    }
}

// The last 16 bytes are the MD5 digest of everything before them. On a mismatch or a shorter file
// the list is left empty.
bool DecodeCacheIndex(const QByteArray& file, std::vector<sCacheFileItem>& items)
{
    items.clear();
    if (file.size() < 16)
        return false;
    const QByteArray body = file.left(file.size() - 16);
    if (QCryptographicHash::hash(body, QCryptographicHash::Md5) != file.right(16))
        return false;
    decodeEntries(body, items, false, 0);
    return true;
}

void DecodeLegacyCacheIndex(const QByteArray& file, std::vector<sCacheFileItem>& items, double now)
{
    items.clear();
    decodeEntries(file, items, true, now);
}

void LoadCacheIndex()
{
    auto& items = state().items;
    items.clear();
    const QString primary = pathOf(QStringLiteral("data_0.hvcd"));
    const QString spare = pathOf(QStringLiteral("data_1.hvcd"));
    // Either file of the pair is enough to take this path; the legacy index is considered only
    // when both are absent.
    if (QFile::exists(primary) || QFile::exists(spare)) {
        const QByteArray body = ReadCheckedFile(primary, spare);
        decodeEntries(body, items, false, 0);
        ExpireCachedFiles();
        return;
    }
    const QString legacy = pathOf(QStringLiteral("data.hvcd"));
    if (QFile::exists(legacy)) {
        DecodeLegacyCacheIndex(ReadFileBytes(legacy), items, VclNow());
        // The new index is written before the old file is removed, so that stopping in between
        // does not lose both.
        SaveCacheIndex();
        QFile::remove(legacy);
    }
}

void SaveCacheIndex()
{
    WriteCheckedFile(EncodeCacheIndex(state().items), pathOf(QStringLiteral("data_0.hvcd")),
                     pathOf(QStringLiteral("data_1.hvcd")));
}

// Ages are in days. A name containing "hvpack" may go unused for 90 days, any other for 30: at 31
// days a picture goes and a pack stays.
void ExpireCachedFiles()
{
    auto& items = state().items;
    if (items.empty())
        return;
    const double now = VclNow();
    bool removed = false;
    for (size_t i = 0; i < items.size();) {
        const double age = now - items[i].lastUse;
        const bool pack = items[i].name.contains(QStringLiteral("hvpack"));
        if ((!pack && age > 30) || (pack && age > 90)) {
            // The index i is not advanced after a removal, because the next entry has moved into
            // this place.
            RemoveCachedFile(int(i));
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        SaveCacheIndex();
}

// Takes away both the file and its entry but does not save the index; ExpireCachedFiles and
// addEntry save once after all their removals.
void RemoveCachedFile(int index)
{
    auto& items = state().items;
    if (index < 0 || index >= int(items.size()))
        return;
    QFile::remove(pathOf(items[index].name));
    items.erase(items.begin() + index);
}

void EvictLeastRecentlyUsed()
{
    auto& items = state().items;
    if (items.empty())
        return;
    QString packName;
    const QByteArray pack = state().protectedPack ? state().protectedPack() : QByteArray();
    // Only a 16-byte key names a protected pack. Otherwise packName stays empty and matches no
    // entry, so nothing is spared.
    if (pack.size() == 16)
        packName = QString::fromLatin1(BinToHex16(pack)) + QStringLiteral(".hvpack");
    // The bound starts 10000 days ahead, so entries dated somewhat in the future, as after a clock
    // change, can still be chosen. Last uses of 5, 3 and 4 select index 1.
    double bound = VclNow() + 10000;
    int choice = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name != packName && items[i].lastUse < bound) {
            choice = int(i);
            bound = items[i].lastUse;
        }
    }
    // When no entry qualifies, choice is still 0 and the first entry goes, even if it is the
    // protected pack. The loops in addEntry rely on this: each call shortens a list that is not
    // empty, so they end.
    RemoveCachedFile(choice);
}

// Adds up the sizes recorded in the index, not those on disk, in 64 bits because the sum can
// exceed the 32-bit size of one entry.
qint64 CachedBytesTotal()
{
    qint64 sum = 0;
    for (const sCacheFileItem& item : state().items)
        sum += item.size;
    return sum;
}

namespace {

// True when the file is cached already. An entry that outlived its file is dropped, so the
// caller writes the file again.
bool cachedAlready(const QString& name)
{
    loadWhenEmpty();
    const int existing = findEntry(name);
    if (existing < 0)
        return false;
    if (QFile::exists(pathOf(name)))
        return true;
    RemoveCachedFile(existing);
    return false;
}

// A file just written into the cache joins the index; the least recently used give way.
void addEntry(const QString& name, qint64 size)
{
    // Stops at one below the limit to leave room for the entry added next.
    while (int(state().items.size()) > kCacheMaxEntries - 1)
        EvictLeastRecentlyUsed();
    state().items.push_back({name, qint32(size), VclNow()});
    // The new entry is counted too, so a file larger than kCacheMaxBytes on its own ends up
    // evicted as well.
    while (CachedBytesTotal() > kCacheMaxBytes)
        EvictLeastRecentlyUsed();
    SaveCacheIndex();
}

}  // namespace

// A name already cached is left as it is: the new data is not compared with the file, and the last
// use is not renewed.
void StoreCachedFile(const QByteArray& data, const QByteArray& key, const QString& extension)
{
    const QString name = nameOf(key, extension);
    if (cachedAlready(name))
        return;
    WriteFileBytes(data, pathOf(name));
    addEntry(name, data.size());
}

void StoreCachedFileFromPath(const QString& path, const QByteArray& key, const QString& extension)
{
    const QString name = nameOf(key, extension);
    if (cachedAlready(name))
        return;
    const qint64 size = QFileInfo(path).size();
    // The index keeps sizes as 32-bit signed numbers, so a larger file is not cached. QFile::copy
    // does not overwrite; when it fails, no entry is added.
    if (size > 0x7FFFFFFF || !QFile::copy(path, pathOf(name)))
        return;
    addEntry(name, size);
}

int LoadCachedFile(QByteArray& data, const QByteArray& key, const QString& extension)
{
    data.clear();
    const QString name = nameOf(key, extension);
    const QString path = pathOf(name);
    if (!QFile::exists(path))
        return 0;
    loadWhenEmpty();
    data = ReadFileBytes(path);
    auto& items = state().items;
    for (size_t i = 0; i < items.size(); ++i) {
        // A size that differs from the recorded one marks a damaged or replaced file: both file
        // and entry go, and the caller gets 0 with empty data. A file without an entry skips this
        // test and is returned as read.
        if (items[i].name == name && items[i].size != data.size()) {
            data.clear();
            items.erase(items.begin() + qsizetype(i));
            SaveCacheIndex();
            QFile::remove(path);
            return 0;
        }
    }
    const double now = VclNow();
    for (sCacheFileItem& item : items)
        if (item.name == name)
            item.lastUse = now;
    SaveCacheIndex();
    return 1;
}

// More than a query: a hit counts as a use and saves the index, and a file whose size disagrees
// with its entry is deleted, just as in LoadCachedFile, but without reading the content.
bool IsFileCached(const QByteArray& key, const QString& extension)
{
    const QString name = nameOf(key, extension);
    const QString path = pathOf(name);
    if (!QFile::exists(path))
        return false;
    loadWhenEmpty();
    const qint64 size = qint64(GetFileSizeOf(path));
    auto& items = state().items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name && items[i].size != size) {
            items.erase(items.begin() + qsizetype(i));
            SaveCacheIndex();
            QFile::remove(path);
            return false;
        }
    }
    const double now = VclNow();
    for (sCacheFileItem& item : items)
        if (item.name == name)
            item.lastUse = now;
    SaveCacheIndex();
    return true;
}
