#pragma once

// What the message, board and user-information windows and the handlers of chat messages ask of
// the chat's message renderer: its style sheets, markup text, spell checking and the entries that
// show a received message or event in a chat window. The chat part implements it; code that needs
// nothing more includes this header and not the chat part's.

#include <QByteArray>
#include <QString>

#include "client/chat/files/ChatMessage.h"

class RichView;
class RichViewEdit;
class RVStyle;
struct RVTextStyle;
struct sFontSettings;

// The style sheets the chat part makes with the main window.
enum class ChatStyleSheet {
    Main,             // every chat view
    Input,            // every input editor
    Messages,         // personal messages, derived from Main
    Forum,            // the bulletin board, derived from Main
    UserInformation,  // the user information window, derived from Main
};

class hvChatRendering {
public:
    // nullptr until the chat styles are made.
    virtual RVStyle* StyleSheet(ChatStyleSheet sheet) const = 0;
    virtual void EnsureChatStyles() = 0;
    // The chat font of the main settings carried into a style.
    static void ApplyFontToTextStyle(RVTextStyle& style, const sFontSettings& font);
    virtual void AddMarkupText(const QString& text, RichView& target, bool quote, int baseKind, const QString& window,
                               const QString& author) = 0;
    virtual void AttachSpellChecking(RichViewEdit& input) = 0;

    // A received message: logged when it belongs to a conversation of the user, whether or not
    // its window is open, and shown in its window when that is open.
    virtual void ReceiveChatMessage(const sChatMessage& message) = 0;
    // The same for the loose fields the replays of saved messages hold; each builds the message.
    virtual void ShowTextMessage(const QString& text, const QString& window, bool stored, int number,
                                 const QString& address, const QString& author, int user) = 0;
    virtual void ShowActionMessage(const QString& text, const QString& window, int number, const QString& author) = 0;
    virtual void ShowPictureMessage(const QByteArray& picture, const QByteArray& fullSizeId, int number,
                                    const QString& address, const QString& author, int user, const QString& window) = 0;
    virtual void ShowFileMessage(const QByteArray& fileRecord, const QString& window, int number, const QString& address,
                                 const QString& author, int user) = 0;
    virtual void ShowChannelEvent(int kind, int user, const QString& text, const QString& window,
                                  const QString& address, const QString& name) = 0;
    virtual void MarkChannelMessageDeleted(const QString& window, int number, const QString& reason) = 0;
    virtual QString BuildSenderHeader(const QString& author, const QString& address) const = 0;
    // The date and time of the message being replayed while a replay of saved messages runs.
    virtual void SetReplayedMessageTime(double time) = 0;

protected:
    ~hvChatRendering() = default;
};

// What links.chatRendering() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvChatRendering& ChatRenderingOf(const hvLinks& links);
