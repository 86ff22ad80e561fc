#include "historyviewer/LogFiles.h"

#include "client/chat/files/HistoryLogRecord.h"

#include <QFile>
#include <string>
#include <vector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LogFiles {

static quint32 U24(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16;
}

static double TimeAt(const QByteArray& b, qint64 at)
{
    double t;
    std::memcpy(&t, b.constData() + at, 8);   // little-endian hosts only, as the writer
    return t;
}

qint64 FindNextRecordStart(const QByteArray& bytes, qint64 p, double now)
{
    const qint64 size = bytes.size();
    for (qint64 i = p + 1; i + 12 <= size; ++i) {
        if (quint8(bytes[i]) != kLogLeadByte)
            continue;
        const quint32 l = U24(bytes, i + 1);
        if (l < 9 || l > 999999)
            continue;
        const double t = TimeAt(bytes, i + 4);
        if (!(now - t >= 0 && now - t < 73000))
            continue;
        return i;
    }
    return size;
}

QByteArray RepairLogBytes(const QByteArray& input, double now)
{
    QByteArray bytes = input;
    qint64 a = 0;   // the position checked
    qint64 b = 0;   // the start of the record before it
    // Every step either advances a by a whole record or removes at least one byte, so the pass
    // ends; it never starts over.
    while (a < bytes.size()) {
        if (quint8(bytes[a]) != kLogLeadByte) {
            const qint64 next = FindNextRecordStart(bytes, a, now);
            bytes.remove(b, next - b);
            a = b;
            if (a >= bytes.size())
                break;
        }
        if (a + 4 > bytes.size()) {
            // A torn record head at the end: cut at the last good record.
            bytes.truncate(a);
            break;
        }
        const quint32 l = U24(bytes, a + 1);
        if (l < 9 || a + 4 + qint64(l) > bytes.size()) {
            // A length that disagrees with the file: the record is cut, never guessed at.
            const qint64 next = FindNextRecordStart(bytes, a, now);
            bytes.remove(a, next - a);
            continue;
        }
        b = a;
        a += 4 + l;
    }
    return bytes;
}

bool RewriteLockedFile(const QString& path, const std::function<bool(QByteArray&)>& edit)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    bool ok = true;
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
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
    if (!edit(bytes)) {
        ::close(fd);
        return true;
    }
    if (bytes.isEmpty()) {
        ok = ::unlink(native.constData()) == 0;
        ::close(fd);
        return ok;
    }
    // In place, so that an append waiting on the lock writes behind the new contents.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    if (ok && ::ftruncate(fd, bytes.size()) != 0)
        ok = false;
    ::close(fd);
    return ok;
}

bool RepairLogFile(const QString& path, double now)
{
    return RewriteLockedFile(path, [now](QByteArray& bytes) {
        const QByteArray repaired = RepairLogBytes(bytes, now);
        if (repaired == bytes)
            return false;
        bytes = repaired;
        return true;
    });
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
            if (end - p < 13) {
                stop = atEnd;
                break;
            }
            if (quint8(*p) != kLogLeadByte) {
                stop = true;   // damage: the scan ends where the view's reading would
                break;
            }
            const quint32 length = quint32(quint8(p[1])) | quint32(quint8(p[2])) << 8 | quint32(quint8(p[3])) << 16;
            if (length < 9) {
                stop = true;
                break;
            }
            if (end - p < 4 + qint64(length)) {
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
