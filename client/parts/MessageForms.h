#pragma once

// What the chat windows and the composer ask of the personal-message and board windows and of
// the tray pop-ups that show what came in. The main form answers it over the messages subsystem;
// code that needs nothing more includes this header and not the messages' own, so the messages
// stay above the chat.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class RVGraphic;

class hvMessageForms {
public:
    // The server asks for the piece at offset of an attachment being uploaded: owner 0 is the
    // personal-message composer, 2 the post editor. Nothing while that window was never made.
    virtual void SendNextAttachmentPiece(int owner, qint32 offset) = 0;
    // The server asks to send the messages to that user that wait in the composer again.
    virtual void ResendPendingMessages(const QString& name, int count) = 0;
    // The private chats of the unread list are being reopened.
    virtual bool UnreadChatsLoading() const = 0;
    // Writes the list of private chats with unread text (nothing while that list is being loaded).
    virtual void SaveUnreadPrivateChats() = 0;
    // The board's view is laid out again (its font changed) while the board is shown.
    virtual void FormatShownForum() = 0;
    // The composer's emoticon panel, while shown, follows the emoticon pack's download.
    virtual void RefreshComposerSmilies() = 0;
    // A new personal message to these users.
    virtual void StartMessage(const QStringList& recipients, const QString& text) = 0;
    // The board's sections are asked for, and the board comes up once it was made.
    virtual void ShowForumSections() = 0;
    // The board, once made, asks for a post or a section by its id and comes up.
    virtual void ShowForumPost(qint32 postId) = 0;
    virtual void ShowForumSection(qint32 sectionId) = 0;
    // The tray pop-ups of new messages and events.
    virtual void AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                              const QString& window, int textStyle, int titleStyle) = 0;
    virtual void AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                                 std::shared_ptr<RVGraphic> picture, const QString& pictureName) = 0;

protected:
    ~hvMessageForms() = default;
};

// The message windows of the program's main form (only while it exists).
hvMessageForms& messageForms();
