#pragma once
#include <QString>
#include <deque>
#include <unordered_map>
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
    // Whether, for a record of this kind and flags, Match can say yes only where the word's own
    // units (folded, without case) lie in the record's bytes; then a record in which NextCandidate
    // finds no place for them is no place.
    bool BytesDecide(quint8 kind, quint8 flags) const;
    // The first byte at or after `from` where the word's bytes may begin, `end` when there is
    // none before it. Without case, where units that fold to the word's begin (at either
    // alignment); for a word of one unit, or with surrogate pairs, `from`: every byte may.
    const char* NextCandidate(const char* from, const char* end) const;
    // Whether NextCandidate tells places apart: where the word's bytes (with case) or units that
    // fold to its units (without case) lie.
    bool SearchesBytes() const { return cs == Qt::CaseSensitive || !pairShift.empty(); }

private:
    // Where the word's folded units first lie in units of UTF-16LE text; -1 when nowhere.
    qint64 FoldedIndex(const char* bytes, qint64 units) const;
    bool rawDecides = false;
    bool lang19Holds = false;
    bool eventHolds[4] = {};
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
    // The search without case through a run of bytes: how far the window over the word's 2m bytes
    // may move on for the two bytes at its end (0: they are the word's last unit's). Indexed by
    // the first byte plus 256 times the second; empty where NextCandidate cannot tell.
    std::vector<quint8> pairShift;
    const char* NextFoldedCandidate(const char* from, const char* end) const;
    QString events[4];   // join and leave lines, texts 23 to 26
};

#include "historyviewer/PeriodReader.h"

// The places of a period where a drawn record may hold a word (by RecordTextMatch), found by one
// forward reading of the period that goes on only as far as the finds need: a run of finds
// through a period reads each of its bytes once, however many places it shows. Every shown record's
// place is kept (a few bytes each), so that the records between two places are counted without
// reading them again.
class PeriodHitIndex {
public:
    // viewAll: the view covers every channel or user, each with its name header.
    PeriodHitIndex(LogPeriod& period, const RecordTextMatch& match, bool viewAll);
    enum class Result { Found, None, Damaged };
    // The first place at or after `from` and before `limit` (null: up to the period's end); with
    // last, the last such place. context: where the records drawn around it begin (a few records
    // above it, never above `from`); between: the records between the place and `from` (or, with
    // a limit, between the place and the limit).
    Result Find(const sPeriodPos& from, const sPeriodPos* limit, bool last, sPeriodPos& hit, sPeriodPos& context,
                int& between);
    // Whether a deletion may lie among the `records` shown records from `pos` on: false only when
    // the reading knows there is none.
    bool MayHoldDeletion(const sPeriodPos& pos, qint64 records) const;
    // How many shown records from `pos` on are to be read to meet every deletion among the next
    // `records` of a time `wanted` says a drawn message may have (a deletion of another time
    // changes nothing drawn): 0 when there is none, -1 when the reading has not come that far.
    qint64 RecordsToDeletions(const sPeriodPos& pos, qint64 records, const std::function<bool(double)>& wanted) const;
    int DamagedSource() const { return reader.DamagedSource(); }
    const LogPeriod* Period() const { return &period; }
    // Whether the whole period has been read.
    bool Complete() const { return complete; }

    // Records drawn above a place; the deletions read ahead of a place, which may take away a
    // message above it (and so make its text a place).
    static constexpr int kContext = 3;
    static constexpr qint64 kLookAhead = 7000;

private:
    // Reads on through at least `records` more shown records (or to the end). False on damage.
    bool Extend(qint64 records);
    // Reads on until `pos` lies within what is read (or to the end). False on damage.
    bool ExtendTo(const sPeriodPos& pos);
    // The ordinal of the first shown record at or after pos (the count read when none is).
    qint64 Ordinal(const sPeriodPos& pos) const;
    void AddPlace(qint64 ordinal);
    LogPeriod& period;
    const RecordTextMatch& match;
    bool viewAll;
    PeriodForward reader;
    bool complete = false, damaged = false;
    // Every shown record read, in order, as its source above its offset (40 bits): eight bytes
    // each, room for as many as the files could hold taken at once (memory is only touched as it
    // fills), so that the list is never moved as it grows.
    std::vector<quint64> records;
    static quint64 Packed(const sPeriodPos& pos) { return (quint64(pos.source) << 40) | quint64(pos.offset); }
    static sPeriodPos Unpacked(quint64 v) { return {int(v >> 40), qint64(v & ((quint64(1) << 40) - 1))}; }
    std::vector<qint64> places;        // ordinals, ascending
    std::vector<qint64> deletions;     // ordinals of the deletion records read, ascending
    std::vector<double> deletionTimes; // and their times
    int nameIndex = -1;
    bool newName = false;
    // The last kLookAhead messages read (everything shown but deletions and session breaks), in a
    // ring: the nth message read lies at n % kLookAhead.
    struct sBody {
        qint64 ordinal;
        double time;
        qint64 sameTime;   // the number of the message before it of the same time read, -1: none
    };
    std::vector<sBody> bodies;
    qint64 bodyCount = 0;
    void AddBody(qint64 ordinal, double time);
    // The places a deletion of this time makes: the messages of its time among the last ones read.
    void AddDeletionPlaces(double time);
    // The newest of the last messages read for each time among them, linked to the older ones of
    // the same time by sameTime: a deletion finds its messages without walking all the others.
    // Made when a deletion first makes places (most searches never need it).
    bool timesIndexed = false;
    std::unordered_map<double, qint64> newestOfTime;
    void IndexTime(qint64 number);
    void UnindexTime(qint64 number);
    // The next place in the bytes held where the word's bytes may begin.
    const char* candidate = nullptr;
    quint64 candidateGeneration = ~quint64(0);
};
