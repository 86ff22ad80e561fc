/*
 * Keeps an ordered list of contact groups and moves it between memory, a packet and an INI file.
 * Groups and members are addressed by position, so the lookups give the index that the editing
 * methods take, and -1 stands for not found. Editing with an invalid index changes nothing. The
 * loaders build the list through AppendGroup, which allows repeated names, while a merge goes
 * through AddGroup, which reuses a group of the same name.
 */
#include "client/chat/files/hvUserGroups.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/IniFile.h"

// An empty name gives -1 even if a loaded group has no name. Among groups of the same name the
// first one wins.
int hvUserGroups::FindGroup(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (m_groups[size_t(i)].Name == name)
            return i;
    return -1;
}

int hvUserGroups::FindGroupOfMember(const QString& login) const
{
    if (login.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (m_groups[size_t(i)].Members.contains(login, Qt::CaseSensitive))
            return i;
    return -1;
}

int hvUserGroups::FindMember(int group, const QString& login) const
{
    if (!validGroup(group) || login.isEmpty())
        return -1;
    // indexOf gives -1 for a login that is not in the group, the same result as for a bad index.
    return int(m_groups[size_t(group)].Members.indexOf(login));
}

// Order counts: the same groups or members in another sequence are a difference. Packed and
// ServerLockedNames are not compared.
bool hvUserGroups::Differs(const hvUserGroups& other) const
{
    if (Count() != other.Count())
        return true;
    for (int i = 0; i < Count(); ++i) {
        const sUserGroups& a = m_groups[size_t(i)];
        const sUserGroups& b = other.m_groups[size_t(i)];
        if (a.Name != b.Name || a.Members != b.Members)
            return true;
    }
    return false;
}

// A full list gives -1 only for a new name; an existing group is still returned.
int hvUserGroups::AddGroup(const QString& name)
{
    const int found = FindGroup(name);
    if (found >= 0)
        return found;
    return AppendGroup(name);
}

int hvUserGroups::AppendGroup(const QString& name)
{
    if (Count() >= kMaxGroups)
        return -1;
    m_groups.push_back({name, {}});
    return Count() - 1;
}

// Groups behind the deleted one move down by one, so indexes held by a caller must be looked up
// again.
void hvUserGroups::DeleteGroup(int group)
{
    if (validGroup(group))
        m_groups.erase(m_groups.begin() + group);
}

void hvUserGroups::SwapGroups(int a, int b)
{
    if (validGroup(a) && validGroup(b))
        std::swap(m_groups[size_t(a)], m_groups[size_t(b)]);
}

// The name is copied along with the members, so afterwards two groups have the same name and
// FindGroup returns the earlier one.
void hvUserGroups::CopyGroup(int source, int target)
{
    if (validGroup(source) && validGroup(target))
        m_groups[size_t(target)] = m_groups[size_t(source)];
}

void hvUserGroups::Clear() { m_groups.clear(); }

void hvUserGroups::Assign(const hvUserGroups& other) { m_groups = other.m_groups; }

void hvUserGroups::AddMemberSorted(int group, const QString& login)
{
    // A login that is already in some group, this one included, is not added again.
    if (!validGroup(group) || FindGroupOfMember(login) >= 0)
        return;
    QStringList& members = m_groups[size_t(group)].Members;
    if (members.size() >= kMaxMembers)
        return;
    // Stops at the first member that does not sort before the login: with "anna" and "carl"
    // present, "bob" goes in at 1. The list is sorted only as far as its earlier members were,
    // since AppendMember adds at the end.
    qsizetype at = 0;
    while (at < members.size() && QString::localeAwareCompare(members[at], login) < 0)
        ++at;
    members.insert(at, login);
}

void hvUserGroups::AppendMember(int group, const QString& login)
{
    if (!validGroup(group) || m_groups[size_t(group)].Members.size() >= kMaxMembers)
        return;
    m_groups[size_t(group)].Members.append(login);
}

void hvUserGroups::DeleteMember(int group, int member)
{
    if (!validGroup(group) || member < 0 || member >= m_groups[size_t(group)].Members.size())
        return;
    m_groups[size_t(group)].Members.removeAt(member);
}

void hvUserGroups::ClearMembers(int group)
{
    if (validGroup(group))
        m_groups[size_t(group)].Members.clear();
}

void hvUserGroups::SaveToPacket()
{
    Packed.clear();
    AppendWord(Packed, Count());
    for (const sUserGroups& g : m_groups) {
        AppendStringW8(Packed, g.Name);
        AppendWord(Packed, int(g.Members.size()));
        for (const QString& m : g.Members)
            AppendStringW8(Packed, m);
    }
}

void hvUserGroups::LoadFromPacket(hvDataGet& data)
{
    Clear();
    const int groups = data.ReadWord();
    for (int g = 0; g < groups && data.Remaining() > 0; ++g) {
        const QString name = data.ReadStringW8();
        const int index = AppendGroup(name);
        const int members = data.ReadWord();
        for (int m = 0; m < members && data.Remaining() > 0; ++m) {
            const QString login = data.ReadStringW8();
            if (index >= 0)
                AppendMember(index, login);
        }
    }
}

// Groups named in the packet get exactly the packet's members, apart from the capacity limit;
// local groups it does not name stay, but lose logins that move to an imposed group.
void hvUserGroups::MergeFromPacket(hvDataGet& data)
{
    // From the first merge on the list exists, even if the packet names no group; later merges add
    // to it.
    if (!ServerLockedNames)
        ServerLockedNames = QStringList();
    const int groups = data.ReadWord();
    for (int g = 0; g < groups && data.Remaining() > 0; ++g) {
        const QString name = data.ReadStringW8();
        ServerLockedNames->append(name);
        const int index = AddGroup(name);
        if (index < 0)
            return;
        ClearMembers(index);
        const int members = data.ReadWord();
        for (int m = 0; m < members && data.Remaining() > 0; ++m) {
            const QString login = data.ReadStringW8();
            const int other = FindGroupOfMember(login);
            // A login repeated within one imposed group is kept once.
            if (other == index)
                continue;
            // Only a member is removed here, no group, so index stays valid.
            if (other >= 0)
                DeleteMember(other, FindMember(other, login));
            AppendMember(index, login);
        }
    }
}

// Adds to the groups already held; an object that is not empty needs Clear first if the file is to
// replace them.
void hvUserGroups::LoadFromFile(const QString& path)
{
    TMemIniFile ini(path);
    int count = ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Count"), 0);
    if (count < 0 || count > kMaxGroups)
        count = 0;
    for (int n = 0; n < count; ++n) {
        const QString section = QStringLiteral("Group_%1").arg(n);
        const int index = AppendGroup(ini.ReadString(section, QStringLiteral("Name"), QString()));
        if (index < 0)
            break;
        QString users = ini.ReadString(section, QStringLiteral("Users"), QString());
        // Older files separated the logins with ";".
        const QChar separator = users.contains(QLatin1Char('|')) ? QLatin1Char('|') : QLatin1Char(';');
        QStringList& members = m_groups[size_t(index)].Members;
        qsizetype from = 0;
        // A login counts only when a separator follows it: "a|b|" gives "a" from 0 to 1 and "b"
        // from 2 to 3, then the search from 4 finds nothing and ends the loop.
        for (;;) {
            const qsizetype at = users.indexOf(separator, from);
            if (at < 0 || members.size() >= kMaxMembers)
                break;
            members.append(users.mid(from, at - from));
            from = at + 1;
        }
    }
}

void hvUserGroups::SaveToFile(const QString& path) const
{
    TMemIniFile ini(path);
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Count"), Count());
    for (int n = 0; n < Count(); ++n) {
        const QString section = QStringLiteral("Group_%1").arg(n);
        ini.WriteString(section, QStringLiteral("Name"), m_groups[size_t(n)].Name);
        QString users;
        // The separator also follows the last login, because LoadFromFile takes only terminated
        // ones.
        for (const QString& m : m_groups[size_t(n)].Members)
            users += m + QLatin1Char('|');
        ini.WriteString(section, QStringLiteral("Users"), users);
    }
    ini.UpdateFile();
}

// False for every name until a merge has created the list.
bool hvUserGroups::IsServerLocked(const QString& name) const
{
    return ServerLockedNames && ServerLockedNames->contains(name, Qt::CaseInsensitive);
}
