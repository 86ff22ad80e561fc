#pragma once
#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/files/ChatMessage.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

class hvClientLogs;

// A program line of a conversation as the history keeps it: the text without its time prefix.
struct sConversationSystemLine {
    QString window;
    QString text;
    bool withTime = true;
    SystemLineLook look = SystemLineLook::Plain;
    // For the chat views, not the history: the time prefix (when asked for) and the text, and
    // the style ("normal", "system", "error", "error_nc" or a "_flash" variant).
    QString shownText;
    QString style;
};

// A message of a chat window the server deleted, while the window shows it: its shown body gives
// way to the notice; the history keeps the deletion with the author and time the view held.
struct sDeletedChatMessage {
    QString window;
    int number = 0;
    QString notice;  // what the view shows in its place
    QString author;
    QString reason;  // the server's; empty for none
    double time = 0;
};

// A personal message as the history keeps it.
struct sPersonalMessageRecord {
    QString logName;        // the other user's log name; empty for a list of recipients
    QString author;         // who wrote it
    QByteArray recipients;  // the list's record; empty for one recipient
    QByteArray pictureData; // the picture; empty when none is kept
    qint32 picturePosition = -1;
    bool hasPicture = false;
    QString text;           // the text with its quoted answers
    QByteArray ipv4;        // the author's address
};

// A personal message the user sent.
struct sSentPersonalMessage : sPersonalMessageRecord {};

// A personal message the user received. The received messages' store keeps it for the messages
// window; the conversation logs it and tells its listeners.
struct sReceivedPersonalMessage : sPersonalMessageRecord {};

// One thing that happened in a conversation: a message someone wrote, a line about a channel
// member, a program line, a personal message the user sent or received, or a message deleted.
struct sConversationEntry {
    std::variant<sChatMessage, sChatEventLine, sConversationSystemLine, sSentPersonalMessage, sReceivedPersonalMessage,
                 sDeletedChatMessage>
        item;
    // False for a line that is shown but not kept in the history.
    bool toHistory = true;
    // A line replayed from a history (a reopened private chat's recent lines, a channel's history
    // from the server) rather than one happening now: it never sounds.
    bool replayed = false;

    template <typename T>
    const T* As() const { return std::get_if<T>(&item); }
};

using ConversationListener = std::function<void(const sConversationEntry&)>;
using ConversationListeners = std::vector<std::pair<int, ConversationListener>>;

// The conversations of the session (the chat windows' names and the personal messages'
// conversations): the one way an entry is written. Appending an entry to a conversation logs it
// into the history at once (before anyone shows it, so a conversation nobody shows is logged all
// the same) and then tells the listeners, in the order they subscribed. It keeps nothing: what is
// shown lives in the chat view, the received personal messages in their store. A history write
// that fails (a full disk, a folder that cannot be made) loses that record and nothing else: the
// entry is still told.
class hvConversations {
public:
    // The history the entries are written to; none: nothing is written.
    void SetLogs(hvClientLogs* history) { logs = history; }
    hvClientLogs* Logs() const { return logs; }

    // Logs the entry and tells the listeners.
    void Append(const sConversationEntry& entry);

    // A listener of every conversation; an entry tells which it belongs to (its window, or the
    // other user of a personal message).
    int SubscribeAll(ConversationListener listener);
    void UnsubscribeAll(int id);

private:
    hvClientLogs* logs = nullptr;
    ConversationListeners listeners;
    int nextId = 1;
};

extern hvConversations Conversations;
