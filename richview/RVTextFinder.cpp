#include "richview/RVTextFinder.h"

#include <QStringView>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
struct StartUnits {
    char16_t first = 0;
    std::vector<quint64> bits;
    std::vector<char16_t> few;
};

// The units that fold to the same unit as `first`, as the case-insensitive compare folds the
// first unit of a hit. Worked out once for the first unit of the last word looked for: a find
// steps from hit to hit with one word, and the table costs more than a scan of a few texts.
const StartUnits& FoldingTo(char16_t first)
{
    static thread_local StartUnits cached;
    if (cached.bits.empty() || cached.first != first) {
        cached.bits.assign(65536 / 64, 0);
        cached.few.clear();
        const char32_t folded = QChar::toCaseFolded(char32_t(first));
        for (char32_t u = 0; u < 65536; ++u) {
            // A word that begins with the second half of a pair: how that half folds depends on
            // the unit before it, so every second half may begin a hit and the compare decides.
            if (QChar::toCaseFolded(u) == folded || (QChar::isLowSurrogate(first) && QChar::isLowSurrogate(u))) {
                cached.bits[u >> 6] |= quint64(1) << (u & 63);
                cached.few.push_back(char16_t(u));
            }
        }
        if (cached.few.size() > 4)
            cached.few.clear();
        cached.first = first;
    }
    return cached;
}
} // namespace

RVTextFinder::RVTextFinder(const QString& w, Qt::CaseSensitivity c) : word(w), cs(c)
{
    if (word.isEmpty())
        return;
    const char16_t first = char16_t(word.utf16()[0]);
    if (cs == Qt::CaseSensitive) {
        starts.assign(65536 / 64, 0);
        starts[first >> 6] |= quint64(1) << (first & 63);
        few = {first};
    } else {
        const StartUnits& units = FoldingTo(first);
        starts = units.bits;
        few = units.few;
    }
}

qsizetype RVTextFinder::IndexIn(const QString& text, qsizetype from) const
{
    const qsizetype size = text.size();
    const qsizetype n = word.size();
    if (n == 0)
        return from <= size ? from : -1;
    if (from < 0 || size - from < n)   // also every start past the end
        return -1;
    const char16_t* const h = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const w = reinterpret_cast<const char16_t*>(word.utf16());
    const qsizetype last = size - n;   // the last place a hit can begin
    qsizetype i = from;
    auto isHit = [&](qsizetype at) {
        if (cs == Qt::CaseSensitive)
            return std::memcmp(h + at + 1, w + 1, size_t(n - 1) * 2) == 0;
        // The compare indexOf itself decides a hit with: what counts as equal without case is
        // exactly what it counts.
        return QStringView(h + at, n).compare(QStringView(word), Qt::CaseInsensitive) == 0;
    };
#if defined(__SSE2__)
    if (!few.empty()) {
        __m128i wanted[4];
        for (size_t k = 0; k < 4; ++k)
            wanted[k] = _mm_set1_epi16(short(few[k < few.size() ? k : 0]));
        while (i + 8 <= last + 1) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            __m128i eq = _mm_or_si128(_mm_cmpeq_epi16(chunk, wanted[0]), _mm_cmpeq_epi16(chunk, wanted[1]));
            eq = _mm_or_si128(eq, _mm_or_si128(_mm_cmpeq_epi16(chunk, wanted[2]), _mm_cmpeq_epi16(chunk, wanted[3])));
            unsigned mask = unsigned(_mm_movemask_epi8(eq));
            while (mask) {
                const qsizetype at = i + qsizetype(__builtin_ctz(mask) / 2);
                if (isHit(at))
                    return at;
                mask &= mask - 1;
                mask &= mask - 1;   // both bytes of the unit
            }
            i += 8;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (CanStart(h[i]) && isHit(i))
            return i;
    }
    return -1;
}
