#include "platform/AnsiCodePage.h"

#include <QLocale>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

const char* const kUtf16 = "UTF-16LE";

bool IsAscii(const char* data, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (uchar(data[i]) >= 0x80)
            return false;
    return true;
}

bool IsAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// One open conversion, closed with its owner. Opened per call: conversions are rare and short
// (a password, a file), and a descriptor kept around could not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

bool KnownCodePage(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    Converter probe(name.constData(), kUtf16);
    return probe.valid();
}

// Runs the conversion; at every input sequence that has no mapping (or is malformed) `onBad` is
// appended to the output and `skip(input)` input bytes are dropped.
template <typename Skip>
QByteArray Convert(iconv_t cd, const char* input, size_t inLeft, const QByteArray& onBad, Skip skip)
{
    QByteArray out;
    out.resize(qsizetype(inLeft * 2 + 16));
    char* in = const_cast<char*>(input);
    size_t written = 0;
    while (inLeft > 0) {
        char* dst = out.data() + written;
        size_t outLeft = size_t(out.size()) - written;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
        written = size_t(out.size()) - outLeft;
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (an incomplete sequence at the end): one replacement, then go on.
        const size_t drop = qMin(inLeft, skip(in, inLeft));
        in += drop;
        inLeft -= drop;
        if (written + size_t(onBad.size()) > size_t(out.size()))
            out.resize(out.size() * 2 + onBad.size());
        std::memcpy(out.data() + written, onBad.constData(), size_t(onBad.size()));
        written += size_t(onBad.size());
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(qsizetype(written));
    return out;
}

// The length in bytes of the UTF-16LE character at `in`: a whole surrogate pair counts as one
// character, so an unmappable pair becomes one "?".
size_t Utf16CharBytes(const char* in, size_t left)
{
    if (left >= 4) {
        const quint16 hi = qFromLittleEndian<quint16>(in);
        const quint16 lo = qFromLittleEndian<quint16>(in + 2);
        if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000)
            return 4;
    }
    return 2;
}

} // namespace

QByteArray AnsiCodePageForLocale(const QString& localeName)
{
    static const char* const cyrillic[] = {"ru", "uk", "be", "bg", "sr", "mk"};
    const QString language = localeName.section(QLatin1Char('_'), 0, 0)
                                 .section(QLatin1Char('-'), 0, 0)
                                 .section(QLatin1Char('.'), 0, 0)
                                 .section(QLatin1Char('@'), 0, 0)
                                 .toLower();
    for (const char* code : cyrillic)
        if (language == QLatin1String(code))
            return "windows-1251";
    return "windows-1252";
}

QByteArray SystemAnsiCodePage()
{
    const QByteArray forced = qgetenv("HALVENOR_ANSI_CODEPAGE").trimmed();
    if (!forced.isEmpty() && KnownCodePage(forced))
        return forced;
    // The locale variables are what decides the user's language on this platform; Qt's own
    // system locale reads the same ones.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty() && value != "C" && value != "POSIX")
            return AnsiCodePageForLocale(QString::fromLatin1(value));
    }
    return AnsiCodePageForLocale(QLocale::system().name());
}

QByteArray StringToAnsi(const QString& text) { return StringToCodePage(text, SystemAnsiCodePage()); }

QString AnsiToString(const QByteArray& bytes) { return CodePageToString(bytes, SystemAnsiCodePage()); }

QByteArray StringToCodePage(const QString& text, const QByteArray& codePage)
{
    // Every code page we meet here is a superset of ASCII; most texts never need iconv.
    if (IsAscii(text))
        return text.toLatin1();
    Converter cd(codePage.constData(), kUtf16);
    if (!cd.valid()) {
        QByteArray out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            out.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
        }
        return out;
    }
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), units.data() + 2 * i);
    return Convert(cd.get(), units.constData(), size_t(units.size()), QByteArrayLiteral("?"),
                   Utf16CharBytes);
}

QString CodePageToString(const QByteArray& bytes, const QByteArray& codePage)
{
    if (IsAscii(bytes.constData(), bytes.size()))
        return QString::fromLatin1(bytes);
    Converter cd(kUtf16, codePage.constData());
    if (!cd.valid()) {
        QString out;
        out.reserve(bytes.size());
        for (char b : bytes)
            out.append(uchar(b) < 0x80 ? QChar(uchar(b)) : QChar(u'?'));
        return out;
    }
    const QByteArray units = Convert(cd.get(), bytes.constData(), size_t(bytes.size()),
                                     QByteArrayLiteral("?\0"),
                                     [](const char*, size_t) { return size_t(1); });
    QString out(units.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(units.constData() + 2 * i));
    return out;
}
