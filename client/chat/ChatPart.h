#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "client/chat/SystemLineStore.h"

class TfChatClient;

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
    // True when the action of that category is over its rate limit (the limiter shows its own
    // message).
    bool CheckActionRate(int category);
    // The picture last sent to a chat window.
    QByteArray LastSentPicture;

    // Internal links ("hv://...") in chat, banners and messages.
    QString DescribeInternalLink(const QString& link);
    void FollowInternalLink(const QString& link, int source);

    // Emoticon packs, history log store and channel order of the account.
    void SelectSmiliesPack(const QByteArray& id);
    void SetHistoryAccount(const QString& login);
    void LoadChannelOrder(const QString& folder);
    void SaveClearingData();
    // The history viewer keeps its own copy of the language name.
    void SaveViewerLanguage(const QString& language);

protected:
    ChatPart() = default;
    ~ChatPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
