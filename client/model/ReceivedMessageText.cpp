/*
 * Unpacks a received message once, in the constructor, and answers later questions from the
 * decoded texts. The packed bytes, the decoded item 0 and the offset behind it describe the same
 * message, so a replacement of item 0 updates all three together.
 */
#include "client/model/ReceivedMessageText.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

// A W16 field holds at most this many code units; a longer text is cut when it is packed.
constexpr int kMaxW16Units = 0xFFFF;

}  // namespace

hvReceivedMessageText::hvReceivedMessageText(const QByteArray& packed) : packed_(packed)
{
    hvDataGet reader;
    reader.SetData(packed_);
    count_ = reader.ReadWord();
    mainEnd_ = reader.Position();
    if (count_ == 0)
        return;
    main_ = reader.ReadStringW16();
    mainEnd_ = reader.Position();
    if (count_ >= 2)
        second_ = reader.ReadStringW16();
}

QString hvReceivedMessageText::QuotedText() const
{
    if (count_ >= 2)
        return main_ + QStringLiteral("\n\n> ") + second_;
    return main_;
}

void hvReceivedMessageText::ReplaceMainText(const QString& text)
{
    if (count_ == 0)
        return;
    const QByteArray field = PackStringW16(text);
    // mainEnd_ must still hold the old offset here: it marks where the untouched items start, and
    // only afterwards moves to the end of the new field.
    packed_ = WordToBin(count_) + field + packed_.mid(mainEnd_);
    main_ = text.left(kMaxW16Units);
    mainEnd_ = 2 + int(field.size());
}

bool hvReceivedMessageText::MainTextWithInsertion(int position, const QString& text, QString& out) const
{
    if (count_ == 0 || position < 0 || position > main_.size())
        return false;
    // A position equal to the length appends. The cut comes after the insertion, so an overlong
    // result loses its end.
    out = QString(main_).insert(position, text).left(kMaxW16Units);
    return true;
}

bool hvReceivedMessageText::QuotedTextWithInsertion(int position, const QString& text, QString& out) const
{
    QString main;
    if (!MainTextWithInsertion(position, text, main))
        return false;
    out = count_ >= 2 ? main + QStringLiteral("\n\n> ") + second_ : main;
    return true;
}
