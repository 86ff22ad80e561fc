// Judging from its bytes whether a record's drawing may hold a word: never "no" for a record whose
// drawing does, and "no" for the records that plainly do not.
#include "historyviewer/ViewerSearch.h"
#include "historyviewer/TfLogViewerMain.h"
#include "historyviewer/ViewerRenderer.h"
#include "HistoryFixtures.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RichView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <set>

using namespace fixture;

namespace viewersearch {

std::vector<sLogRecord> Samples(double t)
{
    std::vector<sLogRecord> out;
    auto text = [&](const QString& name, const QString& body, quint8 flags) {
        out.push_back(Text(t += 0.01, name, body, flags));
    };
    for (const quint8 flags : {0x09, 0x06, 0x05, 0x11, 0x19, 0x08, 0x01, 0x29, 0x00})
        text(QString("user%1").arg(flags), "a Quasar [b]here[/b] and %NAME% there, see [url=http://quasar.example/]link[/url]", flags);
    text("Ёлка", "ПРИВЕТ мир ß straße 😀 smile", 0x09);
    text("ann (x)", "punctuation: in the name", 0x09);
    sLogRecord noAddress = Text(t += 0.01, "bob", "no address", 0x09);
    noAddress.ipv4 = QByteArray(4, '\0');
    out.push_back(noAddress);
    for (const quint8 kind : {LogKind::UserEntered, LogKind::UserLeft}) {
        for (const quint8 flags : {0, 1})
            out.push_back(Kind(t += 0.01, kind, "carol", flags));
    }
    sLogRecord state = Kind(t += 0.01, LogKind::UserState, "dave", 0);
    out.push_back(state);
    state.text = "away for lunch";
    state.time = t += 0.01;
    out.push_back(state);
    sLogRecord picture = Kind(t += 0.01, LogKind::Image, "erin");
    picture.pictureId = 5;
    out.push_back(picture);
    for (const quint8 flags : {0, 1}) {
        sLogRecord p = Kind(t += 0.01, LogKind::Personal, "fred", flags);
        p.text = "hello there\n\n> an older Quasar";
        p.picturePosition = 2;
        out.push_back(p);
    }
    return out;
}

}
using namespace viewersearch;

TEST(RecordTextMatching, NeverMissesARecordWhoseDrawingHoldsTheWord)
{
    QTemporaryDir dir;
    const QString hist = dir.path() + "/hist/";
    QDir().mkpath(hist);
    TfLogViewerMain w({"-halvenor", "-ld", hist});
    const auto lang = [&](const QString& s, int n) { return w.GetLangText(s, n); };
    const double now = VclNow();
    const std::vector<sLogRecord> records = Samples(now - 1);
    const char* words[] = {"quasar", "Quasar", "QUASAR", "user9", "user9: ", "r9: ", "(10.0", "10.0.0.2", "N/A", "has joined",
                           "joined the", "away", "state: away", "set the", "cannot be shown", "[", "] fred", ":", "12",
                           "привет", "ПРИВЕТ", "ёлка", "STRASSE", "ß", "😀", "link", "here", "%NAME%", "x)", "there",
                           "older Quasar", "> an", "no address", "hello"};
    for (const bool showIP : {false, true}) {
        for (const bool matchCase : {false, true}) {
            for (const char* w8 : words) {
                const QString word = QString::fromUtf8(w8);
                const RecordTextMatch match(word, matchCase, showIP, lang, now - 2, now);
                for (const sLogRecord& r : records) {
                    // The record drawn alone, as the view draws it.
                    RichView view;
                    view.SetStyle(w.styleMain);
                    ViewerRenderer draw(view);
                    draw.LangText = lang;
                    draw.ShowIP = showIP;
                    const QString ip = showIP ? BinToIPv4(r.ipv4) : QString();
                    const QString mw = "MainWindow";
                    const bool alt = r.flags & 0x01;
                    switch (r.kind) {
                    case LogKind::UserEntered:
                        draw.ShowMessageLine(r.name, ip, lang(mw, alt ? 24 : 23), 0x24, r.time);
                        break;
                    case LogKind::UserLeft:
                        draw.ShowMessageLine(r.name, ip, lang(mw, alt ? 26 : 25), 0x24, r.time);
                        break;
                    case LogKind::UserState:
                        draw.ShowMessageLine(r.name, ip, r.text.isEmpty() ? lang(mw, alt ? 32 : 31)
                                                                           : ReplaceFirst(lang(mw, alt ? 34 : 33), "%STATE%", r.text),
                                             0x08, r.time);
                        break;
                    case LogKind::Image:
                        draw.ShowPictureMessage(r.name, ip, 0, r.pictureId, r.time);
                        break;
                    case LogKind::Personal:
                        draw.ShowPersonalMessage(r.name, ip, r.pictureId, r.picturePosition, r.text, r.flags, r.time);
                        break;
                    default:
                        draw.ShowMessageLine(r.name, ip, r.text, r.flags, r.time);
                        break;
                    }
                    bool shown = false;
                    for (int i = 0; i < view.ItemCount(); ++i)
                        shown = shown || view.GetItemText(i).contains(word, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
                    const QByteArray bytes = EncodeLogRecord(r);
                    const RecordTextMatch::Hit hit = match.Match(bytes.constData(), bytes.size());
                    if (shown) {
                        EXPECT_EQ(hit, RecordTextMatch::Hit::Here)
                            << w8 << " case " << matchCase << " ip " << showIP << " kind " << int(r.kind) << " "
                            << view.GetPlainText().toStdString();
                    }
                }
            }
        }
    }
}

TEST(RecordTextMatching, SaysNoWhereNothingDrawnCanHoldTheWordAndFindsDeletionTexts)
{
    QTemporaryDir dir;
    const QString hist = dir.path() + "/hist/";
    QDir().mkpath(hist);
    TfLogViewerMain w({"-halvenor", "-ld", hist});
    const auto lang = [&](const QString& s, int n) { return w.GetLangText(s, n); };
    const double now = VclNow();
    const RecordTextMatch quasar("quasar", false, false, lang, now - 2, now);
    struct Case {
        sLogRecord record;
        RecordTextMatch::Hit hit;
    } cases[] = {
        {Text(now - 1, "ann", "nothing to see"), RecordTextMatch::Hit::No},
        {Text(now - 1, "ann", "a QUASAR"), RecordTextMatch::Hit::Here},
        {Text(now - 1, "quasarfan", "hello", 0x06), RecordTextMatch::Hit::No},   // the name is not drawn
        {Text(now - 1, "quasarfan", "hello", 0x09), RecordTextMatch::Hit::Here},
        {Kind(now - 1, LogKind::UserEntered, "bob"), RecordTextMatch::Hit::No},
        {Kind(now - 1, LogKind::SessionMarker, ""), RecordTextMatch::Hit::No},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = EncodeLogRecord(c.record);
        EXPECT_EQ(quasar.Match(bytes.constData(), bytes.size()), c.hit) << c.record.text.toStdString();
    }
    // A deletion: its reason and the language's text stand in place of the message.
    sLogRecord deletion = Kind(now - 1, LogKind::Deleted, "");
    deletion.text = "quasar spam";
    const QByteArray withReason = EncodeLogRecord(deletion);
    EXPECT_EQ(quasar.Match(withReason.constData(), withReason.size()), RecordTextMatch::Hit::Deleted);
    const RecordTextMatch moderator("by a moderator", true, false, lang, now - 2, now);
    deletion.text.clear();
    const QByteArray plain = EncodeLogRecord(deletion);
    EXPECT_EQ(moderator.Match(plain.constData(), plain.size()), RecordTextMatch::Hit::Deleted);
    EXPECT_TRUE(moderator.HeaderMatches("by a moderator"));
    EXPECT_TRUE(RecordTextMatch("* *", true, false, lang, now - 2, now).HeaderMatches("#main"));
    EXPECT_FALSE(quasar.HeaderMatches("#main"));
}

// A record the search passes over because the word's bytes are not in it must be one whose
// drawing cannot hold the word: for every kind of record (joins and leaves of both forms, with
// their language texts around the name), the bytes decide only where they do hold it.
TEST(RecordTextMatching, ARecordPassedOverForItsBytesNeverHoldsTheWord)
{
    QTemporaryDir dir;
    const QString hist = dir.path() + "/hist/";
    QDir().mkpath(hist);
    TfLogViewerMain w({"-halvenor", "-ld", hist});
    const auto lang = [&](const QString& s, int n) { return w.GetLangText(s, n); };
    const double now = VclNow();
    const std::vector<sLogRecord> records = Samples(now - 1);
    const char* words[] = {"left", "joined", "channel", "has", "carol", "Quasar", "quasar", "here",
                           "shown", "hello", "older", "ПРИВЕТ", "lunch", "state"};
    int decided = 0;
    for (const bool matchCase : {true, false})
    for (const char* w8 : words) {
        const QString word = QString::fromUtf8(w8);
        const RecordTextMatch match(word, matchCase, false, lang, now - 2, now);
        ASSERT_TRUE(match.SearchesBytes());
        for (const sLogRecord& r : records) {
            const QByteArray bytes = EncodeLogRecord(r);
            ASSERT_GT(bytes.size(), kLogHeadSize);
            if (match.Match(bytes.constData(), bytes.size()) != RecordTextMatch::Hit::Here)
                continue;
            if (!match.BytesDecide(r.kind, quint8(bytes[kLogHeadSize])))
                continue;
            ++decided;
            const char* end = bytes.constData() + bytes.size();
            EXPECT_LT(match.NextCandidate(bytes.constData(), end), end)
                << w8 << " case " << matchCase << " kind " << int(r.kind) << " flags " << int(r.flags);
        }
    }
    // The bytes do decide for most of these records: the check above is not empty.
    EXPECT_GT(decided, 20);
}

// Without case the search through the bytes stops at the first byte, at either alignment, where
// units folding to the word's begin (the Kelvin sign for "k", the long s for "s", any mix of
// cases), and passes over bytes that hold none: the same place as trying every byte, for each
// start of the run of bytes.
TEST(RecordTextMatching, TheSearchWithoutCaseStopsWhereFoldedUnitsBeginAndNowhereBefore)
{
    const auto lang = [](const QString&, int) { return QString(); };
    const double now = VclNow();
    auto utf16 = [](const QString& t) { return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2); };
    struct Case {
        const char* word;
        QByteArray bytes;
    } cases[] = {
        {"quasar", utf16("nothing of the word here, not even quasa or uasar")},
        {"quasar", utf16("a QuAsAr in the middle")},
        {"quasar", QByteArray("x") + utf16("odd: QUASAR at the other alignment")},
        {"quasar", utf16(QString("qua") + QChar(0x017F) + "ar, with the long s")},
        {"quasar", utf16("quasar")},                           // the whole run
        {"quasar", utf16("quasar").chopped(1)},                // one byte short of it
        {"quasar", utf16("the end: qUaSaR")},
        {"quasar", utf16("quasaq quasa quasar")},              // near misses before the hit
        {"kilo", utf16(QString("10 ") + QChar(0x212A) + "ILO")},   // the Kelvin sign
        {"kilo", utf16(QString("10 ") + QChar(0x212B) + "ILO")},   // another sign, no hit
        {"ok", utf16("Ok")},
        {"ok", utf16("o k oK")},
        {"ok", QByteArray("\0o\0k\0", 5)},                  // the units o and k begin at the second byte
        {"привет", utf16("скажи ПрИвЕт всем")},
        {"привет", utf16("привеТ")},
        {"straße", utf16("STRAßE")},
        {"ab", QByteArray("a\0b", 3)},                        // no room for the last byte
    };
    int hits = 0, misses = 0;
    for (const Case& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        const RecordTextMatch match(word, false, false, lang, now - 2, now);
        ASSERT_TRUE(match.SearchesBytes()) << c.word;
        const QString foldedWord = word.toCaseFolded();
        const char* data = c.bytes.constData();
        const char* end = data + c.bytes.size();
        for (qint64 from = 0; from <= c.bytes.size(); ++from) {
            // Every byte tried: the first where the units read fold to the word's.
            const char* expected = end;
            for (qint64 at = from; at + 2 * word.size() <= c.bytes.size() && expected == end; ++at) {
                QString units(word.size(), Qt::Uninitialized);
                std::memcpy(units.data(), data + at, size_t(word.size()) * 2);
                bool same = true;
                for (qsizetype i = 0; i < word.size(); ++i)
                    same = same && units[i].toCaseFolded() == foldedWord[i];
                if (same)
                    expected = data + at;
            }
            (expected == end ? misses : hits) += from == 0;
            EXPECT_EQ(match.NextCandidate(data + from, end) - data, expected - data)
                << c.word << " in " << c.bytes.toHex().toStdString() << " from " << from;
        }
    }
    // Both outcomes are met from the start of the runs.
    EXPECT_GE(hits, 10);
    EXPECT_GE(misses, 4);
}

TEST(PeriodHitIndexDeletions, ADeletionJustPastTheAskedRecordsIsNotAmongThem)
{
    // Six messages, a deletion, two more messages: the deletion is the seventh shown record.
    QTemporaryDir dir;
    const double now = VclNow();
    const double t0 = now - 1;
    QByteArray log;
    std::vector<sPeriodPos> starts;
    for (int i = 0; i < 9; ++i) {
        starts.push_back({0, log.size()});
        sLogRecord r = i == 6 ? Kind(t0 + 0.001, LogKind::Deleted, "ann") : Text(t0 + i * 0.01, "ann", QString("line %1").arg(i));
        log += EncodeLogRecord(r);
    }
    const QString path = dir.path() + "/a.hvlog";
    WriteFile(path, log);
    const qint64 deletion = 6;
    LogPeriod period({{"#main", path, 0}}, now - 2, now, now);
    const RecordTextMatch match("line", true, false, [](const QString&, int) { return QString("x"); }, now - 2, now);
    PeriodHitIndex hits(period, match, false);
    // A find of the last place reads the whole period.
    sPeriodPos hit, context;
    int between = 0;
    ASSERT_EQ(hits.Find(sPeriodPos{0, 0}, nullptr, true, hit, context, between), PeriodHitIndex::Result::Found);
    ASSERT_TRUE(hits.Complete());
    EXPECT_EQ(hit, starts[8]);
    for (qint64 first = 0; first <= deletion; ++first) {
        const qint64 reach = deletion - first;   // records before the deletion, from `first` on
        EXPECT_FALSE(hits.MayHoldDeletion(starts[size_t(first)], reach)) << "from " << first;
        EXPECT_TRUE(hits.MayHoldDeletion(starts[size_t(first)], reach + 1)) << "from " << first;
    }
    for (qint64 first = deletion + 1; first < 9; ++first)
        EXPECT_FALSE(hits.MayHoldDeletion(starts[size_t(first)], 100)) << "from " << first;
}

namespace viewersearch {

// The places of a period as a reading of its records by their definition gives them: a record
// whose drawing may hold the word, a name header that may, and every message among the
// kLookAhead last ones read (deletions and session breaks are none) that a deletion whose text
// may hold the word takes away, being of its time.
std::set<qint64> PlacesByDefinition(const std::vector<std::pair<int, sLogRecord>>& records,
                                    const std::vector<sPeriodSource>& sources, const RecordTextMatch& match)
{
    std::set<qint64> places;
    std::deque<std::pair<qint64, double>> last;
    int nameIndex = -1;
    bool newName = false;
    for (qint64 ordinal = 0; ordinal < qint64(records.size()); ++ordinal) {
        const auto& [source, r] = records[size_t(ordinal)];
        if (sources[size_t(source)].nameIndex != nameIndex) {
            nameIndex = sources[size_t(source)].nameIndex;
            newName = true;
        }
        if (r.kind != LogKind::SessionMarker && newName) {
            newName = false;
            if (match.HeaderMatches(sources[size_t(source)].name))
                places.insert(ordinal);
        }
        const QByteArray bytes = EncodeLogRecord(r);
        switch (match.Match(bytes.constData(), bytes.size())) {
        case RecordTextMatch::Hit::Here:
            places.insert(ordinal);
            break;
        case RecordTextMatch::Hit::Deleted:
            for (const auto& [body, time] : last)
                if (time == r.time)
                    places.insert(body);
            break;
        case RecordTextMatch::Hit::No:
            break;
        }
        if (r.kind != LogKind::Deleted && r.kind != LogKind::SessionMarker) {
            last.emplace_back(ordinal, r.time);
            if (qint64(last.size()) > PeriodHitIndex::kLookAhead)
                last.pop_front();
        }
    }
    return places;
}

}

TEST(PeriodHitIndexDeletions, PlacesADeletionMakesAreThoseOfItsTimeAmongTheLastMessagesRead)
{
    // Two channels shown together, more messages than a deletion reaches back over, and
    // deletions whose reasons hold the word ("spam") or not: at the edge of the reach (the oldest
    // message it reaches and the one just before it share its time), of several messages of one
    // time with a session break among them, of a message holding the word itself, of no message's
    // time, before any message, of a time that is no number, and one repeated later.
    QTemporaryDir dir;
    const double now = VclNow();
    const double t0 = now - 1;
    const qint64 reach = PeriodHitIndex::kLookAhead;
    std::vector<std::pair<int, sLogRecord>> records;
    qint64 messages = 0;
    auto message = [&](int source, double t, const QString& text) {
        records.push_back({source, Text(t, "ann", text, 0x06)});
        return std::pair<qint64, qint64>{qint64(records.size()) - 1, messages++};
    };
    auto deletion = [&](int source, double t, const QString& reason) {
        sLogRecord r = Kind(t, LogKind::Deleted, "");
        r.text = reason;
        records.push_back({source, r});
        return qint64(records.size()) - 1;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    deletion(0, t0, "spam before anything");
    const double edge = t0 + 0.5;
    const qint64 outside = message(0, edge, "first").first;   // one message past the reach
    const qint64 inside = message(0, edge, "second").first;   // the oldest the reach takes in
    message(0, nan, "a time that is no number");
    for (int i = 0; messages < reach + 1; ++i)
        message(i < 4000 ? 0 : 1, t0 + 0.000001 * (i + 10), QString("line %1").arg(i));
    // Exactly `reach` messages lie between "second" (included) and this deletion.
    deletion(1, edge, "spam at the edge");
    const double same = t0 + 0.7;
    const qint64 sameA = message(1, same, "same time a").first;
    records.push_back({1, Kind(same, LogKind::SessionMarker, "")});
    const qint64 sameB = message(1, same, "same time b").first;
    message(1, same + 0.001, "another time");
    const qint64 sameC = message(1, same, "a spam of its own").first;
    deletion(1, same, "spam");
    const qint64 untouched = message(1, same + 0.002, "not taken").first;
    deletion(1, same + 0.002, "no reason to find");
    deletion(1, same + 0.003, "spam of no message");
    deletion(1, nan, "spam of no number");
    for (int i = 0; i < 50; ++i)
        message(1, same + 0.004 + 0.00001 * i, QString("more %1").arg(i));
    deletion(1, same, "spam again");

    QByteArray logs[2];
    std::vector<sPeriodPos> starts;
    for (const auto& [source, r] : records) {
        starts.push_back({source, logs[source].size()});
        logs[source] += EncodeLogRecord(r);
    }
    const QString paths[2] = {dir.path() + "/a.hvlog", dir.path() + "/b.hvlog"};
    WriteFile(paths[0], logs[0]);
    WriteFile(paths[1], logs[1]);
    const std::vector<sPeriodSource> sources{{"#alpha", paths[0], 0}, {"#beta", paths[1], 1}};
    const auto lang = [](const QString&, int n) {
        return n == 17 ? QString("deleted") : n == 18 ? QString("deleted: %REASON%") : QString("x");
    };
    const RecordTextMatch match("spam", true, false, lang, now - 2, now);
    const std::set<qint64> expected = PlacesByDefinition(records, sources, match);
    // The cases above are what the comparison is about.
    EXPECT_TRUE(expected.count(inside));
    EXPECT_FALSE(expected.count(outside));
    EXPECT_TRUE(expected.count(sameA) && expected.count(sameB) && expected.count(sameC));
    EXPECT_FALSE(expected.count(untouched));

    LogPeriod period(sources, now - 2, now, now);
    PeriodHitIndex hits(period, match, true);
    std::vector<qint64> found;
    sPeriodPos from{0, 0}, hit, context;
    int between = 0;
    while (hits.Find(from, nullptr, false, hit, context, between) == PeriodHitIndex::Result::Found) {
        const auto at = std::find(starts.begin(), starts.end(), hit);
        ASSERT_NE(at, starts.end());
        found.push_back(qint64(at - starts.begin()));
        if (at + 1 == starts.end())
            break;
        from = *(at + 1);
    }
    EXPECT_EQ(found, std::vector<qint64>(expected.begin(), expected.end()));
}

TEST(PeriodHitIndexFind, RecordsBetweenAPlaceAndTheLimitAboveIt)
{
    // Finding upwards to a limit: the records between the place and the limit decide whether
    // the view grows up to it or is shown anew there; counted for places one to six records
    // above the limit.
    QTemporaryDir dir;
    const double now = VclNow();
    const QString path = dir.path() + "/a.hvlog";
    const qint64 limitAt = 20;
    for (qint64 above = 1; above <= 6; ++above) {
        QByteArray log;
        std::vector<sPeriodPos> starts;
        for (qint64 i = 0; i < 40; ++i) {
            starts.push_back({0, log.size()});
            log += EncodeLogRecord(Text(now - 1 + i * 0.001, "ann", i == limitAt - above ? "a star" : "plain"));
        }
        WriteFile(path, log);
        LogPeriod period({{"#main", path, 0}}, now - 2, now, now);
        const RecordTextMatch match("star", true, false, [](const QString&, int) { return QString("x"); }, now - 2, now);
        PeriodHitIndex hits(period, match, false);
        sPeriodPos hit, context;
        int between = -1;
        const sPeriodPos limit = starts[size_t(limitAt)];
        ASSERT_EQ(hits.Find(sPeriodPos{0, 0}, &limit, true, hit, context, between), PeriodHitIndex::Result::Found);
        EXPECT_EQ(hit, starts[size_t(limitAt - above)]) << above;
        EXPECT_EQ(between, above - 1) << above;
        EXPECT_EQ(context, starts[size_t(std::max<qint64>(0, limitAt - above - PeriodHitIndex::kContext))]) << above;
    }
}
