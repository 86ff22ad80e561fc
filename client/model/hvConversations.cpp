#include "client/model/hvConversations.h"

#include "client/chat/files/hvClientLogs.h"

namespace {

template <typename... F>
struct overloaded : F... {
    using F::operator()...;
};
template <typename... F>
overloaded(F...) -> overloaded<F...>;

// Writes an entry into the history, when there is one and the entry is for it.
void LogEntry(hvClientLogs* logs, const sConversationEntry& entry)
{
    if (!logs || !entry.toHistory)
        return;
    hvClientLogs& l = *logs;
    std::visit(overloaded{
                   [&](const sChatMessage& m) { LogChatMessage(l, m); },
                   [&](const sChatEventLine& e) { LogChatEventLine(l, e); },
                   [&](const sConversationSystemLine& s) { LogSystemLine(l, s.window, s.text, s.withTime, s.look); },
                   [&](const sDeletedChatMessage& d) { l.WriteDeletedMessage(d.window, d.author, d.reason, d.time); },
                   [&](const sPersonalMessageRecord& p) {
                       l.WritePersonalMessage(p.logName, p.author, p.recipients, p.pictureData, p.picturePosition,
                                              p.hasPicture, p.text, p.ipv4);
                   },
               },
               entry.item);
}

}  // namespace

void hvConversations::Append(const sConversationEntry& entry)
{
    LogEntry(logs, entry);
    // A listener may subscribe, leave or append while it is told: each is told from a copy.
    const ConversationListeners copy = listeners;
    for (const auto& [id, listener] : copy)
        listener(entry);
}

int hvConversations::SubscribeAll(ConversationListener listener)
{
    listeners.emplace_back(nextId, std::move(listener));
    return nextId++;
}

void hvConversations::UnsubscribeAll(int id)
{
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}
