#include "client/shell/SkinPrefetch.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinPackFormat.h"
#include "platform/FileWrite.h"
#include "platform/ProcessorInfo.h"
#include "platform/WorkerThread.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SkinPrefetch {
namespace {

// Deeper than any skin's folders; a loop of links ends here.
constexpr int MaxDepth = 8;

struct Item {
    enum State { Pending, Working, Done, Claimed };
    QString path;
    State state = Pending;
    QImage image;
};

// A name in a folder the walk read, and its kind: 'd' a folder, 'f' a regular file, '?' anything
// else (a link, or a file system that does not say).
struct Entry {
    QString name;
    char kind;
    // In a pack's folder: the picture of that name in the pack, counted from 1; 0 for none.
    quint32 picture = 0;
};

// A pack mapped into memory; the pictures handed out from it point into it.
struct Pack {
    const uchar* data = nullptr;
    size_t size = 0;
    ~Pack()
    {
        if (data)
            ::munmap(const_cast<uchar*>(data), size);
    }
};

struct Run {
    // A start from the skin's pack: the names of its folders point into it, so it goes last.
    std::shared_ptr<const Pack> pack;
    std::mutex mutex;
    // Every folder the walk read whole (a path ending in '/') and the names in it.
    QHash<QString, std::vector<Entry>> folders;
    std::condition_variable done;
    std::vector<Item> items;
    QHash<QString, size_t> byPath;
    // Asked for by the loader before the worker had listed them: the loader reads them itself.
    QSet<QString> claimedEarly;
    bool listed = false;
    bool stop = false;
    bool ended = false;
    // One long job: walk, list, decode; Finish stops it between two pictures.
    std::unique_ptr<WorkerThread> worker;

    // Pictures handed out from the pack while the start ran, which hands them out without asking
    // their files: each file is asked once the first window has shown (HandedOutStillMatch). By
    // the picture's number in the pack (counted from 1); its path is its folder's and its name.
    std::vector<bool> unchecked;
};

Run* current = nullptr;
// A pack's run once the start has ended: its pictures are still handed out (each while its file
// is what the pack was made from), but what its folders held is no longer an answer.
Run* afterStart = nullptr;

bool isPictureName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && (strcasecmp(dot, ".bmp") == 0 || strcasecmp(dot, ".png") == 0 || strcasecmp(dot, ".ico") == 0);
}

// A main-panel button's looks other than its normal one (Buttons/<button>/over.png, pressed.png,
// disabled.png): the start only checks that they are there, which the walk answers, and each is
// read when the button first shows it (hvGraphics::buttonLook). Decoding them here would cost the
// start and its memory for nothing. folder is the folder the file is in, depth its depth below
// the skin's root.
bool readWhenFirstShown(const QString& folder, int depth, const char* name)
{
    if (depth != 2 || !(strcasecmp(name, "over.png") == 0 || strcasecmp(name, "pressed.png") == 0
                         || strcasecmp(name, "disabled.png") == 0))
        return false;
    const qsizetype end = folder.size() - 1;  // the folder's own '/'
    const qsizetype nameAt = folder.lastIndexOf(QLatin1Char('/'), end - 1);
    const qsizetype parentAt = nameAt > 0 ? folder.lastIndexOf(QLatin1Char('/'), nameAt - 1) : -1;
    return parentAt >= 0 && QStringView(folder).sliced(parentAt + 1, nameAt - parentAt - 1) == u"Buttons";
}

qint64 changedNs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// A name's kind as a folder's listing tells it.
char kindOf(unsigned char type) { return type == DT_DIR ? 'd' : type == DT_REG ? 'f' : '?'; }

// The CRC-32 of a file's bytes.
quint32 crcOf(const QByteArray& bytes)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// The picture files under folder (a path ending in '/'), subfolders included, when into is given;
// every folder read whole goes into folders with its names, and into changed (when given) with its
// time of change as it was before it was read. Each folder is opened by its name in the folder
// above it, not by its whole path again.
struct Listing {
    QStringList* into = nullptr;
    QHash<QString, std::vector<Entry>>* folders = nullptr;
    QHash<QString, qint64>* changed = nullptr;
    // The main-panel buttons' disabled looks as well, which a window not yet connected shows.
    bool disabledLooks = false;
};

void listFolder(int above, const QByteArray& name, const QString& folder, int depth, const Listing& listing)
{
    const int fd = ::openat(above, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (listing.changed && ::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    std::vector<Entry> names;
    std::vector<QByteArray> subfolders;
    bool whole = true;
    alignas(8) char buffer[16384];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            names.push_back({QFile::decodeName(e->d_name), kindOf(e->d_type)});
            if (e->d_type == DT_DIR) {
                if (depth < MaxDepth)
                    subfolders.emplace_back(e->d_name);
            } else if (listing.into && (e->d_type == DT_REG || e->d_type == DT_UNKNOWN) && isPictureName(e->d_name)
                       && (!readWhenFirstShown(folder, depth, e->d_name)
                           || (listing.disabledLooks && strcasecmp(e->d_name, "disabled.png") == 0))) {
                listing.into->append(folder + names.back().name);
            }
        }
    }
    for (const QByteArray& sub : subfolders)
        listFolder(fd, sub, folder + QFile::decodeName(sub) + QLatin1Char('/'), depth + 1, listing);
    ::close(fd);
    if (!whole)
        return;
    if (listing.changed)
        listing.changed->insert(folder, changedNs(st));
    listing.folders->insert(folder, std::move(names));
}

void listPictures(const QString& folder, const Listing& listing)
{
    listFolder(AT_FDCWD, QFile::encodeName(folder), folder, 0, listing);
}

void decodeAll(Run* run, const QString& folder);

void work(Run* run, QString folder)
{
    decodeAll(run, folder);
    {
        std::lock_guard lock(run->mutex);
        run->ended = true;
    }
    run->done.notify_all();
}

void decodeAll(Run* run, const QString& folder)
{
    QStringList paths;
    QHash<QString, std::vector<Entry>> folders;
    listPictures(folder, Listing{&paths, &folders, nullptr});
    {
        std::lock_guard lock(run->mutex);
        run->folders = std::move(folders);
        run->items.reserve(size_t(paths.size()));
        for (const QString& path : paths) {
            if (run->claimedEarly.contains(path))
                continue;
            run->byPath.insert(path, run->items.size());
            run->items.push_back(Item{path, Item::Pending, QImage()});
        }
        run->claimedEarly.clear();
        run->listed = true;
    }
    QByteArray bytes;
    for (size_t i = 0;; ++i) {
        QString path;
        {
            std::lock_guard lock(run->mutex);
            if (run->stop || i >= run->items.size())
                return;
            if (run->items[i].state != Item::Pending)
                continue;
            run->items[i].state = Item::Working;
            path = run->items[i].path;
        }
        // Read as the loader reads a file of the skin's folder.
        QImage image = ReadRegularFileAsNamed(path, bytes) ? DecodeSkinPictureByContent(bytes) : QImage();
        {
            std::lock_guard lock(run->mutex);
            run->items[i].image = std::move(image);
            run->items[i].state = Item::Done;
        }
        run->done.notify_all();
    }
}

namespace Format = SkinPackFormat;

// A table of count records of type T at `at` lies whole inside a pack of size bytes.
template <class T>
bool tableFits(quint64 at, quint64 count, quint64 size)
{
    return at % alignof(T) == 0 && at <= size && count <= (size - at) / sizeof(T);
}

// A path below the skin's folder as the pack holds it: no way out of the folder, no empty name.
bool isInsidePath(QStringView path, bool folder)
{
    if (path.isEmpty())
        return folder;
    if (folder != path.endsWith(QLatin1Char('/')))
        return false;
    for (const QStringView name : (folder ? path.chopped(1) : path).split(QLatin1Char('/'))) {
        if (name.isEmpty() || name == u"." || name == u"..")
            return false;
    }
    return true;
}

bool isPackedFormat(int format)
{
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32
           || format == QImage::Format_RGB32;
}

bool isSoundPicture(const Format::Picture& p, quint64 pixelBytes)
{
    constexpr qint64 LongestRow = qint64(Format::MaxSide) * 4 + qint64(Format::PixelAlignment);
    return p.width > 0 && p.height > 0 && p.width <= Format::MaxSide && p.height <= Format::MaxSide
           && isPackedFormat(p.format) && p.bytesPerLine >= qint64(p.width) * 4 && p.bytesPerLine <= LongestRow
           && p.bytesPerLine % 4 == 0 && p.at % Format::PixelAlignment == 0 && p.at <= pixelBytes
           && quint64(p.bytesPerLine) * quint64(p.height) <= pixelBytes - p.at;
}

// Whether the folder holds exactly these names, each of its kind, in any order.
bool holdsTheseNames(const QString& folder, const std::vector<Entry>& names)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<std::pair<QString, char>> onDisk;
    alignas(8) char buffer[16384];
    bool whole = false;
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                onDisk.emplace_back(QFile::decodeName(e->d_name), kindOf(e->d_type));
        }
        if (onDisk.size() > names.size())
            break;
    }
    ::close(fd);
    if (!whole || onDisk.size() != names.size())
        return false;
    std::vector<std::pair<QStringView, char>> packed;
    packed.reserve(names.size());
    for (const Entry& e : names)
        packed.emplace_back(e.name, e.kind);
    std::sort(packed.begin(), packed.end());
    std::sort(onDisk.begin(), onDisk.end());
    for (size_t i = 0; i < packed.size(); ++i) {
        if (packed[i].first != onDisk[i].first || packed[i].second != onDisk[i].second)
            return false;
    }
    return true;
}

// Reads the pack's tables into run: every folder that has not changed since, with its names. False
// when the pack is not whole and sound.
bool readPack(const Pack& pack, const QString& skinFolder, Run& run)
{
    Format::Header h;
    if (pack.size < sizeof h)
        return false;
    std::memcpy(&h, pack.data, sizeof h);
    if (h.magic != Format::Magic || h.version != Format::Version || !tableFits<Format::Folder>(h.foldersAt, h.folderCount, pack.size)
        || !tableFits<Format::Entry>(h.entriesAt, h.entryCount, pack.size)
        || !tableFits<Format::Picture>(h.picturesAt, h.pictureCount, pack.size)
        || !tableFits<char16_t>(h.textAt, h.textChars, pack.size) || h.pixelsAt % Format::PixelAlignment != 0
        || h.pixelsAt > pack.size || h.foldersAt > h.textAt + h.textChars * 2
        || Format::IndexCrc(pack.data, h) != h.indexCrc)
        return false;
    const auto* folders = reinterpret_cast<const Format::Folder*>(pack.data + h.foldersAt);
    const auto* entries = reinterpret_cast<const Format::Entry*>(pack.data + h.entriesAt);
    const auto* pictures = reinterpret_cast<const Format::Picture*>(pack.data + h.picturesAt);
    const auto* text = reinterpret_cast<const char16_t*>(pack.data + h.textAt);
    auto textAt = [&h, text](quint64 at, quint32 chars) {
        return at <= h.textChars && chars <= h.textChars - at ? QStringView(text + at, qsizetype(chars)) : QStringView();
    };
    for (quint32 i = 0; i < h.pictureCount; ++i) {
        if (!isSoundPicture(pictures[i], pack.size - h.pixelsAt))
            return false;
    }
    // Each folder's names follow the ones before it, and each text (a folder's path, then its
    // names) follows the one before it, as they are written: a folder whose names went back into
    // another's, or records sharing one long text, would let a pack make reading it take
    // records x text steps. So every name and every character of the text is read at most once.
    quint64 namesFrom = 0;
    quint64 textFrom = 0;
    for (quint32 i = 0; i < h.folderCount; ++i) {
        const Format::Folder& f = folders[i];
        if (f.pathAt < textFrom)
            return false;
        const QStringView path = textAt(f.pathAt, f.pathChars);
        if ((path.isNull() && f.pathChars != 0) || !isInsidePath(path, true) || f.firstEntry > h.entryCount
            || f.entryCount > h.entryCount - f.firstEntry || f.firstEntry < namesFrom)
            return false;
        namesFrom = f.firstEntry + f.entryCount;
        textFrom = f.pathAt + f.pathChars;
        std::vector<Entry> names;
        names.reserve(f.entryCount);
        for (quint64 j = f.firstEntry; j < f.firstEntry + f.entryCount; ++j) {
            const Format::Entry& e = entries[j];
            if (e.nameAt < textFrom)
                return false;
            const QStringView name = textAt(e.nameAt, e.nameChars);
            if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == u"." || name == u".."
                || (e.kind != 'd' && e.kind != 'f' && e.kind != '?') || e.picture > h.pictureCount)
                return false;
            textFrom = e.nameAt + e.nameChars;
            // The name is the pack's own text, kept while the run keeps the pack.
            names.push_back({QString::fromRawData(name.data(), name.size()), char(e.kind), e.picture});
        }
        // A folder that changed since (a name added, taken away or renamed) is left to the disk.
        // One whose time of change is not the pack's is read: an installed or copied skin's folders
        // all have the time they were made there, with the same names in them.
        QString folder = skinFolder;
        folder += path;
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && (changedNs(st) == f.changedNs || holdsTheseNames(folder, names)))
            run.folders.insert(folder, std::move(names));
    }
    return true;
}

// The run of skinFolder's pack, or null when it has none that can be used.
Run* openPack(const QString& skinFolder)
{
    const int fd = ::open(QFile::encodeName(PackPathOf(skinFolder)).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st;
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= qint64(sizeof(Format::Header)) && st.st_size <= Format::MaxBytes)
        mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto pack = std::make_shared<Pack>();
    pack->data = static_cast<const uchar*>(mapped);
    pack->size = size_t(st.st_size);
    auto run = std::make_unique<Run>();
    run->pack = pack;
    if (!readPack(*pack, skinFolder, *run))
        return nullptr;
    run->unchecked.assign(reinterpret_cast<const Format::Header*>(pack->data)->pictureCount + size_t(1), false);
    run->listed = true;
    run->ended = true;
    return run.release();
}

// Whether the file at path is still the one picture (counted from 1) of the run's pack was made from.
bool stillAsPacked(const Run& run, const QString& path, quint32 picture)
{
    const Format::Header* h = reinterpret_cast<const Format::Header*>(run.pack->data);
    const Format::Picture& p = reinterpret_cast<const Format::Picture*>(run.pack->data + h->picturesAt)[picture - 1];
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != p.fileSize)
        return false;
    if (changedNs(st) == p.changedNs)
        return true;
    // A copy (an installed skin) has its own times: its bytes say whether it is the same file.
    QByteArray bytes;
    return ReadRegularFileAsNamed(path, bytes) && bytes.size() == p.fileSize && crcOf(bytes) == p.fileCrc;
}

// The entry of the file at path in a folder the run holds, or null.
const Entry* entryOf(const Run& run, const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == path.size() - 1)
        return nullptr;
    const auto folder = run.folders.constFind(path.left(slash + 1));
    if (folder == run.folders.cend())
        return nullptr;
    const QStringView name = QStringView(path).sliced(slash + 1);
    for (const Entry& e : *folder) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

void releasePack(void* pack) { delete static_cast<std::shared_ptr<const Pack>*>(pack); }

}  // namespace

void Start(const QString& skinFolder)
{
    Finish();
    delete afterStart;
    afterStart = nullptr;
    // Pictures decoded when the program was built beat decoding them, on any number of processors.
    if ((current = openPack(skinFolder)))
        return;
    // On a single processor the worker only takes turns with the start it was to run beside: the
    // loader reads the pictures itself, and none it would not read are decoded.
    if (ProcessorCount() < 2)
        return;
    static bool endsWithTheApplication = false;
    if (!endsWithTheApplication && QCoreApplication::instance()) {
        // The worker decodes through the toolkit's image readers: it is done before they go.
        qAddPostRoutine(Finish);
        endsWithTheApplication = true;
    }
    current = new Run;
    current->worker = std::make_unique<WorkerThread>();
    current->worker->Offer([run = current, skinFolder] { work(run, skinFolder); });
}

bool Take(const QString& path, QImage& image)
{
    if (!current && !afterStart)
        return false;
    Run& run = current ? *current : *afterStart;
    if (run.pack) {
        const Entry* e = entryOf(run, path);
        if (!e || e->kind != 'f' || e->picture == 0)
            return false;
        // While the start runs, at once (its file is asked later, hundreds of files in one go
        // after the first window); after it, only while the file is still what the pack was made from.
        if (&run == current)
            run.unchecked[e->picture] = true;
        else if (!stillAsPacked(run, path, e->picture))
            return false;
        const Format::Header* h = reinterpret_cast<const Format::Header*>(run.pack->data);
        const Format::Picture& p = reinterpret_cast<const Format::Picture*>(run.pack->data + h->picturesAt)[e->picture - 1];
        image = QImage(run.pack->data + h->pixelsAt + p.at, p.width, p.height, qsizetype(p.bytesPerLine),
                       QImage::Format(p.format), releasePack, new std::shared_ptr<const Pack>(run.pack));
        return true;
    }
    std::unique_lock lock(run.mutex);
    if (!run.listed) {
        run.claimedEarly.insert(path);
        return false;
    }
    const auto at = run.byPath.constFind(path);
    if (at == run.byPath.cend())
        return false;
    const size_t i = *at;
    if (run.items[i].state == Item::Pending) {
        run.items[i].state = Item::Claimed;
        return false;
    }
    run.done.wait(lock, [&run, i] { return run.items[i].state != Item::Working; });
    if (run.items[i].state != Item::Done || run.items[i].image.isNull())
        return false;
    image = std::move(run.items[i].image);
    run.items[i].image = QImage();
    return true;
}

bool HandedOutStillMatch()
{
    Run* run = current ? current : afterStart;
    if (!run || run->unchecked.empty())
        return true;
    bool match = true;
    for (auto folder = run->folders.cbegin(); folder != run->folders.cend(); ++folder) {
        for (const Entry& e : folder.value()) {
            if (e.picture != 0 && run->unchecked[e.picture])
                match = stillAsPacked(*run, folder.key() + e.name, e.picture) && match;
        }
    }
    run->unchecked.assign(run->unchecked.size(), false);
    return match;
}

Seen Lookup(const QString& path)
{
    if (!current)
        return Seen::Unknown;
    const bool asFolder = path.endsWith(QLatin1Char('/'));
    const qsizetype end = asFolder ? path.size() - 1 : path.size();
    std::lock_guard lock(current->mutex);
    if (!current->listed)
        return Seen::Unknown;
    // From the deepest folder on the way that the walk read: the name after it decides.
    for (qsizetype cut = path.lastIndexOf(QLatin1Char('/'), end - 1); cut >= 0;
         cut = cut == 0 ? -1 : path.lastIndexOf(QLatin1Char('/'), cut - 1)) {
        const auto folder = current->folders.constFind(path.left(cut + 1));
        if (folder == current->folders.cend())
            continue;
        const qsizetype next = path.indexOf(QLatin1Char('/'), cut + 1);
        const bool last = next < 0 || next >= end;
        const QStringView name = QStringView(path).sliced(cut + 1, (last ? end : next) - cut - 1);
        if (name.isEmpty() || name == u"." || name == u"..")
            return Seen::Unknown;
        bool otherCase = false;
        for (const Entry& e : *folder) {
            if (e.name == name) {
                // A folder on the way that the walk did not read whole is left to the disk.
                if (!last)
                    return Seen::Unknown;
                return e.kind == 'd' ? Seen::Folder : e.kind == 'f' ? Seen::File : Seen::Unknown;
            }
            if (!otherCase && e.name.compare(name, Qt::CaseInsensitive) == 0)
                otherCase = true;
        }
        return otherCase ? Seen::Unknown : Seen::Missing;
    }
    return Seen::Unknown;
}

bool WaitForWorker(int timeoutMs)
{
    if (!current)
        return true;
    std::unique_lock lock(current->mutex);
    return current->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return current->ended; });
}

void Finish()
{
    if (!current)
        return;
    {
        std::lock_guard lock(current->mutex);
        current->stop = true;
    }
    const bool worked = current->worker != nullptr;
    if (worked)
        current->worker->Stop();
    if (current->pack) {
        // The buttons' looks shown later come from the pack too.
        delete afterStart;
        afterStart = current;
    } else {
        delete current;
    }
    current = nullptr;
    // The worker's scratch memory (file bytes, the readers' buffers, pictures no one took) went
    // back to a heap of its own, which keeps its pages; they are handed back to the system. A start
    // from a pack had no worker and nothing to hand back.
    if (worked)
        malloc_trim(0);
}

QString PackPathOf(const QString& skinFolder)
{
    QString path = skinFolder;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QStringLiteral(".pictures");
}

bool WritePack(const QString& skinFolder, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QStringList paths;
    QHash<QString, std::vector<Entry>> listed;
    QHash<QString, qint64> changed;
    listPictures(skinFolder, Listing{&paths, &listed, &changed, true});
    if (!listed.contains(skinFolder))
        return fail(QStringLiteral("cannot read the folder %1").arg(skinFolder));
    paths.sort();
    // The pictures, each with its file's size and time of change as they were before it was read:
    // a file changed meanwhile does not match what the pack holds.
    std::vector<Format::Picture> pictures;
    QHash<QString, quint32> pictureOf;
    QByteArray pixels;
    QByteArray bytes;
    for (const QString& path : paths) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !ReadRegularFileAsNamed(path, bytes))
            continue;
        const QImage image = DecodeSkinPictureByContent(bytes);
        if (image.isNull() || !isPackedFormat(image.format()) || image.width() > Format::MaxSide || image.height() > Format::MaxSide)
            continue;
        constexpr quint64 Align = Format::PixelAlignment;
        pixels.resize(qsizetype((quint64(pixels.size()) + Align - 1) / Align * Align), '\0');
        pictures.push_back(Format::Picture{qint64(st.st_size), changedNs(st), image.width(), image.height(),
                                       qint64(image.bytesPerLine()), qint32(image.format()), crcOf(bytes),
                                       quint64(pixels.size())});
        pixels.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        pictureOf.insert(path, quint32(pictures.size()));
    }
    // The folders in the order of their names, so that the same skin makes the same pack.
    QStringList names = listed.keys();
    names.sort();
    std::vector<Format::Folder> folders;
    std::vector<Format::Entry> entries;
    QString text;
    auto addText = [&text](const QString& s) {
        const quint64 at = quint64(text.size());
        text += s;
        return at;
    };
    for (const QString& folder : names) {
        const std::vector<Entry>& inside = listed[folder];
        const QString path = folder.mid(skinFolder.size());
        folders.push_back(Format::Folder{addText(path), quint32(path.size()), quint32(inside.size()), quint64(entries.size()),
                                     changed.value(folder)});
        for (const Entry& e : inside) {
            Format::Entry r{};
            r.nameAt = addText(e.name);
            r.nameChars = quint32(e.name.size());
            r.picture = pictureOf.value(folder + e.name);
            r.kind = qint8(e.kind);
            entries.push_back(r);
        }
    }
    Format::Header h{};
    h.magic = Format::Magic;
    h.version = Format::Version;
    h.folderCount = quint32(folders.size());
    h.entryCount = quint32(entries.size());
    h.pictureCount = quint32(pictures.size());
    h.foldersAt = sizeof h;
    h.entriesAt = h.foldersAt + folders.size() * sizeof(Format::Folder);
    h.picturesAt = h.entriesAt + entries.size() * sizeof(Format::Entry);
    h.textAt = h.picturesAt + pictures.size() * sizeof(Format::Picture);
    h.textChars = quint64(text.size());
    h.pixelsAt = (h.textAt + h.textChars * 2 + Format::PixelAlignment - 1) / Format::PixelAlignment * Format::PixelAlignment;
    QByteArray out;
    out.reserve(qsizetype(h.pixelsAt) + pixels.size());
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    out.append(reinterpret_cast<const char*>(folders.data()), qsizetype(folders.size() * sizeof(Format::Folder)));
    out.append(reinterpret_cast<const char*>(entries.data()), qsizetype(entries.size() * sizeof(Format::Entry)));
    out.append(reinterpret_cast<const char*>(pictures.data()), qsizetype(pictures.size() * sizeof(Format::Picture)));
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    h.indexCrc = Format::IndexCrc(reinterpret_cast<const uchar*>(out.constData()), h);
    std::memcpy(out.data(), &h, sizeof h);
    out.resize(qsizetype(h.pixelsAt), '\0');
    out.append(pixels);
    QString written;
    if (!hvReplaceFile(PackPathOf(skinFolder), out, {}, &written))
        return fail(written);
    return true;
}

}  // namespace SkinPrefetch
