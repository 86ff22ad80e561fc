#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The program's own lines per chat window (";sys" the system window, ";" the events window, or a
// channel or private chat), as the chat views showed them, kept within the bounds below and
// always readable by name (the tests read them; the program folds repeated module errors with
// them).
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
    // Bytes kept per window and in all windows together (texts come from the server and may be
    // of any length); the oldest lines go first beyond these, the newest line always stays.
    static constexpr qint64 MaxBytesPerWindow = 8ll * 1024 * 1024;
    static constexpr qint64 MaxBytesTotal = 32ll * 1024 * 1024;

    void Add(const sSystemLine& line);
    QList<sSystemLine> Lines(const QString& window) const { return lines.value(window); }
    // The texts of a window's lines, without their time prefix.
    QStringList Texts(const QString& window) const;
    int Count(const QString& window) const { return int(lines.value(window).size()); }
    void Clear()
    {
        lines.clear();
        order.clear();
        windowBytes.clear();
        totalBytes = 0;
    }
    qint64 Bytes(const QString& window) const { return windowBytes.value(window); }
    qint64 TotalBytes() const { return totalBytes; }
    // What one line counts for the bounds.
    static qint64 LineBytes(const sSystemLine& line);

    // The time prefix of a line: date and time for the program's own windows (";..."), the time
    // alone for channels and private chats.
    static QString TimePrefix(const QString& window, const QDateTime& when);

private:
    void dropOldest(const QString& window);

    QHash<QString, QList<sSystemLine>> lines;
    // The order lines came in, per window beside its lines: the oldest of all goes first.
    QHash<QString, QList<quint64>> order;
    quint64 added = 0;
    QHash<QString, qint64> windowBytes;
    qint64 totalBytes = 0;
};
