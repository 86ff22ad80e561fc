// A received message's packed text read once must give every piece the program takes from it
// exactly as the packed-text helpers read it from the bytes, for whole texts and for texts cut
// short at every byte.
#include <gtest/gtest.h>

#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/model/ReceivedMessageText.h"

namespace {

QByteArray packedOf(int count, std::initializer_list<QString> items, const QByteArray& tail = QByteArray())
{
    QByteArray p;
    AppendWord(p, count);
    for (const QString& item : items)
        AppendStringW16(p, item);
    return p + tail;
}

// The texts every case is read from, each also cut short at every byte.
QList<QByteArray> samples()
{
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    return {
        packedOf(0, {}),
        packedOf(1, {QStringLiteral("hello")}),
        packedOf(2, {QStringLiteral("main"), QStringLiteral("quoted")}),
        packedOf(3, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QByteArray("\x01\x02\x03", 3)),
        // More items announced than present, and an empty item 0 before a quote.
        packedOf(4, {QStringLiteral("only one")}),
        packedOf(2, {QString(), QStringLiteral("quote of nothing")}),
        // An unpaired surrogate is kept as the code unit it is.
        packedOf(2, {lone, lone}),
        // A count with no item bytes at all.
        packedOf(2, {}),
    };
}

const QString kMark = QStringLiteral("[picture]");

}  // namespace

TEST(ReceivedMessageText, ReadsTheItemsAsThePackedTextHelpersDoAtEveryLength)
{
    for (const QByteArray& whole : samples()) {
        for (int length = 0; length <= whole.size(); ++length) {
            const QByteArray packed = whole.left(length);
            SCOPED_TRACE(packed.toHex().toStdString());
            const hvReceivedMessageText text(packed);
            EXPECT_EQ(text.Packed(), packed);
            EXPECT_EQ(text.ItemCount(), BinToWord(packed.left(2)) * (packed.size() >= 2));
            EXPECT_EQ(text.MainText(), GetMainMessageText(packed));
            EXPECT_EQ(text.QuotedText(), GetQuotedMessageText(packed));
            const int mainSize = int(GetMainMessageText(packed).size());
            for (int position : {-1, 0, 1, mainSize - 1, mainSize, mainSize + 1}) {
                SCOPED_TRACE(position);
                const QByteArray marked = position < 0 ? QByteArray() : InsertIntoMessageText(packed, position, kMark);
                QString main = QStringLiteral("untouched");
                QString quoted = QStringLiteral("untouched");
                const bool inserted = text.MainTextWithInsertion(position, kMark, main);
                EXPECT_EQ(text.QuotedTextWithInsertion(position, kMark, quoted), inserted);
                EXPECT_EQ(inserted, !marked.isEmpty());
                if (inserted) {
                    EXPECT_EQ(main, GetMainMessageText(marked));
                    EXPECT_EQ(quoted, GetQuotedMessageText(marked));
                } else {
                    EXPECT_EQ(main, QStringLiteral("untouched"));
                    EXPECT_EQ(quoted, QStringLiteral("untouched"));
                }
            }
        }
    }
}

TEST(ReceivedMessageText, ANewMainTextKeepsEveryOtherByte)
{
    // What a plug-in may put in place of item 0, the longest beyond what a field holds.
    const QString replacements[] = {QString(), QStringLiteral("polite"), QString(70000, QLatin1Char('w'))};
    for (const QByteArray& whole : samples()) {
        for (int length = 2; length <= whole.size(); ++length) {
            const QByteArray packed = whole.left(length);
            for (const QString& replacement : replacements) {
                SCOPED_TRACE(packed.toHex().toStdString() + " <- " + std::to_string(replacement.size()));
                hvReceivedMessageText text(packed);
                text.ReplaceMainText(replacement);
                // The packed text rebuilt as it is read: the count, the new item 0, and every
                // byte behind the old item 0.
                QByteArray expected = packed;
                if (BinToWord(packed.left(2)) >= 1) {
                    QByteArray rest = packed;
                    const int items = CutWord(rest);
                    CutStringW16(rest);
                    expected = WordToBin(items) + PackStringW16(replacement) + rest;
                }
                EXPECT_EQ(text.Packed(), expected);
                EXPECT_EQ(text.MainText(), GetMainMessageText(expected));
                EXPECT_EQ(text.QuotedText(), GetQuotedMessageText(expected));
                const int mainSize = int(text.MainText().size());
                for (int position : {0, mainSize, mainSize + 1}) {
                    QString main;
                    const QByteArray marked = InsertIntoMessageText(expected, position, kMark);
                    EXPECT_EQ(text.MainTextWithInsertion(position, kMark, main), !marked.isEmpty());
                    if (!marked.isEmpty()) {
                        EXPECT_EQ(main, GetMainMessageText(marked));
                    }
                }
            }
        }
    }
}
