#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

#include "client/messages/BoardPostView.h"

class hvLinks;
class hvDataGet;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class RichView;
enum class RVItemType : quint8;
class RVGraphic;

// The bulletin-board browser. One instance, built the first time it is used and kept until exit;
// closing only hides it. Its one view shows the section list, the post list of one section or one
// post with a page of its comments; every view is asked of the server with packet 208 and drawn
// from its code 80 reply.
class TfForum : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfForum(hvLinks* links, QWidget* parent = nullptr);
    ~TfForum() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Comments on one page of a post.
    static constexpr int BoardPageSize = 10;
    // The mode byte of the post queries and of the vote.
    static constexpr int BoardRequestMode = 1;
    // Link-tag kinds of the clickable items of the view (the tag's first byte).
    enum BoardLinkTag : quint8 {
        tagLink = 1,
        tagUser = 10,
        tagSection = 11,
        tagPost = 12,
        tagThumbnail = 20,
        tagPictureFetching = 21,
        tagFullPicture = 22,
        tagEditPost = 30,
        tagDeletePost = 31,
        tagEditComment = 32,
        tagDeleteComment = 33,
        tagPage = 40,
        tagDownload = 50,
        tagDownloadAndOpen = 51,
        tagSaveAs = 52,
        tagShowInFolder = 53,
        tagPollResults = 100,
        tagPollVoting = 101,
    };

    // ---- queries (packet 208) ----
    void RequestSections();
    void RequestSection(qint32 sectionId);
    void RequestPost(qint32 postId, int firstComment, int commentCount);
    void RequestPostById(qint32 postId);
    void ShowWaiting();
    void ClearView();
    void SetNavigation(const QString& sectionName, const QString& postTitle);

    // ---- code 80 replies, each with the reader after the sub-kind ----
    // Every sub-kind of code 80 (the reader after the code byte); unknown sub-kinds are ignored.
    void HandleBoardReply(hvDataGet& data);
    void ShowSections(hvDataGet& data);
    void ShowSectionPosts(hvDataGet& data);
    void ShowPost(hvDataGet& data);
    void ShowPostPicture(hvDataGet& data);
    void ShowRefusal(hvDataGet& data);

    // ---- visit times and new marks ----
    struct sVisitTimes {
        double Post = 0;
        double Comment = 0;
    };
    sVisitTimes GetVisitTimes(bool boardWide, qint32 sectionId) const;
    void SetVisitTimes(bool boardWide, qint32 sectionId, double postTime, double commentTime);
    int FindViewedPost(qint32 postId) const;
    bool WasSeenInSession(qint32 sectionId, const QString& name, int kind, double time) const;
    // Adds a post list's or post page's entry to SeenSectionList.
    void AddSeenSection(qint32 sectionId, double postTime, double commentTime);
    // Stores every SeenSectionList entry into the visit record, then empties the list.
    void ApplySeenSections();
    // One entry per post list or post page shown while the window is open: section id (i32),
    // post time, comment time (doubles).
    QList<QByteArray> SeenSectionList;
    // One entry per post opened while the window is open: post id, section id (i32), post time,
    // latest comment time seen (doubles), author, latest commenter (W8).
    QList<QByteArray> ViewedPostList;
    struct sViewedPost {
        qint32 PostId = 0;
        qint32 SectionId = 0;
        double PostTime = 0;
        double CommentTime = 0;
        QString Author;
        QString Commenter;
    };
    static QByteArray PackViewedPost(const sViewedPost& post);
    static sViewedPost UnpackViewedPost(const QByteArray& entry);

    // ---- navigation state ----
    qint32 CurrentSectionId = 0;
    qint32 CurrentPostId = 0;
    int ViewKind = 0;              // 0 section list, 1 post list, 2 post
    int FirstComment = 0;
    int CommentCount = 0;
    int SavedScrollPosition = 0;
    QString NavSectionName;
    QString NavPostTitle;
    int LinkExtents[5] = {0, 0, 0, 0, 0};
    int CopyLinkKind = 0;          // 0 none, 1 board, 2 section, 3 post
    qint32 CopySectionId = 0;
    qint32 CopyPostId = 0;
    QString HyperlinkText;
    std::shared_ptr<RVGraphic> PictureHolder;
    QString ClickedUserName;
    QByteArray ClickedUserAddress;
    // The last post reply (code 80 sub 2) after its sub-kind byte.
    QByteArray StoredPostReply;
    // The first comment of the page where a comment added now to that post lands: the page after
    // the comments the post had when it was last shown (the first page when it was not shown).
    int FirstCommentOfNextCommentsPage(qint32 postId) const;

    // The chat markup Copy link puts on the clipboard for the copy-link kind; empty for none.
    QString CopyLinkText() const;
    // The copy-link kind a right click at x of the navigation bar selects.
    int CopyLinkKindAt(int x) const;
    // The date-and-time text of a board date-time (short date, long time of the user's locale).
    static QString BoardTimeText(double time);

    // ---- handlers ----
    void FormShow();
    void FormClose();
    void FormDestroy();
    void btAddPostClick();
    void llNavigation1LinkClick(const QString& link);
    // Backspace and Alt+Left: up one level, to the section of the post shown, else to the list
    // of sections.
    void GoBack();
    void llNavigation1MouseDown(int x);
    void rvForumWindowJump(int item);
    // A left button release over an item inside a table cell.
    void rvForumWindowMouseUp(Qt::MouseButton button, const QPoint& pos);
    // What a left click on an item with this tag does (item: the view's top-level item).
    void ActOnTag(const QByteArray& tag, int item);
    QString HintOfTag(const QByteArray& tag) const;
    // The tag of the item at a point of the view, inside a table cell too.
    QByteArray TagAt(const QPoint& pos, int* item = nullptr, RVItemType* type = nullptr,
                     std::shared_ptr<RVGraphic>* graphic = nullptr);
    void rvForumWindowRVMouseDown(Qt::MouseButton button, const QPoint& pos, int item);
    // The menu of an item with this tag (a picture, link, user, section or post) at `at`, in
    // screen coordinates; false when such an item has none.
    bool popupItemMenu(const QByteArray& tag, RVItemType type, const std::shared_ptr<RVGraphic>& graphic,
                       const QPoint& at);
    // The menu key (or Shift+F10) in the view: below the caret, the selection's menu while there
    // is one, else the menu of the item at the caret, else the link menu of the page shown (the
    // one a right click on the bar's last link opens).
    void popupKeyboardMenu();
    QString rvForumWindowItemHint(int item);
    void miCopyLinkClick();
    void miCopyClick();
    void miCopyPictureClick();
    void miSavePictureAsClick();
    // The right-clicked picture, kept for the picture menu.
    void HoldPicture(const std::shared_ptr<RVGraphic>& graphic, const QByteArray& tag);
    // The file kind of the held picture ("jpg", "bmp", "gif"), empty when it cannot be saved.
    QString PictureHolderKind;
    void miCopyPostLinkClick();
    void AddCommentClick();
    // Clicks on the post view's own items (pictures, edit icons, pages, attachments, polls).
    void PostItemJump(int item, const QByteArray& tag);
    // Opens the editor on the shown post, or on one of its comments, for editing.
    void EditPostOrComment(bool post, qint32 commentId);
    // Shows the editor in front of the board window.
    void ShowEditor();
    // The editor, empty, for a new post of the section or a new comment on the post.
    void OpenNewItemEditor(bool post);
    // A thumbnail becomes its full picture (from the cache or fetched), a full picture its thumbnail.
    void TogglePicture(const QByteArray& tag);
    // The table cell item of the left click being handled, if any.
    hvBoardPostView::sPlace ClickedCellItem;
    // The attachment actions of the link kinds tagDownload, tagDownloadAndOpen, tagSaveAs and
    // tagShowInFolder on the server file of `key`.
    void AttachmentAction(int kind, const QByteArray& key);

    // ---- the post view (TfForumPost.cpp) ----
    // Draws the post from StoredPostReply, its poll as results or as the voting form.
    void DrawStoredPost(bool showResults);
    hvBoardPostView PostView;
    // ---- end of the post view ----

    // ---- controls ----
    QWidget* pNavigation = nullptr;
    QLabel* llNavigation1 = nullptr;
    QWidget* pButtons = nullptr;
    QPushButton* btAddPost = nullptr;
    RichView* rvForumWindow = nullptr;
    QWidget* pInvisible = nullptr;
    QMenu* pmHyperlink = nullptr;
    QAction* miCopyLink = nullptr;
    QMenu* pmSelected = nullptr;
    QAction* miCopy = nullptr;
    QMenu* pmPicture = nullptr;
    QAction* miCopyPicture = nullptr;
    QAction* miSavePictureAs = nullptr;
    QMenu* pmNavigation = nullptr;
    QAction* miCopyPostLink = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    void showOneLine(const QString& text);
    void placeOnFirstShow();
    void recordPlacement();
    QString lang(int index, const QString& section = QStringLiteral("Board")) const;
    bool queryBlocked() const;
};

extern FormHolder<TfForum> fForum;
