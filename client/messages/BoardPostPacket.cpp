#include "client/messages/BoardPostPacket.h"

#include <algorithm>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

QString readBody(hvDataGet& d, bool compressed)
{
    const QByteArray raw = d.ReadStringA16();
    return BinToStringW(compressed ? DecompressString(raw) : raw);
}

// The fewest bytes each item of a reply takes (every counted field empty): an announced count is
// honoured only as far as the bytes left can carry such items, so a short reply that claims
// thousands of them makes no more than it holds.
constexpr int kPictureBytes = 1 + 3;                                  // id A8, thumbnail A24
constexpr int kCommentBytes = 4 + 1 + 8 + 1 + 1 + 8 + 1 + 1 + 2 + 1;  // up to the picture count
constexpr int kAttachmentBytes = 1 + 2 + 4;                           // id A8, name W16, size

void readPictures(hvDataGet& d, int count, QList<sBoardPicture>& out)
{
    for (int i = 0; i < count && d.Remaining() >= kPictureBytes; ++i) {
        sBoardPicture p;
        p.Id = d.ReadStringA8();
        p.Thumbnail = d.ReadStringA24();
        out.append(p);
    }
}

void readPoll(hvDataGet& d, int postFlags, sBoardPoll& poll)
{
    poll.Voted = d.ReadByte() != 0;
    poll.Question = d.ReadStringW8();
    poll.AnswerCount = d.ReadByte();
    poll.MostChoices = d.ReadByte();
    const bool votesSent = poll.Voted || !(postFlags & BoardPollResultsHidden);
    const bool votersSent = votesSent && (postFlags & BoardPollShowsVoters);
    for (int i = 0; i < poll.AnswerCount; ++i) {
        // Every answer is read, kept or not: the pictures and comments come after the last one.
        sBoardPollAnswer a;
        a.Text = d.ReadStringW8();
        if (votesSent) {
            a.HasVotes = true;
            a.Votes = quint32(d.ReadU24());
        }
        if (votersSent) {
            for (quint32 v = 0; v < a.Votes; ++v) {
                sBoardVoter voter;
                voter.Name = d.ReadStringW8();
                voter.Address = d.ReadStringA8();
                if (voter.Name.isEmpty()) {
                    a.VotersCut = true;
                    break;
                }
                a.Voters.append(voter);
            }
        }
        if (i < BoardPollSlots)
            poll.Answers.append(a);
    }
}

}  // namespace

sBoardPost ReadBoardPost(hvDataGet& d)
{
    sBoardPost p;
    p.SectionName = d.ReadStringW8();
    p.NoCommenting = d.ReadByte() != 0;
    p.SectionId = d.ReadInt();
    p.PostId = d.ReadInt();
    p.Flags = d.ReadByte();
    p.Time = d.ReadDouble();
    p.Expiry = d.ReadDouble();
    p.Author = d.ReadStringW8();
    p.AuthorAddress = d.ReadStringA8();
    p.EditTime = d.ReadDouble();
    p.Editor = d.ReadStringW8();
    p.EditorAddress = d.ReadStringA8();
    p.Title = d.ReadStringW8();
    p.Body = readBody(d, p.Flags & BoardPostCompressed);
    const int pictures = d.ReadByte();
    p.CommentTotal = d.ReadWord();
    p.FirstComment = d.ReadWord();
    const int comments = d.ReadWord();
    p.HasPoll = p.Flags & BoardPostPoll;
    if (p.HasPoll)
        readPoll(d, p.Flags, p.Poll);
    readPictures(d, pictures, p.Pictures);
    for (int i = 0; i < comments && d.Remaining() >= kCommentBytes; ++i) {
        sBoardComment c;
        c.Id = d.ReadInt();
        c.Flags = d.ReadByte();
        c.Time = d.ReadDouble();
        c.Author = d.ReadStringW8();
        c.AuthorAddress = d.ReadStringA8();
        c.EditTime = d.ReadDouble();
        c.Editor = d.ReadStringW8();
        c.EditorAddress = d.ReadStringA8();
        c.Body = readBody(d, c.Flags & BoardCommentCompressed);
        readPictures(d, d.ReadByte(), c.Pictures);
        p.Comments.append(c);
    }
    p.HasAttachments = p.Flags & BoardPostAttachments;
    if (p.HasAttachments) {
        const int files = d.ReadByte();
        for (int i = 0; i < files && d.Remaining() >= kAttachmentBytes; ++i) {
            sBoardAttachment a;
            a.Id = d.ReadStringA8();
            a.Name = d.ReadStringW16();
            a.Size = d.ReadInt();
            p.Attachments.append(a);
        }
    }
    return p;
}

sBoardFullPicture ReadBoardFullPicture(hvDataGet& d)
{
    sBoardFullPicture p;
    p.Id = d.ReadStringA8();
    p.Jpeg = d.ReadStringA24();
    return p;
}

sBoardPaging BoardPagingOf(int commentTotal, int firstComment)
{
    sBoardPaging paging;
    if (commentTotal <= BoardPageSize)
        return paging;
    paging.Pages = commentTotal / BoardPageSize + (commentTotal % BoardPageSize ? 1 : 0);
    paging.Current = firstComment < BoardPageSize ? 0 : firstComment / BoardPageSize;
    return paging;
}

int BoardPollBarLength(quint32 votes, quint32 greatest)
{
    const double g = greatest < 1 ? 1.0 : double(greatest);
    const double t = 100.0 / g * double(votes);
    const double scaled = t * 0.69;
    const qint64 k = qint64(scaled) + 1;
    return int(std::clamp<qint64>(k, 1, 70));
}

QString BoardPollShareText(quint32 votes, quint64 total)
{
    const double t = total < 1 ? 1.0 : double(total);
    return QString::number(100.0 / t * double(votes), 'g', 3);
}

QByteArray BuildBoardVote(int firstComment, int commentCount, qint32 postId, QList<int> answers)
{
    std::sort(answers.begin(), answers.end());
    QByteArray p;
    AppendByte(p, 30);
    AppendWord(p, firstComment & 0xFFFF);
    AppendWord(p, commentCount & 0xFFFF);
    AppendByte(p, 1);
    AppendInt(p, postId);
    AppendByte(p, answers.size());
    for (int a : answers)
        AppendByte(p, a);
    return p;
}

QByteArray BoardTextBytes(const QString& text, bool& compressed)
{
    const QByteArray raw = StringWToBin(text);
    const QByteArray packed = raw.isEmpty() ? QByteArray() : CompressString(raw);
    compressed = !packed.isEmpty() && packed.size() < raw.size();
    return compressed ? packed : raw;
}

namespace {

void appendPictureList(QByteArray& p, const QList<sBoardNewPicture>& pictures)
{
    AppendByte(p, pictures.size());
    for (const sBoardNewPicture& pic : pictures) {
        AppendStringA8(p, pic.Id);
        AppendStringA24(p, pic.Thumbnail);
        AppendStringA24(p, pic.Picture);
    }
}

void appendRemovedList(QByteArray& p, const QList<QByteArray>& removed)
{
    AppendByte(p, removed.size());
    for (const QByteArray& id : removed)
        AppendStringA8(p, id);
}

}  // namespace

QByteArray BuildBoardPost(const sBoardPostOut& post)
{
    bool compressed = false;
    const QByteArray text = BoardTextBytes(post.Text, compressed);
    int flags = post.Flags & 0x3F;
    if (!(flags & BoardPostPoll))
        flags &= ~(BoardPollShowsVoters | BoardPollOneVotePerAddress | BoardPollResultsHidden);
    if (compressed)
        flags |= BoardPostCompressed;
    if (!post.Files.isEmpty())
        flags |= BoardPostAttachments;
    QByteArray p;
    AppendByte(p, post.Editing ? 22 : 20);
    AppendInt(p, post.Editing ? post.PostId : post.SectionId);
    AppendByte(p, flags);
    AppendDouble(p, post.Expiry);
    AppendStringW8(p, post.Title);
    AppendStringA16(p, text);
    if (flags & BoardPostPoll) {
        AppendStringW8(p, post.Question);
        const int n = int(qMin<qsizetype>(post.Answers.size(), BoardPollSlots));
        AppendByte(p, n);
        AppendByte(p, post.MostChoices);
        for (int i = 0; i < n; ++i)
            AppendStringW8(p, post.Answers[i]);
    }
    if (post.Editing)
        appendRemovedList(p, post.RemovedPictures);
    appendPictureList(p, post.Pictures);
    if (flags & BoardPostAttachments) {
        AppendByte(p, post.Files.size());
        for (const sBoardAttachment& f : post.Files) {
            AppendStringA8(p, f.Id);
            AppendStringW16(p, f.Name);
            AppendInt(p, f.Size);
        }
    }
    return p;
}

QByteArray BuildBoardComment(const sBoardCommentOut& comment)
{
    bool compressed = false;
    const QByteArray text = BoardTextBytes(comment.Text, compressed);
    QByteArray p;
    AppendByte(p, comment.Editing ? 23 : 21);
    AppendInt(p, comment.Editing ? comment.CommentId : comment.PostId);
    AppendByte(p, compressed ? BoardCommentCompressed : 0);
    AppendStringA16(p, text);
    if (comment.Editing)
        appendRemovedList(p, comment.RemovedPictures);
    appendPictureList(p, comment.Pictures);
    return p;
}
