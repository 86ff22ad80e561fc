/*
 * Turns what happened in a chat window into records of the history logs. Each writer first derives
 * the log kind and the log name from the window's name, then chooses the record type and the flag
 * bits from the kind of message or line. Nothing is kept between calls; the records go straight to
 * the hvClientLogs object passed in.
 */
#include "client/chat/files/ChatHistoryLog.h"

#include "client/chat/files/HistoryFileName.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/Ipv4.h"

namespace {

// Flags of a text record: how the viewer draws it.
constexpr quint8 kPlain = 0x01;
// The flags are separate bits and are combined with "or", so a new one needs a bit of its own.
constexpr quint8 kError = 0x02;
constexpr quint8 kWithTime = 0x04;
constexpr quint8 kHeader = 0x08;
constexpr quint8 kAction = 0x10;
constexpr quint8 kNameByViewer = 0x20;

}

int HistoryLogKindOf(const QString& window)
{
    if (window.startsWith(QLatin1Char('&')))
        return hlUsers;
    if (window.startsWith(QLatin1Char(';')))
        return hlEvents;
    return hlChannels;
}

// The "&" is cut off before the partner's name is made into a file name, whereas a channel keeps
// its whole name, "#" included. Every ";" window shares the one name "Events". The prefixes tested
// here must match those in HistoryLogKindOf, or a name would land in the wrong kind of log.
QString HistoryLogNameOf(const QString& window)
{
    if (window.startsWith(QLatin1Char('&')))
        return HistoryFileName(window.mid(1));
    if (window.startsWith(QLatin1Char(';')))
        return QStringLiteral("Events");
    return MakeSafeFileName(window);
}

void LogChatMessage(hvClientLogs& logs, const sChatMessage& m)
{
    const int kind = HistoryLogKindOf(m.window);
    const QString name = HistoryLogNameOf(m.window);
    const QByteArray ip = IPv4ToBin(m.address);
    switch (m.kind) {
    case ChatMessageKind::Text:
        if (!m.stored)
            logs.WriteTextMessage(kind, name, m.text, ip, m.author, m.time, kHeader | kPlain);
        break;
    case ChatMessageKind::Action:
        logs.WriteTextMessage(kind, name, m.text, ip, m.author, m.time, kAction);
        break;
    case ChatMessageKind::File:
        logs.WriteTextMessage(kind, name, m.text, ip, m.author, m.time, kHeader | kPlain);
        break;
    // The first byte of the data is the picture's type and is passed apart from the picture bytes
    // that follow it. The emptiness test must come before that byte is read.
    case ChatMessageKind::Picture:
        // Only a picture that is shown is kept; a refused one leaves the caption the window showed.
        if (!m.image.isNull() && !m.data.isEmpty())
            logs.WriteImageMessage(kind, name, m.data.mid(1), quint8(m.data[0]), ip, m.author, m.time);
        else
            logs.WriteTextMessage(kind, name, m.text, ip, m.author, m.time, kHeader);
        break;
    }
}

void LogChatEventLine(hvClientLogs& logs, const sChatEventLine& line)
{
    const int kind = HistoryLogKindOf(line.window);
    const QString name = HistoryLogNameOf(line.window);
    const QByteArray ip = IPv4ToBin(line.address);
    switch (line.kind) {
    case sChatEventLine::Entered:
        logs.WriteUserEvent(kind, LogKind::UserEntered, line.female, QString(), ip, line.name, name);
        break;
    case sChatEventLine::Left:
        logs.WriteUserEvent(kind, LogKind::UserLeft, line.female, QString(), ip, line.name, name);
        break;
    // Topic and invitation lines are kept as text records, with 0 where a message passes its
    // arrival time; entering, leaving and state changes are user events that carry the member's
    // sex instead of a finished sentence.
    case sChatEventLine::Topic:
        logs.WriteTextMessage(kind, name, line.text, ip, line.name, 0, kHeader);
        break;
    case sChatEventLine::State:
        logs.WriteUserEvent(kind, LogKind::UserState, line.female, line.text, ip, line.name, name);
        break;
    case sChatEventLine::InvitedIn:
        logs.WriteTextMessage(kind, name, line.text, ip, line.name, 0, kNameByViewer | kWithTime);
        break;
    }
}

void LogSystemLine(hvClientLogs& logs, const QString& window, const QString& text, bool withTime, SystemLineLook look)
{
    // The System look sets no bit of its own. An error line with a time gives 0x04 | 0x02 = 0x06,
    // a system line without one gives 0.
    quint8 flags = withTime ? kWithTime : 0;
    if (look == SystemLineLook::Plain)
        flags |= kPlain;
    else if (look == SystemLineLook::Error)
        flags |= kError;
    logs.WriteTextMessage(HistoryLogKindOf(window), HistoryLogNameOf(window), text, QByteArray(), QString(), 0, flags);
}
