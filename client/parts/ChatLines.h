#pragma once

// What the other parts, the windows and the handlers ask of the chat windows: lines, windows and
// tabs, internal links, the action rate, the chat fonts. The chat part implements it; code that
// needs nothing more includes this header and not the chat part's, so a change inside the chat
// part rebuilds the chat folder and its tests, not its callers.

#include "client/parts/ChatWindowOpening.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWheelEvent;
class QObject;
class QMenu;
class QWidget;

class hvChatLines {
public:
    virtual void AddSystemLine(const QString& text, const QString& window, bool toHistory = true,
                               bool withTime = true, const QString& style = QStringLiteral("normal")) = 0;
    virtual void AddSystemLineToAll(const QString& text, const QString& style) = 0;
    virtual void OpenChatWindow(const QString& name, ChatWindowOpening opening) = 0;
    virtual bool SwitchChatWindow(const QString& name, bool focus) = 0;
    virtual void CloseChatWindow(const QString& name, bool ask) = 0;
    virtual void CloseChatWindowsKeeping(int keep) = 0;
    virtual QStringList OpenChatWindowNames() const = 0;
    virtual void SetCurrentWindowUnread(bool unread) = 0;
    virtual void UpdateTrayUnreadState() = 0;
    virtual void UpdateChannelNotifiers() = 0;
    virtual void FocusChatInput() = 0;
    virtual void ShowCurrentTopic() = 0;
    virtual void CreateTextStyles() = 0;
    virtual void SetSendMessageShortcut(bool ctrlEnter) = 0;
    virtual void CloseTransferWindows() = 0;
    virtual QString DescribeInternalLink(const QString& link) = 0;
    virtual void FollowInternalLink(const QString& link, int source) = 0;
    virtual void SaveClearingData() = 0;
    virtual void SaveViewerLanguage(const QString& language) = 0;
    virtual void SelectSmiliesPack(const QByteArray& announcement) = 0;
    virtual void SetHistoryAccount(const QString& login) = 0;
    virtual void LoadChannelOrder(const QString& folder) = 0;
    virtual bool CheckActionRate(int category) = 0;
    virtual QString CurrentChatWindowName() const = 0;
    virtual void ApplyLanguageToChatTabs() = 0;
    virtual void UpdateCurrentInputState() = 0;
    virtual void SwitchToUnreadChatWindow() = 0;
    virtual void FitChatViews(int width, int height, int top = 0) = 0;
    virtual bool WindowSoundsOn(const QString& window) const = 0;
    virtual void ClearChatWindow() = 0;
    virtual void ShowSmiliesPanel(bool show) = 0;
    virtual void RunDueSmiliesDownload() = 0;
    // The session ended: the emoticon pack waits for the next login's announcement (the panels
    // cannot be opened meanwhile) and a download under way or due stops.
    virtual void SmiliesSessionEnded() = 0;
    virtual void GetPictureLimits(const QString& window, int& maxBytes, int& maxSide) const = 0;
    virtual bool ConfirmPrivateSend(const QString& window) = 0;
    virtual void JoinChannelByName(const QString& name) = 0;
    virtual void JoinChannel(const QString& name, bool listed, bool inviteOnly) = 0;
    virtual void InviteToChannel(int channel, const QString& name) = 0;
    virtual void AddressUserInChatInput(const QString& name) = 0;
    virtual void ShowPrivateMessageList(const QByteArray& packed, const QString& user, bool firstIsPartner) = 0;
    virtual void FreeChatWindows() = 0;
    virtual void SendChatText(const QString& text, const QString& target, bool action) = 0;
    virtual void ApplyChatFont() = 0;
    virtual void ApplyForumFonts() = 0;
    virtual void RouteWheelToMainWindow(QWidget* widget) = 0;
    virtual void ClearChatWindow(int position) = 0;
    virtual bool SmiliesPanelShown() const = 0;
    virtual void SendPicture(const QString& window, const QString& file) = 0;
    virtual void SendFileToChat(const QString& window, const QString& file) = 0;
    // The picture last sent to a chat window until the server's echo of it (empty when none),
    // and its end (a new connection, an ignored echo).
    virtual const QByteArray& SentPicture() const = 0;
    virtual void ForgetSentPicture() = 0;
    virtual void RememberSentPicture(const QByteArray& picture) = 0;
    // The current chat window's input editor: its history, sending it (as an action with F9's
    // item) and whether it holds no text.
    virtual void InputHistoryOlder() = 0;
    // The number of lines the history holds and how far back the editor stands in it (0: at none).
    virtual void InputHistoryState(int& count, int& position) const = 0;
    virtual void InputHistoryNewer() = 0;
    virtual void SendInputAction() = 0;
    virtual void SendInputText() = 0;
    virtual bool IsCurrentChatInputEmpty() const = 0;
    // The history viewer on a chat window's history file.
    virtual void OpenWindowHistory(const QString& name) = 0;
    // The caption of the open chat window of that name (a private chat's is the partner's name);
    // the name itself when no such window is open.
    virtual QString ChatWindowCaption(const QString& name) const = 0;
    // Clears the open chat window of that name (nothing while no window is current).
    virtual void ClearNamedChatWindow(const QString& name) = 0;
    // The inviter of the invitation the channel invitation window shows: false while that window
    // was never made.
    virtual bool ChannelInviter(QString& name, QString& address) const = 0;
    // A user came online with his own sound at that tick: his channel join right after stays quiet.
    virtual void RememberOnlineSound(const QString& name, quint32 tick) = 0;
    // The user left the network or took another name: his lines can no longer be corrected by a
    // star message (the next holder of the name is someone else).
    virtual void ForgetAuthorsLines(const QString& name) = 0;
    // A replay of saved messages runs (the event sounds play nothing meanwhile).
    virtual bool ReplayingSavedMessages() const = 0;
    virtual void ChatHeaderButtonClick(int panel, Qt::MouseButton button) = 0;
    // The number of lines a chat view keeps.
    virtual int GetViewLineLimit() const = 0;

    // ---- The chat tabs and the skin ----
    virtual void RedrawChatTabs() = 0;
    virtual void RedrawChatTab(const QString& window) = 0;
    // Redraws the tab of every private chat whose partner is online.
    virtual void RedrawOnlinePrivateChatTabs() = 0;
    // The chat windows, tabs and views take the skin just loaded.
    virtual void ApplySkinToChatWindows() = 0;
    virtual void LayoutChatTabs() = 0;
    virtual void FitChatInputs(int width, int height) = 0;
    // The context menu of the topic panel.
    virtual QMenu* TopicMenu() = 0;
    // ---- The new-channel dialog and the server's flags ----
    // The server's option flags changed: the dialog, when it is made, follows whether listed
    // channels may be made.
    virtual void ApplyServerFlagsToNewChannelDialog() = 0;
    // The dialog built after the flags came (when flagsApplied) takes what they left.
    virtual void ApplyServerFlagsToLateForm(QWidget* form, bool flagsApplied) = 0;

protected:
    ~hvChatLines() = default;
};
