#include "client/foundation/wire/hvStringList.h"

#include <utility>

namespace {
const QByteArray kEmpty;
}

void hvStringList::Resize(int capacity)
{
    if (capacity <= 0) {
        m_items.reset();
        m_capacity = 0;
        return;
    }
    auto items = std::make_unique<QByteArray[]>(size_t(capacity));
    for (int i = 0; i < m_count; ++i)
        items[i] = std::move(m_items[i]);
    m_items = std::move(items);
    m_capacity = capacity;
}

void hvStringList::Add(const QByteArray& item)
{
    if (m_count == m_capacity)
        Resize(m_capacity + m_growthStep);
    m_items[m_count++] = item;
}

void hvStringList::Delete(int index)
{
    if (index < 0 || index >= m_count)
        return;
    for (int i = index; i + 1 < m_count; ++i)
        m_items[i] = std::move(m_items[i + 1]);
    m_items[m_count - 1] = QByteArray();
    --m_count;
    if (m_capacity - m_growthStep >= m_count)
        Resize(m_capacity - m_growthStep);
}

void hvStringList::Clear()
{
    m_items.reset();
    m_count = 0;
    m_capacity = 0;
}

int hvStringList::IndexOf(const QByteArray& item) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] == item)
            return i;
    return -1;
}

const QByteArray& hvStringList::operator[](int index) const
{
    if (index < 0 || index >= m_count)
        return kEmpty;
    return m_items[index];
}
