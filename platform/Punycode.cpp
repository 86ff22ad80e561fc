#include "platform/Punycode.h"

#include <vector>

namespace {
constexpr quint32 base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
constexpr quint32 initialBias = 72, initialN = 128;

char digit(quint32 d) { return char(d < 26 ? 'a' + d : '0' + (d - 26)); }

quint32 adapt(quint32 delta, quint32 points, bool first)
{
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    quint32 k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
        delta /= base - tmin;
        k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
}
}

QByteArray PunycodeEncode(const QString& text, bool* ok, int maxLength)
{
    if (ok)
        *ok = false;
    std::vector<quint32> input;
    input.reserve(size_t(text.size()));
    for (QChar c : text)
        input.push_back(c.unicode());
    QByteArray out;
    for (quint32 c : input)
        if (c < 0x80)
            out.append(char(c));
    const quint32 basic = quint32(out.size());
    quint32 handled = basic;
    if (basic > 0)
        out.append('-');
    quint32 n = initialN, delta = 0, bias = initialBias;
    const quint32 total = quint32(input.size());
    while (handled < total) {
        quint32 m = 0xFFFFFFFF;
        for (quint32 c : input)
            if (c >= n && c < m)
                m = c;
        // Code units are at most 0xFFFF and texts short, so delta stays far below overflow;
        // the length limit below stops long texts long before that matters.
        delta += (m - n) * (handled + 1);
        n = m;
        for (quint32 c : input) {
            if (c < n)
                ++delta;
            if (c == n) {
                quint32 q = delta;
                for (quint32 k = base;; k += base) {
                    quint32 t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
                    if (q < t)
                        break;
                    out.append(digit(t + (q - t) % (base - t)));
                    q = (q - t) / (base - t);
                }
                out.append(digit(q));
                bias = adapt(delta, handled + 1, handled == basic);
                delta = 0;
                ++handled;
                if (out.size() > maxLength)
                    return {};
            }
        }
        ++delta;
        ++n;
    }
    if (out.size() > maxLength)
        return {};
    if (ok)
        *ok = true;
    return out;
}
