#pragma once
#include "client/chat/files/ChannelFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// The public channels joined in this session: topic, greeting, options, picture level, members
// (positions in the online-user list) and conference state; the per-channel local settings and
// the saved tab order of the current account.
class hvChannels {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kMaxMembers = 10000;

    struct sChans {
        QString Name;
        QString Topic;
        QString TopicAuthor;
        double TopicTime = 0;
        QString Greeting;
        quint8 Flags = 0;
        quint8 PictureLevel = 0;
        std::vector<quint16> Members;
        int MemberCount() const { return int(Members.size()); }
        bool ConferenceJoined = false;
        bool ConferenceSpeaking = false;
        QString Speaker;
    };

    hvChannels() { Init(); }
    ~hvChannels() { Cleanup(); }
    void Init();
    void Cleanup();

    int Count() const { return int(Items.size()); }
    std::vector<std::unique_ptr<sChans>> Items;

    // Settings and order (files in the files library).
    std::vector<sIndividualSettings> IndividualSettings;
    QString ActiveChannel;
    QStringList ResortChannels;
    int ResortCount() const { return int(ResortChannels.size()); }
    // The channels the server does not let the user leave (code 94) are kept by the session
    // part (SessionPart::ForcedChannels), which receives them.

    // The data folder's Config/ChannelSettings.ini and the current account's folder
    // (Config/Accounts/<login>/); an empty account folder means no account is current.
    QString SettingsFile;
    QString AccountFolder;

    int FindByName(const QString& name) const;
    // `userCount` is the online-user list's count: a member position at or above it, or one that
    // is listed twice, is dropped, so every kept member is a valid, distinct position.
    void AddChannel(const QString& name, quint8 flags, quint8 pictureLevel, const QString& topic,
                    const QString& topicAuthor, double topicTime, const QString& greeting,
                    const QByteArray& packedMembers, int userCount);
    void RemoveChannel(const QString& name);
    // A member already present is not added again: a duplicate would survive a renumbering as a
    // stale position.
    void AddMember(const QString& channel, int user);
    void RemoveMember(const QString& channel, int user);
    int FindMember(int channel, int user) const;
    void RemoveUserFromAll(int user);
    // After the online-user list moved its last user into position `to`.
    void RenumberMember(int from, int to);
    QString GetTopicText(int channel, const QString& noTopicText) const;
    QString GetTopicHint(int channel, const QString& noTopicText, const QString& topicHintText) const;
    bool AddToChannelOrder(const QString& name);
    // The number a chat tab shows: -1 for the events window (";...") and for a channel not
    // joined; for a private chat ("&X") 2 when X is online and is not the own name, else 1; for a
    // channel its member count. The own name is passed by the caller.
    int GetWindowMemberCount(const QString& window, const QString& ownName) const;
    // Whether online user `user` belongs to the window `current` (the current chat window).
    bool IsUserInCurrentWindow(int user, const QString& current, const QString& ownName) const;

    // Picture limits (pixel limit, byte limit); (0, 0) means pictures are off.
    static std::pair<int, int> GetDefaultPictureLimits(int defaultLevel);
    std::pair<int, int> GetPictureLimits(const QString& windowName, int defaultLevel, int privateLevel) const;

    void LoadIndividualSettings();
    int FindIndividualSettings(const QString& window) const;
    bool GetIndividualSetting(const QString& window, int mode, bool programDefault) const;
    void SetIndividualSettings(const QString& window, const quint8 modes[7]);
    void DeleteIndividualSettings(int index);
    void SaveIndividualSettings();
    void SaveIndividualSettingsItem(int index);
    void LoadChannelOrder(const QString& accountFolder);
    void SaveChannelOrder();
};

extern hvChannels Channels;
