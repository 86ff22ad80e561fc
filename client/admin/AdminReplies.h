#pragma once
// What the administration panel shares beyond its part: a renamed channel for its dialogs, and the
// state of a server-log download. The server's answers to the panel are AdminPart's handlers.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class hvDataGet;
class TfChatClient;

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
