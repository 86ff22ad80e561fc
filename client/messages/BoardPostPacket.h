#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class hvDataGet;

// The board's post on the wire: the server's answer with one post and a page of its comments
// (code 80 sub 2) and a full picture (code 80 sub 10) read into plain records, and the client's
// board changes (packet 207: new and edited posts and comments, the vote). Pure code over bytes;
// the board window and the editor draw and send them.

// Post flags.
constexpr int BoardPostImportant = 0x01;
constexpr int BoardPostClosed = 0x02;
constexpr int BoardPostPoll = 0x04;
constexpr int BoardPollShowsVoters = 0x08;
constexpr int BoardPollOneVotePerAddress = 0x10;
constexpr int BoardPollResultsHidden = 0x20;
constexpr int BoardPostCompressed = 0x40;
constexpr int BoardPostAttachments = 0x80;
// Comment flags.
constexpr int BoardCommentCompressed = 0x01;

// Comments on one page of a post.
constexpr int BoardPageSize = 10;
// Answer places of a poll: the voting form has no more, and later answers are read past.
constexpr int BoardPollSlots = 20;

struct sBoardPicture {
    QByteArray Id;
    QByteArray Thumbnail;  // JPEG
};

struct sBoardVoter {
    QString Name;
    QByteArray Address;
};

struct sBoardPollAnswer {
    QString Text;
    bool HasVotes = false;        // the server sent the count (voted, or results not hidden)
    quint32 Votes = 0;
    QList<sBoardVoter> Voters;    // only when the poll shows its voters
    bool VotersCut = false;       // the list ended early on an empty name
};

struct sBoardPoll {
    bool Voted = false;
    QString Question;
    int AnswerCount = 0;          // as announced; Answers holds at most BoardPollSlots of them
    int MostChoices = 0;
    QList<sBoardPollAnswer> Answers;
};

struct sBoardComment {
    qint32 Id = 0;
    int Flags = 0;
    double Time = 0;
    QString Author;
    QByteArray AuthorAddress;
    double EditTime = 0;
    QString Editor;
    QByteArray EditorAddress;
    QString Body;                 // inflated and turned into text
    QList<sBoardPicture> Pictures;
};

struct sBoardAttachment {
    QByteArray Id;
    QString Name;
    qint32 Size = 0;
};

struct sBoardPost {
    QString SectionName;
    bool NoCommenting = false;
    qint32 SectionId = 0;
    qint32 PostId = 0;
    int Flags = 0;
    double Time = 0;
    double Expiry = 0;            // days
    QString Author;
    QByteArray AuthorAddress;
    double EditTime = 0;
    QString Editor;
    QByteArray EditorAddress;
    QString Title;
    QString Body;                 // inflated and turned into text
    int CommentTotal = 0;
    int FirstComment = 0;
    bool HasPoll = false;
    sBoardPoll Poll;
    QList<sBoardPicture> Pictures;
    QList<sBoardComment> Comments;
    bool HasAttachments = false;
    QList<sBoardAttachment> Attachments;

    bool CommentsClosed() const { return NoCommenting || (Flags & BoardPostClosed); }
};

// Reads code 80 sub 2 from the reader's position (after the sub-code). A short reply gives what it
// holds: missing fields are 0 or empty, and pictures, comments and attachments are made while the
// bytes left can hold one more (an item cut short inside reads as empty fields); the announced
// counts are not made beyond that. A poll with more answers than the form has places is read to
// its end, so what follows it stays in step. Bodies inflate with the 64 MiB cap; a broken stream
// reads as "0".
sBoardPost ReadBoardPost(hvDataGet& data);

// Code 80 sub 10: the picture's id and its full-size JPEG.
struct sBoardFullPicture {
    QByteArray Id;
    QByteArray Jpeg;
};
sBoardFullPicture ReadBoardFullPicture(hvDataGet& data);

// The page links of a post: how many pages and which one the reply shows.
struct sBoardPaging {
    int Pages = 1;
    int Current = 0;
};
sBoardPaging BoardPagingOf(int commentTotal, int firstComment);

// ---- poll results ----
// The length of an answer's bar, 1..70, for v votes when the best answer has `greatest`.
int BoardPollBarLength(quint32 votes, quint32 greatest);
// The answer's share of all votes as shown: three significant digits, no trailing zeros.
QString BoardPollShareText(quint32 votes, quint64 total);

// ---- packet 207, board changes (payloads after the command byte) ----
// The vote: the page the view shows, the post and the ticked answers' positions (sorted here).
QByteArray BuildBoardVote(int firstComment, int commentCount, qint32 postId, QList<int> answers);

struct sBoardNewPicture {
    QByteArray Id;         // MD5 of Picture
    QByteArray Thumbnail;  // JPEG
    QByteArray Picture;    // JPEG; empty for a picture the server already has
};

struct sBoardPostOut {
    bool Editing = false;
    qint32 SectionId = 0;          // a new post
    qint32 PostId = 0;             // an edited post
    int Flags = 0;                 // bits 0..5; 0x40 and 0x80 are set by the builder
    double Expiry = 0;             // days
    QString Title;
    QString Text;
    QString Question;
    int MostChoices = 1;
    QStringList Answers;
    QList<sBoardNewPicture> Pictures;      // new post: all; edit: the ones added
    QList<QByteArray> RemovedPictures;     // edit only
    QList<sBoardAttachment> Files;         // every file of the post; none: no list
};
QByteArray BuildBoardPost(const sBoardPostOut& post);

struct sBoardCommentOut {
    bool Editing = false;
    qint32 PostId = 0;             // a new comment
    qint32 CommentId = 0;          // an edited comment
    QString Text;
    QList<sBoardNewPicture> Pictures;
    QList<QByteArray> RemovedPictures;
};
QByteArray BuildBoardComment(const sBoardCommentOut& comment);

// The text as it travels: UTF-16LE bytes, or their zlib stream when that is shorter (compressed
// then says which).
QByteArray BoardTextBytes(const QString& text, bool& compressed);
