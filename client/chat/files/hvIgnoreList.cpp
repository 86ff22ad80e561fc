/*
 * Keeps an ordered list of per-user settings (ignored rules, colours, sounds, offline display,
 * file acceptance), each tied to a login, an address, an address range or a user group, and stores
 * it in an ini file. Queries walk the list through one shared matching function: rules add up over
 * the matching items, while a colour or sound comes from a single deciding item. An item's index
 * is also its section number in the file, so edits that keep positions save one section and a
 * deletion rewrites them all. Saving and loading also rebuild the list of users shown while
 * offline, which depends on the items and on the group store.
 */
#include "client/chat/files/hvIgnoreList.h"

#include "client/chat/files/hvUserGroups.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "platform/IniFile.h"

#include <QRandomGenerator>

namespace {

// Bit of IgnoreValue for each rule; -1 for rules without a bit.
int bitOfRule(IgnoreRule rule)
{
    // These positions are also the stored format, since IgnoreValue goes to the file as a number:
    // moving a bit would change the meaning of saved lists. Bit 4 belongs to no rule here.
    switch (rule) {
    case IgnoreRule::MessageImportance: return 0;
    case IgnoreRule::MultipleRecipients: return 1;
    case IgnoreRule::PrivateMessages: return 2;
    case IgnoreRule::PublicChannels: return 3;
    case IgnoreRule::SystemLines: return 5;
    case IgnoreRule::Invitations: return 6;
    case IgnoreRule::Calls: return 7;
    case IgnoreRule::FileOffers: return 8;
    case IgnoreRule::Board: return 9;
    case IgnoreRule::PicturesPrivate: return 10;
    case IgnoreRule::PicturesPublic: return 11;
    case IgnoreRule::ScreenRequests: return 12;
    default: return -1;
    }
}

// The result lies in 0..16777214, so it is never negative and can't be mistaken for the -1 that
// findColor returns for "no colour".
qint32 randomColour() { return qint32(QRandomGenerator::global()->bounded(0x7FFFFFFF) % 16777215); }

// Sections count from 0, while the numbered keys inside them count from 1: Color[0] of the first
// item is key Color1 in Item_0.
QString section(int n) { return QStringLiteral("Item_%1").arg(n); }

// Writes each key on every save, defaults included, so a section left over from a longer list is
// fully replaced when its number is used again.
void writeItem(TMemIniFile& ini, const hvIgnoreList::sIgnoreList& item, int n)
{
    const QString s = section(n);
    ini.WriteInteger(s, QStringLiteral("IdentifyType"), item.IdentifyType);
    ini.WriteString(s, QStringLiteral("IdentifyValue"), item.IdentifyValue);
    for (int c = 0; c < 3; ++c) {
        ini.WriteBool(s, QStringLiteral("isSpecColor%1").arg(c + 1), item.isSpecColor[c]);
        ini.WriteInteger(s, QStringLiteral("Color%1").arg(c + 1), item.Color[c]);
    }
    for (int i = 0; i < 6; ++i)
        ini.WriteBool(s, QStringLiteral("Sound%1").arg(i + 1), item.Sound[i]);
    ini.WriteInteger(s, QStringLiteral("IgnoreValue"), item.IgnoreValue);
    ini.WriteBool(s, QStringLiteral("Offline"), item.Offline);
    ini.WriteBool(s, QStringLiteral("ReceiveFilesWithoutRequest"), item.ReceiveFilesWithoutRequest);
}

} // namespace

// Covers the same fields that writeItem stores. SetItem skips saving when this returns true, so a
// new stored field must be compared here too or a change to it alone would be lost.
bool hvIgnoreList::sIgnoreList::operator==(const sIgnoreList& o) const
{
    return IdentifyType == o.IdentifyType && IdentifyValue == o.IdentifyValue && IgnoreValue == o.IgnoreValue
        && std::equal(Sound, Sound + 6, o.Sound) && std::equal(isSpecColor, isSpecColor + 3, o.isSpecColor)
        && std::equal(Color, Color + 3, o.Color) && Offline == o.Offline
        && ReceiveFilesWithoutRequest == o.ReceiveFilesWithoutRequest;
}

// The text comparisons are exact, including letter case. `forRule` matters only for group items,
// and an unknown IdentifyType matches nobody.
bool hvIgnoreList::matches(const sIgnoreList& item, const QString& login, const QString& ip, bool forRule) const
{
    switch (item.IdentifyType) {
    case 0:
        return item.IdentifyValue == login;
    case 1:
        return item.IdentifyValue == ip;
    case 2: {
        const QByteArray range = IPv4RangeToBin(item.IdentifyValue);
        // Range text that yields an empty result matches no address.
        return !range.isEmpty() && IsIPv4InRange(IPv4ToBin(ip), range);
    }
    case 3: {
        if (!Groups)
            return false;
        // For rules a user counts as a member of just the one group FindGroupOfMember returns; for
        // colours and sounds, membership in the item's own group is enough. A user in both A and B
        // can thus get a colour from B while only A's rules apply.
        if (forRule) {
            const int g = Groups->FindGroupOfMember(login);
            return g >= 0 && Groups->Group(g).Name == item.IdentifyValue;
        }
        const int g = Groups->FindGroup(item.IdentifyValue);
        return g >= 0 && Groups->FindMember(g, login) >= 0;
    }
    default:
        return false;
    }
}

bool hvIgnoreList::HasRule(const QString& login, const QString& ipText, IgnoreRule rule) const
{
    if (m_items.empty())
        return false;
    const int bit = bitOfRule(rule);
    // Accepting files is a flag of its own outside IgnoreValue, so it is the one rule allowed
    // through without a bit.
    if (bit < 0 && rule != IgnoreRule::AcceptFilesWithoutAsking)
        return false;
    const QString ip = IsValidIPv4(ipText) ? ipText : QStringLiteral("0.0.0.0");
    for (const sIgnoreList& item : m_items) {
        if (!matches(item, login, ip, true))
            continue;
        // The flag is chosen before the shift, so `bit` is never -1 there. With IgnoreValue 136
        // (128 + 8), Calls gives (136 >> 7) & 1 = 1 and Invitations gives (136 >> 6) & 1 = 0.
        if (rule == IgnoreRule::AcceptFilesWithoutAsking ? item.ReceiveFilesWithoutRequest : ((item.IgnoreValue >> bit) & 1) != 0)
            return true;
    }
    return false;
}

quint16 hvIgnoreList::RuleMask(const QString& login, const QString& ip) const
{
    quint16 mask = 0;
    // AcceptFilesWithoutAsking must stay out of this list because it has no bit to shift by. A
    // user with only PrivateMessages and Calls set gets 4 + 128 = 132.
    for (IgnoreRule rule : {IgnoreRule::MessageImportance, IgnoreRule::MultipleRecipients, IgnoreRule::PrivateMessages,
                            IgnoreRule::PublicChannels, IgnoreRule::ScreenRequests, IgnoreRule::SystemLines,
                            IgnoreRule::Invitations, IgnoreRule::Calls, IgnoreRule::FileOffers, IgnoreRule::Board,
                            IgnoreRule::PicturesPrivate, IgnoreRule::PicturesPublic})
        if (HasRule(login, ip, rule))
            mask |= quint16(1u << bitOfRule(rule));
    return mask;
}

// which: 0..2 a colour, 3 a sound of `slot`.
int hvIgnoreList::decidingItem(const QString& login, const QString& ipText, int which, int slot) const
{
    if (m_items.empty())
        return -1;
    const QString ip = IsValidIPv4(ipText) ? ipText : QStringLiteral("0.0.0.0");
    int group = -1, address = -1, range = -1;
    for (int i = 0; i < Count(); ++i) {
        const sIgnoreList& item = m_items[size_t(i)];
        // Items with the setting switched off are passed over, so a login item without its own
        // colour doesn't hide the colour of a group. A slot outside 1..6 finds nothing.
        const bool on = which < 3 ? item.isSpecColor[which] : (slot >= 1 && slot <= 6 && item.Sound[slot - 1]);
        if (!on || !matches(item, login, ip, false))
            continue;
        switch (item.IdentifyType) {
        // A login match beats all others wherever it stands, so the search can end here. The other
        // kinds are only remembered, and a later match replaces an earlier one: with a range at 0
        // and matching groups at 1 and 2, the result is 2.
        case 0: return i;
        case 3: group = i; break;
        case 1: address = i; break;
        case 2: range = i; break;
        default: break;
        }
    }
    if (group >= 0)
        return group;
    if (address >= 0)
        return address;
    return range;
}

qint32 hvIgnoreList::findColor(const QString& login, const QString& ip, int which) const
{
    const int i = decidingItem(login, ip, which, 0);
    return i < 0 ? -1 : m_items[size_t(i)].Color[which];
}

// The name is built from the deciding item, not from the user asked about, so all members of a
// group share that group's sound file. An empty string means no sound is set.
QString hvIgnoreList::FindUserSound(const QString& login, const QString& ip, int slot) const
{
    const int i = decidingItem(login, ip, 3, slot);
    return i < 0 ? QString() : SoundFileName(m_items[size_t(i)].IdentifyType, m_items[size_t(i)].IdentifyValue, slot);
}

int hvIgnoreList::FindItem(int type, const QString& value) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].IdentifyType == type && m_items[size_t(i)].IdentifyValue == value)
            return i;
    return -1;
}

// The word put before the value keeps an address, a range and a group with the same text from
// sharing a hash. Existing sound files are found by these names, so the scheme must stay stable.
QString hvIgnoreList::SoundFileName(int type, const QString& value, int slot)
{
    QString rest;
    switch (type) {
    case 0: rest = MakeSafeFileName(value); break;
    case 1: rest = QString::fromLatin1(MD5Hex(QStringLiteral("IP ") + value)); break;
    case 2: rest = QString::fromLatin1(MD5Hex(QStringLiteral("RANGE ") + value)); break;
    default: rest = QString::fromLatin1(MD5Hex(QStringLiteral("GROUP ") + value)); break;
    }
    return QString::number(slot) + QLatin1Char('_') + rest;
}

// Adds the item, or replaces the one with the same type and value, so the pair stays unique among
// items set here. An empty value is ignored, and so is a new item once kMaxItems is reached;
// replacing still works on a full list.
void hvIgnoreList::SetItem(const sIgnoreList& item)
{
    if (item.IdentifyValue.isEmpty())
        return;
    const int i = FindItem(item.IdentifyType, item.IdentifyValue);
    if (i < 0) {
        if (Count() >= kMaxItems)
            return;
        m_items.push_back(item);
        SaveItemToFile(FilePath, Count() - 1);
        return;
    }
    if (m_items[size_t(i)] == item)
        return;
    m_items[size_t(i)] = item;
    SaveItemToFile(FilePath, i);
}

void hvIgnoreList::DeleteItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    // Items after the removed one move down by one, so their sections must all be rewritten. The
    // old last section may stay in the file, but loading stops at Count.
    SaveToFile(FilePath);
}

void hvIgnoreList::ToggleReceiveFilesWithoutRequest(const QString& login)
{
    const int i = FindItem(0, login);
    if (i < 0) {
        sIgnoreList item;
        item.IdentifyType = 0;
        item.IdentifyValue = login;
        item.ReceiveFilesWithoutRequest = true;
        // The colours are only starting values: isSpecColor decides whether they are used, which
        // is why the `nothingElse` test below doesn't look at them.
        for (qint32& c : item.Color)
            c = randomColour();
        SetItem(item);
        return;
    }
    sIgnoreList& item = m_items[size_t(i)];
    const bool nothingElse = item.IgnoreValue == 0 && !item.Offline
        && std::none_of(item.Sound, item.Sound + 6, [](bool b) { return b; })
        && std::none_of(item.isSpecColor, item.isSpecColor + 3, [](bool b) { return b; });
    // An item that held nothing but this flag is removed, but only from the end of the list, where
    // no other index shifts. Elsewhere it stays with the flag cleared.
    if (item.ReceiveFilesWithoutRequest && i == Count() - 1 && nothingElse) {
        DeleteItem(i);
        return;
    }
    item.ReceiveFilesWithoutRequest = !item.ReceiveFilesWithoutRequest;
    SaveItemToFile(FilePath, i);
}

// Returns true only when asked to detect changes and the list differs from the last rebuild, order
// included. Loading and saving rebuild with false, so a later call with true reports what changed
// since then, such as group membership. A user named both by login and through a group appears
// twice.
bool hvIgnoreList::RebuildOfflineList(bool detectChanges)
{
    const QStringList before = detectChanges ? AlwaysShown : QStringList();
    AlwaysShown.clear();
    for (const sIgnoreList& item : m_items) {
        if (!item.Offline)
            continue;
        if (item.IdentifyType == 0) {
            AlwaysShown.append(item.IdentifyValue);
        } else if (item.IdentifyType == 3 && Groups) {
            const int g = Groups->FindGroup(item.IdentifyValue);
            if (g >= 0)
                AlwaysShown.append(Groups->Group(g).Members);
        }
    }
    return detectChanges && before != AlwaysShown;
}

// Replaces the items in memory but leaves FilePath alone, and later edits are saved to FilePath,
// not to `path`.
void hvIgnoreList::LoadFromFile(const QString& path)
{
    m_items.clear();
    TMemIniFile ini(path);
    // A count outside 0..kMaxItems is treated as 0, so the list loads empty instead of in part.
    int count = ini.ReadInteger(QStringLiteral("Items"), QStringLiteral("Count"), 0);
    if (count < 0 || count > kMaxItems)
        count = 0;
    for (int n = 0; n < count; ++n) {
        const QString s = section(n);
        sIgnoreList item;
        // 100 stands for a missing type; together with an empty value it marks a section in the
        // older form.
        const int type = ini.ReadInteger(s, QStringLiteral("IdentifyType"), 100);
        item.IdentifyType = quint8(type & 0xFF);
        item.IdentifyValue = ini.ReadString(s, QStringLiteral("IdentifyValue"), QString());
        if (item.IdentifyType == 100 && item.IdentifyValue.isEmpty()) {
            // Older files named the user in one "Login" key: `IP "a.b.c.d"` or `IP "first-last"`
            // for addresses, anything else a login.
            const QString login = ini.ReadString(s, QStringLiteral("Login"), QString());
            if (login.startsWith(QStringLiteral("IP \""))) {
                item.IdentifyType = login.contains(QLatin1Char('-')) ? 2 : 1;
                item.IdentifyValue = login.mid(4, login.size() - 5);
            } else {
                item.IdentifyType = 0;
                item.IdentifyValue = login;
            }
        }
        for (int c = 0; c < 3; ++c) {
            item.isSpecColor[c] = ini.ReadBool(s, QStringLiteral("isSpecColor%1").arg(c + 1), false);
            // A colour missing from the file gets a random one, which stays in memory until the
            // item is next saved.
            item.Color[c] = ini.ValueExists(s, QStringLiteral("Color%1").arg(c + 1))
                ? ini.ReadInteger(s, QStringLiteral("Color%1").arg(c + 1), randomColour())
                : randomColour();
        }
        for (int i = 0; i < 6; ++i)
            item.Sound[i] = ini.ReadBool(s, QStringLiteral("Sound%1").arg(i + 1), false);
        item.IgnoreValue = quint16(ini.ReadInteger(s, QStringLiteral("IgnoreValue"), 0) & 0xFFFF);
        item.Offline = ini.ReadBool(s, QStringLiteral("Offline"), false);
        item.ReceiveFilesWithoutRequest = ini.ReadBool(s, QStringLiteral("ReceiveFilesWithoutRequest"), false);
        // Each section read adds exactly one item, even when its keys are missing, so that index
        // and section number agree for SaveItemToFile.
        m_items.push_back(item);
    }
    RebuildOfflineList(false);
}

// Writes Count along with the one section, because SetItem also comes here for an item it has just
// appended. With an empty path nothing is stored, but the offline list is still rebuilt.
void hvIgnoreList::SaveItemToFile(const QString& path, int index)
{
    if (index < 0 || index >= Count())
        return;
    if (!path.isEmpty()) {
        TMemIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Items"), QStringLiteral("Count"), Count());
        writeItem(ini, m_items[size_t(index)], index);
        ini.UpdateFile();
    }
    RebuildOfflineList(false);
}

void hvIgnoreList::SaveToFile(const QString& path)
{
    if (!path.isEmpty()) {
        TMemIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Items"), QStringLiteral("Count"), Count());
        for (int n = 0; n < Count(); ++n)
            writeItem(ini, m_items[size_t(n)], n);
        ini.UpdateFile();
    }
    RebuildOfflineList(false);
}
