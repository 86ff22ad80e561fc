#include "historyviewer/LogFiles.h"

#include "client/chat/files/HistoryLogRecord.h"
#include "platform/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LogFiles {

QByteArray RepairLogBytes(const QByteArray& input, double now)
{
    const char* const data = input.constData();
    const qint64 size = input.size();
    QByteArray out;
    out.reserve(size);
    sLogRecord record;
    qint64 p = 0;
    // One forward pass: whole records are copied, and at a place where none decodes the pass
    // moves on to the next one that does; the bytes in between are all that is lost.
    while (p < size) {
        qint64 used = 0;
        if (DecodeWholeLogRecord(data + p, size - p, record, used) == LogDecode::Record) {
            const qint64 next = p + used;
            const bool known = IsKnownLogKind(record.kind);
            // A stray head can pass for a record. Followed by damage, its length may have run
            // into the next real record: when a plausible record begins inside it, that one wins.
            // A record the reader can read past (the end or another whole record follows it) is
            // kept, unless it is of a kind this program does not know (whose body anything fits)
            // and a plausible record lies wholly inside it. In the output every record can be
            // read past, and that test looks at the record's own bytes only: the output repairs
            // to itself.
            const bool readPast = next == size
                || DecodeWholeLogRecord(data + next, size - next, record, used) == LogDecode::Record;
            const bool keep = readPast ? known || FindNextLogRecord(data, next, p + 1, now) >= next
                                       : FindNextLogRecord(data, size, p + 1, now) >= next;
            if (keep) {
                out.append(data + p, next - p);
                p = next;
                continue;
            }
        }
        p = FindNextLogRecord(data, size, p + 1, now);
    }
    return out;
}

QString DamagedCopyPath(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

namespace {

// Writes `bytes` to a new hidden file in the folder of `path` with the given mode and renames it
// over `path`: whoever looks at `path` sees the old file or the new one whole, never a part.
bool ReplaceFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    const QString file = slash >= 0 ? path.mid(slash + 1) : path;
    // A leading dot and a random tail keep the file out of every "*.hvlog" listing.
    QByteArray temp = QFile::encodeName(folder + QLatin1Char('.') + file + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode & 07777) == 0 && hvWriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

bool RewriteLockedFile(const QString& path, const std::function<bool(QByteArray&)>& edit)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    struct stat st {};
    // The lock belongs to the file, not to its name: after taking it, make sure the name still
    // leads to that file, since another rewrite may have replaced it meanwhile.
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == 100)
            return false;
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                return false;
            }
        }
        struct stat named {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        const bool namedOk = ::stat(native.constData(), &named) == 0;
        if (!namedOk || named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
            // Removed meanwhile (nothing left to rewrite) or replaced (try the new file).
            ::close(fd);
            fd = -1;
            if (!namedOk)
                return false;
        }
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    bool ok = true;
    if (edit(bytes))
        ok = bytes.isEmpty() ? ::unlink(native.constData()) == 0 : ReplaceFile(path, bytes, st.st_mode);
    // Closing lets go of the lock; a waiting appender then finds the new file under the name.
    ::close(fd);
    return ok;
}

bool RepairLogFile(const QString& path, double now)
{
    bool copyFailed = false;
    const bool ok = RewriteLockedFile(path, [&](QByteArray& bytes) {
        const QByteArray repaired = RepairLogBytes(bytes, now);
        if (repaired == bytes)
            return false;
        // The original stays beside the log: what the repair drops is kept there. The first
        // copy is the one to keep; a later repair leaves it alone.
        const QString copy = DamagedCopyPath(path);
        if (!QFileInfo(copy).isFile()) {
            const int fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            bool written = fd >= 0 && hvWriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
            if (fd >= 0 && ::close(fd) != 0)
                written = false;
            if (!written) {
                if (fd >= 0)
                    ::unlink(QFile::encodeName(copy).constData());
                copyFailed = true;
                return false;
            }
        }
        bytes = repaired;
        return true;
    });
    return ok && !copyFailed;
}

qint64 CountRecordsWithText(const QString& path, const QString& word, bool matchCase)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    if (word.isEmpty())
        return 0;
    // Texts are stored as UTF-16LE: the word's bytes in that form find every candidate record,
    // which is then checked on its decoded text. Without case every record is a candidate.
    const std::string needle(reinterpret_cast<const char*>(word.utf16()), size_t(word.size()) * 2);
    // Read in pieces into one buffer, as grep does; a record cut by a piece's end is carried to
    // the front of the buffer and completed by the next read, so records are never split.
    constexpr qint64 kPiece = 4 << 20;
    std::vector<char> buffer(size_t(kPiece) * 2);
    qint64 held = 0;
    bool atEnd = false;
    qint64 count = 0;
    sLogRecord record;
    while (true) {
        if (!atEnd) {
            if (qint64(buffer.size()) - held < kPiece)
                buffer.resize(size_t(held + kPiece));
            const qint64 got = file.read(buffer.data() + held, qint64(buffer.size()) - held);
            if (got < 0)
                return -1;
            atEnd = got == 0;
            held += got;
        }
        const char* const begin = buffer.data();
        const char* const end = begin + held;
        const char* p = begin;
        auto nextHit = [&](const char* from) -> const char* {
            if (!matchCase)
                return from;
            const void* h = ::memmem(from, size_t(end - from), needle.data(), needle.size());
            return h ? static_cast<const char*>(h) : end;
        };
        const char* hit = nextHit(p);
        bool stop = false;
        while (p < end) {
            sLogRecordHead head;
            const LogHead h = ReadLogRecordHead(p, end - p, head);
            if (h == LogHead::NeedMore) {
                stop = atEnd;
                break;
            }
            if (h == LogHead::Damaged) {
                stop = true;   // damage: the scan ends where the view's reading would
                break;
            }
            const qint64 length = head.length;
            if (end - p < head.Size()) {
                stop = atEnd;   // a torn last record, or one the next read completes
                break;
            }
            const char* recordEnd = p + 4 + length;
            if (hit < recordEnd) {
                qint64 used = 0;
                if (DecodeLogRecord(p, recordEnd - p, record, used) == LogDecode::Record
                    && record.text.contains(word, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive))
                    ++count;
                hit = nextHit(recordEnd);
            }
            p = recordEnd;
        }
        if (stop || (atEnd && p >= end))
            break;
        // Keep the unfinished record for the next read.
        held = end - p;
        std::memmove(buffer.data(), p, size_t(held));
        if (atEnd)
            break;
    }
    return count;
}
}
