#pragma once

// What the other parts, the windows and the handlers ask of the chat windows: program lines,
// opening, switching and closing windows, channels and invitations, internal links, the action
// rate, the emoticon pack. The chat part implements it; code that needs nothing more includes this
// header and not the chat part's, so a change inside the chat part rebuilds the chat folder and its
// tests, not its callers. What the input editors and the composer ask of the current window's input
// is client/parts/ChatInput.h; what the main window asks of the windows' look, client/parts/ChatSurface.h.

#include "client/parts/ChatWindowOpening.h"

#include <QByteArray>
#include <QString>
#include <QStringList>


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
    virtual void FocusChatInput() = 0;
    virtual void CloseTransferWindows() = 0;
    virtual QString DescribeInternalLink(const QString& link) = 0;
    virtual void FollowInternalLink(const QString& link, int source) = 0;
    virtual void SaveViewerLanguage(const QString& language) = 0;
    virtual void SelectSmiliesPack(const QByteArray& announcement) = 0;
    virtual void SetHistoryAccount(const QString& login) = 0;
    virtual void LoadChannelOrder(const QString& folder) = 0;
    virtual bool CheckActionRate(int category) = 0;
    virtual QString CurrentChatWindowName() const = 0;
    virtual void ShowSmiliesPanel(bool show) = 0;
    virtual void RunDueSmiliesDownload() = 0;
    // The session ended: the emoticon pack waits for the next login's announcement (the panels
    // cannot be opened meanwhile) and a download under way or due stops.
    virtual void SmiliesSessionEnded() = 0;
    virtual void JoinChannelByName(const QString& name) = 0;
    virtual void JoinChannel(const QString& name, bool listed, bool inviteOnly) = 0;
    virtual void InviteToChannel(int channel, const QString& name) = 0;
    virtual void AddressUserInChatInput(const QString& name) = 0;
    virtual void ShowPrivateMessageList(const QByteArray& packed, const QString& user, bool firstIsPartner) = 0;
    virtual void SendChatText(const QString& text, const QString& target, bool action) = 0;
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

protected:
    ~hvChatLines() = default;
};

// What links.chatLines() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvChatLines& ChatLinesOf(const hvLinks& links);
