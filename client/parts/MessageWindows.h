#pragma once

// What the other parts, the lists and the support objects ask of personal messages and the
// bulletin board. The messages part implements it; code that needs nothing more includes this
// header and not the part's.

#include <QString>
#include <QStringList>
#include <QtGlobal>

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

protected:
    ~hvMessageWindows() = default;
};

// Personal messages and the board of the program's main form (only while it exists).
hvMessageWindows& messageWindows();
