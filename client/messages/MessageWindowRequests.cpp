// What the chat windows and the composer ask of the personal-message and board windows and of
// the tray pop-ups that show what came in.
#include "client/messages/MessagesPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfSendMessages.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "richview/RichView.h"

void MessagesPart::SendNextAttachmentPiece(int owner, qint32 offset)
{
    if (owner == 0) {
        if (fSendMessages.Made())
            fSendMessages->SendNextAttachmentPiece(offset);
    } else if (owner == 2) {
        if (fAddBulletin.Made())
            fAddBulletin->SendNextAttachmentPiece(offset);
    }
}

// The server asks again for messages it held back while their recipient was away. The list of
// sent messages outlives the composer window, so the answer does not need the window.
void MessagesPart::ResendPendingMessages(const QString& name, int count)
{
    for (const QByteArray& payload : PendingPersonalMessages.TakeForResend(name, count))
        serverLink().SendPacket(242, payload);
}

bool MessagesPart::IsUnreadChatsLoading() const
{
    return UnreadChatsLoading;
}

void MessagesPart::SaveUnreadPrivateChats()
{
    formFacts().TraceCheckpoint(checkpoint::SaveUnreadPrivateChats);
    ::SaveUnreadPrivateChats(links());
}

void MessagesPart::FormatShownForum()
{
    if (fForum.IsVisible())
        fForum->rvForumWindow->Format();
}

void MessagesPart::RefreshComposerSmilies()
{
    TfSendMessages* composer = fSendMessages.Made();
    if (composer && composer->pSmilies && !composer->pSmilies->isHidden())
        composer->BuildSmiliesPanel();
}

void MessagesPart::HideComposerSmilies()
{
    if (TfSendMessages* composer = fSendMessages.Made())
        composer->HideSmiliesPanel();
}

void MessagesPart::ShowForumSections()
{
    RequestForumSections();
    if (fForum.Get())
        fForum->show();
}

void MessagesPart::ShowForumPost(qint32 postId)
{
    if (!fForum.Get())
        return;
    fForum->RequestPostById(postId);
    fForum->show();
}

void MessagesPart::ShowForumSection(qint32 sectionId)
{
    if (!fForum.Get())
        return;
    fForum->SavedScrollPosition = 0;
    fForum->RequestSection(sectionId);
    fForum->show();
}

void MessagesPart::AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                                     const QString& window, int textStyle, int titleStyle)
{
    TrayPopupMessages.AddTextPopup(title, text, parts, mode, window, textStyle, titleStyle);
}

void MessagesPart::AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                                        std::shared_ptr<RVGraphic> picture, const QString& pictureName)
{
    TrayPopupMessages.AddPicturePopup(title, titleStyle, window, std::move(picture), pictureName);
}
