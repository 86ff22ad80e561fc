/*
 * Turns a filled-in description into one flat byte string, appended strictly in wire order by a
 * single function that keeps no state. The flags given in the description choose which optional
 * blocks are written, so a test must set both the flag and the data behind it. Counts and lengths
 * come before what they count, and some can be set apart from the real lists so that partial
 * answers can be built.
 */
#pragma once
// Writes the server's answer with one board post (code 80 sub 2, the bytes after the sub-code)
// from a plain description, the way a server lays it out. Used by the test server's board and
// by the tests that feed exact bytes.
#include <QByteArray>
#include <QList>
#include <QString>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"

namespace boardbytes {

struct Picture {
    QByteArray id;
    QByteArray thumbnail;
};

struct Voter {
    QString name;
    // The length 4 is needed: without it the text would end at the first zero byte and leave one
    // byte of address.
    QByteArray address{"\x0A\x00\x00\x05", 4};
};

struct Answer {
    QString text;
    quint32 votes = 0;
    QList<Voter> voters;   // written when the poll shows voters; as many as given
};

struct Comment {
    qint32 id = 0;
    bool compressed = false;
    double time = 0;
    QString author;
    QByteArray address{"\x7F\x00\x00\x01", 4};
    double editTime = 0;
    QString editor;
    QString body;
    QList<Picture> pictures;
};

struct File {
    QByteArray id;
    QString name;
    qint32 size = 0;
};

// The defaults describe a small complete post with no flags, so a test changes just the fields it
// is about.
struct Post {
    QString section = QStringLiteral("News");
    bool noCommenting = false;
    qint32 sectionId = 1;
    qint32 postId = 7;
    int flags = 0;
    double time = 46000.5;
    double expiry = 10;
    QString author = QStringLiteral("ann");
    QByteArray address{"\x7F\x00\x00\x01", 4};
    double editTime = 0;
    QString editor;
    QString title = QStringLiteral("Title");
    QString body = QStringLiteral("Body");
    QByteArray rawBody;            // when not empty, written as the A16 instead of the body
    int commentTotal = -1;         // -1: the number of comments given
    int firstComment = 0;
    bool voted = false;
    QString question;
    int mostChoices = 1;
    QList<Answer> answers;
    QList<Picture> pictures;
    QList<Comment> comments;
    QList<File> files;
};

// Flag bits steer the layout: 0x40 compresses the body, 0x04 adds the poll, 0x08 its voters, 0x20
// holds votes back until voted, 0x80 adds the files. Data whose flag is missing is silently left
// out.
inline QByteArray Write(const Post& p)
{
    QByteArray b;
    AppendStringW8(b, p.section);
    AppendByte(b, p.noCommenting ? 1 : 0);
    AppendInt(b, p.sectionId);
    AppendInt(b, p.postId);
    AppendByte(b, p.flags);
    AppendDouble(b, p.time);
    AppendDouble(b, p.expiry);
    AppendStringW8(b, p.author);
    AppendStringA8(b, p.address);
    AppendDouble(b, p.editTime);
    AppendStringW8(b, p.editor);
    AppendStringA8(b, p.editor.isEmpty() ? QByteArray() : QByteArray("\x7F\x00\x00\x02", 4));
    AppendStringW8(b, p.title);
    // Raw bytes go out untouched even under 0x40, which lets a test send a body that does not
    // unpack.
    if (!p.rawBody.isEmpty())
        AppendStringA16(b, p.rawBody);
    else
        AppendStringA16(b, (p.flags & 0x40) ? CompressString(StringWToBin(p.body)) : StringWToBin(p.body));
    // Just the picture count stands here; the pictures follow after the poll.
    AppendByte(b, p.pictures.size());
    // Total, first index and number sent are separate: commentTotal 50, firstComment 20 and two
    // comments write 50, 20, 2, while a total of -1 writes 2.
    AppendWord(b, p.commentTotal < 0 ? p.comments.size() : p.commentTotal);
    AppendWord(b, p.firstComment);
    AppendWord(b, p.comments.size());
    if (p.flags & 0x04) {
        AppendByte(b, p.voted ? 1 : 0);
        AppendStringW8(b, p.question);
        AppendByte(b, p.answers.size());
        AppendByte(b, p.mostChoices);
        // With flags 0x24 and voted false just the answer texts are written; voted true, or flags
        // 0x04, adds the counts.
        const bool votes = p.voted || !(p.flags & 0x20);
        for (const Answer& a : p.answers) {
            AppendStringW8(b, a.text);
            if (!votes)
                continue;
            // The vote count is written as given and is not taken from the voters list.
            AppendU24(b, a.votes);
            if (p.flags & 0x08) {
                for (const Voter& v : a.voters) {
                    AppendStringW8(b, v.name);
                    AppendStringA8(b, v.address);
                }
            }
        }
    }
    for (const Picture& pic : p.pictures) {
        AppendStringA8(b, pic.id);
        AppendStringA24(b, pic.thumbnail);
    }
    for (const Comment& c : p.comments) {
        AppendInt(b, c.id);
        AppendByte(b, c.compressed ? 1 : 0);
        AppendDouble(b, c.time);
        AppendStringW8(b, c.author);
        AppendStringA8(b, c.address);
        AppendDouble(b, c.editTime);
        AppendStringW8(b, c.editor);
        AppendStringA8(b, c.editor.isEmpty() ? QByteArray() : QByteArray("\x7F\x00\x00\x03", 4));
        AppendStringA16(b, c.compressed ? CompressString(StringWToBin(c.body)) : StringWToBin(c.body));
        AppendByte(b, c.pictures.size());
        for (const Picture& pic : c.pictures) {
            AppendStringA8(b, pic.id);
            AppendStringA24(b, pic.thumbnail);
        }
    }
    // With the flag set and no files, a zero count is still written.
    if (p.flags & 0x80) {
        AppendByte(b, p.files.size());
        for (const File& f : p.files) {
            AppendStringA8(b, f.id);
            AppendStringW16(b, f.name);
            AppendInt(b, f.size);
        }
    }
    return b;
}

}  // namespace boardbytes
