#include "client/language/hvLanguageFile.h"

#include <QFile>

#include "platform/IniFile.h"
#include "platform/TextLines.h"

namespace {

// Section names in the file are lower-cased in the letters A to Z only.
QString AsciiLower(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    }
    return result;
}

bool IsHeader(const QString& line)
{
    if (line.size() < hvLanguageFile::HeaderLength)
        return false;
    for (int i = 0; i < hvLanguageFile::HeaderLength; ++i) {
        if (line.at(i) != QLatin1Char('='))
            return false;
    }
    return true;
}

}  // namespace

QStringList hvLanguageFile::SplitLines(const QString& text)
{
    return SplitTextLines(text);
}

QString hvLanguageFile::HeaderName(const QString& line)
{
    if (!IsHeader(line))
        return QString();
    const QString rest = line.mid(HeaderLength);
    const qsizetype end = rest.indexOf(QLatin1String("====="));
    if (end < 0)
        return QLatin1String("");
    return rest.left(end);
}

void hvLanguageFile::Index()
{
    LangGroupsCount = 0;
    lastSectionEnd_ = int(LanguageLines.size());
    for (int i = 0; i < LanguageLines.size(); ++i) {
        const QString& line = LanguageLines.at(i);
        if (!IsHeader(line))
            continue;
        if (LangGroupsCount == MaxGroups) {
            // Further sections are not indexed, but the first of them still closes the last one.
            lastSectionEnd_ = i;
            break;
        }
        LangGroups[LangGroupsCount].Name = AsciiLower(HeaderName(line));
        LangGroups[LangGroupsCount].Line = i;
        ++LangGroupsCount;
    }
}

void hvLanguageFile::LoadFromBytes(const QByteArray& bytes)
{
    LanguageLines = SplitLines(TMemIniFile::DecodeFileText(bytes));
    Index();
}

bool hvLanguageFile::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A language file is a few hundred kilobytes; anything far beyond that is not one.
    constexpr qint64 kMaxLanguageFileSize = 16 * 1024 * 1024;
    if (file.size() > kMaxLanguageFileSize)
        return false;
    LoadFromBytes(file.readAll());
    return true;
}

QString hvLanguageFile::Lookup(const QString& section, int index) const
{
    if (index < 0)
        return QString();
    const QString wanted = section.toLower();
    for (int g = 0; g < LangGroupsCount; ++g) {
        const sLangGroups& group = LangGroups[g];
        if (group.Name.size() != wanted.size() || group.Name != wanted)
            continue;
        const qint64 k = qint64(group.Line) + index + 1;
        const int limit = g + 1 < LangGroupsCount ? LangGroups[g + 1].Line : lastSectionEnd_;
        if (k < limit && k < LanguageLines.size())
            return LanguageLines.at(int(k));
        return QString();
    }
    return QString();
}
