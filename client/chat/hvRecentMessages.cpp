#include "client/chat/hvRecentMessages.h"

#include <QHash>

#include "richview/RichView.h"

namespace {

// Differences between `pattern` and the source at offset `at`.
int differences(const QString& source, qsizetype at, const QString& pattern, qsizetype* firstDiff = nullptr)
{
    int d = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (source.at(at + i) != pattern.at(i)) {
            if (d == 0 && firstDiff)
                *firstDiff = at + i;
            ++d;
        }
    }
    return d;
}

QString replaced(const QString& source, qsizetype at, qsizetype length, const QString& with)
{
    return source.left(at) + with + source.mid(at + length);
}

} // namespace

int ApplyCorrectionTests(const QString& source, const QString& correction, QString& corrected)
{
    const qsizetype n = correction.size();
    // A run that already holds the correction stays as it is. Without this the extra-character
    // test would take the blank next to the word for the extra character and glue two words.
    if (source.contains(correction)) {
        corrected = source;
        return 1;
    }
    // 1. An extra character in the source.
    for (qsizetype j = 0; j <= n; ++j) {
        const QString pattern = correction.left(j) + QLatin1Char('#') + correction.mid(j);
        for (qsizetype at = 0; at + pattern.size() <= source.size(); ++at) {
            const int d = differences(source, at, pattern);
            if (d == 0)
                return -1;
            if (d == 1) {
                corrected = replaced(source, at, pattern.size(), correction);
                return 1;
            }
        }
    }
    // 2. Wrong characters: one in a short correction, one or two in a longer one.
    bool toMissing = false;
    for (qsizetype at = 0; at + n <= source.size() && !toMissing; ++at) {
        qsizetype where = -1;
        const int d = differences(source, at, correction, &where);
        const bool qualifies = (d == 1 && n <= 5) || ((d == 1 || d == 2) && n >= 6);
        if (!qualifies)
            continue;
        if (d == 1 && source.at(where) == QLatin1Char(' ')) {
            toMissing = true;
            break;
        }
        corrected = replaced(source, at, n, correction);
        return 1;
    }
    // 3. A character missing in the source.
    for (qsizetype p = 0; p <= n; ++p) {
        const QString pattern = p < n ? correction.left(p) + correction.mid(p + 1) : correction;
        for (qsizetype at = 0; at + pattern.size() <= source.size(); ++at) {
            if (differences(source, at, pattern) == 0) {
                corrected = replaced(source, at, pattern.size(), correction);
                return 1;
            }
        }
    }
    return 0;
}

void hvRecentMessages::Remember(const QString& window, const QString& author, qint32 item, const QString& text)
{
    if (author.isEmpty() || text.isEmpty() || text.contains(QLatin1Char('\n')) || text.startsWith(QLatin1Char('*')))
        return;
    m_entries[size_t(m_pos)] = {window, author, item, qHash(text)};
    m_pos = (m_pos + 1) % kSize;
}

hvRecentMessages::Outcome hvRecentMessages::FindCorrection(const QString& message, const QString& window,
                                                           const QString& author, const RichView* view, int& entry,
                                                           QString& corrected) const
{
    entry = -1;
    if (message.size() < 3 || message.size() > 49 || !message.startsWith(QLatin1Char('*')))
        return Outcome::NotApplied;
    const QString correction = message.mid(1);
    const qsizetype n = correction.size();
    for (int k = 1; k <= kSize; ++k) {
        const int i = ((m_pos - k) % kSize + kSize) % kSize;
        const sCorrect& e = m_entries[size_t(i)];
        if (e.window != window || e.author != author)
            continue;
        // A run gone from the view, or whose item now holds another text (the view changed
        // without the ring being told), is left alone; the correction is still consumed.
        if (!view || !view->ValidItem(e.item))
            return Outcome::Consumed;
        const QString text = view->GetItemText(e.item);
        if (qHash(text) != e.check)
            return Outcome::Consumed;
        if (text.size() + 1 < n)
            continue;
        QString result;
        const int r = ApplyCorrectionTests(text, correction, result);
        if (r < 0)
            return Outcome::NotApplied;
        if (r > 0) {
            entry = i;
            corrected = result;
            return Outcome::Consumed;
        }
    }
    return Outcome::NotApplied;
}

void hvRecentMessages::SetText(int entry, const QString& text)
{
    if (entry >= 0 && entry < kSize)
        m_entries[size_t(entry)].check = qHash(text);
}

void hvRecentMessages::ClearWindow(const QString& window)
{
    for (sCorrect& e : m_entries)
        if (e.window == window)
            e = sCorrect();
}

void hvRecentMessages::ForgetAuthor(const QString& author, const QString& window)
{
    for (sCorrect& e : m_entries)
        if (e.author == author && (window.isEmpty() || e.window == window))
            e = sCorrect();
}

void hvRecentMessages::ShiftItems(const QString& window, qint32 count)
{
    // The runs of the removed paragraph are shown no more: their entries are emptied as a cleared
    // window's are. Left with their numbers they would point at whatever came up in their place.
    for (sCorrect& e : m_entries) {
        if (e.window != window)
            continue;
        if (e.item < count)
            e = sCorrect();
        else
            e.item -= count;
    }
}
