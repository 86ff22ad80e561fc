#pragma once
// Bodies of server commands as the session tests and benchmarks send them.
#include <QByteArray>
#include <QStringList>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

// Payload of command 17 (the online list) in the long form: every user from 10.0.0.1, active.
inline QByteArray UserList(const QStringList& names) {
    QByteArray p;
    AppendWord(p, names.size());
    for (const QString& name : names) {
        AppendByte(p, 0);
        AppendWord(p, 595);
        AppendWord(p, 0);
        AppendStringW8(p, name);
        AppendStringA8(p, QByteArray("\x0A\x00\x00\x01", 4));
        AppendByte(p, 0);
        AppendStringW8(p, QString());
        AppendByte(p, 1);
        AppendU24(p, 0);
        AppendStringW8(p, QString());
    }
    return p;
}
