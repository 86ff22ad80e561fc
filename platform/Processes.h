#pragma once
#include <QString>
#include <QStringList>
#include <QByteArray>

// Starting other programs and asking about running ones. Programs always get an argument list;
// nothing goes through a shell.

// Starts the program detached with those arguments; the new process id goes to pid. The token of
// the program-to-program channel travels in the environment variable HALVENOR_CHANNEL_TOKEN when
// one is given.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  qint64* pid = nullptr, const QByteArray& channelToken = QByteArray());
// True while a process with that id exists.
bool ProcessIsRunning(qint64 pid);
// The full path of the process's executable, empty when it cannot be read.
QString ProcessExecutablePath(qint64 pid);
