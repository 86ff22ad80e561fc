#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <vector>

// One text style: a font, colours and whether runs in it are links.
struct RVTextStyle {
    QString StyleName;
    QString FontName = QStringLiteral("Sans Serif");
    int Size = 10;          // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Charset = 1;        // kept for the writers; text is Unicode throughout
    QColor Color = Qt::black;
    QColor HoverColor;      // invalid: no hover effect
    bool Jump = false;      // runs in this style are links (clickable, hover colour)
    bool Standard = true;   // false marks a style composed or appended at run time

    QFont Font() const;
};

// The stand-in character for inline objects in a paragraph's text. Not U+FFFC: the text engine
// reserves that one for its document's own objects and gives it no width outside a document. A
// full block breaks like a letter and takes letter spacing like any glyph.
inline constexpr QChar RVObjectChar(0x2588);

enum class RVAlignment { Left, Center, Right };

// One paragraph style: alignment, indents and an optional background.
struct RVParaStyle {
    RVAlignment Alignment = RVAlignment::Left;
    int LeftIndent = 0;
    int RightIndent = 0;
    QColor BackgroundColor;     // invalid: no background
    // How far the background reaches beyond the paragraph's text on each side.
    int BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0;
};

// A style sheet shared by any number of views. Styles appended at run time are visible to every
// view at once (views look styles up by number whenever they lay out); a change to existing
// styles is announced with Changed(), on which every view using the sheet formats itself again.
class RVStyle : public QObject {
    Q_OBJECT
public:
    explicit RVStyle(QObject* parent = nullptr);

    int TextStyleCount() const { return int(textStyles.size()); }
    int ParaStyleCount() const { return int(paraStyles.size()); }
    // Out-of-range numbers give style 0 (or a default when the sheet is empty).
    const RVTextStyle& TextStyle(int no) const;
    const RVParaStyle& ParaStyle(int no) const;
    // Editable access; call Update() once the edits are done.
    RVTextStyle& EditTextStyle(int no);
    RVParaStyle& EditParaStyle(int no);

    // Appending needs no reformat: the new number is simply not used by any item yet.
    int AddTextStyle(const RVTextStyle& style);
    int AddParaStyle(const RVParaStyle& style);
    void SetTextStyles(std::vector<RVTextStyle> styles);
    void SetParaStyles(std::vector<RVParaStyle> styles);
    // Copies both collections from another sheet (the sheets stay independent afterwards).
    void Assign(const RVStyle& other);
    // First style whose name matches exactly; -1 when none.
    int FindTextStyleByName(const QString& name) const;

    // Announces edits of existing styles; every view using the sheet reformats.
    void Update();

    // Cached per style number, rebuilt after Update().
    const QFont& CachedFont(int no) const;
    const QTextCharFormat& CharFormat(int no) const;
    // The format of the stand-in character of an inline object width pixels wide in a paragraph
    // of style no: no lines under or through it, transparent, and letter-spaced to the width.
    // Objects of one size share it (a chat shows the same few emoticons over and over, and each
    // format of its own holds a font and a dozen properties in every laid-out paragraph).
    QTextCharFormat ObjectFormat(int no, int width) const;
    double AverageCharWidth(int no) const;
    int LineHeight(int no) const;

    quint64 Generation() const { return generation; }

signals:
    void Changed();

private:
    struct Cache {
        bool valid = false;
        QFont font;
        QTextCharFormat format;
        double avgChar = 0;
        int lineHeight = 0;
        std::vector<std::pair<int, QTextCharFormat>> objectFormats;   // by width, newest last
    };
    Cache& CacheOf(int no) const;

    std::vector<RVTextStyle> textStyles;
    std::vector<RVParaStyle> paraStyles;
    mutable std::vector<Cache> cache;
    quint64 generation = 1;
};
