#pragma once
#include <QMessageBox>
#include <QString>

// Text from outside the program (a peer's name, state or link text, a topic, the server's
// reason) where Qt guesses: a hint (tool tip) takes a text that merely looks like markup as rich
// text, draws its tags and reads the pictures it names, even from a local file or /dev/zero.
// Labels and message boxes take Qt::PlainText for such text (setTextFormat); hints have no such
// switch and go through PlainHint. scripts/check-plain-text.py keeps every hint, label, message
// box and window title on this rule.

// A hint that shows the text exactly as typed, line breaks and blanks included: the text itself
// when Qt shows it plain anyway, else the text escaped in a paragraph that keeps its blanks.
QString PlainHint(const QString& text);

// A window title that shows the text as typed: Qt drops a "[*]" from a title (its placeholder
// for the modified mark), so "Adm[*]in" would show as "Admin"; a doubled one shows as itself.
QString PlainTitle(const QString& text);

// A menu item's, a tab's or a group box's caption that shows the text as typed: Qt takes a "&"
// there as the mark of the next letter's shortcut and hides it ("R&D" shows as "RD", with the D
// underlined and a shortcut to the item); a doubled one shows as itself.
QString PlainCaption(const QString& text);

// A modal message box showing its text as typed (Qt's own QMessageBox::warning and the like take
// a text that looks like markup as rich text); the answer is the button chosen.
QMessageBox::StandardButton PlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
