#include "client/foundation/text/ViewerLanguageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/IniFile.h"
#include "platform/TextLines.h"

namespace {

QString asciiLower(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    }
    return result;
}

bool isHeader(const QString& line)
{
    if (line.size() < ViewerLanguageFile::HeaderLength)
        return false;
    for (int i = 0; i < ViewerLanguageFile::HeaderLength; ++i) {
        if (line.at(i) != QLatin1Char('='))
            return false;
    }
    return true;
}

// A language file is a few hundred kilobytes; anything far beyond that is not one.
constexpr qint64 MaxLanguageFileSize = 16 * 1024 * 1024;

} // namespace

QString StartupFolderCorruptedText(int code)
{
    return QStringLiteral("Program's start-up folder is corrupted (") + QString::number(code) + QLatin1Char(')');
}

bool ViewerLanguageFile::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxLanguageFileSize)
        return false;
    LoadFromBytes(file.read(MaxLanguageFileSize));
    return true;
}

int ViewerLanguageFile::LoadLanguage(const QString& programFolder, const QString& name)
{
    const QString folder = programFolder + QStringLiteral("Languages/");
    const QString wanted = folder + name + QStringLiteral(".lng");
    if (QFileInfo(wanted).isFile() && ReadFile(wanted))
        return 0;
    // Directory listings on Linux come in no useful order; by name, as the desktop lists them,
    // the fallback is the same file on every run.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return noFileCode_;
    if (!ReadFile(folder + files.first()))
        return unreadableCode_;
    return 0;
}

void ViewerLanguageFile::LoadFromBytes(const QByteArray& bytes)
{
    Lines = SplitTextLines(TMemIniFile::DecodeFileText(bytes));
    Index();
}

void ViewerLanguageFile::Index()
{
    LangGroupsCount = 0;
    lastSectionEnd_ = int(Lines.size());
    for (int i = 0; i < Lines.size(); ++i) {
        const QString& line = Lines.at(i);
        if (!isHeader(line))
            continue;
        if (LangGroupsCount == MaxGroups) {
            // Headers past the table are not indexed, but the first of them still ends the last
            // indexed section, so its lines never count as texts of that section.
            lastSectionEnd_ = i;
            break;
        }
        const QString rest = line.mid(HeaderLength);
        const qsizetype end = rest.indexOf(QLatin1String("====="));
        LangGroups[LangGroupsCount].Name = end < 0 ? QString() : asciiLower(rest.left(end));
        LangGroups[LangGroupsCount].Line = i;
        ++LangGroupsCount;
    }
}

QString ViewerLanguageFile::GetLangText(const QString& section, int n) const
{
    if (n < 0)
        return QString();
    const QString wanted = asciiLower(section);
    for (int g = 0; g < LangGroupsCount; ++g) {
        if (LangGroups[g].Name != wanted)
            continue;
        const qint64 line = qint64(LangGroups[g].Line) + n + 1;
        const int limit = g + 1 < LangGroupsCount ? LangGroups[g + 1].Line : lastSectionEnd_;
        if (line < limit && line < Lines.size())
            return Lines.at(int(line));
        return QString();
    }
    return QString();
}
