#include "client/foundation/wire/hvMemString.h"

#include <cstring>
#include <limits>

void hvMemString::Init()
{
    m_used = 0;
    m_offset = 0;
    m_multiplier = 1;
}

void hvMemString::SetCapacity(qint64 capacity)
{
    if (capacity != m_storage.size())
        m_storage.resize(qsizetype(capacity));
}

void hvMemString::Reserve(int block, int multiplier)
{
    m_block = qMax(1, block);
    m_multiplier = qMax(1, multiplier);
    SetCapacity(m_block);
}

void hvMemString::Clear()
{
    m_used = 0;
    m_offset = 0;
    SetCapacity(m_block);
}

void hvMemString::Append(const QByteArray& bytes) { Append(bytes.constData(), bytes.size()); }

void hvMemString::Append(const char* data, qint64 n)
{
    // The queue counts in int; a single queue of 2 GiB is beyond any transfer window.
    if (n <= 0 || qint64(m_offset) + m_used + n >= std::numeric_limits<int>::max())
        return;
    // Grow in whole steps until at least one spare byte stays behind the new bytes.
    const qint64 step = GrowStep();
    const qint64 needed = qint64(m_offset) + m_used + n;
    qint64 capacity = m_storage.size();
    if (capacity <= needed)
        capacity += ((needed - capacity) / step + 1) * step;
    SetCapacity(capacity);
    std::memcpy(m_storage.data() + m_offset + m_used, data, size_t(n));
    m_used += int(n);
}

void hvMemString::Consume(qint64 n)
{
    if (n >= m_used) {
        Clear();
        return;
    }
    if (n > 0) {
        m_offset += int(n);
        m_used -= int(n);
    }
    const qint64 threshold = qint64(m_block) * m_multiplier;
    if (m_offset > threshold && m_offset >= m_used) {
        std::memmove(m_storage.data(), m_storage.constData() + m_offset, size_t(m_used));
        m_offset = 0;
    }
    // Give back whole blocks while the spare room behind the queue exceeds one growth step.
    if (m_block > 0) {
        const qint64 capacity = m_storage.size();
        const qint64 spare = capacity - m_used - m_offset;
        if (spare > threshold) {
            const qint64 blocks = (spare - threshold + m_block - 1) / m_block;
            SetCapacity(capacity - blocks * m_block);
        }
    }
}
