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

}  // namespace

void hvConversationStore::log(const sConversationEntry& entry)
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

qint64 hvConversationStore::EntryBytes(const sConversationEntry& entry)
{
    return std::visit(overloaded{
                          [](const sChatMessage& m) {
                              return 2 * qint64(m.text.size() + m.author.size()) + m.data.size() + m.fullSizeId.size()
                                     + m.image.sizeInBytes();
                          },
                          [](const sChatEventLine& e) { return 2 * qint64(e.text.size() + e.name.size()); },
                          [](const sConversationSystemLine& s) { return 2 * qint64(s.text.size()); },
                          [](const sDeletedChatMessage& d) {
                              return 2 * qint64(d.notice.size() + d.author.size() + d.reason.size());
                          },
                          [](const sPersonalMessageRecord& p) {
                              return 2 * qint64(p.text.size()) + p.pictureData.size() + p.recipients.size();
                          },
                      },
                      entry.item);
}

void hvConversationStore::Append(const sConversationEntry& entry)
{
    log(entry);
    entries.push_back(entry);
    bytes += EntryBytes(entry);
    while (entries.size() > 1 && (int(entries.size()) > MaxEntries || bytes > MaxBytes))
        DropOldest();
    if (Grown)
        Grown(*this);
    // A listener may subscribe, leave or append while it is told: each is told from a copy.
    const auto own = listeners;
    for (const auto& [id, listener] : own)
        listener(entry);
    if (everyStore) {
        const auto all = *everyStore;
        for (const auto& [id, listener] : all)
            listener(entry);
    }
}

void hvConversationStore::DropOldest()
{
    if (entries.empty())
        return;
    bytes -= EntryBytes(entries.front());
    entries.pop_front();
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
    if (!store) {
        store = std::make_shared<hvConversationStore>(name, logs, &everyStore);
        store->Grown = [this](hvConversationStore& appended) { keepWithinTotal(appended); };
    }
    return *store;
}

qint64 hvConversations::TotalBytes() const
{
    qint64 total = 0;
    for (const auto& store : stores)
        total += store->Bytes();
    return total;
}

void hvConversations::keepWithinTotal(const hvConversationStore& appended)
{
    qint64 total = TotalBytes();
    while (total > MaxBytesTotal) {
        hvConversationStore* largest = nullptr;
        for (const auto& store : std::as_const(stores)) {
            const size_t keep = store.get() == &appended ? 1 : 0;
            if (store->Entries().size() > keep && (!largest || store->Bytes() > largest->Bytes()))
                largest = store.get();
        }
        if (!largest)
            return;
        const qint64 before = largest->Bytes();
        largest->DropOldest();
        total -= before - largest->Bytes();
    }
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
