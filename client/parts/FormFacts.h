#pragma once

// Facts of the running client that windows below the main form read: where its data lives and how
// large it draws. The main form answers them; windows that need nothing more include this header
// and not the main form's parts.

#include <QString>

// The data folder of the running client (ends with "/"; empty before the main form exists).
QString CurrentDataFolder();
// The screen scale of the running client (1.0 before the main form exists).
double CurrentScreenScale();
// A design pixel size multiplied by the screen scale and truncated toward zero.
int ScaledPixels(int designPixels);
