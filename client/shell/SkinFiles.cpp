#include "client/shell/SkinFiles.h"
#include "client/shell/SkinPrefetch.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "platform/IniFile.h"
#include "platform/TextLines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <minizip/unzip.h>

bool SkinInArchive = false;
hvSkinArchive SkinArchive;
QString SkinEntryList;
QString SkinProgramFolder;

namespace {

// Skins are small; an entry claiming more than this is treated as unreadable.
constexpr quint64 MaxSkinEntryBytes = 64u * 1024u * 1024u;

// The whole of an open file when it is a regular file (not a folder or a pipe) no larger than
// limit bytes.
bool readRegularFile(int fd, QByteArray& bytes, qint64 limit)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return false;
    // Room for one byte more than the size said, so that the end is found without growing the
    // buffer; a file that grew since it was measured is still read to its end.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(have + qMax<qsizetype>(4096, have / 2));
        const size_t asked = size_t(bytes.size() - have);
        const ssize_t n = ::read(fd, bytes.data() + have, asked);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += n;
        // A regular file gives less than was asked only at its end: no read more to hear that.
        if (size_t(n) < asked)
            break;
    }
    bytes.truncate(have);
    return have <= limit;
}

// The file at path read whole as readRegularFile reads it, opened without waiting, so that a pipe
// of that name is refused rather than waited on. openError is the opening's error, or 0.
bool readRegularFileNamed(const QString& path, QByteArray& bytes, qint64 limit, int* openError)
{
    if (openError)
        *openError = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (openError)
            *openError = errno;
        return false;
    }
    const bool read = readRegularFile(fd, bytes, limit);
    ::close(fd);
    return read;
}

}  // namespace

// Archives are read by zlib's own zip reader: the directory (zip64 too), stored and deflated
// entries, and the checksum of every entry read whole. It comes with nothing the start does not
// load anyway.
struct hvSkinArchive::Directory {
    struct Entry {
        unz64_file_pos position {};
        quint64 packedSize = 0;
        quint64 size = 0;
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        // The sizes came from the entry's zip64 field, which the library does not read: its own
        // count of the entry is wrong, so it checks no checksum and this reader does.
        bool sizesFromZip64 = false;
        // The entry's packed size or place is only in its zip64 field: the library would read it
        // past its end or from the wrong place, so it is listed and never read.
        bool unreadable = false;
    };
    unzFile zip = nullptr;
    // The whole archive when it was read into memory; the reader's stream works on it.
    QByteArray bytes;
    QStringList names;  // in the archive's order
    std::vector<Entry> entries;
    QHash<QString, int> byName;  // the first entry of each name

    ~Directory()
    {
        if (zip)
            unzClose(zip);
    }
};

namespace {

constexpr quint16 FlagEncrypted = 0x0001;
constexpr quint16 FlagUtf8Name = 0x0800;
constexpr quint16 MethodStored = 0;
constexpr quint16 MethodDeflated = Z_DEFLATED;

// The code page of old zip tools, for names that are not UTF-8: bytes 0x80-0xFF.
const char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// An entry's name: UTF-8 when the archive says so or the bytes are valid UTF-8, else the old code
// page. False for a name marked UTF-8 that is not.
bool entryName(const QByteArray& raw, bool markedUtf8, QString& name)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    name = utf8.decode(raw);
    if (!utf8.hasError())
        return true;
    if (markedUtf8)
        return false;
    name.clear();
    name.reserve(raw.size());
    for (char c : raw)
        name.append(quint8(c) < 0x80 ? QChar(quint8(c)) : QChar(Cp437High[quint8(c) - 0x80]));
    return true;
}

// The reader's way into the archive: the file is opened without waiting and taken only when it is
// a regular file (a pipe of that name would block the start); reading, seeking and closing are
// the library's own, on the stream opened here.
voidpf openRegularFile(voidpf, const void* name, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !name)
        return nullptr;
    const int fd = ::open(static_cast<const char*>(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st;
    FILE* file = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

// The reader's way through an archive read into memory (the opaque pointer is its bytes). A start
// binds a dozen graphic packs and reads their directories entry by entry; through a file stream
// each entry costs a seek and a read of the file, through this none.
struct MemoryStream {
    const QByteArray* bytes = nullptr;
    quint64 at = 0;
};

voidpf openMemory(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !opaque)
        return nullptr;
    return new MemoryStream{static_cast<const QByteArray*>(opaque), 0};
}

uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    const quint64 length = quint64(s->bytes->size());
    if (s->at >= length)
        return 0;
    const quint64 n = std::min<quint64>(size, length - s->at);
    std::memcpy(buffer, s->bytes->constData() + s->at, size_t(n));
    s->at += n;
    return uLong(n);
}

uLong writeMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T tellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->at; }

// As the file stream seeks: a place past the end is taken (reading there gives nothing), so that
// an archive skipped over its end binds alike read into memory or from its file; a place the
// file's signed offsets cannot hold is refused, as there.
long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    const quint64 length = quint64(s->bytes->size());
    quint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = s->at;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = length;
        break;
    default:
        return -1;
    }
    constexpr quint64 kLargest = quint64(std::numeric_limits<qint64>::max());
    if (offset > kLargest || base > kLargest - offset)
        return -1;
    s->at = base + offset;
    return 0;
}

int closeMemory(voidpf, voidpf stream)
{
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int errorMemory(voidpf, voidpf) { return 0; }

// The zip64 field of a directory entry (tag 1) holds, in this order, the uncompressed size, the
// compressed size and the local header's offset, each only when its 32-bit field is all ones.
// The library keeps the all-ones values: the uncompressed size (which `zip -fz` writes there for
// every entry) is taken from the field; a packed size or an offset there (entries and archives
// past 4 GB) marks the entry unreadable, as the library reads those past the entry's end.
void parseZip64Sizes(const QByteArray& extra, unz_file_info64& info, bool& unreadable)
{
    constexpr ZPOS64_T AllOnes = 0xFFFFFFFFu;
    const bool wantSize = info.uncompressed_size == AllOnes;
    const bool wantPacked = info.compressed_size == AllOnes;
    unreadable = wantPacked;
    const auto byte = [&extra](qsizetype i) { return quint64(quint8(extra[i])); };
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 tag = quint16(byte(at) | byte(at + 1) << 8);
        const qsizetype length = qsizetype(byte(at + 2) | byte(at + 3) << 8);
        at += 4;
        if (at + length > extra.size())
            break;
        if (tag != 0x0001) {
            at += length;
            continue;
        }
        const int sizes = int(wantSize) + int(wantPacked);
        if (length < 8 * sizes)
            break;
        const auto value = [&](int k) {
            quint64 v = 0;
            for (int b = 7; b >= 0; --b)
                v = v << 8 | byte(at + 8 * k + b);
            return v;
        };
        int k = 0;
        if (wantSize)
            info.uncompressed_size = value(k++);
        if (wantPacked)
            info.compressed_size = value(k++);
        // Whatever follows the sizes is the offset (or the disk number, which is never split here).
        unreadable = unreadable || length > 8 * sizes;
        return;
    }
    // A field cut short or missing leaves the sizes unknown: the entry is listed, never read.
    unreadable = true;
}

}  // namespace

qint64 hvSkinArchive::WholeReadLimit = 4 * 1024 * 1024;

hvSkinArchive::hvSkinArchive() = default;

hvSkinArchive::~hvSkinArchive() { Clear(); }

void hvSkinArchive::Clear()
{
    archive_.reset();
    fileName_.clear();
}

// An entry whose directory sizes are all ones: its extra field is read from the directory record
// itself (asking the library for it makes the library seek back by the field's length, which only
// the file stream takes) and the sizes taken from its zip64 field. False when the record is not
// where the library says it is.
static bool takeZip64Sizes(const hvSkinArchive::Directory& dir, const QString& path, hvSkinArchive::Directory::Entry& entry,
                           unz_file_info64& info)
{
    constexpr ZPOS64_T AllOnes = 0xFFFFFFFFu;
    if (info.uncompressed_size != AllOnes && info.compressed_size != AllOnes)
        return true;
    constexpr qsizetype HeaderSize = 46;
    const qint64 at = qint64(entry.position.pos_in_zip_directory);
    const qint64 length = HeaderSize + qint64(info.size_filename) + qint64(info.size_file_extra);
    QByteArray record;
    if (!dir.bytes.isEmpty()) {
        if (at < 0 || at + length > dir.bytes.size())
            return false;
        record = dir.bytes.mid(at, length);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(at))
            return false;
        record = file.read(length);
    }
    if (record.size() != length || !record.startsWith(QByteArrayLiteral("PK\x01\x02")))
        return false;
    const ZPOS64_T librarySize = info.uncompressed_size;
    parseZip64Sizes(record.mid(HeaderSize + qsizetype(info.size_filename)), info, entry.unreadable);
    entry.sizesFromZip64 = info.uncompressed_size != librarySize;
    return true;
}

bool hvSkinArchive::Bind(const QString& path)
{
    Clear();
    fileName_ = path;
    auto dir = std::make_unique<Directory>();
    zlib_filefunc64_def io;
    // An archive that is not a regular file up to the limit is left to the file stream (and its
    // own refusals).
    if (readRegularFileNamed(path, dir->bytes, WholeReadLimit, nullptr)) {
        io.zopen64_file = openMemory;
        io.zread_file = readMemory;
        io.zwrite_file = writeMemory;
        io.ztell64_file = tellMemory;
        io.zseek64_file = seekMemory;
        io.zclose_file = closeMemory;
        io.zerror_file = errorMemory;
        io.opaque = &dir->bytes;
    } else {
        dir->bytes.clear();
        fill_fopen64_filefunc(&io);
        io.zopen64_file = openRegularFile;
    }
    dir->zip = unzOpen2_64(QFile::encodeName(path).constData(), &io);
    if (!dir->zip)
        return false;
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(dir->zip, &global) != UNZ_OK)
        return false;
    if (global.number_entry > 0) {
        // A name's length is 16 bits: this holds any.
        QByteArray raw(0x10000, Qt::Uninitialized);
        for (int rc = unzGoToFirstFile(dir->zip); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(dir->zip)) {
            unz_file_info64 info {};
            Directory::Entry entry;
            if (rc != UNZ_OK
                || unzGetCurrentFileInfo64(dir->zip, &info, raw.data(), uLong(raw.size()), nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(dir->zip, &entry.position) != UNZ_OK || info.size_filename > uLong(raw.size()))
                return false;
            if (!takeZip64Sizes(*dir, path, entry, info))
                return false;
            entry.crc = quint32(info.crc);
            QString name;
            if (!entryName(QByteArray(raw.constData(), qsizetype(info.size_filename)), info.flag & FlagUtf8Name, name))
                return false;
            entry.packedSize = info.compressed_size;
            entry.size = info.uncompressed_size;
            entry.method = quint16(info.compression_method);
            entry.flags = quint16(info.flag);
            if (!dir->byName.contains(name))  // the first entry of a name is the one read by name
                dir->byName.insert(name, int(dir->entries.size()));
            dir->entries.push_back(entry);
            dir->names.append(name);
        }
    }
    archive_ = std::move(dir);
    return true;
}

QStringList hvSkinArchive::EntryNames() const
{
    return archive_ ? archive_->names : QStringList();
}

QByteArray hvSkinArchive::Extract(const QString& entryName, int* filesExtracted) const
{
    if (filesExtracted)
        *filesExtracted = 0;
    if (!archive_)
        return {};
    const auto found = archive_->byName.constFind(entryName);
    if (found == archive_->byName.constEnd())
        return {};
    const Directory::Entry& entry = archive_->entries[size_t(*found)];
    if (entry.size > MaxSkinEntryBytes || (entry.flags & FlagEncrypted) || entry.unreadable)
        return {};
    // What the directory says is checked before anything is read or made room for: a stored
    // entry's sizes agree, and deflate never grows data by more than a few bytes in a thousand.
    if (entry.method == MethodStored ? entry.packedSize != entry.size
                                     : entry.method != MethodDeflated || entry.packedSize > entry.size + entry.size / 8 + 1024)
        return {};
    unzFile zip = archive_->zip;
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray bytes(qsizetype(entry.size), Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const int n = unzReadCurrentFile(zip, bytes.data() + have, unsigned(bytes.size() - have));
        if (n <= 0)
            break;
        have += n;
    }
    // Closing an entry read to its size checks its checksum, stored or deflated alike.
    const int closed = unzCloseCurrentFile(zip);
    if (have != bytes.size() || closed != UNZ_OK)
        return {};
    if (entry.sizesFromZip64
        && quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))) != entry.crc)
        return {};
    if (filesExtracted)
        *filesExtracted = 1;
    return bytes;
}

namespace {

// The names in a folder, kept while the folder stays as it was: a skin asks after hundreds of
// files it may not have, and each miss would otherwise list its folder again.
struct FolderNames {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified {};
    QStringList names;
};

// A folder changed this recently may change again within the same tick of its modification
// time, which would then not tell the two states apart: its names are read afresh each time.
constexpr int kSettledFolderSeconds = 2;

QStringList folderNames(const QString& folder)
{
    static QMutex lock;
    static QHash<QString, FolderNames> cache;
    const QByteArray encoded = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    struct stat st;
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const auto same = [&st](const FolderNames& f) {
        return f.device == st.st_dev && f.inode == st.st_ino && f.modified.tv_sec == st.st_mtim.tv_sec
               && f.modified.tv_nsec == st.st_mtim.tv_nsec;
    };
    {
        QMutexLocker locked(&lock);
        const auto it = cache.constFind(folder);
        if (it != cache.constEnd() && same(*it))
            return it->names;
    }
    QStringList names;
    if (DIR* d = ::opendir(encoded.constData())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names << QFile::decodeName(e->d_name);
        }
        ::closedir(d);
    }
    // In name order, so that of two names differing only in case the same one is always taken.
    names.sort(Qt::CaseSensitive);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec > kSettledFolderSeconds) {
        QMutexLocker locked(&lock);
        if (cache.size() >= 1024)
            cache.clear();
        cache.insert(folder, FolderNames{st.st_dev, st.st_ino, st.st_mtim, names});
    }
    return names;
}

}  // namespace

QString ResolvePathIgnoringCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool folder = path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString top = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    // Mostly only the last name is missing: the deepest folder on the way that is there as
    // written is found first, from the end, and the search goes on below it.
    QString built = top;
    int known = int(parts.size()) - 1;
    for (; known > 0; --known) {
        const QString prefix = top + parts.mid(0, known).join(QLatin1Char('/')) + QLatin1Char('/');
        if (QFileInfo::exists(prefix)) {
            built = prefix;
            break;
        }
    }
    for (int i = std::max(known, 0); i < parts.size(); ++i) {
        const QString exact = built + parts[i];
        if (QFileInfo::exists(exact)) {
            built = exact + QLatin1Char('/');
            continue;
        }
        QString match;
        for (const QString& e : folderNames(built)) {
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty())
            return path;
        built += match + QLatin1Char('/');
    }
    if (!folder)
        built.chop(1);
    return built;
}

bool OpenSkinStore(const QString& programFolder, const QString& skinRoot)
{
    SkinProgramFolder = programFolder;
    if (QFileInfo(ResolvePathIgnoringCase(skinRoot + QStringLiteral("Main.ini"))).isFile()) {
        SkinInArchive = false;
        SkinArchive.Clear();
        SkinEntryList.clear();
        return true;
    }
    SkinArchive.Clear();
    QString archivePath = skinRoot;
    archivePath.chop(1);
    archivePath += QStringLiteral(".zip");
    if (!SkinArchive.Bind(archivePath))
        return false;
    SkinEntryList.clear();
    for (const QString& name : SkinArchive.EntryNames())
        SkinEntryList += QLatin1Char('\t') + name;
    SkinInArchive = true;
    return true;
}

void SkinZipEntryName(QString& path)
{
    path.remove(0, SkinProgramFolder.size());
    for (int i = 0; i < 2; ++i) {
        const int slash = path.indexOf(QLatin1Char('/'));
        path.remove(0, slash + 1);  // no separator: nothing removed, as the text has none to cut
    }
    path = path.toLower();
}

bool SkinFileExists(const QString& path)
{
    if (SkinInArchive) {
        QString entry = path;
        SkinZipEntryName(entry);
        return SkinEntryList.contains(QLatin1Char('\t') + entry, Qt::CaseSensitive);
    }
    // A skin asks about hundreds of files at start: what the start's walk of the skin's folder saw
    // answers most of them, the name as written is one look-up, and only a name that is not there
    // that way is searched for without regard to case.
    switch (SkinPrefetch::Lookup(path)) {
    case SkinPrefetch::Seen::File:
        return !IsFolderPath(path);
    case SkinPrefetch::Seen::Folder:
        return IsFolderPath(path);
    case SkinPrefetch::Seen::Missing:
        return false;
    case SkinPrefetch::Seen::Unknown:
        break;
    }
    struct stat st;
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        return IsFolderPath(path) ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
    return FileOrFolderExists(ResolvePathIgnoringCase(path));
}

bool ReadRegularFileAsNamed(const QString& path, QByteArray& bytes, int* openError)
{
    return readRegularFileNamed(path, bytes, std::numeric_limits<qint64>::max(), openError);
}

bool ReadSkinFileBytes(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    if (SkinInArchive) {
        QString entry = path;
        SkinZipEntryName(entry);
        int extracted = 0;
        bytes = SkinArchive.Extract(entry, &extracted);
        return extracted == 1;
    }
    // The name as written is opened at once; only a name that is not there is searched for
    // without regard to case. Opened without waiting, so that a pipe of that name is refused
    // rather than waited on.
    if (const SkinPrefetch::Seen seen = SkinPrefetch::Lookup(path);
        seen == SkinPrefetch::Seen::Missing || seen == SkinPrefetch::Seen::Folder)
        return false;
    if (!path.isEmpty()) {
        int error = 0;
        if (ReadRegularFileAsNamed(path, bytes, &error))
            return true;
        if (error != ENOENT && error != ENOTDIR)
            return false;
    }
    const QString resolved = ResolvePathIgnoringCase(path);
    if (!QFileInfo(resolved).isFile())
        return false;
    QFile f(resolved);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

namespace {

// The format the bytes plainly are, from their first bytes; null when they are none of these.
const char* formatByContent(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.startsWith(QByteArray("\0\0\1\0", 4)) || bytes.startsWith(QByteArray("\0\0\2\0", 4)))
        return "ico";
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("GIF8"))
        return "gif";
    return nullptr;
}

QImage readPicture(const QByteArray& bytes, const char* format, bool decideFromContent)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // A reader that is told the format still asks every plug-in in turn whether it reads that
    // format, loading each, unless it is told not to guess.
    reader.setDecideFormatFromContent(decideFromContent);
    reader.setAutoDetectImageFormat(decideFromContent);
    return reader.read();
}

}  // namespace

// The common bitmap of skins (the frame pieces, hundreds at every start): uncompressed, 24 bits
// a pixel, with the plain 40-byte header. Read here directly, as the toolkit's reader would read
// it (opaque pixels); any other bitmap, or one whose pixels do not all fit in the bytes, is left
// to the toolkit's reader. A null image when the bytes are not such a bitmap.
QImage DecodePlainBitmap(const QByteArray& bytes)
{
    constexpr qsizetype FileHeader = 14;
    constexpr qsizetype InfoHeader = 40;
    if (bytes.size() < FileHeader + InfoHeader || !bytes.startsWith("BM"))
        return {};
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    auto u16 = [b](qsizetype at) { return quint32(b[at]) | quint32(b[at + 1]) << 8; };
    auto u32 = [b](qsizetype at) { return quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 | quint32(b[at + 3]) << 24; };
    const quint32 pixelsAt = u32(10);
    const qint32 width = qint32(u32(18));
    const qint32 height = qint32(u32(22));
    // Sides up to this are plainly pictures; larger ones go to the toolkit's reader and its limits.
    constexpr qint32 MaxSide = 16384;
    if (u32(14) != quint32(InfoHeader) || u16(26) != 1 || u16(28) != 24 || u32(30) != 0 || width <= 0 || width > MaxSide
        || height == 0 || height < -MaxSide || height > MaxSide || pixelsAt < quint32(FileHeader + InfoHeader))
        return {};
    const qsizetype rows = qAbs(height);
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    if (qsizetype(pixelsAt) > bytes.size() || (bytes.size() - qsizetype(pixelsAt)) / stride < rows)
        return {};
    QImage image(width, int(rows), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (qsizetype y = 0; y < rows; ++y) {
        // Rows are stored from the bottom up unless the height is negative.
        const uchar* in = b + pixelsAt + (height > 0 ? rows - 1 - y : y) * stride;
        auto* out = reinterpret_cast<quint32*>(image.scanLine(int(y)));
        for (qint32 x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | quint32(in[2]) << 16 | quint32(in[1]) << 8 | quint32(in[0]);
    }
    return image;
}

// The common icon of the graphic packs and skins (the tray, state and list icons): its first
// picture, which is what the toolkit's reader reads, an uncompressed 32-bit bitmap with its alpha
// channel (the mask after it counts only for pictures of fewer bits). Read here as that reader
// reads it; any other icon is left to the reader, whose plug-in the first icon of a start would
// otherwise load (about a millisecond and a half).
QImage DecodePlainIcon(const QByteArray& bytes)
{
    constexpr qsizetype DirHeader = 6;
    constexpr qsizetype DirEntry = 16;
    constexpr qsizetype InfoHeader = 40;
    if (bytes.size() < DirHeader + DirEntry || !bytes.startsWith(QByteArray("\0\0\1\0", 4)))
        return {};
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    auto u16 = [b](qsizetype at) { return quint32(b[at]) | quint32(b[at + 1]) << 8; };
    auto u32 = [b](qsizetype at) { return quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 | quint32(b[at + 3]) << 24; };
    if (u16(4) == 0)
        return {};
    const qsizetype at = qsizetype(u32(DirHeader + 12));
    if (at > bytes.size() - InfoHeader || u32(at) != quint32(InfoHeader) || u16(at + 14) != 32 || u32(at + 16) != 0)
        return {};
    // A side of 0 in the entry stands for the bitmap's own (256 in practice); the bitmap's height
    // counts the mask too.
    const qint32 width = b[DirHeader] ? qint32(b[DirHeader]) : qint32(u32(at + 4));
    const qint32 height = b[DirHeader + 1] ? qint32(b[DirHeader + 1]) : qint32(u32(at + 8)) / 2;
    constexpr qint32 MaxSide = 256;
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return {};
    const qsizetype stride = qsizetype(width) * 4;
    const qsizetype pixelsAt = at + InfoHeader;
    if ((bytes.size() - pixelsAt) / stride < height)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (qint32 y = 0; y < height; ++y) {
        const uchar* in = b + pixelsAt + qsizetype(height - 1 - y) * stride;
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        for (qint32 x = 0; x < width; ++x, in += 4)
            out[x] = quint32(in[3]) << 24 | quint32(in[2]) << 16 | quint32(in[1]) << 8 | quint32(in[0]);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage DecodeSkinPictureByContent(const QByteArray& bytes)
{
    if (QImage plain = DecodePlainBitmap(bytes); !plain.isNull())
        return plain;
    if (QImage icon = DecodePlainIcon(bytes); !icon.isNull())
        return icon;
    const char* byContent = formatByContent(bytes);
    if (!byContent)
        return {};
    // A GIF's decoder allocates its whole canvas, which a few bytes can make gigantic.
    if (std::strcmp(byContent, "gif") == 0) {
        const QSize canvas = PictureHeaderSize(bytes, "gif");
        if (!canvas.isValid() || qint64(canvas.width()) * canvas.height() > MaxDecodedPixels)
            return {};
    }
    QImage image = readPicture(bytes, byContent, false);
    // In place where the reader's format allows it: no second copy of every picture.
    if (!image.isNull())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage DecodeSkinPicture(const QByteArray& bytes, const char* format)
{
    if (bytes.isEmpty())
        return {};
    // The content decides the format, whatever the file's name says. Asking every image plug-in
    // whether it can read the bytes loads them all, with the libraries they link; bytes that
    // plainly are one format go to that format's reader alone, and only what it cannot read is
    // offered to all of them.
    if (QImage image = DecodeSkinPictureByContent(bytes); !image.isNull())
        return image;
    const QImage image = readPicture(bytes, format, true);
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

bool loadPicture(QImage& target, const QString& path, const char* format)
{
    // A folder skin's picture the start has already decoded on its second thread.
    if (QImage ready; !SkinInArchive && SkinPrefetch::Take(path, ready)) {
        target = ready;
        return true;
    }
    QByteArray bytes;
    if (!ReadSkinFileBytes(path, bytes))
        return false;
    QImage image = DecodeSkinPicture(bytes, format);
    if (image.isNull())
        return false;
    target = image;
    return true;
}

}  // namespace

bool LoadSkinBitmap(QImage& bitmap, const QString& path)
{
    // An archive skin hands a missing entry over as no bytes at all, and a bitmap read from no
    // bytes is an empty bitmap: the skin goes on loading without that picture. Bytes that do not
    // decode still fail, as they do in a folder skin.
    if (SkinInArchive) {
        QString entry = path;
        SkinZipEntryName(entry);
        int extracted = 0;
        const QByteArray bytes = SkinArchive.Extract(entry, &extracted);
        if (extracted != 1 || bytes.isEmpty()) {
            bitmap = QImage();
            return true;
        }
        QImage image = DecodeSkinPicture(bytes, nullptr);
        if (image.isNull())
            return false;
        bitmap = image;
        return true;
    }
    return loadPicture(bitmap, path, nullptr);
}

bool LoadSkinPng(QImage& picture, const QString& path) { return loadPicture(picture, path, "png"); }

bool LoadSkinIcon(QImage& icon, const QString& path)
{
    QString p = path;
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (p.mid(slash + 1) == QLatin1String("offline.ico") && !SkinFileExists(p))
        p = p.left(slash + 1) + QStringLiteral("man_1.ico");
    return loadPicture(icon, p, "ico");
}

bool LoadSkinPngAsBitmap(QImage& bitmap, const QString& path) { return LoadSkinPng(bitmap, path); }

bool LoadSkinIni(TMemIniFile& ini, const QString& path)
{
    ini.Clear();
    QByteArray bytes;
    if (!ReadSkinFileBytes(path, bytes))
        return false;
    QStringList lines = SplitTextLines(TMemIniFile::DecodeFileText(bytes));
    for (QString& line : lines) {
        const int cut = line.indexOf(QLatin1String("//"));
        if (cut >= 0)
            line.truncate(cut);
    }
    ini.SetStrings(lines);
    return true;
}

sSkinFont ReadSkinFont(const TMemIniFile& ini, const QStringList& installedFonts)
{
    const QString section = QStringLiteral("Font");
    sSkinFont font;
    font.color = ParseColour(ini.ReadString(section, QStringLiteral("Color"), QStringLiteral("RGB (0,0,0)")).toLatin1());
    font.name = ini.ReadString(section, QStringLiteral("Name"), QStringLiteral("Tahoma"));
    font.size = ini.ReadInteger(section, QStringLiteral("Size"), 8);
    font.bold = ini.ReadBool(section, QStringLiteral("Bold"), false);
    font.italic = ini.ReadBool(section, QStringLiteral("Italic"), false);
    if (!installedFonts.contains(font.name)) {
        font.name = QStringLiteral("Tahoma");
        font.size = 8;
        font.bold = font.italic = false;
    }
    return font;
}

void ReadSkinSpaces(const TMemIniFile& ini, const QString& section, int& left, int& top, int& right, int& bottom)
{
    left = ini.ReadInteger(section, QStringLiteral("SpaceLeft"), 0);
    top = ini.ReadInteger(section, QStringLiteral("SpaceTop"), 0);
    right = ini.ReadInteger(section, QStringLiteral("SpaceRight"), 0);
    bottom = ini.ReadInteger(section, QStringLiteral("SpaceBottom"), 0);
}
