#pragma once

#include <QString>

// Keys, section names and file names written in the code are plain ASCII.
inline QString S(const char* text) { return QString::fromLatin1(text); }
