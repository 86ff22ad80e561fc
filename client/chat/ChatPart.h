#pragma once
#include <QStringList>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "client/chat/SystemLineStore.h"
#include "client/chat/hvActionRateLimiter.h"
#include "client/chat/hvRecentMessages.h"

class TfChatClient;
class hvDataGet;

// The main form's members for online users, channels and chat windows. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ChatPart {
public:
    // Adds a line to the chat window of that name; ";sys" is the system window.
    void AddSystemLine(const QString& text, const QString& window, bool toHistory = true,
                       bool withTime = true, const QString& style = QStringLiteral("normal"));
    // Every line given to AddSystemLine, by window, until the chat views show them.
    hvSystemLineStore SystemLineStore;
    // A line in every open chat window.
    void AddSystemLineToAll(const QString& text, const QString& style);

    // Chat windows and tabs.
    void OpenChatWindow(const QString& name, int kind);
    bool SwitchChatWindow(const QString& name, bool focus);
    void CloseChatWindow(const QString& name, bool ask);
    // Closes the chat windows of the session; keep 1 leaves the system window and channels open.
    void CloseChatWindowsKeeping(int keep);
    QStringList OpenChatWindowNames() const;
    void SetCurrentWindowUnread(bool unread);
    void UpdateTrayUnreadState();
    void UpdateChannelNotifiers();
    void FocusChatInput();
    void ShowCurrentTopic();
    void CreateTextStyles();
    void SetSendMessageShortcut(bool ctrlEnter);
    // The picture last sent to a chat window.
    QByteArray LastSentPicture;

    // Internal links ("hv://...") in chat, banners and messages.
    QString DescribeInternalLink(const QString& link);
    void FollowInternalLink(const QString& link, int source);

    // The history log store's clearing data, saved hourly and at exit.
    void SaveClearingData();
    // The history viewer keeps its own copy of the language name.
    void SaveViewerLanguage(const QString& language);

    // Server code 12, the own join: the channel and its member list go into Channels. The
    // window side (opening, greeting, tab) comes with the chat windows.
    void HandleOwnJoin(hvDataGet& data);
    // Server codes 23 and 24: another user joined or left a channel. The member list is kept here;
    // the event line, user-list marks, sounds and plug-in events come with the chat windows.
    void HandleUserJoinedChannel(hvDataGet& data);
    void HandleUserLeftChannel(hvDataGet& data);
    // Server code 54: a piece of the announced emoticon pack; asks for the next one with packet
    // 216 until the pack is complete.
    void HandleSmiliesPiece(hvDataGet& data);
    // The login's pack announcement: 16-byte identifier, 32-bit size.
    void SelectSmiliesPack(const QByteArray& announcement);
    // An accepted login: the history writer switches to the account (with the [History] settings
    // of the main settings) and the account's saved channel tab order is read.
    void SetHistoryAccount(const QString& login);
    void LoadChannelOrder(const QString& folder);
    // Starts a due pack download: state 2 and packet 216 with offset 0.
    void StartSmiliesDownload();

    // Called right before an action of a category (0..5) is sent: true when it must be dropped
    // (the user has been told why), false when it may go (it is then recorded).
    bool CheckActionRate(int category);
    hvActionRateLimiter ActionRateTicks;

    // The recent one-line runs of the chat windows and the "*correction" of one of them.
    void RememberMessageText(const QString& window, const QString& author, qint32 item, const QString& text);
    // True when the message was a correction and is consumed (not shown, logged or notified).
    bool ApplyStarCorrection(const QString& message, const QString& window, const QString& author);
    hvRecentMessages RecentMessages;

    // Chat windows, tabs and the emoticon panel as the main window's commands use them.
    QString CurrentChatWindowName() const;
    void ClearChatWindow();
    void ShowSmiliesPanel(bool show);
    bool SmiliesPanelShown() const;
    // Runs a due emoticon-pack download at once (restarting its wait from now).
    void RunDueSmiliesDownload();
    void GetPictureLimits(const QString& window, int& maxBytes, int& maxSide) const;
    bool ConfirmPrivateSend(const QString& window);
    void SendPicture(const QString& window, const QString& file);
    void SendFileToChat(const QString& window, const QString& file);
    // Shows the find dialog of the chat views; false when it was not shown.
    bool ShowFindDialog();
    void OpenChannelSettings();
    // The channel list window's waiting text while the server's list is on its way.
    void ShowChannelListWaiting();
    // Joining: by a typed name (normalised, checked), or by a name with the two options under
    // which the server creates a channel that does not exist yet. Packet 250; a joined channel is
    // switched to; nothing at all while 16 channels are joined.
    void JoinChannelByName(const QString& name);
    void JoinChannel(const QString& name, bool listed, bool inviteOnly);
    // Server packet 36: the list of public channels, for the channel list window.
    void HandleChannelList(hvDataGet& data);
    // Server packet 51: an invitation into a channel.
    void HandleChannelInvitation(hvDataGet& data);
    // Whether the input editor of the current chat window holds no text.
    bool IsCurrentChatInputEmpty() const;
    // Invites an online user into joined channel number `channel`.
    void InviteToChannel(int channel, const QString& name);
    // Puts "name> " before the text of the current chat window's input and focuses it.
    void AddressUserInChatInput(const QString& name);

protected:
    ChatPart() = default;
    ~ChatPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
