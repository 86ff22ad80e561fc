#include "client/messages/TfForum.h"

#include "client/chat/files/hvIgnoreList.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainMenus.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardListOrder.h"
#include "client/messages/BoardTextWidths.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <QFontMetrics>
#include <QHash>

#include <utility>
#include <vector>

// The section list (code 80 sub 0) and the post list of one section (code 80 sub 1): each
// replaces the view with one table whose names and titles open what they name.

namespace {

// Table colours as the board draws them.
const QColor kHeaderColour(206, 215, 234);      // 15390670
const QColor kLightRowColour(233, 237, 245);    // 16117225
const QColor kDarkRowColour(221, 226, 240);     // 15786717
const QColor kRuleColour(192, 192, 192);        // 12632256

constexpr int kStylePlain = 0;
constexpr int kStyleLink = 2;
constexpr int kStyleSectionTitle = 7;
constexpr int kStyleNew = 8;
constexpr int kParaLeft = 0;
constexpr int kParaCentre = 1;

QString sectionTag(qint32 id, const QString& name)
{
    QByteArray tag = ByteToBin(TfForum::tagSection);
    AppendInt(tag, id);
    AppendStringW8(tag, name);
    return PackBytesInStringW(tag);
}

// A tag's bytes go into one buffer of their final size: grown a field at a time, the two tags of
// each post of the longest list took 9 % of its time, now under 2 % (with PackBytesInStringW
// writing the units directly; profiled, one core).
QString postTag(qint32 id, const QString& title)
{
    QByteArray tag;
    tag.reserve(1 + 4 + 1 + 2 * qMin<qsizetype>(title.size(), 0xFF));
    tag.append(char(TfForum::tagPost));
    AppendInt(tag, id);
    AppendStringW8(tag, title);
    return PackBytesInStringW(tag);
}

QString userTag(const QByteArray& address, const QString& name)
{
    QByteArray tag;
    tag.reserve(1 + 1 + address.size() + 2 * name.size());
    tag.append(char(TfForum::tagUser));
    AppendStringA8(tag, address);
    tag += StringWToBin(name);
    return PackBytesInStringW(tag);
}

void addText(RVDocData& doc, const QString& text, int style, int para, const QString& tag = {})
{
    doc.AddItem(RVMakeText(text, style, tag), para);
}

// The same, its text and tag packed with the rest of the list's: a post list of 65,535 posts
// holds about half a million short texts.
void addPackedText(RVTextPacker& packer, RVDocData& doc, QString text, int style, int para, QString tag = {})
{
    packer.Pack(text);
    packer.Pack(tag);
    doc.AddItem(RVMakeText(text, style, tag), para);
}

// A text the packer took when its post was read, and a tag packed now.
void addReadText(RVTextPacker& packer, RVDocData& doc, const QString& text, int style, int para, QString tag = {})
{
    packer.Pack(tag);
    doc.AddItem(RVMakeText(text, style, tag), para);
}

// A time with its author under it, or "-" when there is none.
void fillTimeCell(RVTableCell& cell, double time, bool isNew, const QString& who, const QByteArray& address)
{
    if (time == 0) {
        addText(cell.doc, QStringLiteral("-"), kStylePlain, kParaCentre);
        return;
    }
    addText(cell.doc, TfForum::BoardTimeText(time), isNew ? kStyleNew : kStylePlain, kParaCentre);
    addText(cell.doc, who, kStyleLink, kParaCentre, userTag(address, who));
}

}  // namespace

void TfForum::ShowSections(hvDataGet& data)
{
    ViewKind = 0;
    SetNavigation(QString(), QString());
    pNavigation->hide();
    pButtons->hide();
    ClearView();
    const int n = data.ReadByte();
    if (n == 0) {
        rvForumWindow->SetDocVAlign(RVDocVAlign::Center);
        rvForumWindow->AddText(lang(3), kStylePlain, kParaCentre);
        rvForumWindow->Format();
        return;
    }
    rvForumWindow->SetDocVAlign(RVDocVAlign::Top);
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    const int hundred = int(100 * scale);
    auto table = std::make_unique<RVTable>(n + 1, 3);
    table->Color = Qt::white;
    table->BestWidth = -100;
    table->BorderWidth = 0;
    table->BorderVSpacing = 0;
    table->BorderHSpacing = 0;
    table->CellBorderWidth = 1;
    table->CellPadding = int(5 * scale);
    table->CellSpacing = -1;
    table->CellBorderStyle = RVBreakStyle::Line;
    table->CellBorderColor = kHeaderColour;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c < 3; ++c)
            table->Cell(r, c).VCenter = true;

    const int headers[3] = {4, 6, 7};
    for (int c = 0; c < 3; ++c) {
        RVTableCell& cell = table->Cell(0, c);
        cell.Color = kHeaderColour;
        if (c > 0)
            cell.BestWidth = hundred;
        addText(cell.doc, lang(headers[c]), kStylePlain, kParaCentre);
    }

    const QFontMetrics metrics(rvForumWindow->Style() ? rvForumWindow->Style()->TextStyle(0).Font() : font());
    int w = hundred;
    double greatestPost = 0;
    double greatestComment = 0;
    for (int row = 1; row <= n; ++row) {
        RVTableCell& nameCell = table->Cell(row, 0);
        RVTableCell& postCell = table->Cell(row, 1);
        RVTableCell& commentCell = table->Cell(row, 2);
        nameCell.Color = kLightRowColour;
        postCell.Color = kDarkRowColour;
        commentCell.Color = kDarkRowColour;

        const qint32 section = data.ReadInt();
        const sVisitTimes seen = GetVisitTimes(false, section);
        data.ReadByte();
        const QString name = data.ReadStringW8();
        const QString description = data.ReadStringW16();
        addText(nameCell.doc, name, kStyleSectionTitle, kParaLeft, sectionTag(section, name));
        if (!description.isEmpty())
            nameCell.doc.AddTextSplit(description, kStylePlain, kParaLeft, QString(), kParaLeft);

        const double postTime = data.ReadDouble();
        greatestPost = qMax(greatestPost, postTime);
        QString author;
        QByteArray authorAddress;
        if (postTime != 0) {
            author = data.ReadStringW8();
            authorAddress = data.ReadStringA8();
            w = qMax(w, metrics.horizontalAdvance(BoardTimeText(postTime)));
        }
        const bool postNew = !(seen.Post >= postTime || WasSeenInSession(section, author, 0, postTime));
        fillTimeCell(postCell, postTime, postNew, author, authorAddress);

        const double commentTime = data.ReadDouble();
        greatestComment = qMax(greatestComment, commentTime);
        QString commenter;
        QByteArray commenterAddress;
        if (commentTime != 0) {
            commenter = data.ReadStringW8();
            commenterAddress = data.ReadStringA8();
            w = qMax(w, metrics.horizontalAdvance(BoardTimeText(commentTime)));
        }
        const bool commentNew =
            !(seen.Comment >= commentTime || WasSeenInSession(section, commenter, 1, commentTime));
        fillTimeCell(commentCell, commentTime, commentNew, commenter, commenterAddress);
    }
    for (int row = 1; row <= n; ++row) {
        table->Cell(row, 1).BestWidth = w;
        table->Cell(row, 2).BestWidth = w;
    }
    rvForumWindow->AddTable(std::move(table));
    rvForumWindow->Format();

    SetVisitTimes(true, 0, greatestPost, greatestComment);
    if (links_)
        MainMenusOf(*links_).UpdateBulletinBoardButton(greatestPost);
}

void TfForum::ShowSectionPosts(hvDataGet& data)
{
    ViewKind = 1;
    ClearView();
    rvForumWindow->SetDocVAlign(RVDocVAlign::Top);
    const qint32 previousSection = CurrentSectionId;
    CurrentSectionId = data.ReadInt();
    const QString sectionName = data.ReadStringW8();
    SetNavigation(sectionName, QString());
    pButtons->setVisible(data.ReadByte() == 0);
    const int m = data.ReadWord();

    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    BoardTextWidths widths(rvForumWindow->Style() ? rvForumWindow->Style()->TextStyle(0).Font() : font());
    int w0 = int(100 * scale);
    int w3 = int(100 * scale);
    // A post takes at least 18 bytes (every counted field empty, no comment): the announced count
    // is honoured only as far as the bytes left can carry posts, so a short reply that claims
    // 65,535 of them makes no more rows than it holds.
    constexpr int kPostBytes = 4 + 1 + 8 + 1 + 1 + 1 + 2;
    // The texts a post keeps are packed as it is read: each string read is copied into the
    // packer's block and its own allocation freed at once, for the next one to reuse, instead of
    // leaving, when the records go, holes the rows' allocations do not fill (the longest list,
    // bench_messages BM_BoardListOf65535Posts, took 94 MB with the texts packed into the rows only).
    RVTextPacker packer;
    std::vector<sPostForSortingSectionData> posts;
    posts.reserve(size_t(qMin(m, data.Remaining() / kPostBytes + 1)));
    for (int i = 0; i < m && data.Remaining() >= kPostBytes; ++i) {
        sPostForSortingSectionData p;
        p.PostId = data.ReadInt();
        p.Flags = quint8(data.ReadByte());
        p.PostTime = data.ReadDouble();
        p.Title = data.ReadStringW8();
        p.Author = data.ReadStringW8();
        p.AuthorAddress = data.ReadStringA8();
        p.CommentCount = data.ReadWord();
        Plugins.Premoderate(20, p.Title, 255);
        p.PostTimeText = BoardTimeText(p.PostTime);
        w0 = qMax(w0, widths.Width(p.PostTimeText));
        if (p.CommentCount > 0) {
            p.CommentTime = data.ReadDouble();
            p.Commenter = data.ReadStringW8();
            p.CommenterAddress = data.ReadStringA8();
            p.CommentTimeText = BoardTimeText(p.CommentTime);
            w3 = qMax(w3, widths.Width(p.CommentTimeText));
        }
        // Posts of authors the user ignores on the board are left out (the widths stay as
        // measured). The address is written out only when there are rules to match it against:
        // written for every post, it took 9 % of the longest list's time.
        if (IgnoreList.Count() > 0 && IgnoreList.HasRule(p.Author, BinToIPv4(p.AuthorAddress), IgnoreRule::Board))
            continue;
        for (QString* text : {&p.Title, &p.Author, &p.PostTimeText, &p.Commenter, &p.CommentTimeText})
            packer.Pack(*text);
        posts.push_back(std::move(p));
    }
    w0 += int(6 * scale);
    w3 += int(6 * scale);

    if (posts.empty()) {
        rvForumWindow->AddText(lang(23), kStylePlain, kParaCentre);
        rvForumWindow->SetDocVAlign(RVDocVAlign::Center);
        rvForumWindow->Format();
        return;
    }

    const int rows = int(posts.size()) + 1;
    auto table = std::make_unique<RVTable>(rows, 4);
    table->Color = Qt::white;
    table->BestWidth = -100;
    table->BorderWidth = 0;
    table->BorderVSpacing = 0;
    table->BorderHSpacing = 0;
    table->CellBorderWidth = 0;
    // Rules of the header colour stand in the 1-pixel gaps between columns; rows touch.
    table->VRules = true;
    table->VRuleColor = kHeaderColour;
    table->CellPadding = int(5 * scale);
    table->CellSpacing = 0;
    table->CellHSpacing = 1;
    table->CellBorderStyle = RVBreakStyle::Line;
    table->CellBorderColor = kRuleColour;
    table->MergeCells(0, 0, 1, 2);
    for (int r = 0; r < rows; ++r) {
        const QColor colour = r == 0 ? kHeaderColour : (r % 2 == 1 ? kDarkRowColour : kLightRowColour);
        for (int c = 0; c < 4; ++c) {
            RVTableCell& cell = table->Cell(r, c);
            cell.Color = colour;
            cell.VCenter = true;
        }
        if (r > 0)
            table->Cell(r, 0).BestWidth = w0;
        table->Cell(r, 2).BestWidth = int(100 * scale);
        table->Cell(r, 3).BestWidth = w3;
    }
    addText(table->Cell(0, 0).doc, lang(5), kStylePlain, kParaCentre);
    addText(table->Cell(0, 2).doc, lang(8), kStylePlain, kParaCentre);
    addText(table->Cell(0, 3).doc, lang(7), kStylePlain, kParaCentre);

    const sVisitTimes seen = GetVisitTimes(false, CurrentSectionId);
    double greatestPost = 0;
    double greatestComment = 0;
    const std::vector<int> order = BoardPostOrder(posts);
    // Each post's first entry in the viewed list (FindViewedPost's answer), looked up once for the
    // whole list instead of a pass over the viewed list per post.
    QHash<qint32, int> firstViewed;
    firstViewed.reserve(ViewedPostList.size());
    for (int i = ViewedPostList.size() - 1; i >= 0; --i)
        firstViewed.insert(BinToInt(ViewedPostList[i].left(4)), i);
    // The records' texts move into their rows, and the records go before the view is laid out:
    // the longest list (bench_messages, BM_BoardListOf65535Posts) took 109 MB with them kept to
    // the end.
    for (size_t k = 0; k < order.size(); ++k) {
        sPostForSortingSectionData& p = posts[size_t(order[k])];
        const int row = int(k) + 1;
        greatestPost = qMax(greatestPost, p.PostTime);
        const int viewed = firstViewed.value(p.PostId, -1);
        const bool postNew = !(seen.Post >= p.PostTime) && viewed < 0;
        RVTableCell& timeCell = table->Cell(row, 0);
        addReadText(packer, timeCell.doc, std::exchange(p.PostTimeText, {}), postNew ? kStyleNew : kStylePlain, kParaCentre);
        QString authorTag = userTag(std::exchange(p.AuthorAddress, {}), p.Author);
        addReadText(packer, timeCell.doc, std::exchange(p.Author, {}), kStyleLink, kParaCentre, std::move(authorTag));

        RVTableCell& titleCell = table->Cell(row, 1);
        const bool important = p.Flags & 0x01;
        const bool poll = p.Flags & 0x04;
        const int label = important && poll ? 29 : (poll ? 28 : (important ? 27 : 0));
        if (label)
            addPackedText(packer, titleCell.doc, lang(label) + QLatin1Char(' '), kStylePlain, kParaLeft);
        QString titleTag = postTag(p.PostId, p.Title);
        addReadText(packer, titleCell.doc, std::exchange(p.Title, {}), kStyleLink, label ? -1 : kParaLeft, std::move(titleTag));

        addPackedText(packer, table->Cell(row, 2).doc, QString::number(p.CommentCount), kStylePlain, kParaCentre);

        RVTableCell& commentCell = table->Cell(row, 3);
        if (p.CommentCount == 0) {
            addPackedText(packer, commentCell.doc, QStringLiteral("-"), kStylePlain, kParaCentre);
            continue;
        }
        greatestComment = qMax(greatestComment, p.CommentTime);
        bool commentNew = !(seen.Comment >= p.CommentTime);
        if (commentNew && viewed >= 0 && UnpackViewedPost(ViewedPostList[viewed]).CommentTime >= p.CommentTime)
            commentNew = false;
        addReadText(packer, commentCell.doc, std::exchange(p.CommentTimeText, {}), commentNew ? kStyleNew : kStylePlain, kParaCentre);
        QString commenterTag = userTag(std::exchange(p.CommenterAddress, {}), p.Commenter);
        addReadText(packer, commentCell.doc, std::exchange(p.Commenter, {}), kStyleLink, kParaCentre, std::move(commenterTag));
    }
    std::vector<sPostForSortingSectionData>().swap(posts);
    rvForumWindow->AddTable(std::move(table));
    AddSeenSection(CurrentSectionId, greatestPost, greatestComment);
    if (links_)
        MainMenusOf(*links_).UpdateBulletinBoardButton(GetVisitTimes(true, 0).Post);
    rvForumWindow->Format();
    if (CurrentSectionId == previousSection)
        rvForumWindow->SetExactVScrollPos(SavedScrollPosition);
    else
        rvForumWindow->ScrollToTop();
}
