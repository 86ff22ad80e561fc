/*
 * Packs one user as name, address text and a number, either from the online list or for a name
 * that is not in it.
 */
#include "client/model/UserRecords.h"

#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

void AppendUserRecord(QByteArray& buffer, int i) {
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    // A position without a user appends nothing, so BuildUserRecord then returns empty bytes.
    if (!user) return;
    AppendStringW32(buffer, user->Name);
    AppendStringW32(buffer, user->Address);
    AppendInt(buffer, user->Female ? 1 : 0);
}

QByteArray BuildUserRecord(int i) {
    QByteArray record;
    AppendUserRecord(record, i);
    return record;
}

QByteArray BuildUnknownUserRecord(const QString& name) {
    QByteArray record;
    AppendStringW32(record, name);
    AppendStringW32(record, QStringLiteral("N/A"));
    AppendInt(record, 2);
    return record;
}
