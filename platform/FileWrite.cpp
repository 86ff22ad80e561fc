#include "platform/FileWrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool hvWriteAll(int fileDescriptor, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fileDescriptor, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

namespace {

bool replaceNow(const QString& path, const QByteArray& bytes, const hvReplaceFileOptions& options, QString* errorString)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(options.directWriteFallback);
    // commit() writes what is still buffered without looking at the result and renames the
    // cut-off file over the old one, so every byte is flushed and checked before it.
    const bool ok = file.open(QIODevice::WriteOnly)
                    && (!options.setPermissions || file.setPermissions(options.permissions))
                    && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!ok) {
        if (errorString)
            *errorString = file.errorString();
        file.cancelWriting();
    }
    return ok;
}

struct HeldFile {
    QString key;   // the absolute, cleaned path: two spellings of one file are one entry
    QString path;  // as the first caller wrote it
    QByteArray bytes;
    hvReplaceFileOptions options;
};

// Writes a held file. Its writer was told of success long ago, so a failure is said here: the old
// file stays whole, and the reason must not go unseen.
bool writeHeld(const HeldFile& f)
{
    QString error;
    if (replaceNow(f.path, f.bytes, f.options, &error))
        return true;
    std::fprintf(stderr, "could not write %s: %s\n", qPrintable(QDir::toNativeSeparators(f.path)), qPrintable(error));
    return false;
}

struct Holding {
    std::mutex lock;
    bool on = false;
    std::thread::id thread;
    std::vector<HeldFile> files;

    // Ends the hold and writes what it held.
    bool release()
    {
        std::vector<HeldFile> held;
        {
            std::lock_guard guard(lock);
            on = false;
            held.swap(files);
        }
        bool ok = true;
        for (const HeldFile& f : held)
            ok = writeHeld(f) && ok;
        return ok;
    }

    // What is still held when the process ends is written then: a hold never loses a save.
    ~Holding() { release(); }
};

Holding& holding()
{
    static Holding h;
    return h;
}

QString keyOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

bool hvReplaceFile(const QString& path, const QByteArray& bytes, const hvReplaceFileOptions& options,
                   QString* errorString)
{
    Holding& h = holding();
    {
        std::lock_guard guard(h.lock);
        if (options.writeAtOnce) {
            // These bytes are newer than any held ones, which the release must not put back.
            if (!h.files.empty() && !path.isEmpty()) {
                const QString key = keyOf(path);
                h.files.erase(std::remove_if(h.files.begin(), h.files.end(),
                                             [&key](const HeldFile& f) { return f.key == key; }),
                              h.files.end());
            }
        } else if (h.on && std::this_thread::get_id() == h.thread && !path.isEmpty()) {
            const QString key = keyOf(path);
            for (HeldFile& f : h.files) {
                if (f.key == key) {
                    f.bytes = bytes;
                    f.options = options;
                    return true;
                }
            }
            h.files.push_back(HeldFile{key, path, bytes, options});
            return true;
        }
    }
    return replaceNow(path, bytes, options, errorString);
}

void hvHoldReplacements()
{
    Holding& h = holding();
    std::lock_guard guard(h.lock);
    h.on = true;
    h.thread = std::this_thread::get_id();
}

bool hvReleaseReplacements() { return holding().release(); }

bool hvReleaseReplacement(const QString& path)
{
    Holding& h = holding();
    HeldFile file;
    {
        std::lock_guard guard(h.lock);
        if (h.files.empty())
            return true;
        const QString key = keyOf(path);
        auto it = std::find_if(h.files.begin(), h.files.end(), [&key](const HeldFile& f) { return f.key == key; });
        if (it == h.files.end())
            return true;
        file = std::move(*it);
        h.files.erase(it);
    }
    return writeHeld(file);
}

bool hvHeldReplacement(const QString& path, QByteArray* bytes)
{
    Holding& h = holding();
    std::lock_guard guard(h.lock);
    if (h.files.empty())
        return false;
    const QString key = keyOf(path);
    for (const HeldFile& f : h.files) {
        if (f.key == key) {
            if (bytes)
                *bytes = f.bytes;
            return true;
        }
    }
    return false;
}

bool hvSyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}
