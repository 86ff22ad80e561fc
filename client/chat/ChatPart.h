#pragma once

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

protected:
    ChatPart() = default;
    ~ChatPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
