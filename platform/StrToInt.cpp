/*
 * Parses in one pass: blanks, sign, base prefix, then digits gathered in a 64-bit value that is
 * held against a limit. TryStrToInt leaves result untouched on failure, and StrToIntDef turns that
 * failure into the default.
 */
#include "platform/StrToInt.h"

#include <QtGlobal>

bool TryStrToInt(QStringView text, int& result)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "$", is refused here.
    if (i >= n)
        return false;
    quint64 value = 0;
    // Negative decimals reach one further than positive ones: -2147483648 is accepted, 2147483648
    // is not.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + quint64(digit);
        // Checking after each digit keeps value below 2^36, so even a very long text cannot wrap
        // it.
        if (value > limit)
            return false;
    }
    auto bits = static_cast<quint32>(value);
    // Negating unsigned bits avoids signed overflow: 0x80000000 stays as it is and becomes
    // -2147483648.
    if (negative)
        bits = 0u - bits;
    result = static_cast<int>(bits);
    return true;
}

int StrToIntDef(QStringView text, int defaultValue)
{
    int result = 0;
    return TryStrToInt(text, result) ? result : defaultValue;
}
