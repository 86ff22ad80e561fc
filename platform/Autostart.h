#pragma once
#include <QString>
#include <QStringList>

// Start with the desktop session: an XDG autostart entry (a .desktop file in
// $XDG_CONFIG_HOME/autostart, ~/.config/autostart when that is not set) stands in for the
// per-user "Run" value of other systems. An entry is named by a value name; different value
// names give different files.

// The autostart folder, ending with "/".
QString AutostartFolder();
// The file that holds the entry of that value name.
QString AutostartEntryPath(const QString& valueName);
// One argument as the Exec key of a desktop entry wants it: quoted when it holds a reserved
// character, with the escapes inside the quotes and the string-value escapes of the file.
QString QuoteExecArgument(const QString& argument);
// What a desktop shows of an entry: its name and the name of its icon in the icon theme (the
// program's menu entry shows the same).
struct AutostartLook {
    QString Name;
    QString Icon;
};
// The whole .desktop file for a program and its arguments.
QByteArray BuildAutostartEntry(const AutostartLook& look, const QString& program, const QStringList& arguments);
// Writes (replacing) the entry; false when it could not be written.
bool WriteAutostartEntry(const QString& valueName, const AutostartLook& look, const QString& program,
                         const QStringList& arguments);
// Whether the entry of that value name starts exactly this program with these arguments, whatever
// else it says (an entry an earlier version wrote names and draws itself differently).
bool AutostartEntryStarts(const QString& valueName, const QString& program, const QStringList& arguments);
// Deletes the entry when it exists; false only when an existing file could not be removed.
bool DeleteAutostartEntry(const QString& valueName);
