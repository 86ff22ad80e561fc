#include "client/model/hvConversations.h"

#include "client/chat/files/hvClientLogs.h"

QString PersonalConversation(const QString& partner)
{
    return QLatin1Char('*') + partner;
}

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

// A listener may subscribe, leave or append while it is told: each is told from a copy.
void Tell(const ConversationListeners* listeners, const sConversationEntry& entry)
{
    if (!listeners)
        return;
    const ConversationListeners copy = *listeners;
    for (const auto& [id, listener] : copy)
        listener(entry);
}

}  // namespace

void hvConversationStore::Append(const sConversationEntry& entry)
{
    LogEntry(logs, entry);
    ++appended;
    Tell(&listeners, entry);
    Tell(everyStore, entry);
}

int hvConversationStore::Subscribe(ConversationListener listener)
{
    listeners.emplace_back(nextId, std::move(listener));
    return nextId++;
}

void hvConversationStore::Unsubscribe(int id)
{
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

hvConversationStore& hvConversations::Of(const QString& name)
{
    std::shared_ptr<hvConversationStore>& store = stores[name];
    if (!store)
        store = std::make_shared<hvConversationStore>(name, logs, &everyStore);
    return *store;
}

void hvConversations::Append(const QString& name, const sConversationEntry& entry)
{
    const auto it = stores.constFind(name);
    if (it != stores.constEnd()) {
        // A listener may clear the registry while it is told: the store lives until it is done.
        const std::shared_ptr<hvConversationStore> store = *it;
        store->Append(entry);
        return;
    }
    LogEntry(logs, entry);
    Tell(&everyStore, entry);
}

void hvConversations::SetLogs(hvClientLogs* history)
{
    logs = history;
    for (const auto& store : std::as_const(stores))
        store->SetLogs(history);
}

const hvConversationStore* hvConversations::Find(const QString& name) const
{
    const auto it = stores.constFind(name);
    return it == stores.constEnd() ? nullptr : it->get();
}

int hvConversations::SubscribeAll(ConversationListener listener)
{
    everyStore.emplace_back(nextId, std::move(listener));
    return nextId++;
}

void hvConversations::UnsubscribeAll(int id)
{
    std::erase_if(everyStore, [id](const auto& l) { return l.first == id; });
}
