#include "historyviewer/ViewerSearch.h"

#include "historyviewer/PeriodReader.h"
#include "historyviewer/ViewerRenderer.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/WideStrings.h"

#include <QSet>
#include <cmath>
#include <cstring>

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
    }
    mayBeTime = true;
    for (const QChar c : word) {
        mayBeTime = mayBeTime && timeChars.contains(Folded(c, cs));
        needsDecoration = needsDecoration || QStringView(u": ()[]").contains(c);
    }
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
                return true;
        }
        i += skip[u & 0xFF];
    }
    return false;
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
