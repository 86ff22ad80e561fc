/*
 * Remembers seen posts and comments at two levels: times in Accounts.BoardCache, which are saved,
 * and packed entries held in this object's lists. AddSeenSection only collects times;
 * ApplySeenSections later raises the record from them. Until then a section drawn again is still
 * compared with the older times, and ViewedPostList tells which posts were opened meanwhile.
 */
#include "client/messages/TfForum.h"

#include "client/accounts/hvAccounts.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardVisitRecord.h"

// What the user has seen on the board: the account's visit record, and the lists of post lists
// and posts shown while the window is open.

TfForum::sVisitTimes TfForum::GetVisitTimes(bool boardWide, qint32 sectionId) const
{
    const BoardVisitRecord::Times t = BoardVisitRecord::Get(Accounts.BoardCache, boardWide, sectionId);
    return sVisitTimes{t.Post, t.Comment};
}

void TfForum::SetVisitTimes(bool boardWide, qint32 sectionId, double postTime, double commentTime)
{
    // The cache is saved only when Raise reports a change.
    if (BoardVisitRecord::Raise(Accounts.BoardCache, boardWide, sectionId, postTime, commentTime))
        Accounts.SaveBoardCache();
}

// The post id has to stay first: FindViewedPost and the post list read just the leading four
// bytes. UnpackViewedPost reads the fields in this same order.
QByteArray TfForum::PackViewedPost(const sViewedPost& post)
{
    QByteArray entry;
    AppendInt(entry, post.PostId);
    AppendInt(entry, post.SectionId);
    AppendDouble(entry, post.PostTime);
    AppendDouble(entry, post.CommentTime);
    AppendStringW8(entry, post.Author);
    AppendStringW8(entry, post.Commenter);
    return entry;
}

TfForum::sViewedPost TfForum::UnpackViewedPost(const QByteArray& entry)
{
    hvDataGet d;
    d.SetData(entry);
    sViewedPost post;
    post.PostId = d.ReadInt();
    post.SectionId = d.ReadInt();
    post.PostTime = d.ReadDouble();
    post.CommentTime = d.ReadDouble();
    post.Author = d.ReadStringW8();
    post.Commenter = d.ReadStringW8();
    return post;
}

int TfForum::FindViewedPost(qint32 postId) const
{
    for (int i = 0; i < ViewedPostList.size(); ++i)
        if (BinToInt(ViewedPostList[i].left(4)) == postId)
            return i;
    return -1;
}

// Kind 0 compares the post's time and author, kind 1 the comment's. Times are matched exactly, as
// they are stored and read back without arithmetic.
bool TfForum::WasSeenInSession(qint32 sectionId, const QString& name, int kind, double time) const
{
    for (const QByteArray& entry : ViewedPostList) {
        const sViewedPost post = UnpackViewedPost(entry);
        if (post.SectionId != sectionId)
            continue;
        if (kind == 0 && post.PostTime == time && post.Author == name)
            return true;
        if (kind == 1 && post.CommentTime == time && post.Commenter == name)
            return true;
    }
    return false;
}

void TfForum::AddSeenSection(qint32 sectionId, double postTime, double commentTime)
{
    QByteArray entry;
    AppendInt(entry, sectionId);
    AppendDouble(entry, postTime);
    AppendDouble(entry, commentTime);
    SeenSectionList.append(entry);
}

void TfForum::ApplySeenSections()
{
    const QList<QByteArray> seen = SeenSectionList;
    // The list is emptied before the loop, so the entries are applied once.
    SeenSectionList.clear();
    for (const QByteArray& entry : seen) {
        hvDataGet d;
        d.SetData(entry);
        const qint32 section = d.ReadInt();
        const double post = d.ReadDouble();
        const double comment = d.ReadDouble();
        SetVisitTimes(false, section, post, comment);
    }
}
