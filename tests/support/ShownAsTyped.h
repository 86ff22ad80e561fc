#pragma once
// What a hint or label shows of its text, as the user reads it. Qt shows a label in automatic
// format, and every hint, as rich text when the text looks like markup (Qt::mightBeRichText); a
// text from outside must show its characters as typed either way.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace shown {

// The texts a table of hint and label sources is fed: a picture Qt would read from a device that
// never ends, and a tag that would draw bold.
inline const QString PictureText = QStringLiteral("x<img src=\"/dev/zero\">");
inline const QString BoldText = QStringLiteral("<b>x</b>");

// The characters a text in the given format shows: the text itself when Qt takes it as plain,
// else the rich text's characters (a picture shows as the object replacement character).
inline QString AsRead(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString Label(const QLabel* label) { return label ? AsRead(label->text(), label->textFormat()) : QString(); }

// The hint Qt shows now, as read; empty when none shows.
inline QString Hint() { return QToolTip::isVisible() ? AsRead(QToolTip::text()) : QString(); }

// The hint the widget shows when the pointer rests on the point (widget coordinates), as read.
inline QString HintAt(QWidget* widget, const QPoint& at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    const QString shown = Hint();
    QToolTip::hideText();
    return shown;
}

}  // namespace shown
