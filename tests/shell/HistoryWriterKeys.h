#pragma once
// The history writer's switches and limits as the main settings' [History] keys give them, in the
// keys' order: read and set as one list by the tests of the settings followers.
#include <QList>

#include "client/chat/ChatStores.h"
#include "client/chat/files/hvClientLogs.h"

inline QList<qint64> KeptByHistoryWriter()
{
    const hvClientLogs& l = ClientLogs;
    return {l.Users, l.Channels, l.Events, l.Images, l.MessagesForMultipleRecipients,
            l.LimitUsersText, l.LimitUsersImages, l.LimitChannelsText, l.LimitChannelsImages};
}

inline void KeepInHistoryWriter(const QList<qint64>& v)
{
    hvClientLogs& l = ClientLogs;
    l.Users = quint8(v[0]);
    l.Channels = quint8(v[1]);
    l.Events = quint8(v[2]);
    l.Images = quint8(v[3]);
    l.MessagesForMultipleRecipients = quint8(v[4]);
    l.LimitUsersText = qint32(v[5]);
    l.LimitUsersImages = qint32(v[6]);
    l.LimitChannelsText = qint32(v[7]);
    l.LimitChannelsImages = qint32(v[8]);
}

// The values the history writer holds before any settings reach it.
inline const QList<qint64> kHistoryWriterBuiltIn{1, 1, 1, 1, 0, 500, 300, 500, 200};
