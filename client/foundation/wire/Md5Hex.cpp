#include "client/foundation/wire/Md5Hex.h"

#include "platform/AnsiCodePage.h"

#include <QCryptographicHash>
#include <cstring>

namespace {

const char kLower[] = "0123456789abcdef";
const char kUpper[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes pairs of digits into `out` (which the caller sized and zeroed) until the input, the
// output or the valid digits run out.
void DecodeInto(const QByteArray& hex, char* out, qsizetype outBytes)
{
    for (qsizetype i = 0; i < outBytes && 2 * i + 1 < hex.size(); ++i) {
        const int hi = HexValue(hex.at(2 * i));
        const int lo = HexValue(hex.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            return;
        out[i] = char((hi << 4) | lo);
    }
}

void EncodeInto(const uchar* bytes, qsizetype n, char* out, const char* digits)
{
    for (qsizetype i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
}

} // namespace

void MD5HexOfBuffer(const void* data, qint64 length, char out[33])
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (data && length > 0)
        hash.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(length)));
    const QByteArray digest = hash.result();
    EncodeInto(reinterpret_cast<const uchar*>(digest.constData()), 16, out, kLower);
    out[32] = '\0';
}

QByteArray MD5Hex(const QByteArray& bytes)
{
    char out[33];
    MD5HexOfBuffer(bytes.constData(), bytes.size(), out);
    return QByteArray(out, 32);
}

QByteArray MD5Hex(const QString& text) { return MD5Hex(StringToAnsi(text)); }

QByteArray HexToBin16(const QByteArray& hex)
{
    QByteArray out(16, '\0');
    DecodeInto(hex, out.data(), 16);
    return out;
}

QByteArray BinToHex16(const QByteArray& bytes)
{
    uchar raw[16] = {};
    std::memcpy(raw, bytes.constData(), size_t(qMin<qsizetype>(16, bytes.size())));
    QByteArray out(32, '\0');
    EncodeInto(raw, 16, out.data(), kLower);
    return out;
}

QString IntToHex8(qint32 value)
{
    const quint32 u = quint32(value);
    const uchar raw[4] = {uchar(u), uchar(u >> 8), uchar(u >> 16), uchar(u >> 24)};
    char out[8];
    EncodeInto(raw, 4, out, kLower);
    return QString::fromLatin1(out, 8);
}

qint32 Hex8ToInt(const QByteArray& hex)
{
    char raw[4] = {};
    DecodeInto(hex, raw, 4);
    const quint32 u = quint32(uchar(raw[0])) | quint32(uchar(raw[1])) << 8
                      | quint32(uchar(raw[2])) << 16 | quint32(uchar(raw[3])) << 24;
    return qint32(u);
}

QByteArray HexToBytes(const QByteArray& hex)
{
    if (hex.size() % 2 != 0)
        return QByteArray();
    QByteArray out(hex.size() / 2, '\0');
    DecodeInto(hex, out.data(), out.size());
    return out;
}

QByteArray BytesToHex(const QByteArray& bytes)
{
    QByteArray out(bytes.size() * 2, '\0');
    EncodeInto(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), out.data(), kUpper);
    return out;
}
