#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QBuffer;

// Sequential reader over one packet body. It never throws and never reads outside the body:
// a field that does not fit in what remains reads as 0 or empty and the position stays where
// it was, so a following, smaller field can still be read from there.
//
// The reader does not copy the body. The caller keeps the byte string passed to SetData alive
// and unchanged while reading.
class hvDataGet {
public:
    hvDataGet() = default;

    // Starts reading at position 0. `count` is the number of body bytes at the start of `data`;
    // it is clamped to the byte string's length (a negative count gives an empty body).
    void SetData(const QByteArray& data, qint64 count);
    void SetData(const QByteArray& data) { SetData(data, data.size()); }
    // The reader keeps a pointer to the caller's bytes, not a copy: a temporary would be gone
    // before the first read.
    void SetData(QByteArray&& data, qint64 count) = delete;
    void SetData(QByteArray&& data) = delete;

    // Bytes between the position and the end, never below 0.
    int Remaining() const;
    // Moves the position by n without a bound test; a position past the end turns every later
    // read into a short read. The position never goes below 0.
    void Skip(qint64 n);
    int Position() const { return int(qMin<qint64>(m_position, m_end)); }
    int End() const { return int(m_end); }

    // The bytes from the position to the end; the position does not move.
    QByteArray GetRest() const;
    // The whole body, from position 0, where it lies (no copy): valid as long as the caller's bytes.
    QByteArrayView View() const { return QByteArrayView(reinterpret_cast<const char*>(m_bytes), qsizetype(m_end)); }
    // Fills the memory stream with GetRest(): size = Remaining(), stream position 0.
    void RestToStream(QBuffer& stream) const;

    // Fixed-size little-endian values. A short read returns 0 and does not move.
    int ReadByte();
    int ReadWord();
    int ReadU24();
    qint32 ReadInt();
    qint64 ReadInt64();
    double ReadDouble();
    // Copies 8 bytes into the caller's 8-byte variable, or zero bytes on a short read.
    void Read8BytesTo(void* target);

    // Counted UTF-16LE texts (count in code units) and counted byte strings. A short read
    // returns an empty string and moves nothing, the count included.
    QString ReadStringW8();
    QString ReadStringW16();
    QString ReadStringW24();
    QString ReadStringW32();
    QByteArray ReadStringA8();
    QByteArray ReadStringA16();
    QByteArray ReadStringA24();
    QByteArray ReadStringA32();
    void ReadStringW8To(QString& target);
    void ReadStringW16To(QString& target);
    void ReadStringA8To(QByteArray& target);
    void ReadStringA16To(QByteArray& target);
    void ReadStringA24To(QByteArray& target);

    // n = 0 means everything that remains; a larger n than what remains is lowered to it. A
    // negative n, or a position past the end, returns empty without moving.
    QByteArray ReadBytes(qint64 n);
    void ReadBytesTo(QByteArray& target, qint64 n);

private:
    // True when k more bytes lie between the position and the end. Done in 64 bits so that no
    // count from the wire can wrap the test around.
    bool Fits(qint64 k) const { return m_position >= 0 && m_end - m_position >= k; }
    const uchar* At() const { return m_bytes + m_position; }
    quint64 ReadUnsigned(int width);
    bool CountedSpan(int width, int unit, const char*& text, qint64& length);

    const uchar* m_bytes = nullptr;
    qint64 m_position = 0;
    qint64 m_end = 0;
};
