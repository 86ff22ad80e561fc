#include "client/messages/TfForum.h"

#include "client/accounts/hvAccounts.h"
#include "client/chat/files/FileCache.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/contacts/ContactStores.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostPacket.h"
#include "client/shell/hvGraphics.h"
#include "richview/RichView.h"

#include <QPushButton>

// The post view: one post with its poll, pictures, attachments and a page of comments.

void TfForum::ShowPost(hvDataGet& data)
{
    // Kept whole: the poll links draw the post again from it and the editor reads it to edit.
    StoredPostReply = data.GetRest();
    DrawStoredPost(false);
}

void TfForum::DrawStoredPost(bool showResults)
{
    hvDataGet d;
    d.SetData(StoredPostReply);
    const sBoardPost post = ReadBoardPost(d);
    ViewKind = 2;
    PostView.Clear();
    ClearView();
    rvForumWindow->SetDocVAlign(RVDocVAlign::Top);
    pButtons->hide();
    CurrentSectionId = post.SectionId;
    CurrentPostId = post.PostId;
    QString title = post.Title;
    Plugins.Premoderate(20, title, 255);
    SetNavigation(post.SectionName, title);

    hvBoardPostView& v = PostView;
    v.OwnLogin = Accounts.CurrentLogin;
    v.Moderator = (Accounts.Rights & 0x08) != 0;
    v.Scale = fChatClient ? fChatClient->ScreenScale : 1.0;
    v.Lang = [](const QString& section, int n) {
        return fChatClient ? fChatClient->GetLangString(section, n) : QString();
    };
    v.TimeText = [](double t) { return BoardTimeText(t); };
    v.Ignored = [](const QString& author, const QString& address) { return IgnoreList.HasRule(author, address, 19); };
    v.AddBody = [](RichView& scratch, const QString& text) {
        if (fChatClient)
            fChatClient->AddMarkupText(text, scratch, false, 0, QString(), QString());
    };
    v.Icon = [](const QString& pack, const QString& name) { return MainGraphics.GetPng(pack, name); };
    v.ControlParent = pInvisible;
    v.AddCommentButtonSize = btAddPost ? btAddPost->size() : QSize(150, 25);
    v.OnAddComment = [this] { AddCommentClick(); };
    v.FirstComment = FirstComment;
    v.CommentCount = CommentCount;
    v.OnVote = [this](const QByteArray& payload) {
        if (!fChatClient || fChatClient->CheckActionRate(5))
            return;
        fChatClient->SendPacket(207, payload);
        // The server answers with the post again; the navigation bar stays meanwhile.
        PostView.Clear();
        ClearView();
        rvForumWindow->SetDocVAlign(RVDocVAlign::Center);
        rvForumWindow->AddText(fChatClient->GetLangString(QStringLiteral("System"), 2), 0, 1);
        rvForumWindow->Format();
    };
    v.Draw(*rvForumWindow, post, showResults);

    // What the user has seen of this post and its section.
    AddSeenSection(post.SectionId, 0, v.LatestCommentTime);
    sViewedPost viewed{post.PostId, post.SectionId, post.Time, v.LatestCommentTime, post.Author, v.LatestCommenter};
    const int at = FindViewedPost(post.PostId);
    if (at < 0) {
        ViewedPostList.append(PackViewedPost(viewed));
    } else {
        const sViewedPost stored = UnpackViewedPost(ViewedPostList[at]);
        if (stored.CommentTime > viewed.CommentTime) {
            viewed.CommentTime = stored.CommentTime;
            viewed.Commenter = stored.Commenter;
        }
        ViewedPostList[at] = PackViewedPost(viewed);
    }
}

void TfForum::ShowPostPicture(hvDataGet& data)
{
    const sBoardFullPicture picture = ReadBoardFullPicture(data);
    // Cached always: a later click on the thumbnail shows it from the cache.
    if (picture.Id.size() >= 16 && !picture.Jpeg.isEmpty())
        StoreCachedFile(picture.Jpeg, BinToHex16(picture.Id.left(16)), QStringLiteral("hvpic"));
    PostView.ShowFullPicture(*rvForumWindow, picture);
}

void TfForum::PostItemJump(int item, const QByteArray& tag)
{
    (void)item;
    if (tag.isEmpty())
        return;
    switch (quint8(tag[0])) {
    case 100: DrawStoredPost(true); break;
    case 101: DrawStoredPost(false); break;
    default:
        // Pictures, edit icons and attachments wait for the board window's actions on them.
        break;
    }
}
