#pragma once
#include <QMultiHash>
#include <QString>

#include <cstdint>
#include <memory>

class hvDataGet;

// The users online on the server during the current session, kept in the server's own order:
// channel member lists, the user lists and the server's activity batch all name users by their
// position here. Lookups by name go through a hash index, so every change of a record's name
// must go through SetName (or the loaders below), never by writing sUsers::Name directly.
class hvChatUsers {
public:
    static constexpr int Capacity = 10000;
    // Idle seconds marker for "not known".
    static constexpr int32_t IdleUnknown = 0xFFFFFA;

    struct sUsers {
        QString Name;
        QString ActiveProgram;       // foreground program on the user's machine, as relayed
        int32_t IdleSeconds = 0;     // 0 = active, IdleUnknown = not known
        uint32_t IdleTick = 0;       // tick count when IdleSeconds arrived
        QString Address;             // dotted IPv4 text or "N/A"
        QString StateText;
        uint8_t UserFlags = 0;
        uint16_t ClientVersion = 0;
        bool AppActive = false;
        bool Female = false;
        uint16_t Restrictions = 0;
    };

    // The number of users online as last known: set when the list is loaded, grows or loses a
    // user; kept by Clear, so that it still holds the last session's size after a disconnect.
    int32_t LastKnownCount = 0;
    int32_t Count = 0;

    // Constant-initialised: an empty list writes nothing, so its ten thousand slots take no memory
    // until users arrive.
    constexpr hvChatUsers() = default;
    ~hvChatUsers();
    hvChatUsers(const hvChatUsers&) = delete;
    hvChatUsers& operator=(const hvChatUsers&) = delete;

    void Init();
    void Cleanup();
    // Frees every record; LastKnownCount keeps the size of the list that was cleared.
    void Clear();
    // Appends a blank record at index Count (the caller fills it). Returns false, changing
    // nothing, when the list is full.
    bool AddUser();
    // Replaces the whole list with the records of a full user list (the reader stands at the
    // count). Entries beyond the capacity are left unread.
    void LoadFromPacket(hvDataGet& data, bool shortForm);
    // Index of the user with exactly this name, or -2 when the name is empty or not online.
    int FindByName(const QString& name) const;
    // Idle time of user i for display: "0:00:00", "N/A" or hours:mm:ss grown by the time since
    // the value arrived.
    QString FormatIdleTime(int i) const;

    // Record i, or nullptr when i is not a valid position.
    sUsers* At(int i) { return (i >= 0 && i < Count) ? Items[i].get() : nullptr; }
    const sUsers* At(int i) const { return (i >= 0 && i < Count) ? Items[i].get() : nullptr; }
    // Renames user i, keeping the name index right. Does nothing for an invalid position.
    void SetName(int i, const QString& name);
    // Removes user i by moving the last user into position i (the caller renumbers whatever
    // holds the last position); LastKnownCount follows the new count. Returns false for an invalid
    // position.
    bool RemoveAt(int i);

private:
    void indexAdd(const QString& name, int i);
    void indexRemove(const QString& name, int i);

    std::unique_ptr<sUsers> Items[Capacity];
    QMultiHash<QString, int> nameIndex;
};

// Dotted text of a 4-byte IPv4 address in wire order, or "N/A" when the bytes are not 4 or are
// all zero.
QString UserAddressText(const QByteArray& bytes);

// The one online-user list of the program.
extern hvChatUsers ChatUsers;
