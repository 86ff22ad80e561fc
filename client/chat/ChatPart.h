#pragma once
#include <QStringList>

#include <QString>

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

    // Chat windows, tabs and the emoticon panel as the main window's commands use them.
    bool SwitchChatWindow(const QString& name, bool focus);
    void CloseChatWindow(const QString& name, bool ask);
    // The chat windows' names in their tabs' shown order.
    QStringList OpenChatWindowNames() const;
    QString CurrentChatWindowName() const;
    void ClearChatWindow();
    // True when the action of that category is over its rate limit (the limiter shows its own
    // message).
    bool CheckActionRate(int category);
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

protected:
    ChatPart() = default;
    ~ChatPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
