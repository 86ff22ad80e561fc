#pragma once
#include <QString>
#include <QStringList>

// The client's language file as the image viewer reads it: the lines of one .lng file from the
// program folder's Languages/ and an index of its section headers, for look-ups of text n of a
// section. Loaded once at start; no change of language while the viewer runs.
class ViewerLanguage {
public:
    static constexpr int MaxGroups = 100;
    static constexpr int HeaderLength = 30;

    struct sLangGroups {
        QString Name;   // lower-cased in the letters A to Z only
        int Line = 0;   // index of the header line
    };

    // Loads <programFolder>Languages/<name>.lng, or the first .lng file of that folder when the
    // named one is missing. Returns 0 on success, else the code of the start-up folder message:
    // 411 when there is no language file at all, 401 when the chosen fallback cannot be read.
    int LoadLanguage(const QString& programFolder, const QString& name);
    // Reads language text from bytes (a byte-order mark selects UTF-8 or UTF-16, else the ANSI
    // code page) and indexes it.
    void LoadFromBytes(const QByteArray& bytes);

    // Text n (from 0) of a section, compared without regard to ASCII case; empty when the section
    // is missing or n lies past its end. Lines come back as they are.
    QString GetLangText(const QString& section, int n) const;

    QStringList Lines;
    sLangGroups LangGroups[MaxGroups];
    int LangGroupsCount = 0;

private:
    void Index();
    bool ReadFile(const QString& path);
    int lastSectionEnd_ = 0;
};

// "Program's start-up folder is corrupted (" code ")": fixed, since it is shown when no language
// file can be read.
QString StartupFolderCorruptedText(int code);
