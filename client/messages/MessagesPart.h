#pragma once
#include <memory>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <QByteArray>
#include <QString>
#include "client/parts/MessageWindows.h"
#include "client/parts/Links.h"
#include "client/model/ArrivalSettling.h"

#include <QList>

class QWidget;
class TfChatClient;
class hvDataGet;

// The main form's members for personal messages and the bulletin board. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class MessagesPart : public hvLinks, public hvMessageWindows {
public:
    // Set while the unread private chats of the account are being loaded after a login.
    bool UnreadChatsLoading = false;
    void SetUnreadChatsLoading(bool loading) override;
    void LoadUnreadPrivateChats(const QString& login);
    // The message store of the account, then its unread private chats.
    void LoadAccountMessages(const QString& login) override;
    void CloseBulletinBoardWindow() override;
    void UpdateMessageNotifiers() override;
    void FinishArrivedMessages() override;
    void UpdateComposerSendButton() override;
    QString DescribeActiveMessageWindow(const QWidget* active) override;
    void SkinComposerSmiliesPanel(const QString& skinRoot) override;
    void SkinLateForm(QWidget* form) override;
    // Copy-data reports of the notification programs: started (with its window) and closed.
    void NotifierStarted(const QByteArray& custom, const QByteArray& handle);
    void NotifierClosed(const QByteArray& custom);
    // The personal-message composer and the bulletin board as the main window's buttons use them.
    void StartMessage(const QStringList& recipients, const QString& text) override;
    // Whether StartMessage can open a composer: the commands that only start a message (the
    // envelope button, the user menu's "send message" and the lists' default click on it) are
    // hidden or left out while it cannot.
    bool CanStartMessage() const override;
    void RequestForumSections();
    // The recipient chooser's icons again, after the user-list icon size changed.
    void LoadRecipientChooserIcons() override;
    // A received message whose notifier the user dismissed: it goes from the messages window.
    void DeleteNotifiedMessage(qint32 id) override;
    // What the chat windows and the composer ask of the message windows, the board and the tray
    // pop-ups (bodies in MessageWindowRequests.cpp).
    bool IsUnreadChatsLoading() const override;
    void SaveUnreadPrivateChats() override;
    void SendNextAttachmentPiece(int owner, qint32 offset) override;
    void ResendPendingMessages(const QString& name, int count) override;
    void FormatShownForum() override;
    void RefreshComposerSmilies() override;
    void HideComposerSmilies() override;
    void ShowForumSections() override;
    void ShowForumPost(qint32 postId) override;
    void ShowForumSection(qint32 sectionId) override;
    void AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                      const QString& window, int textStyle, int titleStyle) override;
    void AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                         std::shared_ptr<RVGraphic> picture, const QString& pictureName) override;
    // The latest time seen on the whole board (the second board-wide time of the visit record).
    double BoardLastSeenTime() const;
    // True while the server restricts the user (both flags of its restriction notice).
    bool UnderBoardRestriction() const;
    // Server code 31: one personal message, stored, logged and answered with the receipt.
    void HandlePersonalMessage(hvDataGet& data);
    // Server code 80: the bulletin board's replies, for the board window.
    void HandleBulletinBoard(hvDataGet& data);
    // Server code 46: the newest board post's time, which the board button shows (0 = none).
    void HandleNewestBoardPost(hvDataGet& data);
    double BulletinBoardNewestPost = 0;
    // What the arrivals of personal messages leave to the end of their burst: the newest one's
    // sound, and the newest important one brought forward in the messages window. (Bodies in
    // PersonalMessageArrivals.cpp.)
    struct sSettlingArrival {
        bool Sound = false;
        QString Sender;
        QString Address;
        bool Important = false;
        bool ImportantListed = false;
        qint32 ImportantId = 0;
        // The burst's earlier important messages: each was shown in front in its turn, so each
        // ends read.
        QList<qint32> EarlierImportantIds;
    };
    sSettlingArrival SettlingArrival;
    void NoteArrival(const QString& sender, const QString& address, bool important);
    void ArrivalsSettled();
    // What the burst left waiting is done now, before the store it speaks of goes (another
    // account, the session's end).
    void SettleArrivalsNow();
    hvArrivalSettling ArrivalSettling{[this] { ArrivalsSettled(); }};
    // Held by the receipts of messages still being written: once this part is gone (with the
    // connection it answers on), they are not sent.
    std::shared_ptr<const bool> ReceiptsLive = std::make_shared<const bool>(true);

public:
    MessagesPart() = default;
    // The arrivals still being written are finished while the link is still there for their
    // receipts.
    ~MessagesPart();

};

