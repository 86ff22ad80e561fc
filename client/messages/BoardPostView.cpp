/*
 * Draws a board post into a RichView as nested tables and turns clicks on its poll into a vote
 * payload. Draw builds an optional poll block, then one table with the post, a page row and the
 * comments; clickable items carry a byte tag that BoardLinkTagText packs and BoardLinkTagKind
 * reads back. Pictures share one running byte budget, PictureBytes, and their thumbnails stay in
 * PostPictureList so that ShowFullPicture can put one back. The poll form keeps its buttons in
 * Slots and controls, so Clear has to run before a redraw. Texts, icons and actions come through
 * optional callbacks.
 */
#include "client/messages/BoardPostView.h"

#include "client/chat/ChatViewItems.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "richview/RVDocument.h"
#include "richview/RVGraphic.h"
#include "richview/RichView.h"

#include <QCheckBox>
#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// Text styles and paragraph styles of the board view.
constexpr int kPlain = 0, kSystem = 1, kLink = 2;
// These do double duty: as paragraph styles they also start a new paragraph, while kContinue keeps
// an item on the line of the one before it.
constexpr int kLeft = 0, kCentre = 1, kRight = 2;
constexpr int kContinue = -1;

// The number beside each colour is the same colour as blue * 65536 + green * 256 + red: here 234 *
// 65536 + 215 * 256 + 206 = 15390670.
const QColor kFrameColour(206, 215, 234);    // 15390670
const QColor kTextCellColour(233, 237, 245); // 16117225
const QColor kAuthorCellColour(221, 226, 240);  // 15786717
const QColor kResultsBorderColour(192, 192, 192);  // 12632256

// Limits handed to the plugins with the text: the first for a poll's question, the second for the
// bodies of the post and its comments.
constexpr int kTitleLimit = 255;
constexpr int kBodyLimit = 40000;

double nowAsDateTime()
{
    // Days from 1899-12-30, as the board's times are; only the order of clicks matters here.
    return double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 25569.0;
}

void addText(RVDocData& doc, const QString& text, int style, int para, const QString& tag = {})
{
    doc.AddItem(RVMakeText(text, style, tag), para);
}

// Takes the text by value, so what the plugins change reaches the screen but not the sBoardPost it
// came from.
QString premoderated(QString text, uint32_t limit)
{
    Plugins.Premoderate(20, text, limit);
    return text;
}

}  // namespace

// A tag is one kind byte followed by that kind's own data. Kinds used here: 10 user, 20 to 22 the
// states of a picture, 30 and 31 edit and delete the post, 32 and 33 the same for a comment, 40
// page, 50 to 53 file actions, 100 and 101 the links between poll form and results. A changed
// number has to change wherever tags are read.
QString BoardLinkTagText(int kind, const QByteArray& rest)
{
    return PackBytesInStringW(QByteArray(1, char(kind)) + rest);
}

// Gives 0 for a tag without bytes, so 0 must stay unused as a kind. When rest is asked for, it is
// written in that case too, as an empty array.
int BoardLinkTagKind(const QString& tag, QByteArray* rest)
{
    const QByteArray bytes = UnpackBytesFromStringW(tag);
    if (rest)
        *rest = bytes.mid(1);
    // The cast to quint8 keeps kinds above 127 positive where char is signed.
    return bytes.isEmpty() ? 0 : quint8(bytes[0]);
}

// The address goes first and the name after it; whoever reads a kind 10 tag must take them in this
// order.
QByteArray BoardUserTagBytes(const QByteArray& address, const QString& name)
{
    return PackStringA8(address) + StringWToBin(name);
}

hvBoardPostView::hvBoardPostView() = default;

hvBoardPostView::~hvBoardPostView() = default;

// Without a Lang callback each text is empty, and drawing still works.
QString hvBoardPostView::lang(const char* section, int index) const
{
    return Lang ? Lang(QLatin1String(section), index) : QString();
}

// Forgets the pictures and the poll form of the last draw and deletes its buttons. Draw resets the
// picture state itself but only adds to controls, so without this call old buttons would pile up.
void hvBoardPostView::Clear()
{
    PostPictureList.clear();
    PictureBytes = 0;
    for (sAnswerSlot& slot : Slots)
        slot.InUse = false;
    // A redraw must not leave the last form's buttons standing in the view.
    for (const QPointer<QWidget>& w : controls)
        delete w.data();
    // The pointers are QPointers: a button already destroyed with its parent reads as null here,
    // and deleting null does nothing.
    controls.clear();
}

// Returns a null image when the bytes don't decode. Enlarging starts at a scale of 1.5: a 100 x 80
// picture stays as it is at 1.25 and becomes 150 x 120 at 1.5.
QImage hvBoardPostView::ScaledPicture(const QByteArray& jpeg) const
{
    QImage image;
    if (!LoadJpegFromBytes(jpeg, image))
        return {};
    if (Scale >= 1.5) {
        const int w = int(image.width() * Scale + 0.5), h = int(image.height() * Scale + 0.5);
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// Decodes a picture only if the view's total stays within MaxPictureBytesPerView. A null image can
// mean broken data or no room left; overBudget is true only for the second, and ShowFullPicture
// depends on that difference.
QImage hvBoardPostView::PictureWithinBudget(const QByteArray& jpeg, bool* overBudget)
{
    if (overBudget)
        *overBudget = false;
    // The size is known from the header: a picture that would not fit is never decoded.
    QSize size = PictureHeaderSize(jpeg, "jpeg");
    if (!size.isValid())
        return {};
    // The same rounding as in ScaledPicture, so the estimate matches the image that is made later.
    if (Scale >= 1.5)
        size = QSize(int(size.width() * Scale + 0.5), int(size.height() * Scale + 0.5));
    // Four bytes a pixel: a 200 x 150 picture at scale 2 counts as 400 * 300 * 4 = 480000. The
    // cast comes first because the product can pass the range of int, as 40000 * 40000 * 4 does.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (PictureBytes + bytes > ChatViewItems::MaxPictureBytesPerView) {
        if (overBudget)
            *overBudget = true;
        return {};
    }
    QImage image = ScaledPicture(jpeg);
    // Charged after decoding and from the real size, so a picture whose header reads well but
    // whose data fails costs nothing.
    if (!image.isNull())
        PictureBytes += qint64(image.width()) * image.height() * 4;
    return image;
}

// The cost of a graphic by the budget's four bytes a pixel, times its frames, with at least one
// frame counted. Placeholders count as 0, as they were never charged.
qint64 hvBoardPostView::GraphicBytes(const std::shared_ptr<RVGraphic>& graphic)
{
    if (!graphic || graphic->IsPlaceholder())
        return 0;
    return qint64(graphic->Size().width()) * graphic->Size().height() * 4 * std::max(1, graphic->FrameCount());
}

// Checks each index of the place before using it, so a place that no longer fits the document
// gives null instead of reading out of range.
std::shared_ptr<RVGraphic> hvBoardPostView::CellGraphic(const RichView& view, const sPlace& place)
{
    const RVTable* table = view.ValidItem(place.TableItem) ? view.GetTable(place.TableItem) : nullptr;
    if (!table || place.Row < 0 || place.Row >= table->RowCount() || place.Col < 0 || place.Col >= table->ColCount())
        return {};
    const RVDocData& doc = table->Cell(place.Row, place.Col).doc;
    if (place.CellItem < 0 || place.CellItem >= doc.ItemCount())
        return {};
    const RVItem& item = doc.items[size_t(place.CellItem)];
    return item.data ? item.data->graphic : nullptr;
}

// Lays the text out in a scratch view, by AddBody or as plain split text, and then copies the
// items into the cell, since AddBody writes to a RichView and not to a cell's document.
void hvBoardPostView::addBody(RVDocData& cell, const QString& text)
{
    RichView scratch;
    if (AddBody)
        AddBody(scratch, text);
    else
        scratch.Doc().AddTextSplit(text, kPlain, kLeft, QString());
    bool first = true;
    for (const RVItem& item : scratch.Doc().items) {
        // The body always starts a paragraph of its own in the cell.
        const int para = first || item.paraStart ? (item.paraStart ? item.paraNo : kLeft) : kContinue;
        // Later items keep the paragraph breaks of the scratch layout: one that starts a paragraph
        // there starts one here with its own style, the rest continue the line.
        cell.AddItem(item, para);
        first = false;
    }
    // An empty body still gets one empty item, so the cell has a line of text to stand on.
    if (first)
        addText(cell, QString(), kPlain, kLeft);
}

// Puts a rule and then all the pictures in one centred paragraph: the first starts it, the others
// continue it.
void hvBoardPostView::addPictures(RVDocData& cell, const QList<sBoardPicture>& pictures)
{
    if (pictures.isEmpty())
        return;
    cell.AddItem(RVMakeBreak(1, RVBreakStyle::Line, kFrameColour), kLeft);
    bool first = true;
    for (const sBoardPicture& p : pictures) {
        // Stored before decoding, so a picture shown as a placeholder is listed too.
        // ShowFullPicture reads the entry in this order, id and then thumbnail.
        PostPictureList.append(PackStringA8(p.Id) + PackStringA24(p.Thumbnail));
        const QImage image = PictureWithinBudget(p.Thumbnail);
        auto graphic = image.isNull() ? RVGraphic::Placeholder() : RVGraphic::FromImage(image);
        cell.AddItem(RVMakePicture(QString(), graphic, true, RVVAlign::AbsMiddle, BoardLinkTagText(20, PackStringA8(p.Id))),
                     first ? kCentre : kContinue);
        first = false;
    }
}

// An empty editor name stands for a text that was not edited, and then neither the rule nor the
// line is drawn.
void hvBoardPostView::addEditLine(RVDocData& cell, const QString& editor, const QByteArray& address, double time)
{
    if (editor.isEmpty())
        return;
    cell.AddItem(RVMakeBreak(1, RVBreakStyle::Line, kFrameColour), kLeft);
    addText(cell, lang("Board", 26), kSystem, kLeft);
    addText(cell, QStringLiteral(" "), kSystem, kContinue);
    addText(cell, editor, kLink, kContinue, BoardLinkTagText(10, BoardUserTagBytes(address, editor)));
    addText(cell, QStringLiteral(" (") + (TimeText ? TimeText(time) : QString()) + QLatin1Char(')'), kSystem, kContinue);
}

// Writes time and author, and below them the edit and delete icons for a moderator or the author.
// The test on OwnLogin keeps an empty login from matching an empty author name.
void hvBoardPostView::addAuthorCell(RVDocData& cell, double time, const QString& author, const QByteArray& address,
                                    int editKind, int deleteKind, qint32 id)
{
    addText(cell, TimeText ? TimeText(time) : QString(), kPlain, kCentre);
    addText(cell, author, kLink, kCentre, BoardLinkTagText(10, BoardUserTagBytes(address, author)));
    if (!(Moderator || (!OwnLogin.isEmpty() && author == OwnLogin)))
        return;
    addText(cell, QString(), kPlain, kCentre);
    const int side = scaled(20);
    // A missing icon becomes a placeholder of the same side length, so the link stays clickable
    // and the row keeps its layout.
    const auto icon = [&](const char* name) {
        QImage image = Png ? Png(QStringLiteral("BulletinBoard"), QLatin1String(name)) : QImage();
        if (image.isNull())
            return RVGraphic::Placeholder(QSize(side, side));
        return RVGraphic::FromImage(image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    QByteArray idBytes;
    AppendInt(idBytes, id);
    // Kind 30, editing the post itself, travels without an id; the other edit and delete tags
    // carry the id in their data.
    cell.AddItem(RVMakePicture(QStringLiteral("Edit"), icon("Edit"), true, RVVAlign::Baseline,
                               BoardLinkTagText(editKind, editKind == 30 ? QByteArray() : idBytes)),
                 kCentre);
    addText(cell, QStringLiteral(" "), kPlain, kContinue);
    cell.AddItem(RVMakePicture(QStringLiteral("Delete"), icon("Delete"), true, RVVAlign::Baseline,
                               BoardLinkTagText(deleteKind, idBytes)),
                 kContinue);
}

// Appends to the view and does not empty it. Results are shown on request or once the user has
// voted, otherwise the form. Format comes last, when all tables and controls are in place.
void hvBoardPostView::Draw(RichView& view, const sBoardPost& post, bool showResults)
{
    PostPictureList.clear();
    PictureBytes = 0;
    LatestCommentTime = 0;
    LatestCommenter.clear();
    PostId = post.PostId;
    viewWidth = view.width();
    const QString body = premoderated(post.Body, kBodyLimit);

    if (post.HasPoll) {
        auto block = std::make_unique<RVTable>(1, 1);
        block->Color = kFrameColour;
        // A negative width is a percentage, so the block fills the view; positive ones, such as
        // the author column's, are pixels.
        block->BestWidth = -100;
        block->BorderWidth = 0;
        block->CellBorderWidth = 0;
        block->CellPadding = scaled(5);
        block->CellSpacing = -1;
        RVDocData& cell = block->Cell(0, 0).doc;
        if (showResults || post.Poll.Voted)
            ShowPollResults(cell, post);
        else
            ShowPollForm(cell, post);
        view.AddTable(std::move(block));
    }

    const sBoardPaging paging = BoardPagingOf(post.CommentTotal, post.FirstComment);
    // Row 1 exists only when the post has comments at all, and the rows after it shift with it.
    // With 23 comments and 10 on this page there are 1 + 1 + 10 = 12 rows, and the comments take
    // rows 2 to 11.
    const int pageRows = post.CommentTotal > 0 ? 1 : 0;
    const int rows = 1 + pageRows + int(post.Comments.size());
    auto table = std::make_unique<RVTable>(rows, 2);
    table->Color = Qt::white;
    table->BestWidth = -100;
    table->BorderWidth = 0;
    table->BorderVSpacing = table->BorderHSpacing = 0;
    table->CellBorderWidth = scaled(1);
    table->CellPadding = scaled(5);
    table->CellSpacing = -1;
    table->CellBorderStyle = RVBreakStyle::Line;
    table->CellBorderColor = kFrameColour;
    for (int r = 0; r < rows; ++r) {
        if (pageRows && r == 1) {
            // The page row is one cell across both columns, so the author and text settings below
            // are skipped for it.
            table->MergeCells(1, 0, 1, 2);
            table->Cell(1, 0).Color = kFrameColour;
            table->Cell(1, 0).VCenter = true;
            continue;
        }
        table->Cell(r, 0).BestWidth = scaled(150);
        table->Cell(r, 0).Color = kAuthorCellColour;
        table->Cell(r, 1).Color = kTextCellColour;
        table->Cell(r, 1).VCenter = true;
    }

    // The post.
    addAuthorCell(table->Cell(0, 0).doc, post.Time, post.Author, post.AuthorAddress, 30, 31, post.PostId);
    // The reference is used again after the comments, when the files are added to this same cell.
    RVDocData& postCell = table->Cell(0, 1).doc;
    addBody(postCell, body);
    addPictures(postCell, post.Pictures);
    addEditLine(postCell, post.Editor, post.EditorAddress, post.EditTime);

    // The page row.
    if (pageRows) {
        RVDocData& cell = table->Cell(1, 0).doc;
        addText(cell, ReplaceFirst(lang("Board", 20), QStringLiteral("%COUNT%"), QString::number(post.CommentTotal)),
                kPlain, kCentre);
        if (paging.Pages > 1) {
            addText(cell, QStringLiteral(":"), kPlain, kContinue);
            for (int t = 0; t < paging.Pages; ++t) {
                addText(cell, QStringLiteral(" "), kPlain, kContinue);
                QByteArray page;
                // The tag holds the page counted from 0 while the link shows it from 1: the link
                // "3" carries 2.
                AppendWord(page, t & 0xFFFF);
                if (t == paging.Current)
                    addText(cell, QString::number(t + 1), kPlain, kContinue);
                else
                    addText(cell, QString::number(t + 1), kLink, kContinue, BoardLinkTagText(40, page));
            }
        }
    }

    // The comments.
    for (int i = 0; i < post.Comments.size(); ++i) {
        const sBoardComment& c = post.Comments[i];
        const int r = 1 + pageRows + i;
        // Looks at the comments of this page only, and before the ignore test, so an ignored
        // author's comment counts too. On equal times the earlier row keeps its place.
        if (c.Time > LatestCommentTime) {
            LatestCommentTime = c.Time;
            LatestCommenter = c.Author;
        }
        addAuthorCell(table->Cell(r, 0).doc, c.Time, c.Author, c.AuthorAddress, 32, 33, c.Id);
        RVDocData& cell = table->Cell(r, 1).doc;
        // The author cell stays, but the notice replaces the body, pictures and edit line. The
        // skipped pictures take no budget and don't enter PostPictureList.
        if (Ignored && Ignored(c.Author, BinToIPv4(c.AuthorAddress))) {
            addText(cell, lang("Ignore", 6), kSystem, kCentre);
            continue;
        }
        addBody(cell, premoderated(c.Body, kBodyLimit));
        addPictures(cell, c.Pictures);
        addEditLine(cell, c.Editor, c.EditorAddress, c.EditTime);
    }

    // The files of the post.
    if (post.HasAttachments && !post.Attachments.isEmpty()) {
        postCell.AddItem(RVMakeBreak(1, RVBreakStyle::Line, kFrameColour), kLeft);
        // The order is fixed by the tags: the position is added to 50, so FileDownload is 50 and
        // FileShowInFolder 53. Moving a name would give its icon another action.
        static const char* const icons[] = {"FileDownload", "FilePlay", "FileSave", "FileShowInFolder"};
        for (const sBoardAttachment& a : post.Attachments) {
            // The four icons of a file share one key of id, name and size, so a click can be
            // handled from the tag alone.
            QByteArray key = PackStringA8(a.Id) + PackStringW16(a.Name);
            AppendInt(key, a.Size);
            for (int k = 0; k < 4; ++k) {
                QImage image = Icon ? Icon(QStringLiteral("Channels"), QLatin1String(icons[k])) : QImage();
                auto graphic = image.isNull() ? RVGraphic::Placeholder() : RVGraphic::FromImage(image);
                postCell.AddItem(RVMakePicture(QLatin1String(icons[k]), graphic, true, RVVAlign::AbsMiddle,
                                               BoardLinkTagText(50 + k, key)),
                                 k == 0 ? kLeft : kContinue);
            }
            addText(postCell, a.Name + QStringLiteral(" (") + FormatFileSize(a.Size) + QLatin1Char(')'), kPlain,
                    kContinue);
        }
    }

    view.AddTable(std::move(table));
    view.AddText(QString(), kPlain, kCentre);
    if (post.CommentsClosed()) {
        view.AddText(lang("Board", 25), kPlain, kCentre);
    } else {
        auto* button = new QPushButton(lang("Board", 22), ControlParent);
        button->setObjectName(QStringLiteral("btAddComment"));
        controls.push_back(button);
        // Four pixels lower than the given size, but at least 1, so a very small setting doesn't
        // give a height of 0 or less.
        button->setFixedSize(AddCommentButtonSize.width(), qMax(1, AddCommentButtonSize.height() - 4));
        QObject::connect(button, &QPushButton::clicked, [this] {
            if (OnAddComment)
                OnAddComment();
        });
        view.AddControl(QStringLiteral("btAddComment"), button, kCentre);
    }
    view.Format();
}

// ---- the poll ----

void hvBoardPostView::ShowPollForm(RVDocData& cell, const sBoardPost& post)
{
    const sBoardPoll& poll = post.Poll;
    if (poll.AnswerCount == 0)
        return;
    addText(cell, premoderated(poll.Question, kTitleLimit), kPlain, kCentre);
    if (!(post.Flags & BoardPollResultsHidden))
        addText(cell, lang("Board", 14), kLink, kCentre, BoardLinkTagText(100));
    if (poll.MostChoices > 1)
        addText(cell, ReplaceFirst(lang("Board", 16), QStringLiteral("%NUM%"), QString::number(poll.MostChoices)),
                kSystem, kCentre);
    auto answers = std::make_unique<RVTable>(1, 1);
    answers->Color = kFrameColour;
    answers->BestWidth = -100;
    answers->CellPadding = scaled(5);
    answers->CellSpacing = -1;
    answers->CellBorderStyle = RVBreakStyle::Line;
    answers->CellBorderColor = kFrameColour;
    RVDocData& inner = answers->Cell(0, 0).doc;
    // Set before any button is connected, because PollAnswerClick chooses its rule by it.
    MostChoices = poll.MostChoices;
    for (int i = 0; i < poll.Answers.size() && i < BoardPollSlots; ++i) {
        sAnswerSlot& slot = Slots[size_t(i)];
        QAbstractButton* control = nullptr;
        // Qt lets radio buttons with the same parent exclude one another, so a single choice needs
        // no code here. Check boxes don't, and PollAnswerClick limits those.
        if (poll.MostChoices < 2) {
            auto* radio = new QRadioButton(poll.Answers[i].Text, ControlParent);
            slot.Radio = radio;
            control = radio;
        } else {
            auto* check = new QCheckBox(poll.Answers[i].Text, ControlParent);
            slot.Check = check;
            control = check;
        }
        control->setObjectName(QStringLiteral("pollAnswer%1").arg(i));
        controls.push_back(control);
        control->setAutoFillBackground(true);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Window, kFrameColour);
        control->setPalette(palette);
        QObject::connect(control, &QAbstractButton::toggled, [this, control] { PollAnswerClick(control); });
        slot.InUse = true;
        slot.ClickTime = 0;
        // As wide as the view less a margin, not as the cell: the window's resize keeps it so.
        control->resize(answerWidth(viewWidth), control->sizeHint().height());
        inner.AddItem(RVMakeControl(control->objectName(), control, 0), kLeft);
    }
    cell.AddItem(RVMakeTable(std::move(answers)), kLeft);
    auto* vote = new QPushButton(lang("Board", 12), ControlParent);
    vote->setObjectName(QStringLiteral("btVote"));
    controls.push_back(vote);
    vote->setFixedSize(scaled(125), scaled(25));
    QObject::connect(vote, &QPushButton::clicked, [this] { SendVote(); });
    VoteButton = vote;
    cell.AddItem(RVMakeControl(QStringLiteral("btVote"), vote, 0), kCentre);
    // Nothing is ticked yet: a null control stamps no slot, and the call leaves the vote button
    // disabled.
    PollAnswerClick(nullptr);
}

// Remembers the width for later forms and returns true only if a button really changed, so the
// caller can tell whether a new layout is needed.
bool hvBoardPostView::SetAnswerWidths(int width)
{
    viewWidth = width;
    bool changed = false;
    for (const sAnswerSlot& slot : Slots) {
        if (!slot.InUse)
            continue;
        // A slot uses one of the two pointers, depending on the kind of poll; the null one is
        // passed over.
        for (QAbstractButton* control : {static_cast<QAbstractButton*>(slot.Radio.data()), static_cast<QAbstractButton*>(slot.Check.data())}) {
            if (!control || control->width() == answerWidth(width))
                continue;
            control->resize(answerWidth(width), control->height());
            changed = true;
        }
    }
    return changed;
}

// Keeps the number of ticks within MostChoices and enables the vote button when there is something
// to send. With 2 choices allowed and A, then B ticked, a tick on C makes 3, and A, having the
// oldest ClickTime, is cleared.
void hvBoardPostView::PollAnswerClick(QAbstractButton* control)
{
    if (MostChoices == 1) {
        bool any = false;
        for (const sAnswerSlot& s : Slots)
            any = any || (s.InUse && s.Radio && s.Radio->isChecked());
        if (VoteButton)
            VoteButton->setEnabled(any);
        return;
    }
    for (sAnswerSlot& s : Slots) {
        // Only the box that was just ticked gets a new time; clearing a box leaves the order of
        // the others alone.
        if (s.InUse && s.Check && s.Check == control && s.Check->isChecked())
        {
            // Two clicks within one clock tick still keep their order.
            s.ClickTime = std::max(nowAsDateTime(), lastClickTime + 1e-9);
            // The step of 1e-9 days is about 0.09 ms, less than one clock tick of 1 ms, yet large
            // enough to change a double of this size.
            lastClickTime = s.ClickTime;
        }
    }
    int ticked = 0;
    for (const sAnswerSlot& s : Slots)
        ticked += s.InUse && s.Check && s.Check->isChecked() ? 1 : 0;
    if (ticked > MostChoices && MostChoices >= 1) {
        // The answer ticked longest ago gives way to the new one.
        sAnswerSlot* oldest = nullptr;
        for (sAnswerSlot& s : Slots) {
            // The box just clicked is left out of the search, so the newest choice is never the
            // one to go.
            if (s.InUse && s.Check && s.Check->isChecked() && s.Check != control &&
                (!oldest || s.ClickTime < oldest->ClickTime))
                oldest = &s;
        }
        if (oldest) {
            oldest->Check->setChecked(false);  // runs this handler again for that box
            // The nested call has already counted again and set the vote button.
            return;
        }
    }
    if (VoteButton)
        VoteButton->setEnabled(ticked >= 1);
}

// Returns an empty array when there is no valid vote: nothing ticked, more ticks than allowed, or
// a MostChoices of 0. Ticks in the first and fourth slots give positions 0 and 3.
QByteArray hvBoardPostView::VotePayload() const
{
    QList<int> ticked;
    for (int i = 0; i < BoardPollSlots; ++i) {
        const sAnswerSlot& s = Slots[size_t(i)];
        if (!s.InUse)
            continue;
        const bool on = MostChoices > 1 ? (s.Check && s.Check->isChecked())
                                        : MostChoices == 1 && s.Radio && s.Radio->isChecked();
        if (on)
            ticked.append(i);
    }
    if (ticked.isEmpty() || ticked.size() > MostChoices)
        return {};
    return BuildBoardVote(FirstComment, CommentCount, PostId, ticked);
}

void hvBoardPostView::SendVote()
{
    const QByteArray payload = VotePayload();
    if (!payload.isEmpty() && OnVote)
        OnVote(payload);
}

// Goes over the answers once for the sum and the maximum, since each bar and share needs both
// before the first row is drawn. With 30 and 10 votes the total is 40 and the shares are 75% and
// 25%.
void hvBoardPostView::ShowPollResults(RVDocData& cell, const sBoardPost& post)
{
    const sBoardPoll& poll = post.Poll;
    if (poll.AnswerCount == 0)
        return;
    // 64 bits, because a sum of 32-bit counts can exceed 32 bits.
    quint64 total = 0;
    quint32 greatest = 0;
    for (const sBoardPollAnswer& a : poll.Answers) {
        total += a.Votes;
        greatest = std::max(greatest, a.Votes);
    }
    addText(cell, premoderated(poll.Question, kTitleLimit), kPlain, kCentre);
    // A user who hasn't voted gets a link of kind 101, the counterpart of the form's kind 100.
    if (!poll.Voted)
        addText(cell, lang("Board", 15), kLink, kCentre, BoardLinkTagText(101));
    addText(cell, QString(), kPlain, kCentre);
    auto table = std::make_unique<RVTable>(int(poll.Answers.size()), 2);
    table->Color = kFrameColour;
    table->BestWidth = -100;
    table->CellPadding = 5;
    table->CellSpacing = -1;
    table->CellBorderStyle = RVBreakStyle::Line;
    table->CellBorderColor = kResultsBorderColour;
    for (int r = 0; r < poll.Answers.size(); ++r) {
        const sBoardPollAnswer& a = poll.Answers[r];
        table->Cell(r, 0).VCenter = table->Cell(r, 1).VCenter = true;
        addText(table->Cell(r, 0).doc, a.Text, kPlain, kRight);
        auto bar = std::make_unique<RVTable>(1, 2);
        bar->Color = kFrameColour;
        bar->BestWidth = -100;
        bar->CellPadding = 0;
        bar->CellBorderWidth = 0;
        bar->Cell(0, 0).Color = Qt::red;
        // Negative again for a percentage. The length runs from 1 to 70, so an answer without
        // votes still shows a sliver and the longest bar leaves room for the numbers beside it.
        bar->Cell(0, 0).BestWidth = -BoardPollBarLength(a.Votes, greatest);
        bar->Cell(0, 0).VCenter = true;
        addText(bar->Cell(0, 0).doc, QString(), kPlain, kLeft);
        addText(bar->Cell(0, 1).doc,
                QString::number(a.Votes) + QStringLiteral(" (") + BoardPollShareText(a.Votes, total) + QStringLiteral("%)"),
                kPlain, kLeft);
        RVDocData& right = table->Cell(r, 1).doc;
        right.AddItem(RVMakeTable(std::move(bar)), kLeft);
        if (post.Flags & BoardPollShowsVoters) {
            bool first = true;
            for (const sBoardVoter& v : a.Voters) {
                if (!first)
                    addText(right, QStringLiteral(", "), kPlain, kContinue);
                addText(right, v.Name, kLink, first ? kLeft : kContinue,
                        BoardLinkTagText(10, BoardUserTagBytes(v.Address, v.Name)));
                first = false;
            }
            // The dots mark a list that ended early; they stand alone in a new paragraph when no
            // voter came before them.
            if (a.VotersCut)
                addText(right, first ? QStringLiteral("...") : QStringLiteral(", ..."), kPlain, first ? kLeft : kContinue);
        }
    }
    cell.AddItem(RVMakeTable(std::move(table)), kLeft);
    addText(cell, QString(), kPlain, kLeft);
    addText(cell, ReplaceFirst(lang("Board", 13), QStringLiteral("%NUM%"), QString::number(total)), kPlain, kCentre);
}

// ---- full pictures ----

bool hvBoardPostView::FindPicturePlaceholder(const RichView& view, const QByteArray& id, sPlace& place) const
{
    for (int item = 0; item < view.ItemCount(); ++item) {
        const RVTable* table = view.GetTable(item);
        if (!table)
            continue;
        for (int col = 0; col < table->ColCount(); ++col) {
            for (int row = 0; row < table->RowCount(); ++row) {
                const RVTableCell& cell = table->Cell(row, col);
                // A cell hidden by a merge, like the second one of the page row, is passed over.
                if (cell.Covered)
                    continue;
                for (int i = 0; i < cell.doc.ItemCount(); ++i) {
                    const RVItem& it = cell.doc.items[size_t(i)];
                    if (it.type != RVItemType::HotPicture && it.type != RVItemType::Picture)
                        continue;
                    QByteArray rest;
                    if (BoardLinkTagKind(it.tag, &rest) != 21)
                        continue;
                    hvDataGet d;
                    d.SetData(rest);
                    if (d.ReadStringA8() == id) {
                        // The first match wins. If the same id waits in two places, one answer
                        // fills the first, which then has kind 22, and the next answer finds the
                        // second.
                        place = {item, row, col, i};
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Returns true only when the full picture is now in the view. False can still mean a changed view,
// as the thumbnail may have been put back.
bool hvBoardPostView::ShowFullPicture(RichView& view, const sBoardFullPicture& picture)
{
    sPlace place;
    if (!FindPicturePlaceholder(view, picture.Id, place))
        return false;
    bool overBudget = false;
    const QImage image = PictureWithinBudget(picture.Jpeg, &overBudget);
    if (image.isNull() && !overBudget)
        return false;   // a broken picture: the placeholder waits on
    if (image.isNull()) {
        // More than the view keeps: the thumbnail comes back (a placeholder when it does not
        // fit either), so a later click can ask again.
        QImage thumbnail;
        // The id must be read first even though it is only compared, because that moves the reader
        // on to the thumbnail.
        for (const QByteArray& entry : PostPictureList) {
            hvDataGet e;
            e.SetData(entry);
            if (e.ReadStringA8() == picture.Id) {
                thumbnail = PictureWithinBudget(e.ReadStringA24());
                break;
            }
        }
        // Kind 20 makes the item a plain thumbnail again; left at 21 it would still count as
        // waiting for an answer.
        view.SetCellPicture(place.TableItem, place.Row, place.Col, place.CellItem,
                            thumbnail.isNull() ? RVGraphic::Placeholder() : RVGraphic::FromImage(thumbnail),
                            BoardLinkTagText(20, PackStringA8(picture.Id)));
        view.Format();
        return false;
    }
    view.SetCellPicture(place.TableItem, place.Row, place.Col, place.CellItem, RVGraphic::FromImage(image),
                        BoardLinkTagText(22, PackStringA8(picture.Id)));
    // The full picture usually differs in size from what stood there, so the rows have to be laid
    // out again.
    view.Format();
    return true;
}
