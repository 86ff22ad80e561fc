#include "richview/RVTextFinder.h"
#include "tests/richview/RichViewFixtures.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Every place the finder stops at, stepping through the text, beside the same walk with indexOf.
void ExpectSameHitsAsIndexOf(const QString& text, const QString& word, Qt::CaseSensitivity cs)
{
    const RVTextFinder finder(word, cs);
    qsizetype from = 0;
    while (true) {
        const qsizetype expected = text.indexOf(word, from, cs);
        const qsizetype got = finder.IndexIn(text, from);
        ASSERT_EQ(got, expected) << "word " << word.toStdString() << " from " << from << " case "
                                 << (cs == Qt::CaseSensitive) << " in " << text.toStdString();
        if (expected < 0)
            break;
        from = expected + 1;
    }
}

struct FinderCase {
    const char* text;
    const char* word;
    qsizetype caseHit;     // first hit with case
    qsizetype noCaseHit;   // first hit without case
};

TEST(TextFinder, FindsWhatIndexOfFindsInMixedScripts)
{
    // Texts in UTF-8 here; the finder sees them as UTF-16. The Kelvin sign folds to k and the
    // long s to s; 𐐀 and 𐐨 are one letter (capital and small) outside the first plane.
    const FinderCase cases[] = {
        {"a Quasar, a quasar", "quasar", 12, 2},
        {"QUASAR", "quasar", -1, 0},
        {"quasa", "quasar", -1, -1},
        {"Привет, ПРИВЕТ и привет", "привет", 17, 0},
        {"the \u212Aelvin", "kelvin", -1, 4},
        {"mi\u017Fs mis", "miss", -1, 0},
        {"𐐀𐐨 here", "𐐨", 2, 0},
        {"x 𐐀BC", "𐐨bc", -1, 2},
        {"abcdefgh0123456789quasar", "quasar", 18, 18},   // past the wide scan's first rounds
        {"qqqqqqqqqqqqqqqqqqqqqqqqq", "qq", 0, 0},
        {"short q", "q", 6, 6},
        {"qua", "quasar", -1, -1},
    };
    for (const FinderCase& c : cases) {
        const QString text = QString::fromUtf8(c.text), word = QString::fromUtf8(c.word);
        EXPECT_EQ(RVTextFinder(word, Qt::CaseSensitive).IndexIn(text), c.caseHit) << c.text << " / " << c.word;
        EXPECT_EQ(RVTextFinder(word, Qt::CaseInsensitive).IndexIn(text), c.noCaseHit) << c.text << " / " << c.word;
        ExpectSameHitsAsIndexOf(text, word, Qt::CaseSensitive);
        ExpectSameHitsAsIndexOf(text, word, Qt::CaseInsensitive);
    }
}

TEST(TextFinder, HitsAtTheEdgesOfTheWideScan)
{
    // A hit at every place from the first to the last, in texts of every length around the
    // eight units the scan takes at a time: the last place a hit fits must be found, and nothing
    // past the end may be read as one.
    for (int length = 1; length <= 40; ++length) {
        for (int at = 0; at + 3 <= length; ++at) {
            QString text(length, QLatin1Char('.'));
            text.replace(at, 3, QStringLiteral("aBc"));
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                EXPECT_EQ(RVTextFinder(QStringLiteral("aBc"), cs).IndexIn(text), at) << length << " " << at;
                EXPECT_EQ(RVTextFinder(QStringLiteral("abc"), cs).IndexIn(text), cs == Qt::CaseSensitive ? -1 : at);
                // From one past the hit there is nothing; from the hit itself it is found.
                EXPECT_EQ(RVTextFinder(QStringLiteral("aBc"), cs).IndexIn(text, at + 1), -1);
                EXPECT_EQ(RVTextFinder(QStringLiteral("aBc"), cs).IndexIn(text, at), at);
            }
            // The word cut off by the end is no hit.
            QString cut = text.left(at + 2);
            EXPECT_EQ(RVTextFinder(QStringLiteral("aBc"), Qt::CaseSensitive).IndexIn(cut), -1);
        }
    }
}

TEST(TextFinder, RandomTextsGiveTheHitsOfIndexOf)
{
    // Letters chosen so that many units share a folded form (k, K and the Kelvin sign; s, S and
    // the long s; Cyrillic pairs; a letter outside the first plane in both cases).
    const QStringList alphabet = {"k", "K", "\u212A", "s", "S", "\u017F", "ß", "д", "Д", "𐐀", "𐐨", "a", "A", " "};
    QRandomGenerator random(32);
    for (int round = 0; round < 300; ++round) {
        QString text, word;
        const int textLength = int(random.bounded(0, 60));
        for (int i = 0; i < textLength; ++i)
            text += alphabet[int(random.bounded(alphabet.size()))];
        const int wordLength = int(random.bounded(1, 4));
        for (int i = 0; i < wordLength; ++i)
            word += alphabet[int(random.bounded(alphabet.size()))];
        ExpectSameHitsAsIndexOf(text, word, Qt::CaseSensitive);
        ExpectSameHitsAsIndexOf(text, word, Qt::CaseInsensitive);
    }
}

TEST(TextFinder, StartPastTheEndOrTooCloseToItFindsNothing)
{
    const QString text = QStringLiteral("one quasar");
    const RVTextFinder finder(QStringLiteral("quasar"), Qt::CaseInsensitive);
    EXPECT_EQ(finder.IndexIn(text, 4), 4);
    EXPECT_EQ(finder.IndexIn(text, 5), -1);
    EXPECT_EQ(finder.IndexIn(text, text.size()), -1);
    EXPECT_EQ(finder.IndexIn(text, text.size() + 1), -1);
    EXPECT_EQ(finder.IndexIn(QString()), -1);
    // The empty word is found where the search starts, up to the end itself, as indexOf has it.
    const RVTextFinder empty(QString(), Qt::CaseInsensitive);
    for (qsizetype from : {qsizetype(0), qsizetype(3), text.size(), text.size() + 1})
        EXPECT_EQ(empty.IndexIn(text, from), text.indexOf(QString(), from)) << from;
    EXPECT_EQ(empty.IndexIn(text, text.size()), text.size());
    EXPECT_EQ(empty.IndexIn(text, text.size() + 1), -1);
}

} // namespace
