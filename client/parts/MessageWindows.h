#pragma once

// What the other parts, the chat windows, the composer, the lists and the support objects ask of
// personal messages, the bulletin board and the tray pop-ups that show what came in. The messages
// part implements it; code that needs nothing more includes this header and not the part's, so the
// messages stay above the chat.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QWidget;
class RVGraphic;

class hvMessageWindows {
public:
    // Opens the composer to those recipients with a draft text.
    virtual void StartMessage(const QStringList& recipients, const QString& text) = 0;
    // Whether StartMessage can open a composer: the commands that only start a message are
    // hidden or left out while it cannot.
    virtual bool CanStartMessage() const = 0;
    virtual void CloseBulletinBoardWindow() = 0;
    // The recipient chooser's icons again, after the user-list icon size changed.
    virtual void LoadRecipientChooserIcons() = 0;
    // Set from the moment a login under another account is asked for until its unread private
    // chats are loaded: the list of them is not saved meanwhile.
    virtual void SetUnreadChatsLoading(bool loading) = 0;
    // After a login under another account: its message store, then its unread private chats.
    virtual void LoadAccountMessages(const QString& login) = 0;
    // The user dismissed the notifier of a received message: the message goes.
    virtual void DeleteNotifiedMessage(qint32 id) = 0;

    // The private chats of the unread list are being reopened.
    virtual bool IsUnreadChatsLoading() const = 0;
    // Writes the list of private chats with unread text (nothing while that list is being loaded).
    virtual void SaveUnreadPrivateChats() = 0;
    // The server asks for the piece at offset of an attachment being uploaded: owner 0 is the
    // personal-message composer, 2 the post editor. Nothing while that window was never made.
    virtual void SendNextAttachmentPiece(int owner, qint32 offset) = 0;
    // The server asks to send the messages to that user that wait in the composer again.
    virtual void ResendPendingMessages(const QString& name, int count) = 0;
    // The board's view is laid out again (its font changed) while the board is shown.
    virtual void FormatShownForum() = 0;
    // The composer's emoticon panel, while shown, follows the emoticon pack's download.
    virtual void RefreshComposerSmilies() = 0;
    // The composer's emoticon panel closes (a login's new pack is on its way).
    virtual void HideComposerSmilies() = 0;
    // The board's sections are asked for, and the board comes up once it was made.
    virtual void ShowForumSections() = 0;
    // The board, once made, asks for a post or a section by its id and comes up.
    virtual void ShowForumPost(qint32 postId) = 0;
    virtual void ShowForumSection(qint32 sectionId) = 0;
    // The composer's send button follows the session (when the composer is made).
    virtual void UpdateComposerSendButton() = 0;
    // When one of the personal-message windows is the active window, what the activity report
    // says of it: a line feed and its recipients for the composer, a vertical tab and the sender
    // for the received-message window; empty otherwise.
    virtual QString DescribeActiveMessageWindow(const QWidget* active) = 0;
    // The composer, when it is built, hides its emoticon panel and loads the panel's skin.
    virtual void SkinComposerSmiliesPanel(const QString& skinRoot) = 0;
    // The composer, when it is the window built after the skin was applied, takes the skin.
    virtual void SkinLateForm(QWidget* form) = 0;
    virtual void UpdateMessageNotifiers() = 0;
    // The session ends (log-out, another account): the messages that came in and wait for their
    // write are written now and answered while the link is still open, so the server does not
    // deliver them again into the store that already holds them.
    virtual void FinishArrivedMessages() = 0;
    // The tray pop-ups of new messages and events. Mode 0: the title and the text; mode 1: the
    // packed parts (the text before the name, the text after it, the name). The text is chat
    // markup (a message, an action); with PopupPlainText added to the mode it is shown as it is,
    // as the chat view shows it (a topic, a state text, a file's name, an event line).
    static constexpr int PopupPlainText = 2;
    virtual void AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                              const QString& window, int textStyle, int titleStyle) = 0;
    virtual void AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                                 std::shared_ptr<RVGraphic> picture, const QString& pictureName) = 0;

protected:
    ~hvMessageWindows() = default;
};

// What links.messageWindows() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvMessageWindows& MessageWindowsOf(const hvLinks& links);
