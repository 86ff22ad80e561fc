#include "historyviewer/ViewerSearch.h"

#include "historyviewer/PeriodReader.h"
#include "historyviewer/ViewerRenderer.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/WideStrings.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

QChar Folded(QChar c, Qt::CaseSensitivity cs) { return cs == Qt::CaseSensitive ? c : c.toCaseFolded(); }

// A field of a record as text, copied out of the record's bytes (which need not be aligned).
QString Units(const char* data, qint64 at, qint64 units)
{
    QString text(qsizetype(units), Qt::Uninitialized);
    if (units > 0)
        std::memcpy(text.data(), data + at, size_t(units) * 2);
    return text;
}

// Every UTF-16 unit folded as a search without case folds it (a surrogate stays as it is).
const char16_t* FoldTable()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(65536);
        for (int u = 0; u < 65536; ++u)
            t[size_t(u)] = QChar::isSurrogate(char32_t(u)) ? char16_t(u) : QChar(char16_t(u)).toCaseFolded().unicode();
        return t;
    }();
    return table.data();
}

inline char16_t UnitAt(const char* bytes, qint64 i)
{
    return char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8));
}

} // namespace

RecordTextMatch::RecordTextMatch(const QString& w, bool matchCase, bool ip, const LangText& lang, double start,
                                 double end)
    : word(w), cs(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive), showIP(ip)
{
    auto text = [&](int n) { return lang ? lang(QStringLiteral("MainWindow"), n) : QString(); };
    lang17 = text(17);
    lang18 = text(18);
    lang19 = text(19);
    lang31 = text(31);
    lang32 = text(32);
    lang33 = text(33);
    lang34 = text(34);
    for (int i = 0; i < 4; ++i)
        events[i] = text(23 + i);
    // The characters drawn times are made of: digits, the clock's colons, blanks, and whatever
    // the date format of the system puts around the numbers (names of months included).
    QSet<QChar> timeChars;
    for (const char c : QByteArrayLiteral("0123456789: "))
        if (c)
            timeChars.insert(Folded(QLatin1Char(c), cs));
    // Dates taken as the wall-clock days they are: no time zone is asked for.
    QDate first, last;
    QTime unused;
    VclToWallClock(start, first, unused);
    VclToWallClock(end, last, unused);
    std::vector<QDate> samples;
    for (const QDate& d : {first, last})
        if (d.isValid())
            for (int m = 1; m <= 12; ++m)
                for (int day : {1, 2, 3, 4, 5, 6, 7, 28})
                    samples.push_back(QDate(d.year(), m, day));
    if (samples.empty())
        samples.push_back(QDate::currentDate());
    const QDate epoch(1899, 12, 30);
    const double clock = (13 * 3600 + 45 * 60 + 59) / 86400.0;
    for (const QDate& d : samples)
        for (const QChar c : ViewerRenderer::FormatTimeText(double(epoch.daysTo(d)) + clock, true))
            timeChars.insert(Folded(c, cs));
    pattern = QByteArray(reinterpret_cast<const char*>(word.utf16()), word.size() * 2);
    foldByUnit = cs == Qt::CaseInsensitive && !word.isEmpty();
    for (const QChar c : word)
        foldByUnit = foldByUnit && !c.isSurrogate();
    if (foldByUnit) {
        const char16_t* fold = FoldTable();
        for (const QChar c : word)
            folded.push_back(fold[c.unicode()]);
        const int m = int(folded.size());
        for (int& k : skip)
            k = m;
        for (int i = 0; i + 1 < m; ++i)
            skip[folded[size_t(i)] & 0xFF] = m - 1 - i;
        if (m >= 2) {
            // Every unit that folds as each of the word's units does (a word in ASCII letters
            // has two or three: "k" also stands for the Kelvin sign, "s" for the long s).
            std::vector<std::vector<char16_t>> sources(static_cast<size_t>(m));
            std::vector<bool> inWord(65536);
            for (const char16_t f : folded)
                inWord[f] = true;
            for (int u = 0; u < 65536; ++u)
                if (inWord[fold[u]])
                    for (int i = 0; i < m; ++i)
                        if (folded[size_t(i)] == fold[u])
                            sources[size_t(i)].push_back(char16_t(u));
            // The window is the word's 2m bytes, its last two bytes those of the word's last
            // unit. A pair of bytes that stands at j - 1 and j of some folding of the word lets
            // the window move on by 2m - 1 - j; one that stands nowhere, by 2m - 1 (at most 255).
            const int width = 2 * m;
            pairShift.assign(65536, quint8(std::min(width - 1, 255)));
            auto allow = [&](uchar first, uchar second, int j) {
                quint8& s = pairShift[size_t(first) | (size_t(second) << 8)];
                s = quint8(std::min<int>(s, std::min(width - 1 - j, 255)));
            };
            for (int j = 1; j < width; ++j) {
                const int i = j / 2;
                if (j % 2 == 1) {
                    for (const char16_t u : sources[size_t(i)])
                        allow(uchar(u & 0xFF), uchar(u >> 8), j);
                } else {
                    for (const char16_t u : sources[size_t(i - 1)])
                        for (const char16_t v : sources[size_t(i)])
                            allow(uchar(u >> 8), uchar(v & 0xFF), j);
                }
            }
        }
    }
    mayBeTime = true;
    for (const QChar c : word) {
        mayBeTime = mayBeTime && timeChars.contains(Folded(c, cs));
        needsDecoration = needsDecoration || QStringView(u": ()[]").contains(c);
    }
    // What a record draws besides its name and text that may hold the word whatever its bytes.
    rawDecides = !word.isEmpty() && !mayBeTime && !needsDecoration && !showIP && (cs == Qt::CaseSensitive || foldByUnit);
    lang19Holds = In(lang19);
    for (int i = 0; i < 4; ++i) {
        const int at = int(events[i].indexOf(QStringLiteral("%NAME%")));
        eventHolds[i] = at < 0 ? In(events[i])
                               : In(QStringView(events[i]).left(at)) || In(QStringView(events[i]).mid(at + 6));
    }
}

bool RecordTextMatch::BytesDecide(quint8 kind, quint8 flags) const
{
    if (!rawDecides)
        return false;
    const int alt = (flags & 0x01) ? 1 : 0;
    switch (kind) {
    case LogKind::Text:
    case LogKind::SessionMarker:
        return true;
    case LogKind::UserEntered:
        return !eventHolds[alt];
    case LogKind::UserLeft:
        return !eventHolds[2 + alt];
    case LogKind::Image:
        return !lang19Holds;
    case LogKind::Personal:
        return !(alt && lang19Holds);
    case LogKind::UserState:
    case LogKind::Deleted:
        return false;
    default:
        return IsKnownLogKind(kind) ? false : true;
    }
}

qint64 RecordTextMatch::FoldedIndex(const char* bytes, qint64 units) const
{
    // Units folded one by one, the last of the word first, moving on as far as the unit read allows.
    const char16_t* fold = FoldTable();
    const qint64 m = qint64(folded.size());
    const char16_t last = folded.back();
    for (qint64 i = m - 1; i < units;) {
        const char16_t u = fold[UnitAt(bytes, i)];
        if (u == last) {
            qint64 k = 1;
            while (k < m && fold[UnitAt(bytes, i - k)] == folded[size_t(m - 1 - k)])
                ++k;
            if (k == m)
                return i - m + 1;
        }
        i += skip[u & 0xFF];
    }
    return -1;
}

// A search through the bytes without case, at both alignments at once: a window of the word's 2m
// bytes moves on by what the two bytes at its end allow (about 2m - 1 for most pairs of a text),
// and is compared unit by unit, folded, only where they are those of the word's last unit.
// Before it, every record without case was looked at on its own: a run of finds through a 100 MB
// month (BM_FindEveryHitOfAMonth) took 2.7-3.7 times grep -ci as one task, its CPU 187 ms against 166 ms with case;
// with it 2.3-4.0 times (with case 1.7-4.3 in the same runs), the CPU 164-209 ms against
// 160-162 ms (optimised, in turns with the build before at load 34-51, when grep -ci itself
// took 65-511 ms).
const char* RecordTextMatch::NextFoldedCandidate(const char* from, const char* end) const
{
    const qint64 width = 2 * qint64(folded.size());
    if (end - from < width)
        return end;
    const char16_t* fold = FoldTable();
    const quint8* shift = pairShift.data();
    const uchar* at = reinterpret_cast<const uchar*>(from) + width - 2;
    const uchar* const last = reinterpret_cast<const uchar*>(end) - 2;
    while (at <= last) {
        const quint8 s = shift[size_t(at[0]) | (size_t(at[1]) << 8)];
        if (s != 0) {
            at += s;
            continue;
        }
        const char* start = reinterpret_cast<const char*>(at) - (width - 2);
        qint64 k = 0;
        while (k < qint64(folded.size()) && fold[UnitAt(start, k)] == folded[size_t(k)])
            ++k;
        if (k == qint64(folded.size()))
            return start;
        ++at;
    }
    return end;
}

const char* RecordTextMatch::NextCandidate(const char* from, const char* end) const
{
    if (from >= end)
        return end;
    if (cs != Qt::CaseSensitive)
        return pairShift.empty() ? from : NextFoldedCandidate(from, end);
    const void* hit = ::memmem(from, size_t(end - from), pattern.constData(), size_t(pattern.size()));
    return hit ? static_cast<const char*>(hit) : end;
}

bool RecordTextMatch::InBytes(const char* bytes, qint64 units) const
{
    if (cs == Qt::CaseSensitive) {
        // The word's bytes, at a place where a unit begins.
        const char* at = bytes;
        const char* const end = bytes + units * 2;
        while (at < end) {
            const void* hit = ::memmem(at, size_t(end - at), pattern.constData(), size_t(pattern.size()));
            if (!hit)
                return false;
            if ((static_cast<const char*>(hit) - bytes) % 2 == 0)
                return true;
            at = static_cast<const char*>(hit) + 1;
        }
        return false;
    }
    if (!foldByUnit)
        return In(Units(bytes, 0, units));
    return FoldedIndex(bytes, units) >= 0;
}

bool RecordTextMatch::HeaderMatches(const QString& name) const
{
    return In(name) || In(u"* * *");
}

bool RecordTextMatch::DeletionMatches(const QString& reason) const
{
    return In(reason.isEmpty() ? lang17 : ReplaceFirst(lang18, QStringLiteral("%REASON%"), reason));
}

RecordTextMatch::Hit RecordTextMatch::Match(const char* data, qint64 size) const
{
    sLogFields f;
    if (!LocateLogFields(data, size, f))
        return Hit::Here;
    if (f.kind == LogKind::SessionMarker || !IsKnownLogKind(f.kind))
        return Hit::No;
    double time = 0;
    std::memcpy(&time, data + 4, 8);
    const char* const nameBytes = data + f.name;
    const char* const textBytes = f.text >= 0 ? data + f.text : nullptr;
    auto name = [&] { return Units(data, f.name, f.nameUnits); };
    auto text = [&] { return textBytes ? Units(data, f.text, f.textUnits) : QString(); };
    if (f.kind == LogKind::Deleted)
        return DeletionMatches(text()) ? Hit::Deleted : Hit::No;
    const QString ip = showIP && f.ipv4 >= 0 ? BinToIPv4(QByteArray(data + f.ipv4, 4)) : QString();
    if (showIP && In(ip))
        return Hit::Here;
    auto inText = [&] { return textBytes && InBytes(textBytes, f.textUnits); };
    auto inName = [&] { return InBytes(nameBytes, f.nameUnits); };
    auto timeShown = [&] { return mayBeTime && In(ViewerRenderer::FormatTimeText(time, true)); };
    // A word without the punctuation drawn around names lies within the name if anywhere; the
    // decorated name is made only for a word with such punctuation.
    auto namePart = [&] {
        if (!needsDecoration)
            return inName();
        return In(showIP ? name() + QStringLiteral(" (") + ip + QStringLiteral("): ") : name() + QStringLiteral(": "));
    };
    auto display = [&] {
        if (!needsDecoration)
            return inName();
        return In(showIP ? name() + QStringLiteral(" (") + ip + QLatin1Char(')') : name());
    };
    auto action = [&] { return needsDecoration ? In(name() + QLatin1Char(' ')) : inName(); };
    const bool alt = f.flags & 0x01;
    bool hit = false;
    switch (f.kind) {
    case LogKind::Text:
        hit = inText() || ((f.flags & (ViewerRenderer::dfTime | ViewerRenderer::dfTimeName)) && timeShown())
              || ((f.flags & ViewerRenderer::dfTimeName) && namePart())
              || ((f.flags & ViewerRenderer::dfAction) && action())
              || ((f.flags & ViewerRenderer::dfEvent) && display());
        break;
    case LogKind::UserEntered:
    case LogKind::UserLeft: {
        const QString& line = events[(f.kind == LogKind::UserLeft ? 2 : 0) + (alt ? 1 : 0)];
        const int at = int(line.indexOf(QStringLiteral("%NAME%")));
        hit = timeShown() || (at < 0 ? In(line) : In(QStringView(line).left(at)) || In(QStringView(line).mid(at + 6)) || display());
        break;
    }
    case LogKind::UserState: {
        const QString body = !textBytes || f.textUnits == 0
                                 ? (alt ? lang32 : lang31)
                                 : ReplaceFirst(alt ? lang34 : lang33, QStringLiteral("%STATE%"), text());
        hit = timeShown() || namePart() || In(body);
        break;
    }
    case LogKind::Image:
        hit = timeShown() || namePart() || In(lang19);
        break;
    case LogKind::Personal: {
        // The header is one item: "[", the time, "] ", the name and what follows it.
        if (needsDecoration || mayBeTime) {
            const QString header = QLatin1Char('[') + ViewerRenderer::FormatTime(time) + QStringLiteral("] ") + name()
                                   + (showIP ? QStringLiteral(" (") + ip + QStringLiteral("): ") : QStringLiteral(": "));
            hit = In(header);
        } else {
            hit = inName();
        }
        hit = hit || inText() || ((f.flags & 0x01) && In(lang19));
        break;
    }
    default:
        break;
    }
    return hit ? Hit::Here : Hit::No;
}

// ---- PeriodHitIndex ----

namespace {
// Read at a time: pieces that stay in the processor's cache while they are searched. A run of
// finds through a 100 MB month (BM_FindEveryHitOfAMonth) took 1.7 times grep -c (2.1 times grep
// -ci) with them, 3.4 (3.5) with pieces of 4 MiB.
constexpr qint64 kIndexPiece = 256 << 10;
// Shown records read on at a time when a find needs more of the period.
constexpr qint64 kIndexStep = 16384;
}

PeriodHitIndex::PeriodHitIndex(LogPeriod& p, const RecordTextMatch& m, bool all)
    : period(p), match(m), viewAll(all), reader(p, sPeriodPos{0, 0}, kIndexPiece)
{
    // Moving the list as it grows cost a quarter of a run of finds through a 100 MB month (the
    // copies and the new pages they touch: 3.5 times grep -c with it, 2.0 without; 4.6 and 3.8
    // times grep -ci); records are rarely shorter than 64 bytes.
    qint64 bytes = 0;
    for (int i = 0; i < p.SourceCount(); ++i)
        if (LogSourceFile* f = p.File(i))
            bytes += f->Size();
    records.reserve(size_t(std::min<qint64>(bytes / 64 + 1024, qint64(1) << 26)));
}

void PeriodHitIndex::AddPlace(qint64 ordinal)
{
    // Places come in order, except those a deletion adds above the records read after them.
    if (places.empty() || places.back() < ordinal) {
        places.push_back(ordinal);
        return;
    }
    const auto at = std::lower_bound(places.begin(), places.end(), ordinal);
    if (at == places.end() || *at != ordinal)
        places.insert(at, ordinal);
}

// Each deletion that makes places used to look at every one of the last messages read, so that
// the cost grew with messages times deletions. By the times' links it looks only at the messages
// of its own time: in a 2.1 MB month full of deletions (BM_FindWithDeletions, every eighth record
// a deletion, optimised build at load 28-35) the first find took 95 ms before, 10 ms after.
void PeriodHitIndex::AddBody(qint64 ordinal, double time)
{
    if (bodies.empty())
        bodies.resize(size_t(kLookAhead));
    const qint64 number = bodyCount++;
    if (timesIndexed && number >= kLookAhead)
        UnindexTime(number - kLookAhead);
    bodies[size_t(number % kLookAhead)] = {ordinal, time, -1};
    if (timesIndexed)
        IndexTime(number);
}

void PeriodHitIndex::IndexTime(qint64 number)
{
    sBody& body = bodies[size_t(number % kLookAhead)];
    body.sameTime = -1;
    // A time that is no number equals none, not even its own: no deletion takes its message away.
    if (std::isnan(body.time))
        return;
    const auto [at, added] = newestOfTime.try_emplace(body.time, number);
    if (!added) {
        body.sameTime = at->second;
        at->second = number;
    }
}

void PeriodHitIndex::UnindexTime(qint64 number)
{
    // The oldest message leaves the ring: its time is forgotten unless a newer message has it.
    const sBody& body = bodies[size_t(number % kLookAhead)];
    if (std::isnan(body.time))
        return;
    const auto at = newestOfTime.find(body.time);
    if (at != newestOfTime.end() && at->second == number)
        newestOfTime.erase(at);
}

void PeriodHitIndex::AddDeletionPlaces(double time)
{
    const qint64 oldest = std::max<qint64>(0, bodyCount - kLookAhead);
    if (!timesIndexed) {
        timesIndexed = true;
        newestOfTime.reserve(size_t(kLookAhead));
        for (qint64 n = oldest; n < bodyCount; ++n)
            IndexTime(n);
    }
    if (std::isnan(time))
        return;
    const auto at = newestOfTime.find(time);
    if (at == newestOfTime.end())
        return;
    // Newest first along the links; the places go in oldest first, as they lie.
    std::vector<qint64> taken;
    for (qint64 n = at->second; n >= oldest; n = bodies[size_t(n % kLookAhead)].sameTime)
        taken.push_back(bodies[size_t(n % kLookAhead)].ordinal);
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        AddPlace(*it);
}

bool PeriodHitIndex::Extend(qint64 count)
{
    for (qint64 n = 0; n < count && !complete; ++n) {
        const PeriodStep step = reader.Next(nullptr);
        if (step == PeriodStep::End) {
            complete = true;
            break;
        }
        if (step == PeriodStep::Damaged) {
            damaged = true;
            return false;
        }
        const sPeriodPos pos = reader.Last();
        const qint64 ordinal = qint64(records.size());
        records.push_back(Packed(pos));
        const sPeriodSource& source = period.Sources()[size_t(pos.source)];
        if (viewAll && source.nameIndex != nameIndex) {
            nameIndex = source.nameIndex;
            newName = true;
        }
        const sLogRecordHead& head = reader.Head();
        if (head.kind != LogKind::SessionMarker && newName) {
            newName = false;
            if (match.HeaderMatches(source.name))
                AddPlace(ordinal);
        }
        if (head.kind == LogKind::Deleted) {
            deletions.push_back(ordinal);
            deletionTimes.push_back(head.time);
        }
        // With case, most records are passed over by one search through the bytes read, which
        // stops only where the word's bytes lie; the records there are looked at one by one. In a
        // run of finds through a 100 MB month (BM_FindEveryHitOfAMonth) a search per record took
        // 27 % of the time, this one little. Without case the same, by units that fold to the
        // word's (NextCandidate), both alignments in one pass: a search per alignment had cost
        // more than the records' own searches (3.9 times grep -ci against 2.6).
        const char* const data = reader.Data();
        const qint64 size = reader.Size();
        bool look = true;
        if (match.SearchesBytes() && match.BytesDecide(head.kind, size > kLogHeadSize ? quint8(data[kLogHeadSize]) : 0)) {
            if (reader.Generation() != candidateGeneration || candidate < data) {
                candidate = match.NextCandidate(data, reader.HeldEnd());
                candidateGeneration = reader.Generation();
            }
            look = candidate < data + size;
        }
        switch (look ? match.Match(data, size) : RecordTextMatch::Hit::No) {
        case RecordTextMatch::Hit::Here:
            AddPlace(ordinal);
            break;
        case RecordTextMatch::Hit::Deleted:
            // The messages of its time that it takes away show its text instead.
            AddDeletionPlaces(head.time);
            break;
        case RecordTextMatch::Hit::No:
            break;
        }
        if (head.kind != LogKind::Deleted && head.kind != LogKind::SessionMarker)
            AddBody(ordinal, head.time);
    }
    if (complete && !damaged)
        period.SetDeletions(!deletions.empty(),
                            deletions.empty() ? sPeriodPos{} : Unpacked(records[size_t(deletions.back())]));
    return true;
}

bool PeriodHitIndex::ExtendTo(const sPeriodPos& pos)
{
    while (!complete && (records.empty() || records.back() < Packed(pos)))
        if (!Extend(kIndexStep))
            return false;
    return true;
}

qint64 PeriodHitIndex::Ordinal(const sPeriodPos& pos) const
{
    return qint64(std::lower_bound(records.begin(), records.end(), Packed(pos)) - records.begin());
}

PeriodHitIndex::Result PeriodHitIndex::Find(const sPeriodPos& from, const sPeriodPos* limit, bool last,
                                            sPeriodPos& hit, sPeriodPos& context, int& between)
{
    if (damaged)
        return Result::Damaged;
    // What lies before the start is read first. A place is taken once the records after it that
    // a deletion could take it away from are read too; the last place before a limit, once the
    // records up to the limit (and those after it within a deletion's reach) are.
    if (!ExtendTo(from) || (last && limit && !ExtendTo(*limit)))
        return Result::Damaged;
    if (last && !limit)
        while (!complete)
            if (!Extend(kIndexStep))
                return Result::Damaged;
    const qint64 first = Ordinal(from);
    auto limitRead = [&] { return limit && !records.empty() && Packed(*limit) <= records.back(); };
    qint64 place = -1;
    for (;;) {
        // Places beyond what is read are beyond the limit only once the limit is read.
        const qint64 end = limit && (complete || limitRead()) ? Ordinal(*limit) : qint64(records.size());
        if (last) {
            const auto at = std::lower_bound(places.begin(), places.end(), end);
            if (at != places.begin() && *std::prev(at) >= first)
                place = *std::prev(at);
        } else {
            const auto at = std::lower_bound(places.begin(), places.end(), first);
            if (at != places.end() && *at < end)
                place = *at;
        }
        const qint64 settledUpTo = !last && place >= 0 ? place : end - 1;
        const bool settled = last || place >= 0 || !limit || complete || limitRead();
        if (complete || (settled && qint64(records.size()) > settledUpTo + kLookAhead + kContext + 64))
            break;
        place = -1;
        if (!Extend(kIndexStep))
            return Result::Damaged;
    }
    if (place < 0)
        return Result::None;
    hit = Unpacked(records[size_t(place)]);
    context = Unpacked(records[size_t(std::max(first, place - kContext))]);
    qint64 count = place - first;
    if (limit)
        count = complete || limitRead() ? Ordinal(*limit) - place - 1 : std::numeric_limits<int>::max();
    between = int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
    return Result::Found;
}

bool PeriodHitIndex::MayHoldDeletion(const sPeriodPos& pos, qint64 count) const
{
    const qint64 first = Ordinal(pos);
    const auto at = std::lower_bound(deletions.begin(), deletions.end(), first);
    if (at != deletions.end() && *at < first + count)
        return true;
    return !complete && qint64(records.size()) < first + count;
}

qint64 PeriodHitIndex::RecordsToDeletions(const sPeriodPos& pos, qint64 count,
                                          const std::function<bool(double)>& wanted) const
{
    const qint64 first = Ordinal(pos);
    if (!complete && qint64(records.size()) < first + count)
        return -1;
    const auto from = std::lower_bound(deletions.begin(), deletions.end(), first);
    auto at = std::lower_bound(from, deletions.end(), first + count);
    while (at != from) {
        --at;
        if (wanted(deletionTimes[size_t(at - deletions.begin())]))
            return *at - first + 1;
    }
    return 0;
}
