#include "client/model/hvChatUsers.h"

#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

#include <cstdio>

// ChatUsers is built with the other support objects of the program, in their fixed order
// (client/parts/SupportObjects.h).

QString UserAddressText(const QByteArray& bytes) {
    if (bytes.size() != 4) return QStringLiteral("N/A");
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    if ((b[0] | b[1] | b[2] | b[3]) == 0) return QStringLiteral("N/A");
    // Built by hand: this runs for every user of a list and every online notice.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return QString::fromLatin1(text, n);
}

hvChatUsers::~hvChatUsers() { Cleanup(); }

void hvChatUsers::Init() {
    LastKnownCount = 0;
    Count = 0;
    // Only filled slots are written: an empty list's slots stay untouched and take no memory.
    for (auto& slot : Items)
        if (slot) slot.reset();
    nameIndex.clear();
}

void hvChatUsers::Cleanup() { Clear(); }

void hvChatUsers::Clear() {
    for (int i = 0; i < Count; ++i) Items[i].reset();
    Count = 0;
    nameIndex.clear();
}

bool hvChatUsers::AddUser() {
    if (Count >= Capacity) return false;
    if (!Items[Count]) {
        Items[Count] = std::make_unique<sUsers>();
    } else {
        // A record left in the slot is reused; it must not stay findable under its old name.
        indexRemove(Items[Count]->Name, Count);
    }
    ++Count;
    LastKnownCount = Count;
    indexAdd(Items[Count - 1]->Name, Count - 1);
    return true;
}

void hvChatUsers::LoadFromPacket(hvDataGet& data, bool shortForm) {
    const uint32_t tick = GetTickCount();
    Clear();
    int n = data.ReadWord();
    if (n > Capacity) n = Capacity;
    Count = n;
    LastKnownCount = n;
    nameIndex.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (!Items[i]) Items[i] = std::make_unique<sUsers>();
        sUsers& u = *Items[i];
        u = sUsers();
        u.UserFlags = static_cast<uint8_t>(data.ReadByte());
        u.ClientVersion = static_cast<uint16_t>(data.ReadWord());
        u.Restrictions = static_cast<uint16_t>(data.ReadWord());
        u.Name = data.ReadStringW8();
        u.Address = UserAddressText(data.ReadStringA8());
        u.Female = data.ReadByte() != 0;
        u.StateText = data.ReadStringW8();
        if (shortForm) {
            u.AppActive = true;
            u.IdleSeconds = IdleUnknown;
        } else {
            u.AppActive = data.ReadByte() != 0;
            u.IdleSeconds = static_cast<int32_t>(data.ReadU24());
            u.ActiveProgram = data.ReadStringW8();
        }
        u.IdleTick = tick;
        indexAdd(u.Name, i);
    }
}

int hvChatUsers::FindByName(const QString& name) const {
    if (name.isEmpty()) return -2;
    int best = -2;
    for (auto it = nameIndex.constFind(name); it != nameIndex.cend() && it.key() == name; ++it) {
        if (best < 0 || it.value() < best) best = it.value();
    }
    return best;
}

QString hvChatUsers::FormatIdleTime(int i) const {
    const sUsers* u = At(i);
    if (!u) return QString();
    if (u->IdleSeconds == 0) return QStringLiteral("0:00:00");
    if (u->IdleSeconds == IdleUnknown) return QStringLiteral("N/A");
    const uint32_t elapsed = GetTickCount() - u->IdleTick;
    const int64_t total = static_cast<int64_t>(u->IdleSeconds) + elapsed / 1000u;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

void hvChatUsers::SetName(int i, const QString& name) {
    sUsers* u = At(i);
    if (!u || u->Name == name) return;
    indexRemove(u->Name, i);
    u->Name = name;
    indexAdd(name, i);
}

bool hvChatUsers::RemoveAt(int i) {
    if (!At(i)) return false;
    const int last = Count - 1;
    indexRemove(Items[i]->Name, i);
    if (i != last) {
        indexRemove(Items[last]->Name, last);
        *Items[i] = *Items[last];
        indexAdd(Items[i]->Name, i);
    }
    Items[last].reset();
    --Count;
    // A user who left no longer counts: the reconnect delay and the pack download's spread
    // follow the users really online.
    LastKnownCount = Count;
    return true;
}

void hvChatUsers::indexAdd(const QString& name, int i) {
    if (!name.isEmpty()) nameIndex.insert(name, i);
}

void hvChatUsers::indexRemove(const QString& name, int i) {
    if (!name.isEmpty()) nameIndex.remove(name, i);
}
