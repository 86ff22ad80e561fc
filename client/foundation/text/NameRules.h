#pragma once
#include <QString>

// Which characters account names, channel names, presence-state texts and name-based file names
// may hold, the checks of such names and the cleaning of typed text into valid names. Every
// function looks at one UTF-16 code unit at a time; a surrogate half is judged by its own value.
// Pure functions, safe on any thread.

// Characters that may not begin a name (32 code units).
extern const QString PunctuationChars;
// Characters that may stand nowhere in a name, because names become file names (9 code units).
extern const QString ForbiddenFileNameChars;

constexpr int MaxNickLength = 80;
constexpr int MaxChannelNameLength = 32;
constexpr int MaxStateTextLength = 64;

bool IsNameStartChar(char16_t c);
bool IsNameChar(char16_t c);
bool IsTrimmableChar(char16_t c);
bool IsPrintableChar(char16_t c);

bool IsValidNick(const QString& text);
QString NormaliseNick(const QString& text, bool trimEnd);
bool IsValidChannelName(const QString& text);
QString NormaliseChannelName(const QString& text, bool trimEnd);
// Drops unprintable characters and keeps the first 64.
QString NormaliseStateText(const QString& text);
// A file-name part made of the name; "noname" when nothing usable is left.
QString MakeSafeFileName(const QString& name);
// The anti-flood check: true when some character stands limit + 1 times in a row.
bool HasRepeatedCharRun(const QString& text, quint8 limit, bool exempt);
