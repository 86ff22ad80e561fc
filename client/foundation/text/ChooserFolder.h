#pragma once
#include <QString>

// Where the program's file choosers open: in the folder the user last chose something in, else in
// the user's home. Never in the working folder, which for a program started from a desktop menu
// is wherever that menu ran it (the program folder, or the root).
namespace chooserfolder {

// The folder a chooser opens in, ending without a separator.
QString StartFolder();
// The path a save chooser opens with: the suggested file name inside StartFolder(); only the
// name's last part counts, so a name never moves the chooser elsewhere.
QString StartPath(const QString& suggestedName);
// Records a choice: a chosen file's folder, or a chosen folder itself. Empty (cancelled) is no
// choice.
void RememberFile(const QString& chosenFile);
void RememberFolder(const QString& chosenFolder);
// Forgets the remembered folder (tests).
void Reset();

}  // namespace chooserfolder
