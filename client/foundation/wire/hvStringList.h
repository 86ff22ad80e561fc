#pragma once
#include <QByteArray>
#include <memory>

// A growable array of byte strings (packed addresses, identifiers, raw fields), grown and shrunk
// 20 slots at a time. Slots at and after count hold empty byte strings.
class hvStringList {
public:
    hvStringList() = default;
    ~hvStringList() = default;
    hvStringList(const hvStringList&) = delete;
    hvStringList& operator=(const hvStringList&) = delete;

    // Appends the item, first growing by 20 slots when every slot is in use.
    void Add(const QByteArray& item);
    // Removes the item at index (0-based), moving the later ones down, then gives back 20 slots
    // when that many are free. An index outside 0..count-1 is ignored.
    void Delete(int index);
    // Removes every item and frees the array.
    void Clear();
    // The index of the first item with exactly these bytes, or -1.
    int IndexOf(const QByteArray& item) const;

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    int growthStep() const { return m_growthStep; }
    // Item i, 0 <= i < count(); an index outside that range gives an empty byte string.
    const QByteArray& operator[](int index) const;
    const QByteArray& Item(int index) const { return (*this)[index]; }
    // Writable item i; the caller keeps i within 0..count-1.
    QByteArray& ItemRef(int index) { return m_items[index]; }

private:
    void Resize(int capacity);

    int m_capacity = 0;
    const int m_growthStep = 20;
    std::unique_ptr<QByteArray[]> m_items;
    int m_count = 0;
};
