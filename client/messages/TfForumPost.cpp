/*
 * Draws one board post from the server's reply and answers clicks on what it drew. The reply stays
 * as raw bytes in StoredPostReply and is parsed again for each draw, so switching a poll between
 * voting and results needs no request. Clickable items carry a tag whose first byte is a kind;
 * PostItemJump reads it and hands the click to the picture, attachment, poll or editor code.
 * PostView holds the state of the post on show, including the running count of picture bytes. A
 * full picture is asked for with packet 208 and comes back through ShowPostPicture, which also
 * fills the cache TogglePicture looks in first.
 */
#include "client/messages/TfForum.h"
#include "client/parts/MainForm.h"
#include "client/foundation/dialogs/SaveUserFile.h"

#include "client/accounts/hvAccounts.h"
#include "client/composer/ChatFileStore.h"
#include "client/composer/LinkFollowing.h"
#include "client/chat/files/FileCache.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/DesktopOpen.h"
#include "richview/RVGraphic.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostPacket.h"
#include "client/shell/hvGraphics.h"
#include "richview/RichView.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>

// The post view: one post with its poll, pictures, attachments and a page of comments.

void TfForum::ShowPost(hvDataGet& data)
{
    // Kept whole: the poll links draw the post again from it and the editor reads it to edit.
    StoredPostReply = data.GetRest();
    // A post that has just arrived opens with the voting side of its poll; the results are drawn
    // when their link is clicked.
    DrawStoredPost(false);
}

void TfForum::DrawStoredPost(bool showResults)
{
    hvDataGet d;
    d.SetData(StoredPostReply);
    const sBoardPost post = ReadBoardPost(d);
    // The kinds in use are 0 for the section list, 1 for the posts of a section and 2 for a single
    // post.
    ViewKind = 2;
    PostView.Clear();
    ClearView();
    rvForumWindow->SetDocVAlign(RVDocVAlign::Top);
    pButtons->hide();
    CurrentSectionId = post.SectionId;
    CurrentPostId = post.PostId;
    // A copy, because the plugins may change the text for display while the parsed post stays
    // const.
    QString title = post.Title;
    Plugins.Premoderate(20, title, 255);
    SetNavigation(post.SectionName, title);

    hvBoardPostView& v = PostView;
    v.OwnLogin = Accounts.CurrentLogin;
    v.Moderator = (Accounts.Rights & 0x08) != 0;
    // Without links_ the view still draws, at scale 1.0 and with empty captions and bodies.
    v.Scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    v.Lang = [this](const QString& section, int n) {
        return links_ ? LangString(section, n) : QString();
    };
    v.TimeText = [](double t) { return BoardTimeText(t); };
    v.Ignored = [](const QString& author, const QString& address) { return IgnoreList.HasRule(author, address, IgnoreRule::Board); };
    v.AddBody = [this](RichView& scratch, const QString& text) {
        if (links_)
            ChatRenderingOf(*links_).AddMarkupText(text, scratch, false, 0, QString(), QString());
    };
    v.Png = [](const QString& pack, const QString& name) { return MainGraphics.GetPng(pack, name); };
    v.Icon = [](const QString& pack, const QString& name) { return MainGraphics.GetIcon(pack, name); };
    v.ControlParent = pInvisible;
    // The comment button of the view takes the size of the form's own button; 150 by 25 stands in
    // while that button does not exist.
    v.AddCommentButtonSize = btAddPost ? btAddPost->size() : QSize(150, 25);
    v.OnAddComment = [this] { AddCommentClick(); };
    // The server answers a vote with the post again, at the page of comments the vote names: the
    // page on show, also when the post was opened by a link, which asks for no page of its own.
    v.FirstComment = post.FirstComment;
    v.CommentCount = BoardPageSize;
    v.OnVote = [this](const QByteArray& payload) {
        if (!links_ || ChatLinesOf(*links_).CheckActionRate(5))
            return;
        // The payload goes out before PostView.Clear below, since it was built from the view that
        // is about to be emptied.
        ServerLinkOf(*links_).SendPacket(207, payload);
        // The server answers with the post again; the navigation bar stays meanwhile.
        PostView.Clear();
        ClearView();
        rvForumWindow->SetDocVAlign(RVDocVAlign::Center);
        rvForumWindow->AddText(LangString(QStringLiteral("System"), 2), 0, 1);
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
        // An earlier page of comments must not lower what was already seen. If the stored comment
        // time is 45000.5 and the page now drawn ends at 45000.2, then 45000.5 and its commenter
        // are kept; otherwise the post list would mark that comment as new again.
        if (stored.CommentTime > viewed.CommentTime) {
            viewed.CommentTime = stored.CommentTime;
            viewed.Commenter = stored.Commenter;
        }
        ViewedPostList[at] = PackViewedPost(viewed);
    }
}

// Returns the index of the first comment on the page where a new comment will land. Integer
// division rounds down to a page start: with pages of 20, say, 45 comments give 45 / 20 * 20 = 40,
// and exactly 40 also give 40, since the new one then opens a fresh page. The result is 0 when no
// reply is stored or it belongs to another post.
int TfForum::FirstCommentOfNextCommentsPage(qint32 postId) const
{
    hvDataGet d;
    d.SetData(StoredPostReply);
    const sBoardPost post = ReadBoardPost(d);
    if (StoredPostReply.isEmpty() || post.PostId != postId)
        return 0;
    // The new comment comes after the ones the post had.
    return post.CommentTotal / BoardPageSize * BoardPageSize;
}

void TfForum::ShowPostPicture(hvDataGet& data)
{
    // The cache key is the hex form of the first 16 id bytes under "hvpic". TogglePicture builds
    // the same key, so both places have to change together. A shorter id is not cached, but the
    // picture is still passed to the view.
    const sBoardFullPicture picture = ReadBoardFullPicture(data);
    // Cached always: a later click on the thumbnail shows it from the cache.
    if (picture.Id.size() >= 16 && !picture.Jpeg.isEmpty())
        StoreCachedFile(picture.Jpeg, BinToHex16(picture.Id.left(16)), QStringLiteral("hvpic"));
    PostView.ShowFullPicture(*rvForumWindow, picture);
}

namespace {

// Where an item with exactly this tag sits in the post's tables.
bool findTaggedCellItem(const RichView& view, const QByteArray& tag, hvBoardPostView::sPlace& place)
{
    for (int item = 0; item < view.ItemCount(); ++item) {
        const RVTable* table = view.GetTable(item);
        if (!table)
            continue;
        for (int row = 0; row < table->RowCount(); ++row) {
            for (int col = 0; col < table->ColCount(); ++col) {
                const RVTableCell& cell = table->Cell(row, col);
                // A cell covered by a merged neighbour shows nothing of its own, so it is passed
                // over.
                if (cell.Covered)
                    continue;
                for (int i = 0; i < cell.doc.ItemCount(); ++i) {
                    // The whole tag is compared, kind byte and id together, so a thumbnail and the
                    // full picture of the same id count as different items. The first match in
                    // item, row and column order wins.
                    if (UnpackBytesFromStringW(cell.doc.items[size_t(i)].tag) == tag) {
                        place = {item, row, col, i};
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Checks a remembered place before it is used. The view may have been drawn again since the click,
// so each index is tested against the present table before the tag is compared.
bool cellItemHasTag(const RichView& view, const hvBoardPostView::sPlace& place, const QByteArray& tag)
{
    const RVTable* table = view.ValidItem(place.TableItem) ? view.GetTable(place.TableItem) : nullptr;
    if (!table || place.Row < 0 || place.Row >= table->RowCount() || place.Col < 0 || place.Col >= table->ColCount())
        return false;
    const RVDocData& doc = table->Cell(place.Row, place.Col).doc;
    return place.CellItem >= 0 && place.CellItem < doc.ItemCount()
        && UnpackBytesFromStringW(doc.items[size_t(place.CellItem)].tag) == tag;
}

}  // namespace

// Swaps a thumbnail for its full picture, or the full picture back for its thumbnail, inside the
// same table cell. The remembered click place is tried first; when the tag is no longer there, the
// tables are searched, and a tag found nowhere ends the call.
void TfForum::TogglePicture(const QByteArray& tag)
{
    hvBoardPostView::sPlace place = ClickedCellItem;
    if (!cellItemHasTag(*rvForumWindow, place, tag) && !findTaggedCellItem(*rvForumWindow, tag, place))
        return;
    hvDataGet d;
    d.SetData(tag);
    const int kind = d.ReadByte();
    const QByteArray id = d.ReadStringA8();
    // The picture shown there now leaves the view: its bytes make room for the one that comes.
    // When that one does not fit or does not decode, the shown one stays and is counted again.
    const qint64 leaving = hvBoardPostView::GraphicBytes(hvBoardPostView::CellGraphic(*rvForumWindow, place));
    PostView.PictureBytes -= leaving;
    QImage image;
    QString newTag;
    if (kind == tagThumbnail) {
        QByteArray cached;
        if (id.size() >= 16)
            LoadCachedFile(cached, BinToHex16(id.left(16)), QStringLiteral("hvpic"));
        if (!cached.isEmpty())
            image = PostView.PictureWithinBudget(cached);
        if (!image.isNull()) {
            newTag = BoardLinkTagText(tagFullPicture, PackStringA8(id));
        } else {
            if (!links_ || ChatLinesOf(*links_).CheckActionRate(4)) {
                // Nothing was replaced, so the bytes taken off above are added back. A return that
                // keeps the old picture on show has to do this, or the count would drift lower
                // with each refused click.
                PostView.PictureBytes += leaving;
                return;
            }
            QByteArray p = ByteToBin(20);
            AppendInt(p, CurrentPostId);
            AppendStringA8(p, id);
            ServerLinkOf(*links_).SendPacket(208, p);
            // The placeholder that the server's picture answer fills.
            rvForumWindow->SetCellPicture(place.TableItem, place.Row, place.Col, place.CellItem,
                                          RVGraphic::Placeholder(), BoardLinkTagText(tagPictureFetching, PackStringA8(id)));
            // PictureBytes stays reduced on this path, because the old picture has given its cell
            // to the placeholder.
            rvForumWindow->Format();
            return;
        }
    } else {
        // Each entry is the picture's id followed by its thumbnail bytes, so going back to the
        // thumbnail needs neither the cache nor the server.
        for (const QByteArray& entry : PostView.PostPictureList) {
            hvDataGet e;
            e.SetData(entry);
            if (e.ReadStringA8() != id)
                continue;
            image = PostView.PictureWithinBudget(e.ReadStringA24());
            break;
        }
        if (image.isNull()) {
            PostView.PictureBytes += leaving;
            return;
        }
        newTag = BoardLinkTagText(tagThumbnail, PackStringA8(id));
    }
    rvForumWindow->SetCellPicture(place.TableItem, place.Row, place.Col, place.CellItem, RVGraphic::FromImage(image),
                                  newTag);
    rvForumWindow->Format();
}

// Carries out one of the four attachment commands. The key is the packed file record from the
// item's tag; it names the file to the download and gives the name used before anything has been
// fetched.
void TfForum::AttachmentAction(int kind, const QByteArray& key)
{
    if (!links_)
        return;
    hvLinks& c = *links_;
    const sServerFileRecord record = UnpackServerFileRecord(key);
    // The composer hands a download over in its own shared fields. They are emptied after success
    // and failure alike, so the bytes have to be copied out first.
    auto fetch = [&](QByteArray& bytes, QString& name) {
        const bool ok = Composer.DownloadServerFile(c, 2, key, name, this);
        if (ok)
            bytes = Composer.ServerFileData;
        Composer.ServerFileData.clear();
        Composer.ServerFileKey.clear();
        Composer.ServerFileSize = 0;
        return ok;
    };
    QByteArray bytes;
    QString name;
    switch (kind) {
    case tagDownload:
    case tagShowInFolder: {
        if (!Composer.CheckSendRights(c, 2) || !fetch(bytes, name))
            return;
        const QString path = WriteIntoReceivedFolder(bytes, name);
        if (path.isEmpty())
            return;
        if (kind == tagShowInFolder)
            desktopopen::ShowInFolder(path);
        break;
    }
    case tagDownloadAndOpen: {
        // The question comes before the rights check and the download, so any answer but Yes costs
        // no transfer.
        const QString ext = GetNormalisedExtension(record.Name);
        if (ext == QLatin1String("exe") || ext == QLatin1String("bat") || ext == QLatin1String("cmd")) {
            if (ShowMessageBox(LangString(QStringLiteral("FileTransfer"), 51), mbIconWarning, mbButtonsYesNo)
                != mbResultYes)
                return;
        }
        if (!Composer.CheckSendRights(c, 2) || !fetch(bytes, name))
            return;
        const QString path = WriteIntoReceivedFolder(bytes, name);
        if (path.isEmpty())
            return;
        // Programs, scripts and desktop launchers are never started: their folder is shown.
        desktopopen::Open(SafeDesktopTarget(path));
        break;
    }
    case tagSaveAs: {
        if (!Composer.CheckSendRights(c, 2))
            return;
        const QString fileName = SafeReceivedFileName(record.Name);
        const QString ext = QFileInfo(fileName).suffix();
        // For a file named "a.tar.gz" the suffix is "gz" and the filter reads "All (*);;*.gz
        // (*.gz)".
        const QString filter =
            ext.isEmpty() ? QStringLiteral("All (*)") : QStringLiteral("All (*);;*.%1 (*.%1)").arg(ext);
        QString path = ChooseFileToSave(&FormWindowOf(c), QString(), fileName, filter);
        if (path.isEmpty())
            return;
        // Compared as the program compares extensions everywhere: "x.jpeg" already ends in ".jpg".
        if (!ext.isEmpty() && GetNormalisedExtension(path) != GetNormalisedExtension(fileName))
            path += QLatin1Char('.') + ext;
        // Fetched only once a path is chosen, so cancelling the dialog downloads nothing.
        if (!fetch(bytes, name))
            return;
        SaveUserFile(path, bytes);
        break;
    }
    default: break;
    }
}

// Reading the kind leaves d just past it, so each case goes on with its own data: a comment number
// for an edit, a file record for an attachment. TogglePicture gets the whole tag, since it reads
// the kind again and searches by the full bytes.
void TfForum::PostItemJump(int item, const QByteArray& tag)
{
    (void)item;
    if (tag.isEmpty())
        return;
    hvDataGet d;
    d.SetData(tag);
    const int kind = d.ReadByte();
    switch (kind) {
    case tagThumbnail:
    case tagFullPicture: TogglePicture(tag); break;
    case tagEditPost: EditPostOrComment(true, 0); break;
    case tagEditComment: EditPostOrComment(false, d.ReadInt()); break;
    case tagDownload:
    case tagDownloadAndOpen:
    case tagSaveAs:
    case tagShowInFolder: AttachmentAction(kind, d.GetRest()); break;
    case tagPollResults: DrawStoredPost(true); break;
    case tagPollVoting: DrawStoredPost(false); break;
    // Other kinds are ignored here, so a click on a picture that is still being fetched does
    // nothing.
    default: break;
    }
}
