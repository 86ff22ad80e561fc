#include "client/shell/SkinPrefetch.h"
#include "client/shell/SkinFiles.h"
#include "platform/ProcessorInfo.h"
#include "platform/WorkerThread.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <malloc.h>
#include <strings.h>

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
};

struct Run {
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
};

Run* current = nullptr;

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

// The picture files under folder (a path ending in '/'), subfolders included; every folder read
// whole goes into folders with its names.
void listPictures(const QString& folder, int depth, QStringList& into, QHash<QString, std::vector<Entry>>& folders)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    std::vector<Entry> names;
    bool whole = true;
    while (true) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            whole = errno == 0;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(e->d_name);
        const QString path = folder + name;
        names.push_back({name, e->d_type == DT_DIR ? 'd' : e->d_type == DT_REG ? 'f' : '?'});
        if (e->d_type == DT_DIR) {
            if (depth < MaxDepth)
                listPictures(path + QLatin1Char('/'), depth + 1, into, folders);
        } else if ((e->d_type == DT_REG || e->d_type == DT_UNKNOWN) && isPictureName(e->d_name)
                   && !readWhenFirstShown(folder, depth, e->d_name)) {
            into.append(path);
        }
    }
    ::closedir(dir);
    if (whole)
        folders.insert(folder, std::move(names));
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
    listPictures(folder, 0, paths, folders);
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

}  // namespace

void Start(const QString& skinFolder)
{
    Finish();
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
    if (!current)
        return false;
    Run& run = *current;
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
    current->worker->Stop();
    delete current;
    current = nullptr;
    // The worker's scratch memory (file bytes, the readers' buffers, pictures no one took) went
    // back to a heap of its own, which keeps its pages; they are handed back to the system.
    malloc_trim(0);
}

}  // namespace SkinPrefetch
