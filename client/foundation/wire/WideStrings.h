#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// UTF-16 text fields: a count of code units, then the units as little-endian pairs of bytes. Texts
// are copied unit for unit (no normalisation, unpaired surrogates kept, no byte-order mark).

// Appends W8 / W16 / W32. W8 and W16 keep only the first 255 / 65535 code units of a longer text.
void AppendStringW8(QByteArray& buffer, const QString& text);
void AppendStringW8Value(QByteArray& buffer, QString text);
void AppendStringW16(QByteArray& buffer, const QString& text);
void AppendStringW32(QByteArray& buffer, const QString& text);
// The W8 / W16 / W24 field (cut to 255 / 65535 / 16777215 code units) and the uncut W32 field.
QByteArray PackStringW8(const QString& text);
QByteArray PackStringW16(const QString& text);
QByteArray PackStringW24(const QString& text);
QByteArray PackStringW32(const QString& text);

// The raw UTF-16LE bytes of a text (no count), and back. An empty or odd-length byte string gives
// an empty text.
QByteArray StringWToBin(const QString& text);
QString BinToStringW(const QByteArray& bytes);

// Takes a text field off the front of the buffer. A field that does not fit whole gives an empty
// text and leaves the buffer unchanged; a W32 count that is negative as an i32 is refused too.
QString CutStringW8(QByteArray& buffer);
QString CutStringW16(QByteArray& buffer);
QString CutStringW32(QByteArray& buffer);

// SL8: u8 item count, then W8 items. The count byte can carry at most 255 items, so only the
// first 255 items of a longer list are packed (count and items always agree).
QByteArray PackStringListW8(const QStringList& list);
// Clears the list, then adds exactly the announced number of items; items past the end of the
// bytes are added empty.
void UnpackStringListW8(QStringList& list, QByteArray bytes);
// SL16: u16 item count, then W8 items. An empty byte string leaves the list empty.
void UnpackStringList16(QStringList& list, QByteArray bytes);

// Replaces the first occurrence of the pattern (exact, case-sensitive); an empty pattern or one
// that does not occur leaves the text unchanged. This is how language placeholders are filled.
QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement);
QString ReplaceBarsWithSlashes(const QString& text);
