#pragma once
#include <QString>

// Hands a file to the desktop so the user can open it with another program: the desktop portal's
// program chooser where a portal runs, else the file manager showing the file in its folder,
// else the desktop's default program for the file. Never through a shell. Returns which of the
// three took it (for the log and tests): 1 chooser, 2 file manager, 3 default program, 0 none.
int OpenWithDesktop(const QString& path);
