/*
 * Runs the bulletin-board window: it asks the server for a list of sections, a section's posts or
 * a post, and draws the answer into one rich view. Requests show a waiting line and send packet
 * 208, and HandleBoardReply passes each answer on by its first byte. Items in the view carry a
 * binary tag whose first byte is its kind; clicks, hints and menus unpack that tag and switch on
 * it. The current section, post and comment range are stored when a request is made, so that the
 * navigation bar, deletions and link copying can use them again. User requests pass a rate check
 * first, which the request methods themselves do not make.
 */
#include "client/messages/TfForum.h"
#include "client/parts/MainForm.h"
#include "client/foundation/dialogs/SaveUserFile.h"

#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvUserGroups.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/contacts/UserMenu.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"
#include "client/parts/ServerLink.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LanguageBindings.h"
#include "client/messages/TfAddBulletin.h"
#include "client/shell/WindowPositions.h"
#include "client/messages/MessageWindowShared.h"
#include "richview/RVAccessible.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "platform/AccessibleRoles.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMainWindow>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfForum, fForum);

namespace {

// A name or link text carried as raw UTF-16LE after a tag's fixed fields.
QString forumRawText(const QByteArray& bytes)
{
    return BinToStringW(bytes);
}

// Without a main form sizes stay unscaled.
double forumScale(const hvLinks* links)
{
    return links ? FormFactsOf(*links).ScreenScale : 1.0;
}

}  // namespace

TfForum::TfForum(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fForum"));
    setWindowFlag(Qt::Window, true);
    QFont tahoma(QStringLiteral("Tahoma"));
    setFont(tahoma);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pNavigation = new QWidget(this);
    pNavigation->setObjectName(QStringLiteral("pNavigation"));
    auto* nav = new QHBoxLayout(pNavigation);
    nav->setContentsMargins(7, 7, 7, 0);
    llNavigation1 = new QLabel(pNavigation);
    llNavigation1->setObjectName(QStringLiteral("llNavigation1"));
    llNavigation1->setTextFormat(Qt::RichText);
    llNavigation1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label's own link menu must not appear, because a right press opens pmNavigation from
    // eventFilter.
    llNavigation1->setContextMenuPolicy(Qt::NoContextMenu);
    llNavigation1->installEventFilter(this);
    nav->addWidget(llNavigation1);
    nav->addStretch(1);
    outer->addWidget(pNavigation);

    pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->setFixedHeight(32);
    auto* buttons = new QHBoxLayout(pButtons);
    buttons->setContentsMargins(7, 4, 7, 3);
    btAddPost = new QPushButton(pButtons);
    btAddPost->setObjectName(QStringLiteral("btAddPost"));
    btAddPost->setFixedSize(150, 25);
    buttons->addWidget(btAddPost);
    buttons->addStretch(1);
    outer->addWidget(pButtons);

    rvForumWindow = new RichView(this);
    rvForumWindow->setObjectName(QStringLiteral("rvForumWindow"));
    rvForumWindow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rvForumWindow->SetMargins(0, 0, 0, 0);
    rvForumWindow->WheelStep = 45;
    auto* viewHolder = new QVBoxLayout;
    viewHolder->setContentsMargins(7, 7, 7, 7);
    viewHolder->addWidget(rvForumWindow);
    outer->addLayout(viewHolder, 1);
    // The style sheet may not exist yet at this point; ClearView looks for it again before each
    // page is drawn.
    if (links_ && ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Forum))
        rvForumWindow->SetStyle(ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Forum));

    pInvisible = new QWidget(this);
    pInvisible->setObjectName(QStringLiteral("pInvisible"));
    pInvisible->hide();

    auto menu = [this](const char* name, std::initializer_list<const char*> items) { return NamedMenu(this, name, items); };
    auto item = NamedMenuItem;
    pmHyperlink = menu("pmHyperlink", {"miCopyLink"});
    miCopyLink = item(pmHyperlink, "miCopyLink");
    pmSelected = menu("pmSelected", {"miCopy"});
    miCopy = item(pmSelected, "miCopy");
    miCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    pmPicture = menu("pmPicture", {"miCopyPicture", "miSavePictureAs"});
    miCopyPicture = item(pmPicture, "miCopyPicture");
    miSavePictureAs = item(pmPicture, "miSavePictureAs");
    pmNavigation = menu("pmNavigation", {"miCopyPostLink"});
    miCopyPostLink = item(pmNavigation, "miCopyPostLink");
    connect(miCopyLink, &QAction::triggered, this, [this] { miCopyLinkClick(); });
    connect(miCopy, &QAction::triggered, this, [this] { miCopyClick(); });
    connect(miCopyPicture, &QAction::triggered, this, [this] { miCopyPictureClick(); });
    connect(miCopyPostLink, &QAction::triggered, this, [this] { miCopyPostLinkClick(); });
    connect(miSavePictureAs, &QAction::triggered, this, [this] { miSavePictureAsClick(); });

    connect(btAddPost, &QPushButton::clicked, this, [this] { btAddPostClick(); });
    connect(llNavigation1, &QLabel::linkActivated, this, [this](const QString& link) { llNavigation1LinkClick(link); });
    // Jump covers the view's top-level items, while the mouse-up signal below covers items inside
    // table cells. Each handler leaves the other's items alone, so one click acts once.
    connect(rvForumWindow, &RichView::Jump, this, [this](int item) { rvForumWindowJump(item); });
    connect(rvForumWindow, &RichView::RVMouseUp, this,
            [this](Qt::MouseButton button, const QPoint& pos, int, int) { rvForumWindowMouseUp(button, pos); });
    // Both objects are needed in eventFilter: tooltip events arrive at the viewport, and the
    // resize that the poll answers follow is watched on the view itself.
    rvForumWindow->viewport()->installEventFilter(this);
    rvForumWindow->installEventFilter(this);
    connect(rvForumWindow, &RichView::RVMouseDown, this,
            [this](Qt::MouseButton button, const QPoint& pos, int item, int) {
                rvForumWindowRVMouseDown(button, pos, item);
            });
    connect(rvForumWindow, &RichView::KeyDown, this, [this](QKeyEvent* e) {
        if (IsKeyboardMenuKey(e)) {
            popupKeyboardMenu();
            e->accept();
        }
    });
    rvForumWindow->OnItemHint = [this](int item) { return rvForumWindowItemHint(item); };

    // The user context menu of the board (owner kind 3).
    hvUserPopupMenu& userMenu = UserPopupMenus[3];
    // The slot is shared program-wide, so whatever it held is destroyed before the menu is rebuilt
    // for this window. The destructor and popupItemMenu compare Owner with this for the same
    // reason.
    userMenu.Destroy();
    userMenu.Popup = new QMenu(this);
    userMenu.Build(3, this);

    resize(584, 442);
    // Both bars stay hidden until an answer or a refusal has something to put in them.
    pNavigation->hide();
    pButtons->hide();
}

TfForum::~TfForum()
{
    // This must run in the destructor body, while the view still exists: child widgets are deleted
    // later, by the base class.
    FormDestroy();
    if (UserPopupMenus[3].Owner == this)
        UserPopupMenus[3].Destroy();
    if (fForum == this)
        fForum = nullptr;
}

void TfForum::ApplyLanguage()
{
    ApplyLanguageBindings(this, "TfForum");
    // The same names are set again so that the fixed link text appears in the new language and the
    // link extents are measured afresh.
    SetNavigation(NavSectionName, NavPostTitle);
}

QString TfForum::lang(int index, const QString& section) const
{
    return links_ ? LangString(section, index) : QString();
}

bool TfForum::queryBlocked() const
{
    // A true result makes the callers drop the request and leave the page as it is. Without links
    // nothing is blocked, but the request methods then send nothing either.
    return links_ && ChatLinesOf(*links_).CheckActionRate(4);
}

namespace {

// The locale's long time format with its time-zone letters ("t") replaced by the zone's name as
// the locale writes it, quoted, so that formatting a time does not look the zone up again.
QString timeFormatWithZoneName(const QLocale& locale, const QString& format)
{
    // With the zone name CET, the format "HH:mm:ss t" becomes "HH:mm:ss 'CET'". A "t" inside
    // quoted text of the format is literal and is copied unchanged. The zone is looked up at the
    // first unquoted "t" and reused for further ones.
    QString zone;
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            if (zone.isNull())
                zone = locale.toString(QTime(12, 0), QStringLiteral("t")).replace(QLatin1Char('\''), QStringLiteral("''"));
            out += QLatin1Char('\'') + zone + QLatin1Char('\'');
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString TfForum::BoardTimeText(double time)
{
    // A post list formats two times a post. Looking the locale and the time zone up for each costs
    // file-system calls, so the formats are taken once a minute (a change of locale or of
    // daylight-saving time shows within that minute). A program that sets TZ sees its zone at once.
    struct Formats {
        QLocale locale;
        QString date, time;
        QByteArray zoneVariable;
        qint64 from = 0, until = 0;
        // The date texts made with these formats, by day: a list's posts share their days, and
        // formatting the date was half of formatting a time (bench_messages, BM_BoardListOf65535Posts).
        QHash<qint64, QString> dates;
        // The clock texts, by millisecond of the day: formatting every clock anew took 14 % of
        // that list's time, the whole time text now 5.5 % (profiled, one core).
        QHash<int, QString> clocks;
    };
    // This one cache serves every caller and has no lock, so calls have to stay on one thread.
    static Formats formats;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray zoneVariable = qgetenv("TZ");
    // A refresh at 1,000,000 ms serves calls up to 1,059,999. The test against from catches a
    // system clock that was set back, which would otherwise keep old formats for a long time. An
    // unset TZ and an empty TZ compare equal as byte arrays although they mean different things,
    // hence the separate isNull comparison.
    if (now < formats.from || now >= formats.until || zoneVariable != formats.zoneVariable
        || zoneVariable.isNull() != formats.zoneVariable.isNull()) {
        formats.zoneVariable = zoneVariable;
        formats.locale = QLocale::system();
        formats.date = formats.locale.dateFormat(QLocale::ShortFormat);
        formats.time = timeFormatWithZoneName(formats.locale, formats.locale.timeFormat(QLocale::LongFormat));
        formats.from = now;
        formats.until = now + 60000;
        // The cached texts were made with the old formats, so they have to go whenever the formats
        // are replaced.
        formats.dates.clear();
        formats.clocks.clear();
    }
    QDate date;
    QTime clock;
    // A board time is a wall-clock date and time: its text needs no time zone.
    VclToWallClock(time, date, clock);
    QString dateText;
    if (!date.isValid()) {
        // An invalid date has no Julian day that could serve as a key, so it is formatted directly
        // and not stored.
        dateText = formats.locale.toString(date, formats.date);
    } else {
        // Emptying the whole table at 4096 entries bounds its memory without tracking which entry
        // is oldest. The clock table has the same limit, as a day has 86,400,000 possible keys.
        if (formats.dates.size() >= 4096)
            formats.dates.clear();
        auto known = formats.dates.find(date.toJulianDay());
        if (known == formats.dates.end())
            known = formats.dates.insert(date.toJulianDay(), formats.locale.toString(date, formats.date));
        dateText = *known;
    }
    if (formats.clocks.size() >= 4096)
        formats.clocks.clear();
    // The key is the millisecond of the day, so 12:34:56 is stored under 45,296,000 and serves
    // that time on any date.
    auto known = formats.clocks.find(clock.msecsSinceStartOfDay());
    if (known == formats.clocks.end())
        known = formats.clocks.insert(clock.msecsSinceStartOfDay(), formats.locale.toString(clock, formats.time));
    return dateText + QLatin1Char(' ') + *known;
}

// ---- queries ----

void TfForum::RequestSections()
{
    // popupKeyboardMenu reads this value: 0 offers the link to the whole board.
    ViewKind = 0;
    ShowWaiting();
    if (links_)
        ServerLinkOf(*links_).SendPacket(208, ByteToBin(10));
}

void TfForum::RequestSection(qint32 sectionId)
{
    ShowWaiting();
    // Kept for the second navigation link and for reloading the list after a post is deleted.
    CurrentSectionId = sectionId;
    QByteArray p = ByteToBin(11);
    AppendInt(p, sectionId);
    if (links_)
        ServerLinkOf(*links_).SendPacket(208, p);
}

void TfForum::RequestPost(qint32 postId, int firstComment, int commentCount)
{
    ShowWaiting();
    // The post and its comment range are remembered so that the third navigation link and a
    // deleted comment can ask for exactly the same page again.
    CurrentPostId = postId;
    FirstComment = firstComment;
    CommentCount = commentCount;
    QByteArray p = ByteToBin(12);
    AppendInt(p, postId);
    // Both comment numbers travel as 16-bit words, so only values from 0 to 65535 reach the server
    // unchanged.
    AppendWord(p, firstComment & 0xFFFF);
    AppendWord(p, commentCount & 0xFFFF);
    AppendByte(p, BoardRequestMode);
    if (links_)
        ServerLinkOf(*links_).SendPacket(208, p);
}

void TfForum::RequestPostById(qint32 postId)
{
    // Unlike RequestPost, this stores neither the post id nor the comment range. It asks for the
    // first page, starting at comment 0.
    ShowWaiting();
    QByteArray p = ByteToBin(13);
    AppendInt(p, postId);
    AppendWord(p, 0);
    AppendWord(p, BoardPageSize);
    AppendByte(p, BoardRequestMode);
    if (links_)
        ServerLinkOf(*links_).SendPacket(208, p);
}

void TfForum::showOneLine(const QString& text)
{
    // Only the bars are hidden; NavSectionName and NavPostTitle keep their values. ShowRefusal
    // depends on that to offer a way back after the waiting line has been shown.
    pButtons->hide();
    pNavigation->hide();
    ClearView();
    rvForumWindow->SetDocVAlign(RVDocVAlign::Center);
    rvForumWindow->AddText(text, 0, 1);
    rvForumWindow->Format();
}

void TfForum::ShowWaiting()
{
    showOneLine(lang(2, QStringLiteral("System")));
}

void TfForum::ShowRefusal(hvDataGet&)
{
    showOneLine(lang(30));
    // A page the user may not read still leads back: to the section it was asked from, or to
    // the list of sections.
    if (!NavSectionName.isEmpty()) {
        // The post title is dropped because the refused page is not open, so the bar ends with the
        // section. This comes after showOneLine, which hides the bar that SetNavigation shows
        // again.
        SetNavigation(NavSectionName, QString());
        return;
    }
    // Only the first link exists here. Extents left from an earlier bar would let a right click
    // match a link that is gone.
    for (int& e : LinkExtents)
        e = 0;
    const QString text = lang(1);
    llNavigation1->setText(QStringLiteral("<a href=\"1\">%1</a>").arg(text.toHtmlEscaped()));
    LinkExtents[0] = QFontMetrics(llNavigation1->font()).horizontalAdvance(text);
    pNavigation->show();
}

void TfForum::GoBack()
{
    // A post leads back to its section, and any other page to the list of sections. Going through
    // the link handler keeps the rate check.
    llNavigation1LinkClick(!NavPostTitle.isEmpty() && !NavSectionName.isEmpty() ? QStringLiteral("2") : QStringLiteral("1"));
}

void TfForum::ClearView()
{
    // The main form's board style sheet may be made after this form.
    RVStyle* board = links_ ? ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Forum) : nullptr;
    // The style sheet is set only when it differs from the one in use.
    if (board && rvForumWindow->Style() != board)
        rvForumWindow->SetStyle(board);
    // The post view's picture list, poll answer slots and controls go with the items they stand
    // for: a picture arriving later must find no placeholder in whatever the view shows next.
    PostView.Clear();
    rvForumWindow->Clear();
}

void TfForum::HandleBoardReply(hvDataGet& data)
{
    // The chosen method reads on from just behind this byte. An unknown value returns at once and
    // leaves the view unchanged, including a waiting line.
    switch (data.ReadByte()) {
    case 0: ShowSections(data); break;
    case 1: ShowSectionPosts(data); break;
    case 2: ShowPost(data); break;
    case 10: ShowPostPicture(data); return;
    case 100: ShowRefusal(data); break;
    default: return;
    }
    // The page asked for has arrived in place of the waiting line: a screen reader hears it
    // politely while this window is the active one. A picture arriving into a post is not a page.
    if (rvForumWindow->ParaCount() > 0)
        RVAnnounceNewParagraphs(*rvForumWindow, 0);
}

// ---- the navigation bar ----

void TfForum::SetNavigation(const QString& sectionName, const QString& postTitle)
{
    // ApplyLanguage passes these very members as arguments. Assigning them to themselves keeps
    // their texts intact.
    NavSectionName = sectionName;
    NavPostTitle = postTitle;
    for (int& e : LinkExtents)
        e = 0;
    if (sectionName.isEmpty() && postTitle.isEmpty()) {
        llNavigation1->clear();
        pNavigation->hide();
        return;
    }
    // The bar's text is built piece by piece; the label's width after each piece gives the
    // extents a right click is matched against.
    QString html;
    auto anchor = [](const QString& number, const QString& text) {
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(number, text.toHtmlEscaped());
    };
    const QFontMetrics metrics(llNavigation1->font());
    // This holds the visible text without tags and escapes. Measuring the HTML would count the
    // markup and give extents that are too wide.
    QString plain;
    auto widthOf = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString separator = QStringLiteral(" | ");
    // The first link, then each further one after a separator; the extents are taken after the
    // first link, after each separator and after each further link.
    auto first = [&](const QString& text) {
        plain = text;
        html = anchor(QStringLiteral("1"), plain);
        LinkExtents[0] = widthOf(plain);
    };
    // With a first link 60 wide, separators of 10, a section name of 50 and a post title of 40,
    // the extents become 60, 70, 120, 130 and 170. Entries 1 and 2 bound the section link, entries
    // 3 and 4 the post link.
    auto then = [&](const QString& number, const QString& text, int extent) {
        plain += separator;
        html += separator.toHtmlEscaped();
        LinkExtents[extent] = widthOf(plain);
        plain += text;
        html += anchor(number, text);
        LinkExtents[extent + 1] = widthOf(plain);
    };
    if (!sectionName.isEmpty()) {
        first(lang(1));
        then(QStringLiteral("2"), sectionName, 1);
        if (!postTitle.isEmpty())
            then(QStringLiteral("3"), postTitle, 3);
    } else {
        // A post without a section name still starts with a link numbered 1, which leads to the
        // list of sections. Entries 1 and 2 stay 0, so no position can match a section link.
        first(lang(2));
        then(QStringLiteral("3"), postTitle, 3);
    }
    llNavigation1->setText(html);
    pNavigation->show();
}

void TfForum::llNavigation1LinkClick(const QString& link)
{
    // The link texts change with language and page, so the handler goes by the number in the href.
    // A blocked request leaves the shown page in place.
    if (link == QLatin1String("1")) {
        if (!queryBlocked())
            RequestSections();
    } else if (link == QLatin1String("2")) {
        if (!queryBlocked())
            RequestSection(CurrentSectionId);
    } else if (link == QLatin1String("3")) {
        if (!queryBlocked())
            RequestPost(CurrentPostId, FirstComment, CommentCount);
    }
}

int TfForum::CopyLinkKindAt(int x) const
{
    // With extents 60, 70, 120, 130 and 170, position 30 gives 1, 90 gives 2 and 150 gives 3.
    // Position 65 lies on a separator and gives 0, as do positions exactly on a bound.
    if (0 < x && x < LinkExtents[0])
        return 1;
    if (LinkExtents[1] < x && x < LinkExtents[2])
        return 2;
    if (LinkExtents[3] < x && x < LinkExtents[4])
        return 3;
    return 0;
}

void TfForum::llNavigation1MouseDown(int x)
{
    // The ids are fixed at the press because the menu opens without waiting, and the current ids
    // may have moved on by the time an entry is chosen.
    CopySectionId = CurrentSectionId;
    CopyPostId = CurrentPostId;
    CopyLinkKind = CopyLinkKindAt(x);
}

QString TfForum::CopyLinkText() const
{
    switch (CopyLinkKind) {
    case 1: return QStringLiteral("[url=/bboard: list]Bulletin Board[/url]");
    case 2:
        // The form every client of the board follows: the eight digits of the id, which a link
        // handler takes as the id of a post.
        return QStringLiteral("[url=/bboard: ") + IntToHex8(CopySectionId) + QStringLiteral("]")
            + (NavSectionName.isEmpty() ? QStringLiteral("Bulletin Board") : NavSectionName)
            + QStringLiteral("[/url]");
    case 3:
        return QStringLiteral("[url=/bboard: ") + IntToHex8(CopyPostId) + QStringLiteral("]") + NavPostTitle
            + QStringLiteral("[/url]");
    default: return QString();
    }
}

void TfForum::miCopyPostLinkClick()
{
    // A press on a separator leaves kind 0 and so an empty text; the clipboard then keeps what it
    // had.
    const QString text = CopyLinkText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TfForum::miCopyLinkClick()
{
    QGuiApplication::clipboard()->setText(HyperlinkText);
}

void TfForum::miCopyClick()
{
    rvForumWindow->CopyDef();
}

void TfForum::miCopyPictureClick()
{
    // The shared pointer keeps the picture alive even when the page that showed it has been
    // replaced while the menu was open.
    if (PictureHolder)
        QGuiApplication::clipboard()->setImage(PictureHolder->CurrentImage());
}

void TfForum::HoldPicture(const std::shared_ptr<RVGraphic>& graphic, const QByteArray& tag)
{
    PictureHolder = graphic;
    // An empty kind means the picture cannot be saved, and miSavePictureAsClick then does nothing.
    // It stays empty for a placeholder and for formats not named below, unless the tag marks one
    // of the post's own pictures.
    PictureHolderKind.clear();
    if (!graphic || graphic->IsPlaceholder())
        return;
    const int kind = tag.isEmpty() ? 0 : quint8(tag[0]);
    const QByteArray format = graphic->SourceFormat();
    // The post's own pictures are JPEG pictures, whatever the view decoded them to.
    if (kind == tagThumbnail || kind == tagFullPicture || format == "jpeg" || format == "jpg")
        PictureHolderKind = QStringLiteral("jpg");
    else if (format == "bmp")
        PictureHolderKind = QStringLiteral("bmp");
    else if (format == "gif")
        PictureHolderKind = QStringLiteral("gif");
}

void TfForum::miSavePictureAsClick()
{
    if (!PictureHolder || PictureHolderKind.isEmpty())
        return;
    const QString ext = PictureHolderKind;
    const QString filter = ext == QLatin1String("jpg")   ? QStringLiteral("JPEG Image (*.jpg)")
                           : ext == QLatin1String("bmp") ? QStringLiteral("BMP Image (*.bmp)")
                                                         : QStringLiteral("GIF Image (*.gif)");
    QString path = ChooseFileToSave(links_ ? &FormWindowOf(*links_) : nullptr, QString(), QString(), filter);
    if (path.isEmpty())
        return;
    // The extension has to match the data written, so "photo.png" chosen for a JPEG picture
    // becomes "photo.png.jpg".
    if (GetNormalisedExtension(path) != ext)
        path += QLatin1Char('.') + ext;
    // The original bytes are preferred, since they are written without encoding the picture again.
    // Only a picture without source bytes is encoded from its current image.
    const QByteArray source = PictureHolder->SourceBytes();
    if (!source.isEmpty()) {
        SaveUserFile(path, source);
        return;
    }
    SaveUserPicture(path, PictureHolder->CurrentImage(),
                    ext == QLatin1String("jpg") ? "JPEG" : ext == QLatin1String("bmp") ? "BMP" : "GIF");
}

// ---- the view's items ----

QByteArray TfForum::TagAt(const QPoint& pos, int* item, RVItemType* type, std::shared_ptr<RVGraphic>* graphic)
{
    // The position is in viewport coordinates. The item index is written even when nothing valid
    // was hit, but type and graphic stay untouched on an early return, so callers must initialise
    // them.
    const RVHitResult hit = rvForumWindow->HitTest(pos);
    if (item)
        *item = hit.item;
    if (!rvForumWindow->ValidItem(hit.item))
        return QByteArray();
    const RVItem* it = nullptr;
    // Inside a table hit.item names the whole table, and the item wanted is found through row,
    // column and cell item. Empty space in a cell has no cell item and falls through to the
    // table's own tag.
    if (hit.row >= 0 && hit.col >= 0 && hit.cellItem >= 0) {
        RVTable* table = rvForumWindow->GetTable(hit.item);
        if (!table || hit.row >= table->RowCount() || hit.col >= table->ColCount())
            return QByteArray();
        const RVDocData& doc = table->Cell(hit.row, hit.col).doc;
        if (hit.cellItem >= doc.ItemCount())
            return QByteArray();
        it = &doc.items[size_t(hit.cellItem)];
    } else {
        it = &rvForumWindow->Doc().items[size_t(hit.item)];
    }
    if (type)
        *type = it->type;
    if (graphic)
        *graphic = it->data ? it->data->graphic : nullptr;
    // Tags are strings in the view but carry bytes, so each has to be unpacked before its fields
    // are read.
    return UnpackBytesFromStringW(it->tag);
}

namespace {

// Thumbnails and full pictures switch as the button goes down; their release does nothing more.
bool togglesOnPress(const QByteArray& tag)
{
    const int kind = tag.isEmpty() ? 0 : quint8(tag[0]);
    return kind == TfForum::tagThumbnail || kind == TfForum::tagFullPicture;
}

}  // namespace

void TfForum::rvForumWindowJump(int item)
{
    const QByteArray tag = UnpackBytesFromStringW(rvForumWindow->GetItemTag(item));
    // The mouse press has already switched such a picture. Acting again on the release would
    // switch it straight back.
    if (!togglesOnPress(tag))
        ActOnTag(tag, item);
}

void TfForum::rvForumWindowMouseUp(Qt::MouseButton button, const QPoint& pos)
{
    // Links inside the tables' cells: the view reports jumps of its own top-level items only.
    if (button != Qt::LeftButton || rvForumWindow->SelectionExists())
        return;
    const RVHitResult hit = rvForumWindow->HitTest(pos);
    // Top-level items are left to the Jump signal; handling them here too would act twice on one
    // click.
    if (hit.row < 0 || hit.cellItem < 0)
        return;
    int item = -1;
    const QByteArray tag = TagAt(pos, &item);
    if (togglesOnPress(tag))
        return;
    // The item number passed on names only the table, so the exact cell item is held here while
    // the action runs. It is reset afterwards because its coordinates mean nothing on another
    // page.
    ClickedCellItem = {hit.item, hit.row, hit.col, hit.cellItem};
    ActOnTag(tag, item);
    ClickedCellItem = {};
}

void TfForum::ActOnTag(const QByteArray& tag, int item)
{
    if (tag.isEmpty())
        return;
    // A tag is one kind byte followed by that kind's fields, which have to be read in the order
    // they were written. A raw text can only come last, since it takes all the remaining bytes.
    hvDataGet d;
    d.SetData(tag);
    const int kind = d.ReadByte();
    switch (kind) {
    case tagLink: {
        const QString link = forumRawText(d.GetRest());
        if (!link.isEmpty() && links_)
            ChatLinesOf(*links_).FollowInternalLink(link, 1);
        break;
    }
    case tagUser: {
        const QByteArray address = d.ReadStringA8();
        const QString name = forumRawText(d.GetRest());
        // The command takes a user list, here a 24-bit count of 1 followed by the name and the
        // address. The tag holds the address first, so the order is turned round.
        QByteArray list = U24ToBin(1);
        AppendStringW8(list, name);
        AppendStringA8(list, address);
        if (links_)
            UserListsOf(*links_).QueueUserListCommand(CurrentMainSettings().DefaultPrivate ? 6 : 0, list);
        break;
    }
    case tagSection:
        if (!queryBlocked()) {
            // A newly opened section starts at its top, whereas opening a post keeps the list's
            // position for the return.
            SavedScrollPosition = 0;
            RequestSection(d.ReadInt());
        }
        break;
    case tagPost:
        if (!queryBlocked()) {
            // Kept exact: the list drawn again estimates its rows afresh.
            SavedScrollPosition = rvForumWindow->ExactVScrollPos();
            RequestPost(d.ReadInt(), 0, BoardPageSize);
        }
        break;
    case tagDeletePost:
    case tagDeleteComment: {
        const qint32 id = d.ReadInt();
        const bool post = kind == tagDeletePost;
        // The question comes before the rate checks, so answering No does not touch them.
        if (ShowMessageBox(lang(post ? 18 : 19), mbIconNone, mbButtonsYesNo) != mbResultYes)
            break;
        // The second check covers the page request below, which is made directly and not through
        // queryBlocked.
        if (!links_ || ChatLinesOf(*links_).CheckActionRate(5) || ChatLinesOf(*links_).CheckActionRate(4))
            break;
        // The deletion is sent before the page is asked for again, so the reload follows it to the
        // server. A deleted post reloads its section, a deleted comment the same range of the
        // post.
        QByteArray p = ByteToBin(post ? 24 : 25);
        AppendInt(p, id);
        ServerLinkOf(*links_).SendPacket(207, p);
        if (post)
            RequestSection(CurrentSectionId);
        else
            RequestPost(CurrentPostId, FirstComment, CommentCount);
        break;
    }
    case tagPage:
        // Pages count from 0: page 0 starts at comment 0 and page 2 at twice BoardPageSize.
        if (!queryBlocked())
            RequestPost(CurrentPostId, d.ReadWord() * BoardPageSize, BoardPageSize);
        break;
    // Kinds not handled above belong to the post view.
    default: PostItemJump(item, tag); break;
    }
}

void TfForum::rvForumWindowRVMouseDown(Qt::MouseButton button, const QPoint& pos, int item)
{
    if (button == Qt::LeftButton) {
        // The starting value matters: TagAt leaves it alone when nothing was hit, and the picture
        // test below then fails.
        RVItemType type = RVItemType::Text;
        const QByteArray tag = TagAt(pos, nullptr, &type);
        if ((type != RVItemType::Picture && type != RVItemType::HotPicture) || !togglesOnPress(tag))
            return;
        // A picture shown twice (in the post and in a comment) toggles where it was pressed.
        const RVHitResult hit = rvForumWindow->HitTest(pos);
        // The hit tells PostItemJump which of several equal pictures was pressed, and it is
        // cleared as soon as the call is over.
        ClickedCellItem = {hit.item, hit.row, hit.col, hit.cellItem};
        PostItemJump(hit.item, tag);
        ClickedCellItem = {};
        return;
    }
    if (button != Qt::RightButton)
        return;
    // A right click on selected text offers copying the selection, even when the item under the
    // pointer has a menu of its own.
    if (rvForumWindow->SelectionExists() && item >= 0 && rvForumWindow->SelectionContainsItem(item)) {
        pmSelected->popup(QCursor::pos());
        return;
    }
    RVItemType type = RVItemType::Text;
    std::shared_ptr<RVGraphic> graphic;
    const QByteArray tag = TagAt(pos, nullptr, &type, &graphic);
    popupItemMenu(tag, type, graphic, QCursor::pos());
}

bool TfForum::popupItemMenu(const QByteArray& tag, RVItemType type, const std::shared_ptr<RVGraphic>& graphic,
                            const QPoint& at)
{
    // Pictures are tested before the tag, so a picture without a tag still gets its menu. The
    // result says whether a menu was opened; popupKeyboardMenu falls back to the page's menu when
    // it is false.
    if (type == RVItemType::Picture || type == RVItemType::HotPicture) {
        HoldPicture(graphic, tag);
        pmPicture->popup(at);
        return true;
    }
    if (tag.isEmpty())
        return false;
    hvDataGet d;
    d.SetData(tag);
    switch (d.ReadByte()) {
    case tagLink: {
        const QString link = forumRawText(d.GetRest());
        if (link.isEmpty())
            return false;
        // Stored for miCopyLinkClick, which runs later, when the entry is chosen.
        HyperlinkText = link;
        pmHyperlink->popup(at);
        return true;
    }
    case tagUser: {
        ClickedUserAddress = d.ReadStringA8();
        ClickedUserName = forumRawText(d.GetRest());
        hvUserPopupMenu& menu = UserPopupMenus[3];
        if (menu.Owner != this || !menu.Popup)
            return false;
        // Starting from empty targets keeps anything of the previously clicked user out of the new
        // menu.
        menu.Targets = sUserMenuTargets();
        menu.Targets.Names = {ClickedUserName};
        menu.Targets.Address = ClickedUserAddress;
        menu.Popup->popup(at);
        return true;
    }
    case tagSection:
        CopyLinkKind = 2;
        CopySectionId = d.ReadInt();
        // CopyLinkText takes the name from this member, so the clicked section's name has to be
        // put here. The bar itself is not redrawn.
        NavSectionName = d.ReadStringW8();
        pmNavigation->popup(at);
        return true;
    case tagPost:
        CopyLinkKind = 3;
        CopyPostId = d.ReadInt();
        NavPostTitle = d.ReadStringW8();
        pmNavigation->popup(at);
        return true;
    default: return false;
    }
}

void TfForum::popupKeyboardMenu()
{
    const QPoint at = KeyboardMenuPoint(rvForumWindow);
    if (rvForumWindow->SelectionExists()) {
        pmSelected->popup(at);
        return;
    }
    // Without a selection the menu belongs to the item at the view's keyboard position. If there
    // is none, or it has no menu, the shown page's own link is offered.
    int item = -1, offset = 0;
    rvForumWindow->GetKeyboardMenuPlace(item, offset);
    if (rvForumWindow->ValidItem(item)) {
        const RVItem& it = rvForumWindow->Doc().items[size_t(item)];
        if (popupItemMenu(UnpackBytesFromStringW(it.tag), it.type, it.data ? it.data->graphic : nullptr, at))
            return;
    }
    // The page shown: the board's list, a section's posts or a post.
    CopySectionId = CurrentSectionId;
    CopyPostId = CurrentPostId;
    // View kind 2, a post, gives link kind 3; view kind 1, a section, gives 2; anything else gives
    // the link to the whole board.
    CopyLinkKind = ViewKind == 2 ? 3 : ViewKind == 1 ? 2 : 1;
    pmNavigation->popup(at);
}

QString TfForum::rvForumWindowItemHint(int item)
{
    return HintOfTag(UnpackBytesFromStringW(rvForumWindow->GetItemTag(item)));
}

QString TfForum::HintOfTag(const QByteArray& tag) const
{
    if (tag.isEmpty())
        return QString();
    hvDataGet d;
    d.SetData(tag);
    switch (d.ReadByte()) {
    case tagLink: {
        const QString link = forumRawText(d.GetRest());
        return link.isEmpty() || !links_ ? QString() : ChatLinesOf(*links_).DescribeInternalLink(link);
    }
    case tagUser: {
        const QByteArray address = d.ReadStringA8();
        const QString name = forumRawText(d.GetRest());
        // The hint has up to three lines: the name, the group if the user is in one, and the
        // address if the tag has one. A negative group number means that no group lists the name.
        QString hint = name;
        const int group = UserGroups.FindGroupOfMember(name);
        if (group >= 0)
            hint += QLatin1Char('\n') + UserGroups.Group(group).Name;
        if (!address.isEmpty())
            hint += QLatin1Char('\n') + BinToIPv4(address);
        return hint;
    }
    case tagThumbnail: return lang(11);
    case tagEditPost:
    case tagEditComment: return lang(9);
    case tagDeletePost:
    case tagDeleteComment: return lang(10);
    case tagDownload: return lang(59, QStringLiteral("Buttons"));
    case tagDownloadAndOpen: return lang(14, QStringLiteral("Buttons"));
    case tagSaveAs: return lang(18, QStringLiteral("Buttons"));
    case tagShowInFolder: return lang(61, QStringLiteral("Buttons"));
    default: return QString();
    }
}

void TfForum::btAddPostClick()
{
    OpenNewItemEditor(true);
}

void TfForum::AddCommentClick()
{
    OpenNewItemEditor(false);
}

void TfForum::OpenNewItemEditor(bool post)
{
    // The editor is built on first use, and when there is none to be had nothing happens.
    if (!fAddBulletin.Get())
        return;
    fAddBulletin->setWindowTitle(lang(post ? 21 : 22));
    // Posts and comments share one editor window, so the window title and the text page's caption
    // are set again at each opening.
    fAddBulletin->pcPost->setTabText(fAddBulletin->pcPost->indexOf(fAddBulletin->tsText), lang(post ? 5 : 17));
    fAddBulletin->SectionId = CurrentSectionId;
    fAddBulletin->PostId = CurrentPostId;
    if (post)
        fAddBulletin->SetPostMode();
    else
        fAddBulletin->SetCommentMode();
    ShowEditor();
}

void TfForum::EditPostOrComment(bool post, qint32 commentId)
{
    if (!fAddBulletin.Get())
        return;
    fAddBulletin->SectionId = CurrentSectionId;
    fAddBulletin->PostId = CurrentPostId;
    hvDataGet d;
    // The editor is filled from the answer kept when the post was shown, so editing sends no
    // request. The reader is fresh and starts at the answer's first byte.
    d.SetData(StoredPostReply);
    if (post) {
        fAddBulletin->SetPostMode();
        fAddBulletin->LoadPostForEdit(d);
    } else {
        fAddBulletin->CommentId = commentId;
        fAddBulletin->SetCommentMode();
        fAddBulletin->LoadCommentForEdit(d);
    }
    ShowEditor();
}

void TfForum::ShowEditor()
{
    // An ordinary window that stays in front of the board window, which remains usable.
    fAddBulletin->show();
    // The window handle exists only once the native window has been created, which is why this
    // follows show().
    if (QWindow* editor = fAddBulletin->windowHandle())
        editor->setTransientParent(window()->windowHandle());
    fAddBulletin->raise();
    fAddBulletin->activateWindow();
}

// ---- the window ----

void TfForum::FormShow()
{
    // This runs at each show event, while the placement below takes effect only once.
    SavedScrollPosition = 0;
    placeOnFirstShow();
}

void TfForum::FormClose()
{
    ViewedPostList.clear();
    ApplySeenSections();
    // Closing only hides the window, so the held picture and the page have to be released here and
    // would otherwise stay in memory.
    PictureHolder.reset();
    rvForumWindow->Clear();
}

void TfForum::FormDestroy()
{
    // Covers a window that is destroyed without having been closed; after a close it finds the
    // view already empty.
    ApplySeenSections();
    PictureHolder.reset();
    if (rvForumWindow)
        rvForumWindow->Clear();
}

void TfForum::showEvent(QShowEvent* event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TfForum::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TfForum::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Backspace counts only without modifiers and Left only with Alt, so other combinations keep
    // their usual meaning.
    if ((event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        GoBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfForum::eventFilter(QObject* watched, QEvent* event)
{
    // The poll's answers are as wide as the view less a margin: they follow its width.
    if (watched == rvForumWindow && event->type() == QEvent::Resize
        && PostView.SetAnswerWidths(rvForumWindow->width()))
        rvForumWindow->Format();
    if (watched == rvForumWindow->viewport() && event->type() == QEvent::ToolTip) {
        // Hints of the items inside table cells; the view's own hint handler sees only its
        // top-level items.
        auto* help = static_cast<QHelpEvent*>(event);
        const RVHitResult hit = rvForumWindow->HitTest(help->pos());
        // Other positions go on to the base class, so the view's own hint handler answers for
        // top-level items.
        if (hit.row >= 0 && hit.cellItem >= 0) {
            const QString hint = HintOfTag(TagAt(help->pos()));
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), PlainHint(hint), rvForumWindow->viewport());
            // Even an empty hint ends the event here, or the view would go on to show a hint for
            // the table as a whole.
            return true;
        }
    }
    if (watched == llNavigation1 && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The extents count from the start of the text, so the label's left inset is taken off
        // first. The position is recorded before the menu opens, because the menu's copy entry
        // depends on it.
        llNavigation1MouseDown(int(mouse->position().x()) - llNavigation1->contentsRect().left());
        if (mouse->button() == Qt::RightButton) {
            pmNavigation->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfForum::placeOnFirstShow()
{
    sWindowPlace& place = WindowPlaces[wpForum];
    // Without loaded positions the window is not marked as placed, so a later show tries again.
    if (place.Placed || !place.Loaded)
        return;
    QScreen* screen = links_ ? FormWindowOf(*links_).screen() : QGuiApplication::primaryScreen();
    const QRect areaRect = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const TRect area = RectFromQRect(areaRect);
    const double scale = forumScale(links_);
    TRect r;
    if (place.NoSavedPlace) {
        // The default size follows the screen scale: at 1.25 it is 750 by 600, centred in the
        // available area.
        TRect inner{0, 0, int(600 * scale), int(480 * scale)};
        r = CentreRect(area, inner);
    } else {
        r = TRect{place.Left, place.Top, place.Right, place.Bottom};
        // The screen may have changed since the place was saved, so the saved rectangle is fitted
        // into the area now available.
        FitRectIntoArea(r, area);
    }
    setGeometry(RectToQRect(r));
    place.Placed = true;
    // Maximising comes after the geometry is set, so that the saved rectangle is what the window
    // returns to when restored.
    if (!place.NoSavedPlace && place.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Called after each move and resize, so the stored place follows the window while it is in use.
void TfForum::recordPlacement() { RecordShownWindowPlace(WindowPlaces[wpForum], *this); }

void TfForum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    recordPlacement();
    // The poll answers follow the view's own resize (eventFilter).
}

void TfForum::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    recordPlacement();
}
