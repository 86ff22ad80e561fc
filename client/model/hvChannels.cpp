/*
 * Keeps the joined channels and their member lists, answers questions about chat windows, and
 * loads and saves the local settings and tab order. Members are positions in ChatUsers, not names,
 * so they stay right only while each removal from that list is mirrored here. Window names select
 * the case by their first character: ";" for events, "&" for a private chat, otherwise a channel.
 * Lookups are linear and return -1 when nothing matches.
 */
#include "client/model/hvChannels.h"

#include <algorithm>

#include "client/model/hvChatUsers.h"

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Pixel limit and byte limit for steps 1 to 4. Both callers map their own level scale to a step
// first; any other step gives (0, 0), pictures off.
std::pair<int, int> stepLimits(int step)
{
    switch (step) {
    case 1: return {30000, 18000};
    case 2: return {60000, 30000};
    case 3: return {125000, 50000};
    case 4: return {250000, 90000};
    default: return {0, 0};
    }
}

} // namespace

// SettingsFile and AccountFolder are left as they are, so a save after this still goes to the same
// places.
void hvChannels::Init()
{
    IndividualSettings.clear();
    Items.clear();
    ResortChannels.clear();
    ActiveChannel.clear();
}

void hvChannels::Cleanup() { Init(); }

int hvChannels::FindByName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items[size_t(i)]->Name == name)
            return i;
    return -1;
}

void hvChannels::AddChannel(const QString& name, quint8 flags, quint8 pictureLevel, const QString& topic,
                            const QString& topicAuthor, double topicTime, const QString& greeting,
                            const QByteArray& packedMembers, int userCount)
{
    // A channel that is already listed is refilled in place and keeps its index, even when the
    // list is full. Only a new name is dropped at kMaxChannels.
    int i = FindByName(name);
    if (i < 0) {
        if (Count() >= kMaxChannels)
            return;
        Items.push_back(std::make_unique<sChans>());
        i = Count() - 1;
    }
    sChans& c = *Items[size_t(i)];
    c.Name = name;
    c.Flags = flags;
    c.PictureLevel = pictureLevel;
    c.Topic = topic;
    c.TopicAuthor = topicAuthor;
    c.TopicTime = topicTime;
    c.Greeting = greeting;
    c.ConferenceJoined = false;
    c.ConferenceSpeaking = false;
    c.Speaker.clear();
    c.Members.clear();
    hvDataGet get;
    get.SetData(packedMembers);
    const int count = get.ReadWord();
    // The list can't outgrow the announced count, kMaxMembers or the online list: with 12
    // announced and 5 users online, at most 5 are kept. A negative userCount gives 0.
    const int bound = qMin(qMin(count, kMaxMembers), qMax(0, userCount));
    // One flag per possible position. Positions arrive as 16-bit words, so 65536 flags cover them
    // all even for a larger userCount.
    std::vector<bool> seen(size_t(qMax(0, qMin(userCount, 65536))), false);
    for (int k = 0; k < count && get.Remaining() >= 2 && int(c.Members.size()) < bound; ++k) {
        const int user = get.ReadWord();
        // The range test must come first, as it keeps the index into `seen` valid. Skipped entries
        // don't count towards the bound, so later valid ones still get in.
        if (user >= userCount || seen[size_t(user)])
            continue;
        seen[size_t(user)] = true;
        c.Members.push_back(quint16(user));
    }
}

void hvChannels::RemoveChannel(const QString& name)
{
    const int i = FindByName(name);
    if (i >= 0)
        Items.erase(Items.begin() + i);
}

void hvChannels::AddMember(const QString& channel, int user)
{
    const int i = FindByName(channel);
    if (i < 0 || user < 0 || user > 0xFFFF)
        return;
    sChans& c = *Items[size_t(i)];
    if (c.MemberCount() >= kMaxMembers || FindMember(i, user) >= 0)
        return;
    c.Members.push_back(quint16(user));
}

void hvChannels::RemoveMember(const QString& channel, int user)
{
    const int i = FindByName(channel);
    if (i < 0)
        return;
    const int at = FindMember(i, user);
    if (at >= 0)
        Items[size_t(i)]->Members.erase(Items[size_t(i)]->Members.begin() + at);
}

int hvChannels::FindMember(int channel, int user) const
{
    if (channel < 0 || channel >= Count())
        return -1;
    const auto& m = Items[size_t(channel)]->Members;
    // Checked before the narrowing below: 65536 would otherwise turn into 0 and match the wrong
    // user.
    if (user < 0 || user > 0xFFFF)
        return -1;
    // A join looks the member up twice in a list of up to 10,000: the library's unrolled search
    // rather than a loop that compares one position at a time.
    const auto at = std::find(m.begin(), m.end(), quint16(user));
    return at == m.end() ? -1 : int(at - m.begin());
}

void hvChannels::RemoveUserFromAll(int user)
{
    for (int i = 0; i < Count(); ++i) {
        const int at = FindMember(i, user);
        if (at < 0)
            continue;
        auto& m = Items[size_t(i)]->Members;
        // The last member fills the gap, which avoids shifting a long list but changes the order:
        // removing 4 from [4, 7, 9] leaves [9, 7]. RemoveMember keeps the order instead.
        m[size_t(at)] = m.back();
        m.pop_back();
    }
}

// Call RemoveUserFromAll(to) first, or a channel that held both users lists `to` twice. Example:
// when user 2 of 5 leaves, the online list moves position 4 to 2, so 2 is removed from the
// channels and then 4 is renumbered to 2.
void hvChannels::RenumberMember(int from, int to)
{
    if (from == to)
        return;
    for (auto& c : Items)
        for (quint16& m : c->Members)
            if (m == from)
                m = quint16(to);
}

QString hvChannels::GetTopicText(int channel, const QString& noTopicText) const
{
    if (channel < 0 || channel >= Count() || Items[size_t(channel)]->Topic.isEmpty())
        return noTopicText;
    return Items[size_t(channel)]->Topic;
}

QString hvChannels::GetTopicHint(int channel, const QString& noTopicText, const QString& topicHintText) const
{
    if (channel < 0 || channel >= Count() || Items[size_t(channel)]->Topic.isEmpty())
        return noTopicText;
    const sChans& c = *Items[size_t(channel)];
    // TopicTime counts days from 30 December 1899, with the time of day as the fraction: 1.5 is
    // noon on 31 December 1899.
    const QDateTime time = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(c.TopicTime * 86400000.0));
    const QLocale locale;
    const QString when = locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(time.time(), QLocale::LongFormat);
    QString hint = topicHintText;
    const int u = int(hint.indexOf(QStringLiteral("%USER%")));
    if (u >= 0)
        hint.replace(u, 6, c.TopicAuthor);
    const int t = int(hint.indexOf(QStringLiteral("%TIME%")));
    if (t >= 0)
        hint.replace(t, 6, when);
    return c.Topic + QLatin1Char('\n') + hint;
}

bool hvChannels::AddToChannelOrder(const QString& name)
{
    // A name already in the order also returns false, so false doesn't only mean that the order is
    // full.
    if (ResortCount() >= kMaxChannelOrder || ResortChannels.contains(name))
        return false;
    ResortChannels.append(name);
    return true;
}

std::pair<int, int> hvChannels::GetDefaultPictureLimits(int defaultLevel)
{
    // Levels 2 to 5 are steps 1 to 4, so level 3 gives 60000 pixels and 30000 bytes. Levels 0 and
    // 1 give (0, 0).
    return defaultLevel >= 2 && defaultLevel <= 5 ? stepLimits(defaultLevel - 1) : std::pair<int, int>{0, 0};
}

std::pair<int, int> hvChannels::GetPictureLimits(const QString& windowName, int defaultLevel, int privateLevel) const
{
    // Private chats use their own scale, where the level is the step itself: private level 3 is
    // step 3, while channel level 3 is step 2.
    if (windowName.startsWith(QLatin1Char('&')))
        return privateLevel >= 1 && privateLevel <= 4 ? stepLimits(privateLevel) : std::pair<int, int>{0, 0};
    // A default level of 0 turns pictures off in every channel, even one with a level of its own.
    if (defaultLevel == 0)
        return {0, 0};
    const int i = FindByName(windowName);
    if (i < 0)
        return {0, 0};
    const int level = Items[size_t(i)]->PictureLevel;
    // Level 0 means the channel leaves the choice to the default level; level 1 ends in (0, 0)
    // below.
    if (level == 0)
        return GetDefaultPictureLimits(defaultLevel);
    return level >= 2 && level <= 5 ? stepLimits(level - 1) : std::pair<int, int>{0, 0};
}

void hvChannels::LoadIndividualSettings() { IndividualSettings = LoadIndividualSettingsFile(SettingsFile); }

int hvChannels::FindIndividualSettings(const QString& window) const
{
    for (size_t i = 0; i < IndividualSettings.size(); ++i)
        if (IndividualSettings[i].Channel == window)
            return int(i);
    return -1;
}

bool hvChannels::GetIndividualSetting(const QString& window, int mode, bool programDefault) const
{
    if (window.isEmpty() || mode < 0 || mode > 6)
        return programDefault;
    const int i = FindIndividualSettings(window);
    if (i < 0)
        return programDefault;
    // A stored mode has three states: 1 forces on, 2 forces off, and any other value follows the
    // program default.
    switch (IndividualSettings[size_t(i)].Mode(mode)) {
    case 1: return true;
    case 2: return false;
    default: return programDefault;
    }
}

void hvChannels::SetIndividualSettings(const QString& window, const quint8 modes[7])
{
    if (window.isEmpty())
        return;
    const int i = FindIndividualSettings(window);
    if (i < 0) {
        if (int(IndividualSettings.size()) >= kMaxIndividualSettings)
            return;
        sIndividualSettings item;
        item.Channel = window;
        for (int m = 0; m < 7; ++m)
            item.SetMode(m, modes[m]);
        IndividualSettings.push_back(item);
        SaveIndividualSettingsItem(int(IndividualSettings.size()) - 1);
        return;
    }
    // The file is written only when at least one of the seven modes differs, so storing the same
    // settings again costs no write.
    bool changed = false;
    for (int m = 0; m < 7; ++m) {
        if (IndividualSettings[size_t(i)].Mode(m) != modes[m]) {
            IndividualSettings[size_t(i)].SetMode(m, modes[m]);
            changed = true;
        }
    }
    if (changed)
        SaveIndividualSettingsItem(i);
}

void hvChannels::DeleteIndividualSettings(int index)
{
    if (index < 0 || index >= int(IndividualSettings.size()))
        return;
    // Erasing shifts every later entry down by one index, so the whole list is saved rather than a
    // single item.
    IndividualSettings.erase(IndividualSettings.begin() + index);
    SaveIndividualSettings();
}

void hvChannels::SaveIndividualSettings() { SaveIndividualSettingsFile(SettingsFile, IndividualSettings); }

void hvChannels::SaveIndividualSettingsItem(int index)
{
    SaveIndividualSettingsItemFile(SettingsFile, IndividualSettings, index);
}

void hvChannels::LoadChannelOrder(const QString& accountFolder)
{
    // Remembered for SaveChannelOrder, which writes back to this folder. The loaded order replaces
    // the one in memory, so unsaved changes for the previous account must be saved before this
    // call.
    AccountFolder = accountFolder;
    sChannelOrder order;
    DecodeChannelOrder(ReadFileBytes(accountFolder + QStringLiteral("channels_sort.hvd")), order);
    ActiveChannel = order.ActiveChannel;
    ResortChannels = order.Channels;
}

void hvChannels::SaveChannelOrder()
{
    // With no current account the path would become a bare file name, relative to the working
    // directory.
    if (AccountFolder.isEmpty())
        return;
    WriteFileBytes(EncodeChannelOrder({ActiveChannel, ResortChannels}), AccountFolder + QStringLiteral("channels_sort.hvd"));
}

int hvChannels::GetWindowMemberCount(const QString& window, const QString& ownName) const
{
    if (window.startsWith(QLatin1Char(';')))
        return -1;
    if (window.startsWith(QLatin1Char('&'))) {
        const QString partner = window.mid(1);
        // ChatUsers.FindByName returns -2 for an unknown name, hence the test for >= 0 rather than
        // against -1.
        return ChatUsers.FindByName(partner) >= 0 && partner != ownName ? 2 : 1;
    }
    const int i = FindByName(window);
    return i < 0 ? -1 : Items[size_t(i)]->MemberCount();
}

bool hvChannels::IsUserInCurrentWindow(int user, const QString& current, const QString& ownName) const
{
    if (current.startsWith(QLatin1Char(';')))
        return false;
    if (current.startsWith(QLatin1Char('&'))) {
        const hvChatUsers::sUsers* u = ChatUsers.At(user);
        // A private chat has two possible participants, the own user and the partner named after
        // "&". At() gives null for a position without a user, which belongs to no private chat.
        return u && (u->Name == ownName || u->Name == current.mid(1));
    }
    const int i = FindByName(current);
    return i >= 0 && FindMember(i, user) >= 0;
}
