#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "client/messages/BoardPostPacket.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QWidget;
class RVDocData;
class RVGraphic;
class RichView;

// The board's post view: one post with a page of its comments drawn into the board window's rich
// view (an optional poll block above one table: the post row, the page row, one row per comment;
// then the Add comment button or the closed note), the poll as a voting form or as results, and
// full pictures put in place of their loading placeholders. The board window owns one and fills
// in what the drawing needs of the rest of the client.
class hvBoardPostView {
public:
    hvBoardPostView();
    ~hvBoardPostView();

    // ---- what the drawing needs of the client ----
    QString OwnLogin;
    bool Moderator = false;        // board-moderation right of the own account
    double Scale = 1.0;
    std::function<QString(const QString& section, int index)> Lang;
    // True when the author (with his dotted address) is under the board's ignore rule.
    std::function<bool(const QString& author, const QString& address)> Ignored;
    // Draws a body into a scratch view (chat markup); without it the body goes as plain text.
    std::function<void(RichView& scratch, const QString& text)> AddBody;
    std::function<QString(double time)> TimeText;
    // A PNG picture of a graphic pack (the "BulletinBoard" Edit and Delete buttons).
    std::function<QImage(const QString& pack, const QString& name)> Png;
    // An icon of a graphic pack (the "Channels" File... icons of the post's files).
    std::function<QImage(const QString& pack, const QString& name)> Icon;
    // Parent of the controls placed into the view.
    QWidget* ControlParent = nullptr;
    QSize AddCommentButtonSize{150, 21};
    std::function<void()> OnAddComment;
    // The vote's payload (packet 207), when the vote button is clicked with a valid choice.
    std::function<void(const QByteArray& payload)> OnVote;
    // The page the board window asked for last: the vote asks for it again.
    int FirstComment = 0;
    int CommentCount = BoardPageSize;

    // ---- what a drawing leaves ----
    // One entry per thumbnail drawn: picture id as A8, thumbnail as A24.
    QList<QByteArray> PostPictureList;
    double LatestCommentTime = 0;
    QString LatestCommenter;
    qint32 PostId = 0;

    struct sAnswerSlot {
        bool InUse = false;
        QPointer<QCheckBox> Check;
        QPointer<QRadioButton> Radio;
        double ClickTime = 0;
    };
    std::array<sAnswerSlot, BoardPollSlots> Slots;
    int MostChoices = 0;
    QPointer<QPushButton> VoteButton;

    // Frees the answer slots and the controls of the last drawing and empties the picture list
    // (the view is cleared by its owner).
    void Clear();
    // Draws the post; the poll as results when showResults or when the user has voted.
    void Draw(RichView& view, const sBoardPost& post, bool showResults);
    void ShowPollForm(RVDocData& cell, const sBoardPost& post);
    void ShowPollResults(RVDocData& cell, const sBoardPost& post);
    void PollAnswerClick(QAbstractButton* control);
    // Gives every answer control in use the width of a view that wide, less 40 x Scale; true when
    // one changed (the view then needs formatting again).
    bool SetAnswerWidths(int viewWidth);
    // The ticked answers as packet 207 sub 30; empty when no valid choice is made.
    QByteArray VotePayload() const;
    void SendVote();

    // Where the loading placeholder (link tag kind 21) of that picture sits.
    struct sPlace {
        int TableItem = -1, Row = -1, Col = -1, CellItem = -1;
    };
    bool FindPicturePlaceholder(const RichView& view, const QByteArray& id, sPlace& place) const;
    // Puts the full picture in place of its placeholder; false when none waits for it.
    bool ShowFullPicture(RichView& view, const sBoardFullPicture& picture);

    // The picture as the view shows it: decoded through the guarded decoder, enlarged with the
    // screen scale from 1.5 on. Null when the bytes are no complete picture.
    QImage ScaledPicture(const QByteArray& jpeg) const;

    // The decoded bytes of the pictures the view shows (thumbnails and full pictures). Each is
    // bounded by the decoder; together they stay within what a chat view keeps of its pictures,
    // and a picture that would take more is not decoded (its place shows a placeholder).
    qint64 PictureBytes = 0;
    // ScaledPicture when its size (read from its header, before decoding) fits beside what the
    // view shows; it is then counted in. Null otherwise; *overBudget tells a picture that would
    // not fit from one that is broken.
    QImage PictureWithinBudget(const QByteArray& jpeg, bool* overBudget = nullptr);
    // What a shown picture takes, as counted; 0 for none and for a placeholder.
    static qint64 GraphicBytes(const std::shared_ptr<RVGraphic>& graphic);
    // The picture of the cell item at `place`; none when there is no picture there.
    static std::shared_ptr<RVGraphic> CellGraphic(const RichView& view, const sPlace& place);

private:
    void addPictures(RVDocData& cell, const QList<sBoardPicture>& pictures);
    void addEditLine(RVDocData& cell, const QString& editor, const QByteArray& address, double time);
    void addAuthorCell(RVDocData& cell, double time, const QString& author, const QByteArray& address, int editKind,
                       int deleteKind, qint32 id);
    void addBody(RVDocData& cell, const QString& text);
    QString lang(const char* section, int index) const;
    int scaled(int n) const { return int(n * Scale); }
    int answerWidth(int viewWidth) const { return std::max(1, viewWidth - scaled(40)); }
    double lastClickTime = 0;
    int viewWidth = 0;   // of the view the last drawing went into
    // The buttons and answer controls placed into the view by the last drawing.
    std::vector<QPointer<QWidget>> controls;
};

// A link tag of the board view: the kind byte and what follows, packed into a tag string.
QString BoardLinkTagText(int kind, const QByteArray& rest = QByteArray());
// The kind byte and the bytes after it, read back from a tag string; kind 0 for none.
int BoardLinkTagKind(const QString& tag, QByteArray* rest = nullptr);
// Tag kind 10: the address as A8, then the name as raw UTF-16LE.
QByteArray BoardUserTagBytes(const QByteArray& address, const QString& name);
