#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The files that keep received personal messages across runs, one set per account and server,
// in the account's "System" folder of the history root:
//   msg_data_<host>_<port>.hvrm     the store: one record per message, no header
//   messages5_<host>_<port>.hvrm    the store of older versions (records without kind and id)
//   msg_unread_<host>_<port>.hvpcl  the ids of the unread messages, i32 each
//   prv_unread<host>_<port>.hvpcl   the private chats with unread text (no "_" after "unread")
// Pure functions over bytes and paths, plus writers that say whether the disk took the bytes.

struct sStoredMessage {
    qint32 Id = -1;  // -1 for a record of the older form, which has none
    QString SenderName;
    double Time = 0;
    QByteArray Body;
    QByteArray Picture;
    QByteArray Files;
};

// "<host>_<port>" of a server address, the host made safe for a file name.
QString MessageStoreServerPart(const QString& serverAddress);
// "<history root><account>/System/".
QString MessageStoreFolder(const QString& historyRoot, const QString& account);
QString MessageStorePath(const QString& historyRoot, const QString& account, const QString& serverAddress);
QString OldMessageStorePath(const QString& historyRoot, const QString& account, const QString& serverAddress);
QString UnreadMessagesPath(const QString& historyRoot, const QString& account, const QString& serverAddress);
QString UnreadPrivateChatsPath(const QString& historyRoot, const QString& account, const QString& serverAddress);

// One record of the store (kind byte 0, id, sender cut to 255 code units, time, body, picture,
// attachment list).
QByteArray BuildStoreRecord(const sStoredMessage& message);

// Reads records until `limit` were read, no byte is left, or a record's body is shorter than
// 2 bytes (that record and everything after it are dropped). oldForm: records without the kind
// byte and id. A short field reads as 0 or empty. *end receives the offset after the last
// record taken.
QList<sStoredMessage> ParseStoreRecords(const QByteArray& bytes, bool oldForm, int limit, int* end = nullptr);

// The store with its damage taken out, as it is read on opening, before anything is appended:
// every record whose fields are all there and whose body holds at least its item count is kept;
// a record cut short at the end (a write torn by a crash) is dropped; after a damaged stretch
// the reading goes on at the next place where a plausible record starts (kind byte 0, a body of
// whole items, a time up to `now` plus ten years) that is followed by another whole record or
// by the end. An intact store comes back unchanged. `now` is a VCL date-time.
QByteArray RepairStoreBytes(const QByteArray& bytes, double now);
// "<store>.damaged": the copy of a damaged store kept beside it when it is repaired.
QString DamagedStoreCopyPath(const QString& path);
// Keeps `bytes` at DamagedStoreCopyPath(path) unless a copy is there already (the first damage
// is the one to keep). False when no copy is there afterwards.
bool KeepDamagedStoreCopy(const QString& path, const QByteArray& bytes);

QByteArray BuildUnreadIds(const QList<qint32>& ids);
// Whole i32 ids; a damaged tail of 1 to 3 bytes is ignored.
QList<qint32> ParseUnreadIds(const QByteArray& bytes);

constexpr int MaxUnreadPrivateChats = 128;
// A count byte and at most 128 names (W8).
QByteArray BuildUnreadPrivateChats(const QStringList& names);
// The names as the file holds them; a count above the names present reads the rest as empty.
QStringList ParseUnreadPrivateChats(const QByteArray& bytes);

// Replace the whole file (empty bytes delete it) / append to it, creating the folder, on the disk
// at once even while the start holds its replacements. False when the disk did not take the
// bytes; the old file is then left as it was (an append that got only part of its bytes onto the
// disk is cut back to where it began). A relative path (one made without a history root) is refused.
bool WriteStoreFile(const QByteArray& bytes, const QString& path);
bool AppendStoreFile(const QByteArray& bytes, const QString& path);
