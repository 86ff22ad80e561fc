#pragma once
#include <QString>

// Expansion of %NAME% references in a text by the values of environment variables. A reference
// to a variable that is not set stays as written, and so does a lone "%". The result must fit
// into maxUnits UTF-16 code units with room for a terminator, as the system call it stands in for
// required; false (and an empty result) when it does not.
bool ExpandEnvironmentStrings(const QString& text, QString& result, int maxUnits = 32000);
