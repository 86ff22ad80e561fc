/*
 * Turns a language file into a list of lines plus a table of section headers, then answers text
 * lookups by section and number. LoadLanguage picks the file and passes its bytes to
 * LoadFromBytes, which splits them and has Index rebuild the table. Lookups depend on that table
 * matching Lines, so a change to Lines needs a new Index run.
 */
#include "historyviewer/HistoryLanguage.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

static QString AsciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return s;
}

void HistoryLanguage::LoadFromBytes(const QByteArray& bytes)
{
    QString text = TMemIniFile::DecodeFileText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = text.split(QLatin1Char('\n'));
    // A closing line break leaves an empty piece after the split, which would otherwise count as a
    // text of the last section.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    Index();
}

void HistoryLanguage::Index()
{
    LangGroupsCount = 0;
    const QString header(30, QLatin1Char('='));
    for (int i = 0; i < Lines.size() && LangGroupsCount < MaxGroups; ++i) {
        if (!Lines[i].startsWith(header))
            continue;
        const QString rest = Lines[i].mid(30);
        const int cut = int(rest.indexOf(QStringLiteral("=====")));
        // Thirty signs, "FileTransfer" and five more signs give "filetransfer". Without the
        // closing run the name stays empty, yet the entry still ends the section before it.
        LangGroups[LangGroupsCount].Name = cut < 0 ? QString() : AsciiLower(rest.left(cut));
        LangGroups[LangGroupsCount].Line = i;
        ++LangGroupsCount;
    }
}

int HistoryLanguage::LoadLanguage(const QString& programFolder, const QString& name)
{
    const QString folder = programFolder + QStringLiteral("Languages/");
    QString path = folder + name + QStringLiteral(".lng");
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::NoSort);
        if (files.isEmpty())
            return 410;
        path = folder + files.first();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 400;
    LoadFromBytes(file.readAll());
    return 0;
}

QString HistoryLanguage::GetLangText(const QString& section, int n) const
{
    const QString wanted = AsciiLower(section);
    for (int g = 0; g < LangGroupsCount; ++g) {
        if (LangGroups[g].Name != wanted)
            continue;
        const int end = g + 1 < LangGroupsCount ? LangGroups[g + 1].Line : int(Lines.size());
        const int line = LangGroups[g].Line + n + 1;
        return n >= 0 && line < end ? Lines[line] : QString();
    }
    return {};
}

QString HistoryStartupFolderText(int code)
{
    return QStringLiteral("Program's start-up folder is corrupted (") + QString::number(code) + QLatin1Char(')');
}
