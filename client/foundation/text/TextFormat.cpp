#include "client/foundation/text/TextFormat.h"

#include "platform/StrToInt.h"
#include "platform/TextLines.h"

#include <QLocale>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The shortest text that reads back as the same number, with the user's decimal separator.
QString shortestFloatText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

struct Rgb {
    int r, g, b;
};

// Seasons start on 16 January, 16 April, 16 July and 16 October.
constexpr Rgb kSeasonColours[4][2] = {
    {{210, 232, 255}, {164, 205, 255}},
    {{211, 214, 173}, {172, 193, 123}},
    {{208, 220, 190}, {157, 206, 155}},
    {{232, 228, 187}, {211, 205, 146}},
};

bool readInt(const QByteArray& text, int& value)
{
    return TryStrToInt(QString::fromLatin1(text), value);
}

// The VCL's quoted-string reader: text up to the closing quote, doubled quotes as one; without a
// closing quote the rest of the text. pos is left after the closing quote.
QString extractQuoted(const QString& s, qsizetype& pos)
{
    QString result;
    ++pos;   // opening quote
    while (pos < s.size()) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('"')) {
            if (pos + 1 < s.size() && s.at(pos + 1) == QLatin1Char('"')) {
                result += QLatin1Char('"');
                pos += 2;
                continue;
            }
            ++pos;
            return result;
        }
        result += c;
        ++pos;
    }
    return result;
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

} // namespace

double RoundToDigits(int n, double x)
{
    if (n < 1)
        return std::trunc(x + 0.5);
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return std::trunc(x * p + 0.5) / p;
}

QString FormatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("<1 KB");
    const qint64 k = bytes / 1024;
    if (k < 1024)
        return QString::number(k) + QStringLiteral(" KB");
    if (k < 10240)
        return shortestFloatText(RoundToDigits(2, double(k) / 1024)) + QStringLiteral(" MB");
    if (k >= 102400)
        return QString::number(k / 1024) + QStringLiteral(" MB");
    return shortestFloatText(RoundToDigits(1, double(k) / 1024)) + QStringLiteral(" MB");
}

QString FormatBitrate(qint32 bytesPerSecond)
{
    if (bytesPerSecond == 0)
        return QStringLiteral("0 Mbit/s");
    double v = double(bytesPerSecond) / 1024 * 8 / 1024;
    if (v < 0)
        v = 0;
    QString text;
    if (v < 0.01)
        text = shortestFloatText(0.01).left(4);
    else if (v < 1)
        text = shortestFloatText(RoundToDigits(2, v)).left(4);
    else if (v < 10)
        text = shortestFloatText(RoundToDigits(1, v)).left(3);
    else
        text = QString::number(qint64(RoundToDigits(0, v)));
    return text + QStringLiteral(" Mbit/s");
}

quint32 GetSeasonalColour(int variant)
{
    return GetSeasonalColour(variant, QDate::currentDate());
}

quint32 GetSeasonalColour(int variant, const QDate& date)
{
    const int m = date.month();
    const int d = date.day();
    const int M = m == 12 ? 0 : m;
    int p, t;
    if (d > 15) {
        p = M - 1;
        t = d - 15;
    } else {
        p = M - 2;
        t = d + 15;
    }
    if (p == -1)
        p = 11;
    else if (p == -2)
        p = 10;
    const int s = p / 3;
    float x = float(t + 30 * (p - 3 * s)) / 90.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    const int v = variant == 1 ? 0 : 1;
    const Rgb& a = kSeasonColours[s][v];
    const Rgb& b = kSeasonColours[(s + 1) % 4][v];
    auto channel = [x](int from, int to) { return quint32(from + int(x * float(to - from))) & 0xFF; };
    return channel(a.r, b.r) | (channel(a.g, b.g) << 8) | (channel(a.b, b.b) << 16);
}

quint32 ParseColour(const QByteArray& rawText)
{
    QByteArray text = rawText;
    text.replace(" ", "");
    const QByteArray lower = text.toLower();
    if (lower == "dynamic_1")
        return GetSeasonalColour(1);
    if (lower == "dynamic_2")
        return GetSeasonalColour(2);
    int value = 0;
    if (text.startsWith("RGB(")) {
        QByteArray rest = text.mid(4);
        const qsizetype c1 = rest.indexOf(',');
        int r = 0, g = 0, b = 0;
        if (c1 < 0 || !readInt(rest.left(c1), r))
            return 0;
        rest = rest.mid(c1 + 1);
        const qsizetype c2 = rest.indexOf(',');
        if (c2 < 0 || !readInt(rest.left(c2), g))
            return 0;
        rest = rest.mid(c2 + 1);
        const qsizetype close = rest.indexOf(')');
        if (close < 0 || !readInt(rest.left(close), b))
            return 0;
        return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
    }
    if (!readInt(text, value))
        return 0;
    return quint32(value);
}

QByteArray FormatColourRGB(quint32 colour)
{
    return "RGB(" + QByteArray::number(colour & 0xFF) + ',' + QByteArray::number((colour >> 8) & 0xFF) + ','
        + QByteArray::number((colour >> 16) & 0xFF) + ')';
}

QString LinesToCommaText(const QString& text)
{
    const QStringList lines = SplitTextLines(text);
    if (lines.size() == 1 && lines.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList items;
    for (const QString& line : lines) {
        bool quote = false;
        for (const QChar c : line)
            if (c.unicode() <= 0x20 || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        if (quote) {
            QString q = line;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            items.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            items.append(line);
        }
    }
    return items.join(QLatin1Char(','));
}

QString CommaTextToLines(const QString& s)
{
    QStringList items;
    qsizetype pos = 0;
    const qsizetype n = s.size();
    while (pos < n && isBlank(s.at(pos)))
        ++pos;
    while (pos < n) {
        if (s.at(pos) == QLatin1Char('"')) {
            items.append(extractQuoted(s, pos));
        } else {
            const qsizetype start = pos;
            while (pos < n && s.at(pos).unicode() > 0x20 && s.at(pos) != QLatin1Char(','))
                ++pos;
            items.append(s.mid(start, pos - start));
        }
        while (pos < n && isBlank(s.at(pos)))
            ++pos;
        if (pos < n && s.at(pos) == QLatin1Char(',')) {
            if (pos + 1 >= n)
                items.append(QString());
            do
                ++pos;
            while (pos < n && isBlank(s.at(pos)));
        }
    }
    QString result;
    for (const QString& item : items)
        result += item + QStringLiteral("\r\n");
    return result;
}

QString ExpandNewlineEscapes(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return result;
}

QString PackBytesInStringW(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const qsizetype units = (bytes.size() + 1) / 2;
    QString text(units + 1, QChar(0));
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    out[0] = char16_t(bytes.size() % 2);
    // Low byte first in each unit; the units start at zero.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[1 + i / 2] |= char16_t(i % 2 == 0 ? in[i] : in[i] << 8);
    return text;
}

QByteArray UnpackBytesFromStringW(const QString& text)
{
    if (text.size() < 2)
        return QByteArray();
    qsizetype count = 2 * (text.size() - 1);
    if (text.at(0).unicode() == 1)
        --count;
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = text.at(1 + i / 2).unicode();
        bytes[i] = char(i % 2 == 0 ? unit & 0xFF : unit >> 8);
    }
    return bytes;
}

int GetSpinEditInt(const QSpinBox* spinEdit)
{
    if (!spinEdit)
        return 0;
    return StrToIntDef(spinEdit->cleanText(), 0);
}

double GetDurationFromSpinEdits(const QSpinBox* days, const QSpinBox* hours, const QSpinBox* minutes)
{
    auto valueOf = [](const QSpinBox* box) {
        int parsed = 0;
        if (!box || !TryStrToInt(box->cleanText(), parsed))
            return 0;
        return box->value();
    };
    return valueOf(days) + valueOf(hours) / 24.0 + valueOf(minutes) / 1440.0;
}

void SplitDuration(double duration, int& days, int& hours, int& minutes)
{
    // Durations come from the server: what no whole day count can hold is taken as its nearest
    // such count (not a number as none) before any conversion to an integer.
    if (std::isnan(duration))
        duration = 0;
    duration = std::clamp(duration, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    days = int(std::trunc(duration));
    hours = 0;
    minutes = 0;
    const double rest = duration - days;
    if (rest > 0) {
        hours = int(std::trunc(rest * 24));
        const double remainder = rest - hours / 24.0;
        if (remainder > 0)
            minutes = int(std::trunc(remainder * 1440));
    }
}

void SetSpinEditsFromDuration(QSpinBox* days, QSpinBox* hours, QSpinBox* minutes, double duration)
{
    int d = 0, h = 0, m = 0;
    SplitDuration(duration, d, h, m);
    if (days)
        days->setValue(d);
    if (hours)
        hours->setValue(h);
    if (minutes)
        minutes->setValue(m);
}

int IndexOfExact(const QStringList& list, const QString& text)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).size() == text.size() && list.at(i) == text)
            return i;
    return -1;
}

qint32 PcmBytesToMs(qint32 bytes, qint32 sampleRate, qint32 bitsPerSample)
{
    const qint32 bytesPerSample = bitsPerSample / 8;
    if (bytesPerSample == 0 || sampleRate == 0)
        return 0;
    // The product is formed in 64 bits and kept to 32, as a 32-bit multiplication would wrap.
    const auto scaled = qint32(quint32(quint64(qint64(bytes)) * 1000u));
    return qint32(qint64(scaled) / bytesPerSample / sampleRate);
}

qint32 PcmMsToBytes(qint32 ms, qint32 sampleRate, qint32 bitsPerSample)
{
    const auto product = qint32(quint32(quint64(qint64(ms)) * quint64(qint64(sampleRate))
                                        * quint64(qint64(bitsPerSample / 8))));
    return product / 1000;
}

int MapByteToIndex(int n, int range, int value)
{
    const double step = double(range) / n;
    const double q = double(value) / step;
    if (!std::isfinite(q))
        return n - 1;
    const double index = std::trunc(q);
    if (index < 0 || index > n - 1)
        return n - 1;
    return int(index);
}

QString TrimBlanksAndControls(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

QString CutTextToUnits(const QString& text, int max)
{
    if (max <= 0)
        return QString();
    if (text.size() <= max)
        return text;
    int end = max;
    if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}
