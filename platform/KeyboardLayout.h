#pragma once
#include <QString>

// The short name of the keyboard layout the user types with now, for the label beside a password
// box ("EN", "DE", "RU"): the active XKB group's layout, upper-cased to two letters, the US and
// British layouts as "EN". Without an X server it is the input method's language. Empty when
// nothing can be told.
QString KeyboardLayoutAbbrev();
// The rule that turns a layout name into its short name ("us" -> "EN", "de" -> "DE").
QString LayoutAbbrevOfName(const QString& layout);
