/*
 * Builds the replies a server would send for the board and the visit record kept on disk, field by
 * field, and gives a test a live board form to feed them to. SectionList and PostList turn plain
 * structs into packet bodies, and VisitRecord does the same for the file. What the form then draws
 * is read back as Item values, whose tags can be compared with those made by UserTag, SectionTag
 * and PostTag. BoardTest sets up the client, language, styles and form in that order and takes
 * them down again.
 */
#pragma once
// The board window on a main form that counts as connected (packets recorded), with the English
// language file, a private data folder for the account's visit record and the board's style
// sheet; and readers of what the board view shows.
#include "tests/protocol/SessionFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/chat/files/hvIgnoreList.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/TextFormat.h"
#include "client/messages/TfForum.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/parts/ChatSurface.h"

namespace boardtest {

// One text item of a board view or table cell: text, style number, whether it starts a
// paragraph and in which paragraph style, and its tag's bytes.
struct Item {
    QString text;
    int style = 0;
    int para = -1;              // paragraph style when the item starts a paragraph, else -1
    QByteArray tag;
    // Equality covers the tag and the paragraph as well as the text, so two items that look alike
    // but lead to different places are not equal.
    bool operator==(const Item& o) const
    {
        return text == o.text && style == o.style && para == o.para && tag == o.tag;
    }
};

// The test framework uses this to print items that differ. The tag is written in hex because it
// holds binary bytes.
inline std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << '{' << i.text.toStdString() << " s" << i.style << " p" << i.para << " tag "
              << i.tag.toHex().toStdString() << '}';
}

inline std::vector<Item> ItemsOf(const RVDocData& doc)
{
    // Takes over each item of the document whatever its type, unlike BoardTest::TopItems, which
    // skips what is not text. A table cell's content is read this way.
    std::vector<Item> out;
    for (const RVItem& it : doc.items)
        out.push_back({it.text, it.style, it.paraStart ? int(it.paraNo) : -1, UnpackBytesFromStringW(it.tag)});
    return out;
}

// The table the view shows (its only top-level item), or null.
inline RVTable* ShownTable(RichView& v)
{
    for (int i = 0; i < v.ItemCount(); ++i)
        if (v.GetItemType(i) == RVItemType::Table)
            return v.GetTable(i);
    return nullptr;
}

inline QByteArray UserTag(const QByteArray& address, const QString& name)
{
    // The first byte tells the kinds of tag apart: 10 for a user, 11 for a section, 12 for a post.
    // The name closes the tag and is added without AppendStringW8, which the other two use for
    // theirs.
    QByteArray t = ByteToBin(10);
    AppendStringA8(t, address);
    return t + StringWToBin(name);
}

inline QByteArray SectionTag(qint32 id, const QString& name)
{
    QByteArray t = ByteToBin(11);
    AppendInt(t, id);
    AppendStringW8(t, name);
    return t;
}

inline QByteArray PostTag(qint32 id, const QString& title)
{
    QByteArray t = ByteToBin(12);
    AppendInt(t, id);
    AppendStringW8(t, title);
    return t;
}

// One section of a code 80 sub 0 reply.
struct Section {
    // With just an id and a name both times stay 0, and SectionList then leaves out the author and
    // the commenter. To have a name appear in the packet, give the matching time as well.
    Section(qint32 id_, const QString& name_, const QString& description_ = QString(), double postTime_ = 0,
            const QString& author_ = QString(), const QByteArray& authorAddress_ = QByteArray("\x0a\x00\x00\x01", 4),
            double commentTime_ = 0, const QString& commenter_ = QString(),
            const QByteArray& commenterAddress_ = QByteArray("\x0a\x00\x00\x02", 4))
        : id(id_), name(name_), description(description_), postTime(postTime_), author(author_),
          authorAddress(authorAddress_), commentTime(commentTime_), commenter(commenter_),
          commenterAddress(commenterAddress_)
    {
    }
    qint32 id = 0;
    QString name;
    QString description;
    double postTime = 0;
    QString author;
    QByteArray authorAddress = QByteArray("\x0a\x00\x00\x01", 4);
    double commentTime = 0;
    QString commenter;
    QByteArray commenterAddress = QByteArray("\x0a\x00\x00\x02", 4);
};

inline QByteArray SectionList(const std::vector<Section>& sections)
{
    QByteArray p = ByteToBin(0);
    // The number of sections goes into one byte, so a test list must stay below 256; PostList
    // writes its count as a word.
    AppendByte(p, qint64(sections.size()));
    for (const Section& s : sections) {
        AppendInt(p, s.id);
        AppendByte(p, 0x55);
        AppendStringW8(p, s.name);
        AppendStringW16(p, s.description);
        AppendDouble(p, s.postTime);
        // The author follows only when the time is not 0, so the length of an entry varies and a
        // reader must look at the time first. The comment below is handled in the same way and
        // independently: a section can have a post without a comment.
        if (s.postTime != 0) {
            AppendStringW8(p, s.author);
            AppendStringA8(p, s.authorAddress);
        }
        AppendDouble(p, s.commentTime);
        if (s.commentTime != 0) {
            AppendStringW8(p, s.commenter);
            AppendStringA8(p, s.commenterAddress);
        }
    }
    return p;
}

// One post of a code 80 sub 1 reply.
struct Post {
    // Being a plain aggregate, a post can be made from its first few fields. The author is always
    // written, so it has a default name.
    qint32 id = 0;
    int flags = 0;
    double time = 0;
    QString title;
    QString author = QStringLiteral("ann");
    QByteArray authorAddress = QByteArray("\x0a\x00\x00\x01", 4);
    int comments = 0;
    double commentTime = 0;
    QString commenter = QStringLiteral("ben");
    QByteArray commenterAddress = QByteArray("\x0a\x00\x00\x02", 4);
};

inline QByteArray PostList(qint32 section, const QString& name, int closed, const std::vector<Post>& posts)
{
    QByteArray p = ByteToBin(1);
    AppendInt(p, section);
    AppendStringW8(p, name);
    AppendByte(p, closed);
    AppendWord(p, qint64(posts.size()));
    for (const Post& x : posts) {
        AppendInt(p, x.id);
        AppendByte(p, x.flags);
        AppendDouble(p, x.time);
        AppendStringW8(p, x.title);
        AppendStringW8(p, x.author);
        AppendStringA8(p, x.authorAddress);
        AppendWord(p, x.comments);
        // Here the number of comments decides, not the comment time as in SectionList. With
        // comments at 0, a commentTime set by the test is not written at all.
        if (x.comments > 0) {
            AppendDouble(p, x.commentTime);
            AppendStringW8(p, x.commenter);
            AppendStringA8(p, x.commenterAddress);
        }
    }
    return p;
}

// A visit record with the board-wide pair and sections (id, post time, comment time).
struct Visit {
    qint32 id;
    double post;
    double comment;
};
inline QByteArray VisitRecord(double post, double comment, const std::vector<Visit>& sections)
{
    // The count stands between the board-wide pair and the entries. With doubles of 8 bytes and
    // integers of 4, two sections give 16 + 4 + 2 * 20 = 60 bytes.
    QByteArray r;
    AppendDouble(r, post);
    AppendDouble(r, comment);
    AppendInt(r, qint32(sections.size()));
    for (const Visit& v : sections) {
        AppendInt(r, v.id);
        AppendDouble(r, v.post);
        AppendDouble(r, v.comment);
    }
    return r;
}

}  // namespace boardtest

class BoardTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(data.isValid());
        fChatClient = client;
        // The slash at the end matters, as paths are made by plain joining: RecordPath adds
        // "Config/Accounts/me/board.hvd" directly.
        client->foundationPart().DataFolder = data.path() + QLatin1Char('/');
        // The account's folder, as its login made it.
        QDir().mkpath(client->foundationPart().DataFolder + QStringLiteral("Config/Accounts/me"));
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        // These stores outlive a test, so they are emptied here and again in TearDown; an ignored
        // login or a cached board would otherwise change what the next test sees.
        Accounts.BoardCache.clear();
        IgnoreList.Clear();
        IgnoreList.FilePath.clear();
        // Board queries and changes: 30 within 10 seconds.
        for (int category : {4, 5}) {
            sServerOptions.FloodPeriod[category] = 10;
            sServerOptions.FloodCount[category] = 30;
        }
        // No box waits for a user. Its text is kept in boxes, and a yes/no question gets
        // boxAnswer, which a test can change before the step that asks.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == mbButtonsYesNo ? boxAnswer : mbResultOK;
        });
        // The text styles are created before the form, so that its view has a style sheet from the
        // start; the check at the end of SetUp stops the test if it has none.
        client->chatSurface().CreateTextStyles();
        forum = new TfForum(hvLinks::OfMainForm());
        fForum = forum;
        // The board's style sheet as the main form fills it.
        ASSERT_TRUE(forum->rvForumWindow->Style() != nullptr);
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        // The form goes while the client it works with still exists, so this comes before the base
        // class is torn down. If SetUp stopped early, forum is still null and the delete does
        // nothing.
        delete forum;
        IgnoreList.Clear();
        Accounts.BoardCache.clear();
        fChatClient = nullptr;
        SessionTest::TearDown();
    }

    RichView& View() { return *forum->rvForumWindow; }
    QString Lang(int index, const QString& section = QStringLiteral("Board")) const
    {
        return client->languageTexts().GetLangString(section, index);
    }
    QString RecordPath() const { return client->foundationPart().DataFolder + QStringLiteral("Config/Accounts/me/board.hvd"); }
    static QByteArray FileBytes(const QString& path)
    {
        QFile f(path);
        // A missing file and an empty one both give empty bytes, so a test that must tell them
        // apart has to check for the file itself.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The top-level items as the view shows them (one line texts).
    std::vector<boardtest::Item> TopItems() const
    {
        // Tables are left out, so the indexes here do not match the view's item numbers once a
        // table stands before a text; use ShownTable for those.
        std::vector<boardtest::Item> out;
        for (int i = 0; i < forum->rvForumWindow->ItemCount(); ++i)
            if (forum->rvForumWindow->GetItemType(i) == RVItemType::Text)
                out.push_back({forum->rvForumWindow->GetItemText(i), forum->rvForumWindow->GetItemStyle(i),
                               forum->rvForumWindow->IsParaStart(i) ? forum->rvForumWindow->GetItemParaStyle(i) : -1,
                               UnpackBytesFromStringW(forum->rvForumWindow->GetItemTag(i))});
        return out;
    }
    void IgnoreOnBoard(const QString& login)
    {
        hvIgnoreList::sIgnoreList rule;
        rule.IdentifyType = 0;
        rule.IdentifyValue = login;
        rule.IgnoreValue = 0x0200;  // rule 19, the bulletin board
        IgnoreList.SetItem(rule);
    }

    // The folder is made anew for each test, since each gets its own fixture object, and is
    // removed with its content when that object is destroyed.
    QTemporaryDir data;
    TfForum* forum = nullptr;
    QStringList boxes;
    int boxAnswer = mbResultYes;
};
