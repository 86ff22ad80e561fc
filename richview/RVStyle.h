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
    };
    const Cache& CacheOf(int no) const;

    std::vector<RVTextStyle> textStyles;
    std::vector<RVParaStyle> paraStyles;
    mutable std::vector<Cache> cache;
    quint64 generation = 1;
};
