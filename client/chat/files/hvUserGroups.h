#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class hvDataGet;

// The user's contact groups: named groups of member logins, kept in Config/Groups.ini and, in
// other instances, the groups the server imposes. At most 500 groups of 10,000 members each;
// every name comparison is exact except the sort order of AddMemberSorted and the lookup of
// server-locked names.
class hvUserGroups {
public:
    static constexpr int kMaxGroups = 500;
    static constexpr int kMaxMembers = 10000;

    struct sUserGroups {
        QString Name;
        QStringList Members;
    };

    int Count() const { return int(m_groups.size()); }
    const sUserGroups& Group(int i) const { return m_groups[size_t(i)]; }

    int FindGroup(const QString& name) const;
    int FindGroupOfMember(const QString& login) const;
    int FindMember(int group, const QString& login) const;
    bool Differs(const hvUserGroups& other) const;

    int AddGroup(const QString& name);
    int AppendGroup(const QString& name);
    void DeleteGroup(int group);
    void SwapGroups(int a, int b);
    void CopyGroup(int source, int target);
    void Clear();
    void Assign(const hvUserGroups& other);

    void AddMemberSorted(int group, const QString& login);
    void AppendMember(int group, const QString& login);
    void DeleteMember(int group, int member);
    void ClearMembers(int group);

    void SaveToPacket();
    // Reads the packed form (group count, then name, member count and logins per group). Groups
    // and members past the capacities are read and dropped, so the reader ends where the packet
    // does.
    void LoadFromPacket(hvDataGet& data);
    void MergeFromPacket(hvDataGet& data);
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

    bool IsServerLocked(const QString& name) const;

    QByteArray Packed;
    std::optional<QStringList> ServerLockedNames;

private:
    bool validGroup(int i) const { return i >= 0 && i < Count(); }
    std::vector<sUserGroups> m_groups;
};
