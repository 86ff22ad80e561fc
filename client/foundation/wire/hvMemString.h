#pragma once
#include <QByteArray>
#include <QtGlobal>

// A byte queue for outgoing socket data: the producer appends at the end, the sender consumes
// from the front as the socket takes bytes. Consuming only moves a read offset; the unread bytes
// are moved to the front only once the offset has passed block x multiplier and is at least as
// large as what is left, so draining a queue costs O(1) per byte however it is split. Storage
// grows in steps of block x multiplier and shrinks one block at a time.
class hvMemString {
public:
    hvMemString() { Init(); }
    ~hvMemString() { Cleanup(); }
    hvMemString(const hvMemString&) = delete;
    hvMemString& operator=(const hvMemString&) = delete;

    // Used 0, offset 0, multiplier 1; no storage and no block size until Reserve.
    void Init();
    // Stores the block size and multiplier (both at least 1) and sizes the storage to one block.
    void Reserve(int block, int multiplier);
    // Forgets the content and sets the storage back to one block.
    void Clear();
    void Append(const QByteArray& bytes);
    void Append(const char* data, qint64 n);
    // Drops n bytes from the front (n >= Used() empties the queue; n <= 0 drops nothing).
    void Consume(qint64 n);
    void Cleanup() {}

    // The unsent bytes are Data()[0 .. Used()).
    const char* Data() const { return m_storage.constData() + m_offset; }
    int Used() const { return m_used; }
    int Offset() const { return m_offset; }
    int Capacity() const { return int(m_storage.size()); }
    int Block() const { return m_block; }
    int Multiplier() const { return m_multiplier; }

private:
    qint64 GrowStep() const { return qMax<qint64>(1, qint64(m_block) * m_multiplier); }
    void SetCapacity(qint64 capacity);

    QByteArray m_storage;
    int m_used = 0;
    int m_offset = 0;
    int m_block = 0;
    int m_multiplier = 1;
};
