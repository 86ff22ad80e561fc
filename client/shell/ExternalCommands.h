#pragma once
#include <QString>

class TMemIniFile;

// One command of the user list's context menu: its caption and its command line.
struct sExternalCommand {
    QString Name;
    QString Command;
};

constexpr int kExternalCommandCount = 3;
void ReadExternalCommands(const TMemIniFile& ini, sExternalCommand* commands /* [3] */);
// Writes Name1..Name3, then Command1..Command3.
void WriteExternalCommands(TMemIniFile& ini, const sExternalCommand* commands /* [3] */);
