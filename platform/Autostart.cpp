#include "platform/Autostart.h"
#include "platform/FileWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

QString AutostartFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("autostart/");
}

QString AutostartEntryPath(const QString& valueName)
{
    // Desktop file ids hold letters, digits, "-", "_" and "." only. Blanks become "-"; any other
    // character is dropped, and then a short digest of the full name keeps entries of different
    // data folders apart.
    QString id;
    bool lossy = false;
    for (QChar ch : valueName) {
        const ushort u = ch.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.') {
            id += ch;
        } else if (u == ' ') {
            id += QLatin1Char('-');
        } else {
            id += QLatin1Char('-');
            lossy = true;
        }
    }
    if (lossy) {
        const QByteArray digest = QCryptographicHash::hash(valueName.toUtf8(), QCryptographicHash::Md5).toHex();
        id += QLatin1Char('-') + QString::fromLatin1(digest.left(8));
    }
    return AutostartFolder() + id + QStringLiteral(".desktop");
}

QString QuoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (QChar ch : argument) {
        if (reserved.contains(ch)) {
            needsQuotes = true;
            break;
        }
    }
    QString out;
    if (!needsQuotes) {
        out = argument;
    } else {
        out = QLatin1Char('"');
        for (QChar ch : argument) {
            if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += ch;
        }
        out += QLatin1Char('"');
    }
    // "%" introduces field codes, and the file's own string escapes apply on top of the quoting.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return out;
}

namespace {

QString execLine(const QString& program, const QStringList& arguments)
{
    QStringList exec;
    exec << QuoteExecArgument(program);
    for (const QString& argument : arguments)
        exec << QuoteExecArgument(argument);
    return QStringLiteral("Exec=") + exec.join(QLatin1Char(' '));
}

// A string value of the file: its backslashes and line breaks escaped.
QString stringValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

}  // namespace

QByteArray BuildAutostartEntry(const AutostartLook& look, const QString& program, const QStringList& arguments)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + stringValue(look.Name) + QLatin1Char('\n');
    if (!look.Icon.isEmpty())
        text += QStringLiteral("Icon=") + stringValue(look.Icon) + QLatin1Char('\n');
    text += execLine(program, arguments) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool WriteAutostartEntry(const QString& valueName, const AutostartLook& look, const QString& program,
                         const QStringList& arguments)
{
    if (!QDir().mkpath(AutostartFolder()))
        return false;
    return hvReplaceFile(AutostartEntryPath(valueName), BuildAutostartEntry(look, program, arguments));
}

bool AutostartEntryStarts(const QString& valueName, const QString& program, const QStringList& arguments)
{
    QFile file(AutostartEntryPath(valueName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = execLine(program, arguments).toUtf8();
    bool inMainGroup = false;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith("Exec="))
            return line == wanted;
    }
    return false;
}

bool DeleteAutostartEntry(const QString& valueName)
{
    const QString path = AutostartEntryPath(valueName);
    if (!QFile::exists(path))
        return true;
    return QFile::remove(path);
}
