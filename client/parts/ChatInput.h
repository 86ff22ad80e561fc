#pragma once

// What the input editors, the composer and the main window's send commands ask of the chat
// windows: the current window's input (its history, sending it, whether it is empty), the pictures
// and files sent to a window and their limits, the send key, and a window's history file. The chat
// part implements it; code that needs nothing more includes this header and not the chat part's.

#include <QByteArray>
#include <QString>

class hvChatInput {
public:
    virtual void SetSendMessageShortcut(bool ctrlEnter) = 0;
    virtual void UpdateCurrentInputState() = 0;
    virtual void GetPictureLimits(const QString& window, int& maxBytes, int& maxSide) const = 0;
    virtual bool ConfirmPrivateSend(const QString& window) = 0;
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

protected:
    ~hvChatInput() = default;
};

// What links.chatInput() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvChatInput& ChatInputOf(const hvLinks& links);
