#include "client/messages/TfForum.h"

#include "client/foundation/wire/hvDataGet.h"

// The post view: one post with its poll, pictures, attachments and a page of comments.

void TfForum::ShowPost(hvDataGet& data)
{
    (void)data;
    // Waits for the post view.
}

void TfForum::ShowPostPicture(hvDataGet& data)
{
    (void)data;
    // Waits for the post view.
}

void TfForum::PostItemJump(int item, const QByteArray& tag)
{
    (void)item;
    (void)tag;
    // Pictures, edit icons, attachments and poll links wait for the post view.
}
