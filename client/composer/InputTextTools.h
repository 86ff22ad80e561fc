#pragma once
#include <QString>

// Retyping text typed with the wrong keyboard layout (Latin QWERTY <-> Cyrillic JCUKEN) and
// transliterating Latin letters into Cyrillic ones, for the message editors.

// Retypes the text; the first call of the process goes Latin -> Cyrillic, the next one back, and
// so on, whatever each call is given (one direction flag for all editors).
QString SwitchKeyboardLayout(const QString& text);
// Sets the direction of the next SwitchKeyboardLayout (true: Latin -> Cyrillic).
void SetKeyboardLayoutToggle(bool latinToCyrillic);
QString TransliterateToCyrillic(const QString& text);
// Position-wise replacement: every character of the text found in `source` becomes the character
// at the same position of `target` (first matching position wins; each character at most once).
QString ReplaceByRows(const QString& text, const QString& source, const QString& target);
