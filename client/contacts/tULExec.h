#pragma once
#include <QString>
#include <QStringList>

// Splits an external command line into program and arguments (quotes group words, as a shell
// would, but nothing is interpreted) and substitutes the user's values into single arguments:
// the first "%NICK%", then "%NAME%", "%IP%" and "%LOGIN%" of the line, each once. A value can
// therefore never add an argument or start anything. Empty when the line names no program.
QStringList BuildExternalCommand(const QString& commandLine, const QString& name, const QString& address);
