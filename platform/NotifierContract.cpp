#include "platform/NotifierContract.h"

#include <QtEndian>

namespace notifier {

namespace {

constexpr int MaxCustomData = 1 + 1 + 255 * 2;   // kind byte and a W8 name: the longest kind
constexpr int MaxCaptionUnits = 1024;

void appendU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void appendU24(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
}

// Strict hexadecimal: an even count of hexadecimal digits and nothing else.
bool fromHex(const QString& text, QByteArray& out)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    out = QByteArray::fromHex(text.toLatin1());
    return true;
}

}  // namespace

QByteArray BytesToHex(const QByteArray& bytes) { return bytes.toHex().toUpper(); }

QStringList CommandLineArguments(const sCommandLine& line)
{
    QByteArray caption(reinterpret_cast<const char*>(line.Caption.utf16()), line.Caption.size() * 2);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (qsizetype i = 0; i + 1 < caption.size(); i += 2)
            std::swap(caption[i], caption[i + 1]);
    }
    return {QStringLiteral("-halvenor"),
            QStringLiteral("-customdata"), QString::fromLatin1(BytesToHex(line.CustomData)),
            QStringLiteral("-caption"), QString::fromLatin1(BytesToHex(caption)),
            QStringLiteral("-data_window"), line.DataWindow,
            QStringLiteral("-popup_window"), line.PopupWindow,
            QStringLiteral("-flash"), line.Flash ? QStringLiteral("1") : QStringLiteral("0")};
}

bool ParseCommandLine(const QStringList& arguments, sCommandLine& line)
{
    QStringList args = arguments;
    if (!args.isEmpty() && args.first() == QLatin1String("-halvenor"))
        args.removeFirst();
    bool haveCustom = false, haveData = false;
    for (int i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("-customdata")) {
            if (!fromHex(value, line.CustomData) || line.CustomData.isEmpty() || line.CustomData.size() > MaxCustomData)
                return false;
            haveCustom = true;
        } else if (key == QLatin1String("-caption")) {
            QByteArray bytes;
            if (!fromHex(value, bytes) || bytes.size() % 2 != 0 || bytes.size() / 2 > MaxCaptionUnits)
                return false;
            QString caption(bytes.size() / 2, Qt::Uninitialized);
            for (qsizetype u = 0; u < caption.size(); ++u)
                caption[u] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * u));
            line.Caption = caption;
        } else if (key == QLatin1String("-data_window")) {
            line.DataWindow = value;
            haveData = !value.isEmpty();
        } else if (key == QLatin1String("-popup_window")) {
            line.PopupWindow = value;
        } else if (key == QLatin1String("-flash")) {
            if (value != QLatin1String("0") && value != QLatin1String("1"))
                return false;
            line.Flash = value == QLatin1String("1");
        } else {
            return false;
        }
    }
    return haveCustom && haveData;
}

QString NotifierWindowName(qint64 pid) { return QStringLiteral("halvenor-notify-%1").arg(pid); }

QByteArray StartedMessage(const QByteArray& custom, quint32 pid)
{
    QByteArray out = ReportMessage(CD_NOTIFIER_STARTED, custom);
    appendU32(out, pid);
    return out;
}

QByteArray ReportMessage(quint32 code, const QByteArray& custom)
{
    QByteArray out;
    appendU32(out, code);
    appendU24(out, quint32(custom.size()));
    out += custom;
    return out;
}

QByteArray CaptionMessage(const QString& caption)
{
    QByteArray out;
    appendU32(out, CD_NOTIFIER_CAPTION);
    const QString cut = caption.left(0xFFFF);
    out.append(char(cut.size() & 0xFF));
    out.append(char((cut.size() >> 8) & 0xFF));
    for (QChar c : cut) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray CodeMessage(quint32 code)
{
    QByteArray out;
    appendU32(out, code);
    return out;
}

QByteArray MessageCustomData(qint32 id)
{
    QByteArray out(1, char(KindMessage));
    appendU32(out, quint32(id));
    return out;
}

namespace {

// The kind byte followed by a name as a W8 field.
QByteArray kindAndName(quint8 kind, const QString& text)
{
    const QString name = text.left(255);
    QByteArray out(1, char(kind));
    out.append(char(name.size()));
    for (QChar c : name) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

}  // namespace

QByteArray ChatWindowCustomData(const QString& windowName)
{
    return kindAndName(KindChatWindow, windowName);
}

QByteArray ScreenRequestCustomData(const QString& viewerName)
{
    return kindAndName(KindScreenRequest, viewerName);
}

QByteArray ScreenRequestStateMessage(quint8 state)
{
    QByteArray out;
    appendU32(out, CD_SCREEN_REQUEST_STATE);
    out.append(char(state));
    return out;
}

}  // namespace notifier
