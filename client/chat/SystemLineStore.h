#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The program's own lines per chat window (";sys" the system window, ";" the events window, or a
// channel or private chat), kept until the chat views show them, and always readable by name.
struct sSystemLine {
    QString window;
    QString text;       // as given, without the time prefix
    QString shownText;  // the time prefix (when asked for) followed by the text
    QString style;      // "normal", "system", "error", "error_nc" or a "_flash" variant
    bool toHistory = true;
    bool withTime = true;
    QDateTime when;
};

class hvSystemLineStore {
public:
    // Lines kept per window; the oldest go first beyond this.
    static constexpr int MaxLinesPerWindow = 5000;

    void Add(const sSystemLine& line);
    QList<sSystemLine> Lines(const QString& window) const { return lines.value(window); }
    // The texts of a window's lines, without their time prefix.
    QStringList Texts(const QString& window) const;
    int Count(const QString& window) const { return int(lines.value(window).size()); }
    void Clear() { lines.clear(); }

    // The time prefix of a line: date and time for the program's own windows (";..."), the time
    // alone for channels and private chats.
    static QString TimePrefix(const QString& window, const QDateTime& when);

private:
    QHash<QString, QList<sSystemLine>> lines;
};
