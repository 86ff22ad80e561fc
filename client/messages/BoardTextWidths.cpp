#include "client/messages/BoardTextWidths.h"

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

// Where the font's digits are interchangeable (the same advance, and no kerning that tells them
// apart beside one another or beside any other character of the texts), a text's width is that of
// its shape, the text with every digit a zero: a list's time texts have a handful of shapes.
// The longest list's 73,727 time texts (bench_boardwidths): 249-260 ms of CPU shaped one by one,
// 9-11 ms with 24 shapes measured (optimised, load 40-48; half of the list's time at low load).
BoardTextWidths::BoardTextWidths(const QFont& font) : metrics(font), exact(font)
{
    const qreal zero = exact.horizontalAdvance(QLatin1Char('0'));
    const qreal pair = exact.horizontalAdvance(QStringLiteral("00"));
    uniform = true;
    for (char d = '0'; d <= '9' && uniform; ++d) {
        uniform = exact.horizontalAdvance(QLatin1Char(d)) == zero;
        for (char e = '0'; e <= '9' && uniform; ++e) {
            const char both[2] = {d, e};
            uniform = exact.horizontalAdvance(QString::fromLatin1(both, 2)) == pair;
        }
    }
}

bool BoardTextWidths::Neutral(QChar c)
{
    const auto known = neutral.constFind(c);
    if (known != neutral.constEnd())
        return *known;
    const QString before = QString(c) + QLatin1Char('0');
    const QString after = QLatin1Char('0') + QString(c);
    const qreal withZeroBefore = exact.horizontalAdvance(before);
    const qreal withZeroAfter = exact.horizontalAdvance(after);
    bool same = true;
    for (char d = '1'; d <= '9' && same; ++d) {
        same = exact.horizontalAdvance(QString(c) + QLatin1Char(d)) == withZeroBefore
               && exact.horizontalAdvance(QLatin1Char(d) + QString(c)) == withZeroAfter;
    }
    neutral.insert(c, same);
    return same;
}

int BoardTextWidths::Width(const QString& text)
{
    if (!uniform)
        return measure(text);
    QString shape = text;
    bool digits = false;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QChar c = shape.at(i);
        if (IsDigit(c)) {
            shape[i] = QLatin1Char('0');
            digits = true;
        } else if ((i > 0 && IsDigit(text.at(i - 1))) || (i + 1 < text.size() && IsDigit(text.at(i + 1)))) {
            if (!Neutral(c))
                return measure(text);
        }
    }
    if (!digits)
        return measure(text);
    const auto known = shapes.constFind(shape);
    if (known != shapes.constEnd())
        return *known;
    const int w = measure(text);
    shapes.insert(shape, w);
    return w;
}

int BoardTextWidths::measure(const QString& text)
{
    ++Measured;
    return metrics.horizontalAdvance(text);
}
