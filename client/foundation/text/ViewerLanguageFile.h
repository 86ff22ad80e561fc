#pragma once
#include <QString>
#include <QStringList>

// One of the client's language files (.lng) as the linked programs read it: the lines of the file
// and an index of its section headers, loaded once at start, for look-ups of text n of a section.
// Each program reports a missing or unreadable file with a start-up folder code of its own, so the
// two codes are given when the reader is made.
class ViewerLanguageFile {
public:
    static constexpr int MaxGroups = 100;
    static constexpr int HeaderLength = 30;

    struct sLangGroups {
        QString Name;   // lower-cased in the letters A to Z only
        int Line = 0;   // index of the header line
    };

    // noFileCode: returned when the Languages/ folder holds no .lng file at all;
    // unreadableCode: returned when the chosen fallback file cannot be read.
    ViewerLanguageFile(int noFileCode, int unreadableCode) : noFileCode_(noFileCode), unreadableCode_(unreadableCode) {}

    // Loads <programFolder>Languages/<name>.lng, or the first .lng file of that folder (by name)
    // when the named one is missing. Returns 0 on success, else one of the two codes.
    int LoadLanguage(const QString& programFolder, const QString& name);
    // Reads language text from bytes (a byte-order mark selects UTF-8 or UTF-16, else the ANSI
    // code page) and indexes it.
    void LoadFromBytes(const QByteArray& bytes);

    // Text n (from 0) of a section, compared without regard to ASCII case; empty when the section
    // is missing or n lies past its end. Lines come back as they are.
    QString GetLangText(const QString& section, int n) const;

    int NoFileCode() const { return noFileCode_; }
    int UnreadableCode() const { return unreadableCode_; }

    QStringList Lines;
    sLangGroups LangGroups[MaxGroups];
    int LangGroupsCount = 0;

private:
    void Index();
    bool ReadFile(const QString& path);
    int noFileCode_;
    int unreadableCode_;
    int lastSectionEnd_ = 0;
};

// "Program's start-up folder is corrupted (" code ")": fixed, since it is shown when no language
// file can be read.
QString StartupFolderCorruptedText(int code);
