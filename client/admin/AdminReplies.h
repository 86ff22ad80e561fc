#pragma once
// The server's answers that belong to the administration panel and its dialogs, and the state of
// a server-log download. The dispatcher's table and the channel events call these.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include "client/parts/PartLinks.h"

class hvDataGet;
class TfChatClient;

void HandleAdminTabData(hvPartLinks& client, hvDataGet& data);        // 42
void HandleRestrictionVerdict(hvPartLinks& client, hvDataGet& data);  // 81
void HandleChannelRenameResult(hvPartLinks& client, hvDataGet& data); // 82
void HandleServerLogPiece(hvPartLinks& client, hvDataGet& data);      // 90
// A channel the server renamed (code 30 sub-code 3), after the chat layer's own tables.
void AdminChannelRenamed(const QString& oldName, const QString& newName);

// The server-log download. The buffer never grows past kServerLogLimit, whatever total the
// server announces.
constexpr qint64 kServerLogLimit = 256LL * 1024 * 1024;
extern QByteArray ServerLogData;
extern qint64 ServerLogOffset;
extern quint32 ServerLogProgressTick;
extern bool ServerLogInterrupt;
extern bool ServerLogShowing;
