#pragma once
#include <QString>
#include <vector>

// Finds a word in many texts one after the other, with the hits QString::indexOf gives, faster:
// the scan first looks for a unit that can start a hit (the word's first unit, or without case
// every unit that folds to the same one) several units at a time, and only there compares the
// word. The find of a long history steps through millions of units between two hits.
class RVTextFinder {
public:
    RVTextFinder(const QString& word, Qt::CaseSensitivity cs);

    // The first hit at or after `from` (0 <= from) in `text`, as text.indexOf(word, from, cs)
    // gives it for a word that begins with a whole character; -1 when there is none.
    qsizetype IndexIn(const QString& text, qsizetype from = 0) const;

private:
    bool CanStart(char16_t unit) const { return (starts[unit >> 6] >> (unit & 63)) & 1; }

    QString word;
    Qt::CaseSensitivity cs;
    // One bit per UTF-16 unit: whether a hit can begin with it.
    std::vector<quint64> starts;
    // The same set as a short list when it is small enough for the wide compare (else empty).
    std::vector<char16_t> few;
};
