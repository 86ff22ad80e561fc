#pragma once
#include <QByteArray>
#include <QString>

// A received personal message's packed text (a u16 item count, then W16 texts), read once on
// arrival. The bytes are kept as they came, for the store and the window; the items the program
// looks at (the message and the text it quotes) are read out of them here, with the same
// forgiving reading as everywhere else: an item cut short reads as empty and leaves the reading
// where it was.
class hvReceivedMessageText {
public:
    hvReceivedMessageText() = default;
    explicit hvReceivedMessageText(const QByteArray& packed);

    // The packed bytes, as the store keeps them.
    const QByteArray& Packed() const { return packed_; }
    int ItemCount() const { return count_; }
    // Item 0; empty when there is no item.
    const QString& MainText() const { return main_; }
    // Item 0, and with two or more items "\n\n> " and item 1.
    QString QuotedText() const;

    // Puts `text` in place of item 0, every other byte kept as it was. Nothing without items.
    void ReplaceMainText(const QString& text);
    // Item 0 with `text` inserted after `position` code units. False (and `out` untouched) when
    // there is no item, the position is negative or it lies past the end of item 0.
    bool MainTextWithInsertion(int position, const QString& text, QString& out) const;
    // QuotedText() with `text` inserted into item 0 the same way; false in the same cases.
    bool QuotedTextWithInsertion(int position, const QString& text, QString& out) const;

private:
    QByteArray packed_;
    int count_ = 0;
    QString main_;
    QString second_;
    // Where the bytes after item 0 begin (behind the count when item 0 could not be read).
    int mainEnd_ = 0;
};
