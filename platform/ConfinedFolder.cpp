/*
 * Opens, inspects, creates, renames and removes entries below one folder held by descriptor,
 * without letting a name lead outside it. OpenFile is the centre: it tries openat2 and falls back
 * to walkOpen, which descends part by part with a Trail. Stat, OpenLevel, RemoveFile and
 * RenameFile reach their target or its holding folder through OpenFile, while MakeFolders steps
 * its own Trail, because it must create each level before entering it. Whether the kernel offers
 * openat2 is remembered once for the whole process.
 */
#include "platform/ConfinedFolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <atomic>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

testseams::BeneathResolutionSeam& beneathSeam()
{
    static testseams::BeneathResolutionSeam seam;
    return seam;
}

// Cleared once the kernel has said it has no openat2 (before 5.6).
std::atomic<bool> kernelResolves{true};

bool useKernel()
{
    // A seam that answers true does not bring openat2 back once the kernel was found to lack it.
    const auto& seam = beneathSeam();
    if (seam && !seam())
        return false;
    return kernelResolves.load(std::memory_order_relaxed);
}

// Descriptors opened on the way down, closed however the walk ends.
class Trail {
public:
    // The root is borrowed and stays open; only descriptors opened by Step are closed here.
    explicit Trail(int root) : root(root) {}
    ~Trail()
    {
        for (int fd : held)
            ::close(fd);
    }
    Trail(const Trail&) = delete;
    Trail& operator=(const Trail&) = delete;
    int Current() const { return held.empty() ? root : held.back(); }
    // One part of a name: "." stays, ".." goes back up (never above the root), anything else must
    // be a folder that is not a link. False with errno when the step is refused.
    bool Step(const QByteArray& part)
    {
        if (part.isEmpty() || part == ".")
            return true;
        if (part == "..") {
            // Nothing held means the walk stands at the root, so going up is refused with the
            // error openat2 gives for the same name.
            if (held.empty()) {
                errno = EXDEV;
                return false;
            }
            ::close(held.back());
            // Going up returns to the descriptor opened earlier instead of looking up ".." on
            // disk, so a folder moved elsewhere during the walk cannot lead to a foreign parent.
            held.pop_back();
            return true;
        }
        // O_PATH is enough to look up names below and asks for no read permission on the folder.
        const int fd = ::openat(Current(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        held.push_back(fd);
        return true;
    }

private:
    const int root;
    std::vector<int> held;
};

int retryingOpenat2(int root, const QByteArray& name, int flags, mode_t mode)
{
    open_how how{};
    how.flags = quint64(flags);
    // The kernel refuses a mode where nothing is created (O_TMPFILE holds O_DIRECTORY's bit).
    how.mode = ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? mode : 0;
    // A link as the last part is refused too, except when the flags hold both O_PATH and
    // O_NOFOLLOW: then the descriptor stands for the link itself, which Stat relies on.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = ::syscall(SYS_openat2, root, name.constData(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        // EAGAIN: a rename elsewhere in the folder raced the lookup; the kernel asks to look again.
        if ((errno != EAGAIN && errno != EINTR) || attempt >= 16)
            return -1;
    }
}

// The walk kernels without openat2 get: every folder on the way opened without following a link,
// the last part opened from the folder that holds it, likewise.
int walkOpen(int root, const QByteArray& name, int flags, mode_t mode)
{
    // "a/b/c" steps into a and b, then opens c from b. "a/b/" has an empty last part and opens b
    // itself as ".".
    QList<QByteArray> parts = name.split('/');
    QByteArray last = parts.takeLast();
    Trail trail(root);
    for (const QByteArray& part : parts)
        if (!trail.Step(part))
            return -1;
    if (last == "..") {
        // A closing ".." is taken by the Trail as well, so "a/.." ends at the root and ".." alone
        // is refused; openat never sees it.
        if (!trail.Step(last))
            return -1;
        last = ".";
    } else if (last.isEmpty()) {
        last = ".";
    }
    return ::openat(trail.Current(), last.constData(), flags, mode);
}

}  // namespace

ConfinedFolder::~ConfinedFolder() { Close(); }

bool ConfinedFolder::Open(const QString& folder)
{
    // Closing first means that a failed open leaves the object closed with an empty path, not on
    // the earlier folder.
    Close();
    if (folder.isEmpty())
        return false;
    descriptor = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    path = folder;
    return true;
}

bool ConfinedFolder::OpenLevel(const QString& folder, const QString& level)
{
    // A level refused here leaves the folder held before untouched, as nothing has been closed
    // yet.
    if (level.isEmpty() || level.contains(QLatin1Char('/')) || level == QLatin1String("..")
        || level == QLatin1String("."))
        return false;
    if (!Open(folder))
        return false;
    // The upper folder is held only for this lookup, which keeps the level from being a link; then
    // the level's descriptor takes its place. "/srv/in" with level "x" gives the path
    // "/srv/in/x/".
    const int fd = OpenFile(level, O_PATH | O_DIRECTORY);
    const int err = errno;
    Close();
    if (fd < 0) {
        errno = err;
        return false;
    }
    descriptor = fd;
    path = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    path += level + QLatin1Char('/');
    return true;
}

void ConfinedFolder::Close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    path.clear();
}

int ConfinedFolder::OpenFile(const QString& name, int flags, mode_t mode) const
{
    if (descriptor < 0) {
        errno = EBADF;
        return -1;
    }
    const QByteArray native = QFile::encodeName(name);
    if (native.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // Checked here because the walk would skip the empty part before the "/" and open the rest
    // below the folder.
    if (native.startsWith('/')) {
        errno = EXDEV;
        return -1;
    }
    flags |= O_NOFOLLOW | O_CLOEXEC;
    if (useKernel()) {
        const int fd = retryingOpenat2(descriptor, native, flags, mode);
        // Only ENOSYS leads on to the walk. Any other error is the kernel's answer about this name
        // and must stand.
        if (fd >= 0 || errno != ENOSYS)
            return fd;
        kernelResolves.store(false, std::memory_order_relaxed);
    }
    return walkOpen(descriptor, native, flags, mode);
}

bool ConfinedFolder::Stat(const QString& name, struct stat& status) const
{
    // O_PATH reaches the entry without opening its content, so an unreadable file can be described
    // and a FIFO does not block.
    const int fd = OpenFile(name, O_PATH);
    if (fd < 0)
        return false;
    const bool ok = ::fstat(fd, &status) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool ConfinedFolder::MakeFolders(const QString& name) const
{
    if (descriptor < 0) {
        errno = EBADF;
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    if (native.startsWith('/')) {
        errno = EXDEV;
        return false;
    }
    Trail trail(descriptor);
    // "a/b" makes a, steps into it, makes b there and steps into that. Folders made before a
    // failure stay.
    for (const QByteArray& part : native.split('/')) {
        // A folder to be made is named plainly: no way up.
        if (part == "..") {
            errno = EXDEV;
            return false;
        }
        // EEXIST is no proof of a folder, as a file or a link may hold the name; the Step that
        // follows refuses those.
        if (!part.isEmpty() && part != "." && ::mkdirat(trail.Current(), part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (!trail.Step(part))
            return false;
    }
    return true;
}

bool ConfinedFolder::RemoveFile(const QString& name) const
{
    // For "a/b/f" the holder is "a/b/" and the last part "f"; a name without "/" is removed from
    // the held folder directly.
    const int cut = int(name.lastIndexOf(QLatin1Char('/')));
    const QByteArray last = QFile::encodeName(name.mid(cut + 1));
    if (last.isEmpty() || last == "." || last == "..") {
        errno = EISDIR;
        return false;
    }
    int holder = descriptor;
    if (cut >= 0) {
        holder = OpenFile(name.left(cut + 1), O_PATH | O_DIRECTORY);
        if (holder < 0)
            return false;
    } else if (descriptor < 0) {
        errno = EBADF;
        return false;
    }
    // Without AT_REMOVEDIR unlinkat refuses a folder, and a link is removed itself.
    const bool ok = ::unlinkat(holder, last.constData(), 0) == 0;
    const int err = errno;
    // Only a holder opened here is closed; the object's own descriptor must survive. The errno of
    // unlinkat is put back because close may change it.
    if (holder != descriptor)
        ::close(holder);
    errno = err;
    return ok;
}

bool ConfinedFolder::RenameFile(const QString& from, const QString& to) const
{
    const int cut = int(from.lastIndexOf(QLatin1Char('/')));
    // The folder parts are compared as text, so "a/f" and "./a/g" count as different folders even
    // though both lead to a.
    if (int(to.lastIndexOf(QLatin1Char('/'))) != cut || from.left(cut + 1) != to.left(cut + 1)) {
        errno = EXDEV;
        return false;
    }
    const QByteArray oldLast = QFile::encodeName(from.mid(cut + 1));
    const QByteArray newLast = QFile::encodeName(to.mid(cut + 1));
    for (const QByteArray& last : {oldLast, newLast}) {
        if (last.isEmpty() || last == "." || last == "..") {
            errno = EISDIR;
            return false;
        }
    }
    int holder = descriptor;
    if (cut >= 0) {
        holder = OpenFile(from.left(cut + 1), O_PATH | O_DIRECTORY);
        if (holder < 0)
            return false;
    } else if (descriptor < 0) {
        errno = EBADF;
        return false;
    }
    // Both names are resolved from one descriptor, so the two ends stay in the same folder even if
    // its path changes meanwhile.
    const bool ok = ::renameat(holder, oldLast.constData(), holder, newLast.constData()) == 0;
    const int err = errno;
    if (holder != descriptor)
        ::close(holder);
    errno = err;
    return ok;
}

namespace testseams {

void SetBeneathResolutionSeam(BeneathResolutionSeam seam) { beneathSeam() = std::move(seam); }

}  // namespace testseams
