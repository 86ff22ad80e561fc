#pragma once
#include <QString>

#include <functional>

// Opening a document, folder or web address with the desktop's own handler ("open" verb). The
// desktop's opener reports how it went; when nothing could open the target (no opener installed,
// no program for that kind of file or address, a local file that is not there) the user is told
// so in a message box, rather than a click doing nothing. While a hook is set nothing is opened
// and every request goes to the hook instead, so tests can see what would open.
namespace desktopopen {

void Open(const QString& target);
// The same without the hook, through that opener (a program path; empty: the toolkit's own way).
void OpenWith(const QString& target, const QString& opener);

// Shows a file in the desktop's file manager with the file selected (platform/ShowInFolder.h);
// where no file manager takes the request, the file's folder is opened as Open opens it.
void ShowInFolder(const QString& path);

using Hook = std::function<void(const QString& target)>;
void SetHook(Hook hook);

// The desktop's opener, looked for in PATH in a desktop session; the toolkit's own way is used
// when it is missing, and outside a desktop session.
constexpr const char* kOpener = "xdg-open";
// The message when nothing opened the target ("%1" the target).
QString NothingOpenedText(const QString& target);
QString NotThereText(const QString& target);

}  // namespace desktopopen
