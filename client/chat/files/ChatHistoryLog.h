#pragma once
#include "client/chat/files/ChatMessage.h"

#include <QString>

class hvClientLogs;

// What the chat windows leave in the history: messages, the lines about channel members and the
// program's own lines. Each is written here from what happened, before and apart from showing
// it, so a conversation whose window is closed or not yet made is logged all the same.

// The log a window's records go to: the user logs for private chats ("&"), the event log for the
// program's windows (";"), the channel logs otherwise.
int HistoryLogKindOf(const QString& window);
// The file-name part of a window's log; the chat window keeps the same name for its history.
QString HistoryLogNameOf(const QString& window);

// A message: text, file description and a refused picture's caption as text records, an
// accepted picture as a picture record. Stored messages are not logged again.
void LogChatMessage(hvClientLogs& logs, const sChatMessage& message);

// A line about a channel member.
struct sChatEventLine {
    enum Kind { Entered, Left, Topic, State, InvitedIn };
    Kind kind = Entered;
    QString window;
    QString name;
    QString address;   // dotted
    bool female = false;
    // Topic: the line as shown. State: the new state text (empty when cleared). InvitedIn: the
    // line with the channel put in and the name left for the viewer.
    QString text;
    // For the chat views, not the history: the line as shown (the name still as "%NAME%" in the
    // member lines) and the member's index in the online list (-1 when offline).
    QString shown;
    int user = -1;
};
void LogChatEventLine(hvClientLogs& logs, const sChatEventLine& line);

// How a program line looks, which the history keeps in its flags.
enum class SystemLineLook { Plain, System, Error };
// A program line, without its time prefix; `withTime` says that the line carried one.
void LogSystemLine(hvClientLogs& logs, const QString& window, const QString& text, bool withTime, SystemLineLook look);
