// The main window's emoticon panel: tabs for the pack's groups over a view of the group's
// pictures; a click inserts the emoticon's code into the current input editor. While the pack is
// not there the view offers its download or shows its progress.
#include <QMenu>
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/parts/Links.h"
#include <QScrollBar>
#include <QTimer>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatPart.h"
#include "client/chat/ChatStores.h"
#include "client/chat/SmiliesPanel.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/chat/markup/SmiliesPanelView.h"
#include "client/parts/MessageWindows.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/LanguageTexts.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtSmilies.h"
#include "platform/TickCount.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"

namespace PanelView = SmiliesPanelView;

// Shows the emoticon pack over the chat and passes a picked emoticon's code to the input editor.
// Show builds the widgets on first use, and later changes go through Build, which lays out frame,
// tabs and view and ends in ShowGroup to fill the view. Clicks come back through Jump and the
// popup menu. The state shared by these steps is the Smilies store: its State decides whether
// there is a panel at all, and its DueTick, with a one-second timer, decides when a planned
// download is requested.
hvSmiliesPanel SmiliesPanel;

// The main window's commands reach the panel through the chat part.
void ChatPart::ShowSmiliesPanel(bool show)
{
    formFacts().TraceCheckpoint(checkpoint::ShowSmiliesPanel);
    SmiliesPanel.Show(links(), show);
}
bool ChatPart::SmiliesPanelShown() const { return SmiliesPanel.Shown(); }
void ChatPart::RunDueSmiliesDownload() { SmiliesPanel.RunDueDownload(links()); }

// State is zeroed before Refresh because Build reads it: at 0 an open panel is hidden and emptied
// instead of redrawn. Clearing DueTick as well means that a late timer tick finds nothing planned.
void ChatPart::SmiliesSessionEnded()
{
    Smilies.State = 0;
    Smilies.DueTick = 0;
    if (SmiliesPanel.tmSmiliesDownload)
        SmiliesPanel.tmSmiliesDownload->stop();
    // A panel left open shows no frozen download: it closes, as the pack is not there to show.
    SmiliesPanel.Refresh(links());
    messageWindows().RefreshComposerSmilies();
}

// Hiding also empties the view, so each showing starts from a fresh Build. Build has to come
// before any use of the widgets, as it creates them when they do not exist yet.
void hvSmiliesPanel::Show(hvLinks& c, bool show)
{
    if (!show) {
        if (pSmilies)
            pSmilies->hide();
        if (rvSmilies) {
            rvSmilies->Clear();
            rvSmilies->Format();
            rvSmilies->hide();
        }
        return;
    }
    Build(c);
    pSmilies->raise();
    if (ChatArea) {
        // With State 0 Build has just hidden and cleared the panel, so showing it here would bring
        // up an empty frame.
        if (Smilies.State != 0) {
            rvSmilies->show();
            pSmilies->show();
            rvSmilies->setFocus();
        }
    }
}

// Shown as far as the panel goes: the main window itself may be hidden (in the tray).
bool hvSmiliesPanel::Shown() const { return pSmilies && !pSmilies->isHidden(); }

void hvSmiliesPanel::Hide(hvLinks& c)
{
    // Without this check, a call while the panel is closed would still move the keyboard focus to
    // the input editor.
    if (!Shown())
        return;
    Show(c, false);
    if (c.formWindow().isVisible() && Input)
        Input->setFocus();
}

// Brings a planned download forward. Setting the due time to the current tick makes the elapsed
// time in DownloadTimer zero or more, so its wait test passes at once while its login and
// connection tests still apply.
void hvSmiliesPanel::RunDueDownload(hvLinks& c)
{
    if (tmSmiliesDownload && tmSmiliesDownload->isActive() && Smilies.State == 1) {
        Smilies.DueTick = GetTickCount();
        DownloadTimer(c);
    }
}

// Starts the polling only. DownloadTimer stops the timer on its first tick unless State is 1 and
// DueTick is nonzero, so both must be set by then.
void hvSmiliesPanel::ArmDownload(hvLinks& c)
{
    if (!tmSmiliesDownload) {
        tmSmiliesDownload = new QTimer(&c.formWindow());
        tmSmiliesDownload->setObjectName(QStringLiteral("tmSmiliesDownload"));
        tmSmiliesDownload->setInterval(1000);
        QObject::connect(tmSmiliesDownload, &QTimer::timeout, &c.formWindow(), [this, &c] { DownloadTimer(c); });
    }
    tmSmiliesDownload->start();
}

void hvSmiliesPanel::Refresh(hvLinks& c)
{
    if (Shown())
        Build(c);
}

// Deleting the panel deletes its child widgets too. The tables of frame pieces and tabs hold plain
// pointers that do not notice this, so they are emptied here; create makes a frame image only
// where the pointer is null.
void hvSmiliesPanel::Free()
{
    delete pSmilies.data();
    for (auto& piece : SmiliesPanelBorders.pieces)
        piece.image = nullptr;
    for (auto& tab : BtSmilies.tabs)
        tab = nullptr;
}

void hvSmiliesPanel::create(hvLinks& c)
{
    // Tabs and frame pieces of an earlier main window went with it.
    for (auto& tab : BtSmilies.tabs)
        tab = nullptr;
    for (auto& piece : SmiliesPanelBorders.pieces)
        piece.image = nullptr;
    {
        pSmilies = new QWidget(&c.formWindow());
        pSmilies->setObjectName(QStringLiteral("pSmilies"));
        pSmilies->hide();
        rvSmilies = new RichView(pSmilies);
        rvSmilies->setObjectName(QStringLiteral("rvSmilies"));
        rvSmilies->setFrameShape(QFrame::NoFrame);
        PanelView::SetUpView(rvSmilies, pSmilies);
        c.chatPart().ApplySkinToSmiliesPanel();
        // The main window is the context object of these connections, so they end with it. The
        // handlers keep a reference to c, which must therefore live as long as the window.
        QObject::connect(rvSmilies, &RichView::Jump, &c.formWindow(), [this, &c](int item) { Jump(c, item); });
        QObject::connect(rvSmilies, &RichView::RVMouseDown, &c.formWindow(),
                         [this](Qt::MouseButton b, const QPoint& pos, int item, int) {
                             MouseDown(int(b), item, rvSmilies->viewport()->mapToGlobal(pos));
                         });
        QObject::connect(rvSmilies, &RichView::RVMouseUp, &c.formWindow(), [this](Qt::MouseButton, const QPoint&, int, int) {
            rvSmilies->Deselect();
        });
        QObject::connect(rvSmilies, &RichView::Exit, &c.formWindow(), [this, &c] { Hide(c); });
        rvSmilies->OnItemHint = [this](int item) { return PanelView::Hint(rvSmilies, item); };
        pmSmilie = new QMenu(&c.formWindow());
        pmSmilie->setObjectName(QStringLiteral("pmSmilie"));
        // The order of the menu entries matters: insert is 0, the separator 1, add 2 and delete 3,
        // and Build and MouseDown address them by these numbers. Their texts stay empty until
        // Build sets them, which also picks up a changed language.
        QAction* insert = pmSmilie->addAction(QString(), &c.formWindow(), [this, &c] { InsertClick(c); });
        insert->setObjectName(QStringLiteral("miInsertSmilie"));
        pmSmilie->setDefaultAction(insert);
        pmSmilie->addSeparator();
        pmSmilie->addAction(QString(), &c.formWindow(), [this, &c] { AddToFavouritesClick(c); })
            ->setObjectName(QStringLiteral("miAddSmilieToFavorites"));
        pmSmilie->addAction(QString(), &c.formWindow(), [this, &c] { DeleteFromFavouritesClick(c); })
            ->setObjectName(QStringLiteral("miDeleteFromFavorites"));
        for (int i = 0; i < 8; ++i)
            if (!SmiliesPanelBorders.pieces[i].image)
                SmiliesPanelBorders.pieces[i].image = new TImage(pSmilies);
    }
}

void hvSmiliesPanel::Build(hvLinks& c)
{
    if (!pSmilies)
        create(c);
    const QList<QAction*> items = pmSmilie->actions();
    items[0]->setText(c.languageTexts().GetLangString(QStringLiteral("Smilies"), 1));
    items[2]->setText(c.languageTexts().GetLangString(QStringLiteral("Smilies"), 2));
    items[3]->setText(c.languageTexts().GetLangString(QStringLiteral("Smilies"), 3));

    if (Smilies.State == 0) {
        pSmilies->hide();
        rvSmilies->hide();
        rvSmilies->Clear();
        return;
    }
    // Done before the visible groups are read, so that the tabs match the current favourites.
    Smilies.UpdateFavouritesGroup();
    const double scale = c.formFacts().ScreenScale;
    const int viewHeight = qRound(Smilies.Height * scale);
    const int viewWidth = qRound(Smilies.Width * scale);
    const int left = SmiliesPanelBorders.leftWidth;
    int top = SmiliesPanelBorders.topHeight;
    const QList<int> groups = PanelView::VisibleGroups(Smilies);
    BtSmilies.DestroyButtons();
    // A single group needs no tabs, and the view then starts right under the frame. Otherwise it
    // moves down by the tab height: with a top border of 10 and tabs of 24, the view starts at 34.
    if (groups.size() >= 2) {
        BtSmilies.CreateButtons(pSmilies, groups, QStringLiteral("SmiliesTab"), [this, &c](int t) { TabClick(c, t); });
        top += BtSmilies.tabHeight;
    }
    rvSmilies->setGeometry(left, top, viewWidth, viewHeight);
    pSmilies->resize(SmiliesPanelBorders.PanelAround(left, top, viewWidth, viewHeight));
    // Every rebuild (showing, favourites, download progress) keeps the panel on the chat area's
    // bottom-left corner, whatever size it has now.
    if (ChatArea) {
        // The corner is mapped to main window coordinates because the panel is a child of that
        // window. With the chat area's bottom at 600 and a panel 250 high, the panel's top lands
        // at 350.
        const QPoint bottomLeft = ChatArea->mapTo(&c.formWindow(), QPoint(0, ChatArea->height()));
        pSmilies->move(bottomLeft.x(), bottomLeft.y() - pSmilies->height());
    }
    // Comes last because LayoutTabs, called back during the fill, takes the tabs' position and
    // width from the view's geometry set above.
    ShowGroup(c, -1);
}

void hvSmiliesPanel::ShowGroup(hvLinks& c, int g)
{
    if (!rvSmilies)
        return;
    // The requested number may be -1, as Build passes it, so it is resolved to a group before
    // filling. The fill reports the group it shows, and that one is marked as the selected tab.
    g = PanelView::ResolveGroup(Smilies, g);
    const PanelView::sTexts texts{c.languageTexts().GetLangString(QStringLiteral("System"), 27), QStringLiteral(" KB"),
                             c.languageTexts().GetLangString(QStringLiteral("System"), 28)};
    PanelView::Fill(rvSmilies, Smilies, ChatMarkupWriter(), g, texts, [this](int shown) { LayoutTabs(shown); });
}

void hvSmiliesPanel::LayoutTabs(int selected)
{
    const QList<int> groups = PanelView::VisibleGroups(Smilies);
    if (groups.size() < 2 || !rvSmilies)
        return;
    // Names are gathered for all groups, hidden ones included, so that a group's number still
    // finds its own name.
    QStringList names;
    for (const auto& group : Smilies.Groups)
        names << group.name;
    BtSmilies.LayoutButtons(rvSmilies->x(), SmiliesPanelBorders.topHeight,
                            PanelView::TabWidths(rvSmilies->width(), int(groups.size())), groups, names, selected);
}

// A tab's position is not its group number, as hidden groups get no tab; the group comes from the
// button's Tag. Clicks on a missing tab or on one in state 3 change nothing.
void hvSmiliesPanel::TabClick(hvLinks& c, int tab)
{
    if (tab < 0 || tab >= hvBtSmilies::MaxTabs || !BtSmilies.tabs[tab] || BtSmilies.tabStates[tab] == 3)
        return;
    ShowGroup(c, BtSmilies.tabs[tab]->Tag);
}

// Does nothing for an index outside the pack or when there is no enabled input editor. Focus moves
// to the editor only while the main window is visible and active.
void hvSmiliesPanel::InsertSmilieCode(hvLinks& c, int index)
{
    if (index < 0 || index >= Smilies.SmilieCount())
        return;
    RichViewEdit* input = Input;
    if (!input || !input->isEnabled())
        return;
    input->InsertText(Smilies.Smilies[size_t(index)].code);
    if (c.formWindow().isActiveWindow() && c.formWindow().isVisible())
        input->setFocus();
}

void hvSmiliesPanel::Jump(hvLinks& c, int item)
{
    int emoticon = 0;
    switch (PanelView::Clicked(rvSmilies, Smilies, item, &emoticon)) {
    case PanelView::Click::Emoticon:
        InsertSmilieCode(c, emoticon);
        Show(c, false);
        break;
    case PanelView::Click::DownloadOffer: {
        // The request is built before the redraw, so the panel already shows the download as begun
        // when the packet goes out.
        const QByteArray request = Smilies.StartDownload();
        Build(c);
        c.serverLink().SendPacket(216, request);
        break;
    }
    case PanelView::Click::Nothing:
        break;
    }
}

void hvSmiliesPanel::MouseDown(int button, int item, const QPoint& globalPos)
{
    if (button != int(Qt::RightButton))
        return;
    const int index = PanelView::EmoticonAt(rvSmilies, Smilies, item);
    if (index < 0)
        return;
    const bool favourite = PanelView::IsFavourite(Smilies, index);
    const QList<QAction*> items = pmSmilie->actions();
    items[2]->setEnabled(!favourite);
    items[3]->setEnabled(favourite);
    // popup returns at once, so the emoticon's index is kept here for the menu handlers, which run
    // later.
    MenuTag = index;
    pmSmilie->popup(globalPos);
}

void hvSmiliesPanel::InsertClick(hvLinks& c)
{
    // Checked again because the pack may have changed while the menu was open.
    if (MenuTag < 0 || MenuTag >= Smilies.SmilieCount())
        return;
    InsertSmilieCode(c, MenuTag);
    Show(c, false);
}

// The panel stays open. A refused change neither rebuilds the view nor saves the favourites.
void hvSmiliesPanel::AddToFavouritesClick(hvLinks& c)
{
    if (!PanelView::AddFavourite(Smilies, MenuTag))
        return;
    Build(c);
    Smilies.SaveFavourites();
}

void hvSmiliesPanel::DeleteFromFavouritesClick(hvLinks& c)
{
    if (!PanelView::RemoveFavourite(Smilies, MenuTag))
        return;
    Build(c);
    Smilies.SaveFavourites();
}

// Runs on each timer tick and from RunDueDownload. If nothing is planned, or there is no login or
// connection, polling stops and ArmDownload has to start it again.
void hvSmiliesPanel::DownloadTimer(hvLinks& c)
{
    if (!tmSmiliesDownload)
        return;
    if (Smilies.State != 1 || Smilies.DueTick == 0 || Accounts.CurrentLogin.isEmpty() || !c.serverLink().IsConnected()) {
        tmSmiliesDownload->stop();
        return;
    }
    // The signed difference keeps the test right when the tick counter wraps round. Due at 5000
    // and now 4000 gives -1000, so it waits; due 16 ticks before the wrap and now 16 after it
    // gives 32, so it goes on.
    if (qint32(GetTickCount() - Smilies.DueTick) < 0)
        return;
    const QByteArray request = Smilies.StartDownload();
    // Both emoticon panels show that the download has begun.
    if (Shown())
        Build(c);
    c.messageWindows().RefreshComposerSmilies();
    c.serverLink().SendPacket(216, request);
    // Clearing the due time and stopping the timer makes one plan send one request.
    Smilies.DueTick = 0;
    tmSmiliesDownload->stop();
}
