#include "client/shell/SkinFiles.h"
#include "client/foundation/text/FileHelpers.h"
#include "platform/IniFile.h"
#include "platform/TextLines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

bool SkinInArchive = false;
hvSkinArchive SkinArchive;
QString SkinEntryList;
QString SkinProgramFolder;

namespace {

// Skins are small; an entry claiming more than this is treated as unreadable.
constexpr zip_uint64_t MaxSkinEntryBytes = 64u * 1024u * 1024u;

// The whole of an open file when it is a regular file (not a folder or a pipe).
bool readRegularFile(int fd, QByteArray& bytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Room for one byte more than the size said, so that the end is found without growing the
    // buffer; a file that grew since it was measured is still read to its end.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(have + qMax<qsizetype>(4096, have / 2));
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += n;
    }
    bytes.truncate(have);
    return true;
}

}  // namespace

hvSkinArchive::~hvSkinArchive() { Clear(); }

void hvSkinArchive::Clear()
{
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
    fileName_.clear();
}

bool hvSkinArchive::Bind(const QString& path)
{
    Clear();
    fileName_ = path;
    if (!QFileInfo(path).isFile())
        return false;
    int error = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return archive_ != nullptr;
}

QStringList hvSkinArchive::EntryNames() const
{
    QStringList names;
    if (!archive_)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name)
            names.append(QString::fromUtf8(name));
    }
    return names;
}

QByteArray hvSkinArchive::Extract(const QString& entryName, int* filesExtracted) const
{
    if (filesExtracted)
        *filesExtracted = 0;
    if (!archive_)
        return {};
    const QByteArray name = entryName.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive_, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > MaxSkinEntryBytes)
        return {};
    zip_file_t* f = zip_fopen(archive_, name.constData(), 0);
    if (!f)
        return {};
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    zip_int64_t done = 0;
    while (done < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(f, bytes.data() + done, st.size - zip_uint64_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    zip_fclose(f);
    if (done != zip_int64_t(st.size))
        return {};
    if (filesExtracted)
        *filesExtracted = 1;
    return bytes;
}

QString ResolvePathIgnoringCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool folder = path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString built = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString exact = built + parts[i];
        if (QFileInfo::exists(exact)) {
            built = exact + QLatin1Char('/');
            continue;
        }
        const QStringList entries = QDir(built.isEmpty() ? QStringLiteral(".") : built)
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& e : entries) {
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
    // A skin asks about hundreds of files at start: the name as written is one look-up, and only
    // a name that is not there that way is searched for without regard to case.
    struct stat st;
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        return IsFolderPath(path) ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
    return FileOrFolderExists(ResolvePathIgnoringCase(path));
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
    if (!path.isEmpty()) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            const bool read = readRegularFile(fd, bytes);
            ::close(fd);
            return read;
        }
        if (errno != ENOENT && errno != ENOTDIR)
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

QImage DecodeSkinPicture(const QByteArray& bytes, const char* format)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

bool loadPicture(QImage& target, const QString& path, const char* format)
{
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
