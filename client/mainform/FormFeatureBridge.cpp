/*
 * Passes calls from the chat and the composer on to the message windows, the tray pop-ups and the
 * image viewer, keeping no state of its own. Forms are tested before use, so work meant for a form
 * that is not there is dropped; the remaining calls go straight to the messages part, the
 * extensions part or TrayPopupMessages.
 */
#include "client/mainform/FormFeatureBridge.h"

#include "client/extensions/ExtensionsPart.h"
#include "client/messages/MessagesPart.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfSendMessages.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "richview/RichView.h"

void FormFeatureBridge::SendNextAttachmentPiece(int owner, qint32 offset)
{
    // With owner 0 the piece at offset goes to fSendMessages, with owner 2 to fAddBulletin; any
    // other value, such as 1, is dropped without a report.
    if (owner == 0) {
        if (fSendMessages)
            fSendMessages->SendNextAttachmentPiece(offset);
    } else if (owner == 2) {
        if (fAddBulletin)
            fAddBulletin->SendNextAttachmentPiece(offset);
    }
}

void FormFeatureBridge::ResendPendingMessages(const QString& name, int count)
{
    if (fSendMessages)
        fSendMessages->ResendPending(name, count);
}

bool FormFeatureBridge::UnreadChatsLoading() const
{
    return messagesPart().UnreadChatsLoading;
}

// The leading :: picks the free function; the plain name would find this method, which takes no
// arguments, and not compile.
void FormFeatureBridge::SaveUnreadPrivateChats()
{
    ::SaveUnreadPrivateChats(links());
}

void FormFeatureBridge::FormatShownForum()
{
    if (fForum.IsVisible())
        fForum->rvForumWindow->Format();
}

void FormFeatureBridge::RefreshComposerSmilies()
{
    TfSendMessages* composer = fSendMessages.Made();
    // isHidden() tells only of the panel's own hiding, so an open panel inside a composer that is
    // not visible is rebuilt too.
    if (composer && composer->pSmilies && !composer->pSmilies->isHidden())
        composer->BuildSmiliesPanel();
}

void FormFeatureBridge::StartMessage(const QStringList& recipients, const QString& text)
{
    messagesPart().StartMessage(recipients, text);
}

void FormFeatureBridge::ShowForumSections()
{
    // Asked for even when there is no forum form to show.
    messagesPart().RequestForumSections();
    if (fForum)
        fForum->show();
}

void FormFeatureBridge::ShowForumPost(qint32 postId)
{
    if (!fForum)
        return;
    fForum->RequestPostById(postId);
    fForum->show();
}

void FormFeatureBridge::ShowForumSection(qint32 sectionId)
{
    if (!fForum)
        return;
    // Reset before the request goes out; ShowForumPost leaves the saved position as it is.
    fForum->SavedScrollPosition = 0;
    fForum->RequestSection(sectionId);
    fForum->show();
}

void FormFeatureBridge::AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                                     const QString& window, int textStyle, int titleStyle)
{
    // Both styles are plain ints, so swapping them would still compile: text comes before title
    // here.
    TrayPopupMessages.AddTextPopup(title, text, parts, mode, window, textStyle, titleStyle);
}

void FormFeatureBridge::AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                                        std::shared_ptr<RVGraphic> picture, const QString& pictureName)
{
    TrayPopupMessages.AddPicturePopup(title, titleStyle, window, std::move(picture), pictureName);
}

void FormFeatureBridge::RunImageViewer(const QString& picturePath)
{
    extensionsPart().RunImageViewer(picturePath);
}
