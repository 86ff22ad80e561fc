// Server code 93: the replacement join and leave wordings, their banding by the variant byte and
// the choice of the male or female text.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/ReplacementTexts.h"

namespace {

// Builds a string as one length byte, counting UTF-16 units, and then each unit with its low byte
// first. The length has a single byte, so the text must not exceed 255 units.
QByteArray W8(const QString& text)
{
    QByteArray out;
    out.append(char(text.size()));
    for (QChar ch : text) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

// One language's record: name, join lines, leave lines, in the order FillReplacementItems reads
// them. An empty list is still written, since the next field follows directly.
QByteArray Entry(const QString& language, const QStringList& join, const QStringList& leave)
{
    QByteArray out = W8(language);
    AppendStringA16(out, PackStringListW8(join));
    AppendStringA16(out, PackStringListW8(leave));
    return out;
}

// Holds the array and count that the tested functions work on. Filling the same store twice shows
// whether the earlier content is cleared.
struct Store {
    sReplaceSystemMessagesLangItem items[kMaxReplacementLanguages];
    int count = 0;
    void fill(const QByteArray& body)
    {
        hvDataGet data;
        data.SetData(body);
        FillReplacementItems(data, items, count);
    }
};

}  // namespace

TEST(ReplacementTexts, PacketFillsTheStore)
{
    QByteArray body;
    body.append(char(2));
    body += Entry(QStringLiteral("English"), {QStringLiteral("%NAME% came in;%NAME% came in, she"), QStringLiteral("hi")},
                  {QStringLiteral("bye")});
    // A record with an empty join list must not shift the leave list behind it.
    body += Entry(QStringLiteral("German"), {}, {QStringLiteral("tschüss")});
    Store s;
    s.fill(body);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.items[0].LanguageName, QStringLiteral("English"));
    EXPECT_EQ(s.items[0].JoinLines.size(), 2);
    EXPECT_EQ(s.items[0].LeaveLines, QStringList{QStringLiteral("bye")});
    EXPECT_TRUE(s.items[1].JoinLines.isEmpty());
    EXPECT_EQ(s.items[1].LeaveLines, QStringList{QStringLiteral("tschüss")});
}

TEST(ReplacementTexts, EmptyBodyOrTooManyLanguagesLeaveTheStoreEmpty)
{
    Store s;
    QByteArray one;
    one.append(char(1));
    one += Entry(QStringLiteral("English"), {QStringLiteral("x")}, {});
    // Filled first, so that the empty body has something to clear.
    s.fill(one);
    ASSERT_EQ(s.count, 1);
    s.fill(QByteArray());
    EXPECT_EQ(s.count, 0);
    // The entries themselves are emptied, not just the count.
    EXPECT_TRUE(s.items[0].JoinLines.isEmpty());

    QByteArray eleven;
    // Eleven languages are more than the store has room for. The whole packet is refused, not cut
    // to what fits, and the earlier content is dropped as well.
    eleven.append(char(11));
    for (int i = 0; i < 11; ++i)
        eleven += Entry(QStringLiteral("L%1").arg(i), {QStringLiteral("x")}, {});
    s.fill(one);
    s.fill(eleven);
    EXPECT_EQ(s.count, 0);
    QString text;
    EXPECT_FALSE(FindReplacementText(s.items, s.count, QStringLiteral("L0"), 2, 0, 0, text));
}

TEST(ReplacementTexts, ShortBodyGivesEmptyFields)
{
    Store s;
    QByteArray body;
    // The count byte promises three languages but the body ends after the first name. The count is
    // kept, and the fields that could not be read are empty.
    body.append(char(3));
    body += W8(QStringLiteral("English"));
    s.fill(body);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.items[0].LanguageName, QStringLiteral("English"));
    EXPECT_TRUE(s.items[0].JoinLines.isEmpty());
    EXPECT_TRUE(s.items[2].LanguageName.isEmpty());
}

TEST(ReplacementTexts, VariantByteBanding)
{
    struct Case {
        int value, lines, index;
    };
    const Case cases[] = {{0, 2, 0},   {127, 2, 0}, {128, 2, 1}, {255, 2, 1}, {0, 3, 0},   {85, 3, 0},
                          {86, 3, 1},  {170, 3, 1}, {171, 3, 2}, {255, 3, 2}, {0, 1, 0},   {255, 1, 0},
                          {255, 255, 254}, {0, 255, 0}, {200, 7, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(MapVariantByteToIndex(uint8_t(c.value), c.lines), c.index) << c.value << " over " << c.lines;
}

TEST(ReplacementTexts, GenderParts)
{
    struct Case {
        const char* line;
        int female;
        const char* expected;
    };
    // The line is split at the first semicolon only, so "a;b;c" gives "a" and "b;c". A line
    // without one serves both, an empty male part stays empty, and a selector other than 0 or 1
    // returns the line unsplit.
    const Case cases[] = {
        {"he;she", 0, "he"},   {"he;she", 1, "she"},   {"he;she", 2, "he;she"}, {";she", 0, ""},
        {";she", 1, "she"},    {"a;b;c", 1, "b;c"},     {"a;b;c", 0, "a"},       {"both", 1, "both"},
        {"both", 0, "both"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectGenderText(QString::fromUtf8(c.line), c.female), QString::fromUtf8(c.expected)) << c.line;
}

// The variant byte first picks the line and the gender then picks the part: 0 takes the first of
// two lines and its female half, 200 the second line, which has no halves.
TEST(ReplacementTexts, FindChoosesLineByVariantAndLanguageExactly)
{
    Store s;
    QByteArray body;
    body.append(char(1));
    body += Entry(QStringLiteral("English"), {QStringLiteral("he came;she came"), QStringLiteral("someone came")}, {});
    s.fill(body);
    QString text;
    ASSERT_TRUE(FindReplacementText(s.items, s.count, QStringLiteral("English"), 2, 1, 0, text));
    EXPECT_EQ(text, QStringLiteral("she came"));
    ASSERT_TRUE(FindReplacementText(s.items, s.count, QStringLiteral("English"), 2, 1, 200, text));
    EXPECT_EQ(text, QStringLiteral("someone came"));
    EXPECT_FALSE(FindReplacementText(s.items, s.count, QStringLiteral("english"), 2, 1, 0, text));
    // The leave list is empty: the language file's text is used for that kind.
    EXPECT_FALSE(FindReplacementText(s.items, s.count, QStringLiteral("English"), 3, 0, 0, text));
    // Kinds other than join and leave have no replacement, whatever the store holds.
    EXPECT_FALSE(FindReplacementText(s.items, s.count, QStringLiteral("English"), 10, 0, 0, text));
}
