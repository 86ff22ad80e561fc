#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

// The widths of a board list's time texts in one font: each shape (the text with its digits as
// zeros) is measured once where the font's digits are interchangeable, every text where they are
// not. Measured: how many texts were measured.
class BoardTextWidths {
public:
    explicit BoardTextWidths(const QFont& font);
    int Width(const QString& text);
    int Measured = 0;

private:
    // Whether no kerning beside c tells the digits apart.
    bool Neutral(QChar c);
    int measure(const QString& text);
    QFontMetrics metrics;
    QFontMetricsF exact;
    bool uniform = false;
    QHash<QChar, bool> neutral;
    QHash<QString, int> shapes;
};
