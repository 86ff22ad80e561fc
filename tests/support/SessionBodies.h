#pragma once
// Bodies of server commands as the session tests and benchmarks send them.
#include <QByteArray>
#include <QStringList>
#include <vector>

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

// One setting the server imposes with command 92: its number, value and text.
struct EnforcedEntry {
    int id;
    int value;
    QString text;
};

// Payload of command 92; the exit byte is left out when negative.
inline QByteArray Command92(const std::vector<EnforcedEntry>& entries, int exitByte = -1) {
    QByteArray p;
    AppendByte(p, int(entries.size()));
    for (const EnforcedEntry& e : entries) {
        AppendInt(p, e.id);
        AppendInt(p, e.value);
        AppendStringW8(p, e.text);
    }
    if (exitByte >= 0) AppendByte(p, exitByte);
    return p;
}
