#pragma once
// The program's lines (AddSystemLine) as their conversations told the chat views of them, by
// window: what a test reads to see the lines the program wrote. Every test program's main starts
// listening before the first test, and each test starts with none heard.
#include <QList>
#include <QString>
#include <QStringList>

namespace testpeer {

struct sSystemLine {
    QString window;
    QString text;       // as given, without the time prefix
    QString shownText;  // the time prefix (when asked for) followed by the text
    QString style;      // "normal", "system", "error", "error_nc" or a "_flash" variant
    bool toHistory = true;
    bool withTime = true;
};

class HeardSystemLines {
public:
    QList<sSystemLine> Lines(const QString& window) const;
    // The texts of a window's lines, without their time prefix.
    QStringList Texts(const QString& window) const;
    int Count(const QString& window) const { return int(Lines(window).size()); }
    // Every window's lines, in the order they were heard.
    const QList<sSystemLine>& All() const { return lines; }
    void Clear() { lines.clear(); }

private:
    friend HeardSystemLines& SystemLines();
    QList<sSystemLine> lines;
};

// The lines heard since the test began (or since the last Clear); listening from the first call on.
HeardSystemLines& SystemLines();

}  // namespace testpeer

using testpeer::sSystemLine;
