#pragma once
#include <QStringList>

// Splits text into lines at CR LF, CR or LF, as a string list takes its text: a final line
// break does not add an empty line, and LF CR is two breaks.
QStringList SplitTextLines(const QString& text);
