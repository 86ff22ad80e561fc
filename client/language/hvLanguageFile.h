#pragma once
#include <QString>
#include <QStringList>

class QByteArray;

// One section header of the loaded language file.
struct sLangGroups {
    QString Name;   // section name, letters A to Z lower-cased
    int Line = 0;   // index in LanguageLines of the header line
};

// The lines of one language file and the index of its sections. A header is a line that begins
// with 30 "="; its name runs from there to the first "=====" (empty when there is none), blanks
// included. Text N of a section is the (N + 1)-th line after its header.
class hvLanguageFile {
public:
    static constexpr int MaxGroups = 100;
    static constexpr int HeaderLength = 30;

    QStringList LanguageLines;
    sLangGroups LangGroups[MaxGroups];
    int LangGroupsCount = 0;

    // Decodes the bytes (byte-order mark, else the ANSI code page), splits them into lines and
    // indexes the sections.
    void LoadFromBytes(const QByteArray& bytes);
    // Reads the file; false (and nothing changed) when it cannot be read.
    bool LoadFromFile(const QString& path);
    // Rebuilds the section index from LanguageLines.
    void Index();
    // Text `index` of `section`, or an empty text. The section name is compared lower-cased.
    QString Lookup(const QString& section, int index) const;

    // Lines split at CR LF, LF or CR; a final line break does not start another line.
    static QStringList SplitLines(const QString& text);
    // The section name of a header line, or a null string when the line is no header.
    static QString HeaderName(const QString& line);

private:
    // Where the last indexed section ends: the first header that did not fit into the index, or
    // the end of the file.
    int lastSectionEnd_ = 0;
};
