#pragma once
#include <QByteArray>
#include <QString>

// The "system ANSI code page": the one 8-bit code page that every "ANSI" text of the program goes
// through (password digests, MD5 of texts, language and skin files without a byte-order mark).
// windows-1251 when the user's locale language is written in Cyrillic (ru, uk, be, bg, sr, mk),
// windows-1252 otherwise; the environment variable HALVENOR_ANSI_CODEPAGE names another one.
// Characters with no mapping become "?" in both directions.

// The code page for a locale name such as "ru_RU.UTF-8", "uk" or "en_US".
QByteArray AnsiCodePageForLocale(const QString& localeName);
// The code page in use: HALVENOR_ANSI_CODEPAGE when it names a code page iconv knows, else the
// one for the user's locale.
QByteArray SystemAnsiCodePage();

// Text to and from the system code page.
QByteArray StringToAnsi(const QString& text);
QString AnsiToString(const QByteArray& bytes);

// The same with a named code page (an iconv name such as "windows-1251"). An unknown code page
// falls back to ASCII with "?" for everything else.
QByteArray StringToCodePage(const QString& text, const QByteArray& codePage);
QString CodePageToString(const QByteArray& bytes, const QByteArray& codePage);
