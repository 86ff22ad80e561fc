#pragma once
#include <QString>
#include <QStringList>

// The client's language file as the history viewer reads it: the lines of one .lng file of the
// client's Languages/ folder and an index of its section headers, loaded once at start.
class HistoryLanguage {
public:
    static constexpr int MaxGroups = 100;

    struct sLangGroups {
        QString Name;   // lower-cased in the letters A to Z only
        int Line = 0;   // index of the header line
    };

    // Loads <programFolder>Languages/<name>.lng, or the first .lng file of that folder. Returns 0,
    // or the code of the start-up folder message: 410 without any language file, 400 when the
    // chosen fallback cannot be opened.
    int LoadLanguage(const QString& programFolder, const QString& name);
    void LoadFromBytes(const QByteArray& bytes);
    // Text n (from 0) of a section; empty when the section is missing or n lies past its end.
    QString GetLangText(const QString& section, int n) const;

    QStringList Lines;
    sLangGroups LangGroups[MaxGroups];
    int LangGroupsCount = 0;

private:
    void Index();
};

// "Program's start-up folder is corrupted (" code ")": needs no language file.
QString HistoryStartupFolderText(int code);
