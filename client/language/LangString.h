#pragma once

#include <QString>

// String N of a section of the running client's language file; empty before the main form exists.
// Windows and dialogs that only show texts include this rather than the language part, so that
// a change to how the parts link up does not rebuild them.
QString LangString(const QString& section, int index);
