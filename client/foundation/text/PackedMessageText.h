#pragma once
#include <QByteArray>
#include <QString>

// A personal message's text travels packed: a u16 item count, then W16 texts. Item 0 is the
// message, item 1 (when present) the text it quotes; further items ride along unchanged.
// Reading never fails: a packed text cut short yields empty items where its bytes run out.

QString GetMainMessageText(const QByteArray& packed);
// Item 0, and with two or more items "\n\n> " and item 1.
QString GetQuotedMessageText(const QByteArray& packed);
// The text inserted into item 0 after `position` code units, the rest copied unchanged. A
// negative position gives the input unchanged; no items, or a position past the end of item 0,
// give an empty byte string.
QByteArray InsertIntoMessageText(const QByteArray& packed, int position, const QString& text);
