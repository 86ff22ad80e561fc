/*
 * Reads log records one after another through a sliding buffer over a file descriptor. Next hands
 * the bytes from m_begin on to DecodeLogRecord; when the buffer ends inside a record, Fill moves
 * the unused bytes to the front, reads more behind them, and the decode starts again from the
 * head. When the head is damaged, Next uses PlausibleStart to pick a place to go on. Fill changes
 * m_begin and m_fileOffset together, so their sum stays the file position of the first unused
 * byte.
 */
#include "client/chat/files/HistoryLogReader.h"

#include "client/chat/files/VclTime.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qint64 kWindow = 1 << 20;
constexpr quint32 kMaxRepairLength = 999999;
constexpr double kRepairAgeDays = 73000;
}

hvLogFileReader::~hvLogFileReader() { Close(); }

bool hvLogFileReader::Open(const QString& path)
{
    Close();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_buffer.resize(kWindow);
    m_buffer.resize(0);
    m_begin = 0;
    m_fileOffset = 0;
    m_recordOffset = 0;
    m_damaged = 0;
    m_eof = false;
    return true;
}

// The damage count and the last record offset stay readable after this, until the next successful
// Open resets them.
void hvLogFileReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer = QByteArray();
}

bool hvLogFileReader::Fill()
{
    if (m_eof || m_fd < 0)
        return false;
    // Drop what was used, keep the unfinished record at the front.
    if (m_begin > 0) {
        const qint64 rest = m_buffer.size() - m_begin;
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(rest));
        m_buffer.resize(rest);
        m_fileOffset += m_begin;
        m_begin = 0;
    }
    const qint64 held = m_buffer.size();
    // The buffer grows to one window or to twice what is held, whichever is more: with 400,000
    // bytes held this asks for 648,576, with 3,000,000 for another 3,000,000. The request is
    // always above zero, so a read result of 0 means end of file and not a full buffer.
    const qint64 want = qMax<qint64>(kWindow, held * 2) - held;
    m_buffer.resize(held + want);
    qint64 got;
    do {
        got = ::read(m_fd, m_buffer.data() + held, size_t(want));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        m_buffer.resize(held);
        m_eof = true;
        return false;
    }
    m_buffer.resize(held + got);
    return true;
}

bool hvLogFileReader::PlausibleStart(qint64 at) const
{
    const uchar* p = reinterpret_cast<const uchar*>(m_buffer.constData()) + at;
    const qint64 left = m_buffer.size() - at;
    if (left < 12 || p[0] != kLogLeadByte)
        return false;
    const quint32 length = quint32(p[1]) | quint32(p[2]) << 8 | quint32(p[3]) << 16;
    if (length < 9 || length > kMaxRepairLength)
        return false;
    double time;
    std::memcpy(&time, p + 4, 8);
    const double now = m_now != 0 ? m_now : VclNow();
    return time <= now && time >= now - kRepairAgeDays;
}

hvLogFileReader::Result hvLogFileReader::Next(sLogRecord& record)
{
    if (m_fd < 0)
        return End;
    for (;;) {
        const qint64 left = m_buffer.size() - m_begin;
        qint64 used = 0;
        const LogDecode d = left > 0 ? DecodeLogRecord(m_buffer.constData() + m_begin, left, record, used)
                                     : LogDecode::NeedMore;
        if (d == LogDecode::Record) {
            m_recordOffset = m_fileOffset + m_begin;
            m_begin += used;
            return Record;
        }
        if (d == LogDecode::NeedMore) {
            if (Fill())
                continue;
            if (left == 0)
                return End;
            // A torn last record: nothing after it can be read.
            m_damaged += left;
            m_begin = m_buffer.size();
            return End;
        }
        // Damage: step to the next plausible record start.
        qint64 at = m_begin + 1;
        for (;;) {
            const char* base = m_buffer.constData();
            const void* hit = at < m_buffer.size()
                ? std::memchr(base + at, kLogLeadByte, size_t(m_buffer.size() - at)) : nullptr;
            if (hit) {
                at = static_cast<const char*>(hit) - base;
                if (m_buffer.size() - at < 12 && !m_eof) {
                    // Fill moves the data down by m_begin even when it then reads nothing, so the
                    // index is corrected on both paths: 5,010 with m_begin at 5,000 becomes 10.
                    const qint64 shift = m_begin;
                    if (Fill()) {
                        at -= shift;
                        continue;
                    }
                    at -= shift;
                }
                if (PlausibleStart(at))
                    break;
                ++at;
                continue;
            }
            at = m_buffer.size();
            // Counted before Fill, which sets m_begin back to 0 and would lose the length of the
            // skipped stretch.
            m_damaged += at - m_begin;
            m_begin = at;
            if (!Fill())
                return End;
            at = m_begin;
        }
        m_damaged += at - m_begin;
        m_begin = at;
    }
}
