#pragma once
#include <QString>
#include <functional>
#include <vector>

// Whether a record as the viewer draws it may hold a text, judged from its bytes without drawing
// it: the view's search uses it to pass over the records of the period that are not drawn yet.
// It may say yes for a record whose drawing does not hold the text (the view's own search then
// looks at the drawn record and goes on), never no for one whose drawing does: every item a record
// is drawn as holds a piece of its text, or its author's name (with the address when shown and
// the punctuation around it), its time, or a language text with the record's name, state or
// reason put in, and a search finds a text only within one item.
class RecordTextMatch {
public:
    using LangText = std::function<QString(const QString& section, int n)>;
    // start, end: the period shown, whose days the times are drawn with.
    RecordTextMatch(const QString& word, bool matchCase, bool showIP, const LangText& lang, double start, double end);
    enum class Hit { No, Here, Deleted };
    // Here: the record's drawing may hold the word. Deleted: the record is a deletion, and the
    // text it draws in place of the messages of its time may hold the word.
    Hit Match(const char* data, qint64 size) const;
    // Whether the name header drawn before the records of a channel or user may hold the word.
    bool HeaderMatches(const QString& name) const;
    // Whether the text a deletion with this reason draws in place of a message may hold the word.
    bool DeletionMatches(const QString& reason) const;

private:
    bool In(QStringView text) const { return text.contains(word, cs); }
    // The same for a UTF-16LE text in a record's bytes, read where it lies.
    bool InBytes(const char* bytes, qint64 units) const;
    QString word;
    Qt::CaseSensitivity cs;
    bool showIP;
    // Whether the word can lie within a drawn time, or needs the punctuation around a name.
    bool mayBeTime = false, needsDecoration = false;
    QString lang17, lang18, lang19, lang31, lang32, lang33, lang34;
    QByteArray pattern;                 // the word's bytes, for a search with case
    std::vector<char16_t> folded;       // the word folded unit by unit, for a search without case
    bool foldByUnit = false;            // the word has no surrogate pairs: units fold one by one
    int skip[256] = {};                 // how far a unit lets the search without case move on
    QString events[4];   // join and leave lines, texts 23 to 26
};
