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
QStringView Units(const char* data, qint64 at, qint64 units, std::vector<char16_t>& store)
{
    store.resize(size_t(units));
    if (units > 0)
        std::memcpy(store.data(), data + at, size_t(units) * 2);
    return QStringView(store.data(), qsizetype(units));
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
    const QDate first = VclToDateTime(start).date(), last = VclToDateTime(end).date();
    std::vector<QDate> samples;
    for (const QDate& d : {first, last})
        if (d.isValid())
            for (int m = 1; m <= 12; ++m)
                for (int day : {1, 2, 3, 4, 5, 6, 7, 28})
                    samples.push_back(QDate(d.year(), m, day));
    if (samples.empty())
        samples.push_back(QDate::currentDate());
    for (const QDate& d : samples)
        for (const QChar c : ViewerRenderer::FormatTimeText(DateTimeToVcl(QDateTime(d, QTime(13, 45, 59))), true))
            timeChars.insert(Folded(c, cs));
    mayBeTime = true;
    for (const QChar c : word) {
        mayBeTime = mayBeTime && timeChars.contains(Folded(c, cs));
        needsDecoration = needsDecoration || QStringView(u": ()[]").contains(c);
    }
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
    thread_local std::vector<char16_t> nameStore, textStore;
    const QStringView name = Units(data, f.name, f.nameUnits, nameStore);
    const QStringView text = f.text >= 0 ? Units(data, f.text, f.textUnits, textStore) : QStringView();
    if (f.kind == LogKind::Deleted)
        return DeletionMatches(text.toString()) ? Hit::Deleted : Hit::No;
    const QString ip = showIP && f.ipv4 >= 0 ? BinToIPv4(QByteArray(data + f.ipv4, 4)) : QString();
    if (showIP && In(ip))
        return Hit::Here;
    auto timeShown = [&] { return mayBeTime && In(ViewerRenderer::FormatTimeText(time, true)); };
    // A word without the punctuation drawn around names lies within the name if anywhere; the
    // decorated name is made only for a word with such punctuation.
    auto namePart = [&] {
        if (!needsDecoration)
            return In(name);
        return In(showIP ? name.toString() + QStringLiteral(" (") + ip + QStringLiteral("): ") : name.toString() + QStringLiteral(": "));
    };
    auto display = [&] {
        if (!needsDecoration)
            return In(name);
        return In(showIP ? name.toString() + QStringLiteral(" (") + ip + QLatin1Char(')') : name.toString());
    };
    auto action = [&] { return needsDecoration ? In(name.toString() + QLatin1Char(' ')) : In(name); };
    const bool alt = f.flags & 0x01;
    bool hit = false;
    switch (f.kind) {
    case LogKind::Text:
        hit = ((f.flags & (ViewerRenderer::dfTime | ViewerRenderer::dfTimeName)) && timeShown())
              || ((f.flags & ViewerRenderer::dfTimeName) && namePart())
              || ((f.flags & ViewerRenderer::dfAction) && action())
              || ((f.flags & ViewerRenderer::dfEvent) && display()) || In(text);
        break;
    case LogKind::UserEntered:
    case LogKind::UserLeft: {
        const QString& line = events[(f.kind == LogKind::UserLeft ? 2 : 0) + (alt ? 1 : 0)];
        const int at = int(line.indexOf(QStringLiteral("%NAME%")));
        hit = timeShown() || (at < 0 ? In(line) : In(QStringView(line).left(at)) || In(QStringView(line).mid(at + 6)) || display());
        break;
    }
    case LogKind::UserState: {
        const QString body = text.isEmpty() ? (alt ? lang32 : lang31)
                                            : ReplaceFirst(alt ? lang34 : lang33, QStringLiteral("%STATE%"), text.toString());
        hit = timeShown() || namePart() || In(body);
        break;
    }
    case LogKind::Image:
        hit = timeShown() || namePart() || In(lang19);
        break;
    case LogKind::Personal: {
        // The header is one item: "[", the time, "] ", the name and what follows it.
        if (needsDecoration || mayBeTime) {
            const QString header = QLatin1Char('[') + ViewerRenderer::FormatTime(time) + QStringLiteral("] ")
                                   + name.toString() + (showIP ? QStringLiteral(" (") + ip + QStringLiteral("): ") : QStringLiteral(": "));
            hit = In(header);
        } else {
            hit = In(name);
        }
        hit = hit || In(text) || ((f.flags & 0x01) && In(lang19));
        break;
    }
    default:
        break;
    }
    return hit ? Hit::Here : Hit::No;
}
