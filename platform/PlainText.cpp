/*
 * Rewrites outside text so that Qt shows it literally, with one small function for each kind of
 * place that reads markup or marks of its own.
 */
#include "platform/PlainText.h"

#include <QTextDocument>

QString PlainHint(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping comes first, or the <br> tags added below would be escaped too. The pair \r\n is
    // reduced before a lone \r, so it gives one break, not two.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // The paragraph makes Qt read the hint as rich text; pre-wrap keeps runs of blanks and still
    // wraps a long line.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p>");
}

QString PlainTitle(const QString& text)
{
    QString title = text;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return title;
}

QString PlainCaption(const QString& text)
{
    QString caption = text;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

QMessageBox::StandardButton PlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}
