#pragma once

#include "client/parts/MessageForms.h"
#include "client/parts/PartLinks.h"
#include "client/parts/ViewerPrograms.h"

// The main form's answers to what the chat and the composer ask of the subsystems above them:
// the message windows and their tray pop-ups, and the image viewer the extensions start. Only the
// roof knows both sides, so neither the chat nor the composer includes the messages' or the
// extensions' headers.
class FormFeatureBridge final : public hvMessageForms, public hvViewerPrograms, public hvPartLinks {
public:
    void SendNextAttachmentPiece(int owner, qint32 offset) override;
    void ResendPendingMessages(const QString& name, int count) override;
    bool UnreadChatsLoading() const override;
    void SaveUnreadPrivateChats() override;
    void FormatShownForum() override;
    void RefreshComposerSmilies() override;
    void StartMessage(const QStringList& recipients, const QString& text) override;
    void ShowForumSections() override;
    void ShowForumPost(qint32 postId) override;
    void ShowForumSection(qint32 sectionId) override;
    void AddTextPopup(const QString& title, const QString& text, const QByteArray& parts, int mode,
                      const QString& window, int textStyle, int titleStyle) override;
    void AddPicturePopup(const QString& title, int titleStyle, const QString& window,
                         std::shared_ptr<RVGraphic> picture, const QString& pictureName) override;

    void RunImageViewer(const QString& picturePath) override;
};
