/*
 * Names the message files of one account on one server, converts their contents to and from bytes,
 * and writes them to disk. Each Build function has a Parse counterpart that must read the same
 * fields in the same order. Store records have no separator or total length, so the next one is
 * found only by reading the one before it to its end. WriteStoreFile replaces a file whole, while
 * AppendStoreFile adds behind what is there.
 */
#include "client/messages/MessageStoreFiles.h"

#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/ServerAddress.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The port is part of the name, so two servers on one host keep separate files. The host passes
// through MakeSafeFileName because it becomes part of a file name.
QString MessageStoreServerPart(const QString& serverAddress)
{
    return MakeSafeFileName(GetHostOfAddress(serverAddress)) + QLatin1Char('_')
        + QString::number(GetPortOfAddress(serverAddress));
}

// Nothing is put between the root and the account, so historyRoot must end with its own separator:
// "h/" and "ann" give "h/ann/System/".
QString MessageStoreFolder(const QString& historyRoot, const QString& account)
{
    return historyRoot + MakeSafeFileName(account) + QStringLiteral("/System/");
}

QString MessageStorePath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("msg_data_") + MessageStoreServerPart(serverAddress)
        + QStringLiteral(".hvrm");
}

QString OldMessageStorePath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("messages5_")
        + MessageStoreServerPart(serverAddress) + QStringLiteral(".hvrm");
}

QString UnreadMessagesPath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("msg_unread_")
        + MessageStoreServerPart(serverAddress) + QStringLiteral(".hvpcl");
}

// This prefix has no underscore before the server part, unlike the other names here; adding one
// would leave existing files unfound.
QString UnreadPrivateChatsPath(const QString& historyRoot, const QString& account, const QString& serverAddress)
{
    return MessageStoreFolder(historyRoot, account) + QStringLiteral("prv_unread")
        + MessageStoreServerPart(serverAddress) + QStringLiteral(".hvpcl");
}

QByteArray BuildStoreRecord(const sStoredMessage& m)
{
    QByteArray r;
    // ParseStoreRecords reads this leading byte and drops it, but it has to be there for the id
    // behind it to line up.
    AppendByte(r, 0);
    AppendInt(r, m.Id);
    AppendStringW8(r, m.SenderName.left(255));
    AppendDouble(r, m.Time);
    AppendStringA24(r, m.Body);
    AppendStringA24(r, m.Picture);
    AppendStringA16(r, m.Files);
    return r;
}

// The old form has neither the leading byte nor the id, so Id stays as constructed. `end` receives
// the offset behind the last record taken, or 0 when none was, which lets a caller tell how much
// of the bytes was used.
QList<sStoredMessage> ParseStoreRecords(const QByteArray& bytes, bool oldForm, int limit, int* end)
{
    QList<sStoredMessage> out;
    hvDataGet d;
    d.SetData(bytes);
    int taken = 0;
    while (out.size() < limit && d.Remaining() > 0) {
        sStoredMessage m;
        if (!oldForm) {
            d.ReadByte();
            m.Id = d.ReadInt();
        }
        m.SenderName = d.ReadStringW8();
        m.Time = d.ReadDouble();
        m.Body = d.ReadStringA24();
        // A body under two bytes ends the reading. The record is not added and `taken` stays
        // behind the previous one, so `end` never covers the rejected record.
        if (m.Body.size() < 2)
            break;
        m.Picture = d.ReadStringA24();
        m.Files = d.ReadStringA16();
        out.append(m);
        taken = d.Position();
    }
    if (end)
        *end = taken;
    return out;
}

QByteArray BuildUnreadIds(const QList<qint32>& ids)
{
    QByteArray out;
    for (qint32 id : ids)
        AppendInt(out, id);
    return out;
}

QList<qint32> ParseUnreadIds(const QByteArray& bytes)
{
    QList<qint32> ids;
    hvDataGet d;
    d.SetData(bytes);
    // One to three bytes left at the end are ignored: 10 bytes give two ids.
    while (d.Remaining() >= 4)
        ids.append(d.ReadInt());
    return ids;
}

QByteArray BuildUnreadPrivateChats(const QStringList& names)
{
    // Names past the limit are dropped from the end of the list. The count goes into a single
    // byte, so the limit must not exceed 255.
    const int n = qMin<int>(names.size(), MaxUnreadPrivateChats);
    QByteArray out;
    AppendByte(out, n);
    for (int i = 0; i < n; ++i)
        AppendStringW8(out, names[i]);
    return out;
}

QStringList ParseUnreadPrivateChats(const QByteArray& bytes)
{
    QStringList names;
    hvDataGet d;
    d.SetData(bytes);
    const int n = d.ReadByte();
    for (int i = 0; i < n; ++i)
        names.append(d.ReadStringW8());
    return names;
}

static bool makeFolderFor(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

bool WriteStoreFile(const QByteArray& bytes, const QString& path)
{
    // Empty content means no file at all: an existing one is removed, and one already missing
    // counts as success.
    if (bytes.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!makeFolderFor(path))
        return false;
    // Written beside and renamed into place: a failed write leaves the old store whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AppendStoreFile(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty())
        return true;
    if (!makeFolderFor(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    // The size is taken before writing, as the length to cut back to on failure. The flush belongs
    // to the same test because write may only fill QFile's buffer, so a full disk can first show
    // there.
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A record cut halfway would end the reading of everything behind it: take it back.
        file.resize(before);
        return false;
    }
    return true;
}
