#pragma once
#include <QByteArray>
#include <QString>

// The user record that plug-in events carry: W32 name, W32 address text, i32 female flag.
QByteArray BuildUserRecord(int i);
void AppendUserRecord(QByteArray& buffer, int i);
// The record for a name that is not online: the name, "N/A" and 2.
QByteArray BuildUnknownUserRecord(const QString& name);
