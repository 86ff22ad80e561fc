/*
 * Runs the frame of the administration panel: its pages, the requests for their data, the wait
 * label, and the question about unsaved edits. Showing a page runs its show handler;
 * RequestTabData then hides the page's controls, marks the tab as waiting and sends packet 229.
 * RouteTabData hands each reply to the loader of its page, and TabDataLoaded brings the controls
 * back and ends the wait. Page changes made by the program are wrapped in pageSwitching, which
 * silences the change handlers. The tab widget has a current page even before one is chosen, so
 * noActivePage and lastPageIndex record what the administrator is really on.
 */
#include "client/admin/TfAdminPanel.h"
#include "client/parts/MainForm.h"
#include "client/admin/AdminReplies.h"
#include "client/inputtext/hvPopupMenuInputText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/admin/AdminModels.h"
#include "client/admin/TfAddRestriction.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"
#include "client/shell/ShellCommands.h"
#include "client/shell/WindowPositions.h"
#include "richview/RichView.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfAdminPanel, fAdminPanel);

namespace {
// Request sub-code of each tab (-1: the tab is filled without a request).
constexpr std::array<int, TfAdminPanel::kTabCount> kRequestSubCode{0, -1, 1, 3, 2, 4, 5, 6, 7};
}  // namespace

double TfAdminPanel::PanelScale() const { return links_ ? FormFactsOf(*links_).ScreenScale : 1.0; }

// The order matters: FormCreate resets tab widgets and attaches menus to memos that BuildFrame and
// the page builders create.
TfAdminPanel::TfAdminPanel(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fAdminPanel"));
    BuildFrame();
    FormCreate();
}

// FormDestroy runs while the child widgets still exist, because it detaches the menus from their
// memos; QWidget deletes the children only after this body.
TfAdminPanel::~TfAdminPanel()
{
    FormDestroy();
    if (fAdminPanel == this)
        fAdminPanel = nullptr;
}

// Creates the pages first, then their contents, and connects the change signals last, so that
// adding tabs does not run the page handlers on a half-built panel.
void TfAdminPanel::BuildFrame()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcAdministration = new QTabWidget(this);
    pcAdministration->setObjectName(QStringLiteral("pcAdministration"));
    layout->addWidget(pcAdministration);
    // Each tab starts with its object name as caption. The real caption arrives when the page is
    // given a window title, which eventFilter copies to the tab.
    auto page = [this](QWidget*& sheet, const char* name) {
        sheet = new QWidget();
        sheet->setObjectName(QString::fromLatin1(name));
        pcAdministration->addTab(sheet, QString::fromLatin1(name));
    };
    page(tsRestrictions, "tsRestrictions");
    page(tsChannelsOptions, "tsChannelsOptions");
    page(tsAdminsList, "tsAdminsList");
    page(tsAccounts, "tsAccounts");
    page(tsActivation, "tsActivation");
    page(tsForum, "tsForum");
    page(tsServerLogs, "tsServerLogs");
    page(tsForce, "tsForce");
    auto* forceLayout = new QVBoxLayout(tsForce);
    pcForce = new QTabWidget(tsForce);
    pcForce->setObjectName(QStringLiteral("pcForce"));
    forceLayout->addWidget(pcForce);
    tsForceChannels = new QWidget();
    tsForceChannels->setObjectName(QStringLiteral("tsForceChannels"));
    pcForce->addTab(tsForceChannels, QStringLiteral("tsForceChannels"));
    tsForceGroups = new QWidget();
    tsForceGroups->setObjectName(QStringLiteral("tsForceGroups"));
    pcForce->addTab(tsForceGroups, QStringLiteral("tsForceGroups"));

    stWait1 = new QLabel(tsRestrictions);
    stWait1->setTextFormat(Qt::PlainText);
    stWait1->setObjectName(QStringLiteral("stWait1"));
    stWait1->setText(LangString(QStringLiteral("System"), 2));
    stWait1->hide();

    BuildRestrictionsPage();
    BuildChannelsOptionsPage();
    BuildRightsPage();
    BuildAccountsPage();
    BuildActivationPage();
    BuildForumPage();
    BuildServerLogsPage();
    BuildForceChannelsPage();
    BuildForceGroupsPage();
    // The wait label lies over whichever page is shown.
    stWait1->setParent(this);
    stWait1->raise();
    stWait1->hide();

    // Lets eventFilter see the title changes of the pages.
    for (QWidget* sheet : {tsRestrictions, tsChannelsOptions, tsAdminsList, tsAccounts, tsActivation, tsForum,
                           tsServerLogs, tsForce, tsForceChannels, tsForceGroups})
        sheet->installEventFilter(this);
    for (QAbstractItemView* list : std::initializer_list<QAbstractItemView*>{
             VSTBansList, VSTRightsItems, lbModerateChannels, VSTAccountsList, lbActivationExceptions, lbForumSections,
             ForumAccessLists[0], ForumAccessLists[1], ForumAccessLists[2], lbForceChannelsUsers,
             lbForceChannelsChannels, lbGroups, lbUsersInGroup})
        EmptySpaceClearingLists.append(list);
    // Mouse presses in an item view arrive at its viewport and not at the view itself, so the
    // filter is installed there.
    for (QAbstractItemView* list : EmptySpaceClearingLists)
        list->viewport()->installEventFilter(this);
    connect(pcAdministration, &QTabWidget::currentChanged, this, &TfAdminPanel::pcAdministrationChange);
    // The signal comes after the page has changed. With two pages the one being left is simply the
    // other index, and a refusal switches back to it under pageSwitching, so the question is not
    // asked twice.
    connect(pcForce, &QTabWidget::currentChanged, this, [this](int index) {
        if (pageSwitching)
            return;
        if (!pcForceChanging()) {
            pageSwitching = true;
            pcForce->setCurrentIndex(index == 0 ? 1 : 0);
            pageSwitching = false;
            return;
        }
        // The inner page can also change while another outer page is shown; its data is then
        // requested when the forcing page itself is shown.
        if (isVisible() && ActivePage() == tsForce)
            tsForceShow();
    });
}

// Watches pages and lists for side effects and passes every event on, so the watched widgets
// behave as usual.
bool TfAdminPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::WindowTitleChange) {
        auto* page = static_cast<QWidget*>(watched);
        for (QTabWidget* pages : {pcAdministration, pcForce, pcActivation}) {
            // A page belongs to one of the three tab widgets; the other two answer -1 and are
            // passed over.
            const int i = pages ? pages->indexOf(page) : -1;
            if (i >= 0)
                pages->setTabText(i, page->windowTitle());
        }
    }
    // Done before the selection is cleared below, and before the widget itself handles the event,
    // so the state noted is the one from before the press.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
        NoteForumDeleteTarget(watched);
    if (e->type() == QEvent::MouseButtonPress) {
        for (QAbstractItemView* list : std::as_const(EmptySpaceClearingLists)) {
            if (watched != list->viewport())
                continue;
            const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
            // A press below the last item drops the selection. clearSelection leaves the current
            // index in place, so that is cleared separately.
            if (!list->indexAt(at).isValid() && list->selectionModel()) {
                list->clearSelection();
                list->selectionModel()->clearCurrentIndex();
            }
            break;
        }
    }
    // The activation message shows a grey hint while it is empty and not being typed in.
    if (watched == mActivationMessageText && ActivationMessageEdited.isEmpty()) {
        if (e->type() == QEvent::FocusIn)
            ShowActivationMessageHint(false);
        else if (e->type() == QEvent::FocusOut)
            ShowActivationMessageHint(true);
    }
    return QWidget::eventFilter(watched, e);
}

// Sets the starting state of the panel and attaches the text menus. BuildFrame has already
// connected the page signals, hence the care with pageSwitching.
void TfAdminPanel::FormCreate()
{
    // The welcome text's limit is kept by the channel options page itself (15000 code units).
    ModerateChannelMenuNames.clear();
    ModerateChannelMenuItems.fill(nullptr);
    pageSwitching = true;
    // The tab widget reports a current page from the start, although none has been opened. The
    // flag makes ActivePage return nullptr until one is chosen, so nothing is requested or asked
    // for it.
    noActivePage = true;
    lastPageIndex = -1;
    if (pcActivation)
        pcActivation->setCurrentIndex(0);
    pcForce->setCurrentIndex(0);
    pageSwitching = false;
    // Both memos take chat markup, so they get the text-input menu of every such input.
    pmWelcomeMessage = std::make_unique<hvPopupMenuInputText>();
    pmActivationMessageText = std::make_unique<hvPopupMenuInputText>();
    const std::pair<hvPopupMenuInputText*, QPlainTextEdit*> menus[2] = {{pmWelcomeMessage.get(), mWelcomeMessage},
                                                                          {pmActivationMessageText.get(), mActivationMessageText}};
    for (const auto& [menu, memo] : menus) {
        menu->ButtonText = [](int n) { return LangString(QStringLiteral("Buttons"), n); };
        // Read each time the menu asks, so a changed setting applies without attaching the menu
        // again. Without links spell checking counts as off.
        menu->SpellcheckOn = [this] { return links_ && MainSettingsOf(*links_).Values().SpellcheckEnabled; };
        menu->Attach(this, nullptr, memo);
    }
    LoadAccountIcons();
    LoadForceButtonImages();
    LoadPlayButtonImage();
}

void TfAdminPanel::FormActivate()
{
    SizeRestrictionColumns();
}

void TfAdminPanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The event is sent when the window loses activation as well as when it gains it; the columns
    // are sized only on gaining it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Releases the data of the pages. It does not touch the server, and the counts are reset together
// with their lists so that the two stay in step.
void TfAdminPanel::FormDestroy()
{
    RestrictionItems.clear();
    RestrictionItemsCount = 0;
    RestrictionsReply.clear();
    FreeActivationRequests();
    RightsItems.clear();
    RightsItemsCount = 0;
    FreeModerateChannelItems();
    ModerateChannelMenuNames.clear();
    // The menus are members and go before the child memos do, so the link between them is cut here
    // first.
    for (hvPopupMenuInputText* menu : {pmWelcomeMessage.get(), pmActivationMessageText.get()})
        if (menu)
            menu->Detach();
}

// Deleting an action also takes it out of its menu. Each pointer is cleared at once, so calling
// this again, or with slots that were never filled, does no harm.
void TfAdminPanel::FreeModerateChannelItems()
{
    for (QAction*& item : ModerateChannelMenuItems) {
        if (item) {
            delete item;
            item = nullptr;
        }
    }
}

// ---- tabs and marks ----

QWidget* TfAdminPanel::Sheet(int tab) const
{
    // The two forcing pages have tab numbers of their own although they share one outer page. They
    // map to the inner pages here, and tsForce itself has no number.
    switch (tab) {
    case tabRestrictions: return tsRestrictions;
    case tabChannels: return tsChannelsOptions;
    case tabRights: return tsAdminsList;
    case tabAccounts: return tsAccounts;
    case tabActivation: return tsActivation;
    case tabForum: return tsForum;
    case tabServerLogs: return tsServerLogs;
    case tabForceChannels: return tsForceChannels;
    case tabForceGroups: return tsForceGroups;
    default: return nullptr;
    }
}

// The mark is 1 while the tab waits for its data and 0 otherwise. A number outside the table reads
// as 0, and SetTag ignores it.
int TfAdminPanel::Tag(int tab) const
{
    return tab >= 0 && tab < kTabCount ? tags[size_t(tab)] : 0;
}

void TfAdminPanel::SetTag(int tab, int value)
{
    if (tab >= 0 && tab < kTabCount)
        tags[size_t(tab)] = value;
}

// The page the administrator is on, or nullptr before the first choice and after closing. Callers
// use this and not the tab widget's own current page, which cannot tell the difference.
QWidget* TfAdminPanel::ActivePage() const
{
    return noActivePage ? nullptr : pcAdministration->currentWidget();
}

// Changes the page on behalf of the program, without the question about unsaved edits. A hidden
// panel only records the page; showEvent runs its handler later.
void TfAdminPanel::SetActivePage(QWidget* page)
{
    const int index = page ? pcAdministration->indexOf(page) : -1;
    if (index < 0)
        return;
    // Staying on the same page loads nothing again. While no page is active the call goes on even
    // with an equal index, since the tab widget would send no signal for it.
    if (!noActivePage && pcAdministration->currentIndex() == index)
        return;
    noActivePage = false;
    if (pcAdministration->currentIndex() != index) {
        // A page set by the program is not asked about; its show handler runs when shown.
        pageSwitching = true;
        pcAdministration->setCurrentIndex(index);
        pageSwitching = false;
    }
    lastPageIndex = index;
    if (isVisible())
        RunPageShow(page);
}

bool TfAdminPanel::PageVisible(QWidget* page) const
{
    const int index = page ? pcAdministration->indexOf(page) : -1;
    return index >= 0 && pcAdministration->isTabVisible(index);
}

// The controls that disappear while a tab waits. The channel options have none here, because that
// tab is filled without a request.
QList<QWidget*> TfAdminPanel::WaitControls(int tab) const
{
    QList<QWidget*> all;
    switch (tab) {
    case tabRestrictions: all = QList<QWidget*>{VSTBansList}; break;
    case tabRights: all = QList<QWidget*>{btAddRightsItem, btDeleteRightsItem, VSTRightsItems, GroupBox3, btReplace}; break;
    case tabAccounts: all = QList<QWidget*>{pAdvancedAccountsList, btUseOldAccountsBase, btDownloadActualAccountsBase}; break;
    case tabActivation: all = QList<QWidget*>{pcActivation}; break;
    case tabForum:
        all = QList<QWidget*>{gbForumSections, gbSectionName, gbSectionDescription, gbForumSectionAcessRead,
               gbForumSectionAcessWritePosts, gbForumSectionAcessWriteComments, btForumApply};
        break;
    case tabServerLogs: all = QList<QWidget*>{VSTServerLogStructure, spServerLogs, rvServerLog}; break;
    case tabForceChannels:
        all = QList<QWidget*>{gbForceChannelsOptionsGeneral, gbForceChannelsUsers, gbForceChannelsChannels, pForceChannelsBottomPanel};
        break;
    case tabForceGroups: all = QList<QWidget*>{gbForceUserGroupsMode, pForceUserGroups, pForceUserGroupsBottomPanel}; break;
    default: break;
    }
    // Controls that do not exist are taken out, so callers can use each entry without a test.
    all.removeAll(nullptr);
    return all;
}

void TfAdminPanel::SetWaitControlsVisible(int tab, bool visible)
{
    for (QWidget* w : WaitControls(tab))
        w->setVisible(visible);
}

// Starts loading a tab. The channel options are filled from data at hand and the accounts follow a
// path of their own; the other tabs hide their controls, are marked as waiting and send a request.
void TfAdminPanel::RequestTabData(int tab)
{
    switch (tab) {
    case tabRestrictions:
        SetWaitControlsVisible(tab, false);
        // Each new list starts out sorted by the first column, ascending, whatever was chosen for
        // the previous one.
        RestrictionSortColumn = 0;
        RestrictionSortAscending = true;
        break;
    case tabChannels:
        FillChannelChooser();
        TabDataLoaded(tabChannels);
        return;
    case tabAccounts:
        RequestAccountsList();
        return;
    case tabRights:
    case tabActivation:
    case tabForum:
    case tabServerLogs:
    case tabForceChannels:
    case tabForceGroups:
        SetWaitControlsVisible(tab, false);
        break;
    default: return;
    }
    // The tab is marked before the request goes out, so its controls are already hidden and the
    // label shown when the reply is handled.
    SetTag(tab, 1);
    UpdateWaitIndicator();
    if (links_)
        ServerLinkOf(*links_).SendPacket(229, ByteToBin(kRequestSubCode[size_t(tab)]));
}

// Ends the wait that RequestTabData began: shows the controls again, clears the mark and updates
// the label. The accounts tab leaves early and keeps its mark.
void TfAdminPanel::TabDataLoaded(int tab)
{
    switch (tab) {
    case tabRestrictions:
        VSTBansList->show();
        // Sized once, when the list is first visible. Later loads keep the widths; a resize or
        // activation of the window sizes them again.
        if (!RestrictionColumnsSized) {
            RestrictionColumnsSized = true;
            SizeRestrictionColumns();
        }
        break;
    case tabChannels: break;
    case tabRights: SetWaitControlsVisible(tab, true); break;
    case tabAccounts:
        // The accounts tab clears its own mark.
        if (pAdvancedAccountsList)
            pAdvancedAccountsList->show();
        return;
    case tabActivation:
        if (pcActivation) {
            // With activation on, the requests and the settings each have their tab. With it off
            // there are no requests to show: the settings page stands alone, without a tab bar,
            // so that the administrator can switch activation on there.
            for (QWidget* page : {tsActivationNewItems, tsActivationOldItems}) {
                const int i = page ? pcActivation->indexOf(page) : -1;
                if (i >= 0)
                    pcActivation->setTabVisible(i, ActivationEnabled);
            }
            if (const int i = tsActivationOptions ? pcActivation->indexOf(tsActivationOptions) : -1; i >= 0)
                pcActivation->setTabVisible(i, true);
            // The page that was current may just have been hidden, so the remaining one is
            // selected explicitly.
            if (!ActivationEnabled && tsActivationOptions)
                pcActivation->setCurrentWidget(tsActivationOptions);
            pcActivation->tabBar()->setVisible(ActivationEnabled);
            pcActivation->show();
            // Tabs that came back while the pages waited hidden leave the bar with the width and
            // the scroll position it had for the settings' tab alone: clipped tabs and scroll
            // arrows. Laid out again once shown, the bar takes the width of all its tabs.
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(pcActivation, &relayout);
        }
        break;
    case tabForum:
    case tabServerLogs:
    case tabForceChannels:
    case tabForceGroups: SetWaitControlsVisible(tab, true); break;
    default: return;
    }
    SetTag(tab, 0);
    UpdateWaitIndicator();
}

// The label stays as long as any tab is waiting, even one that is not on screen.
void TfAdminPanel::UpdateWaitIndicator()
{
    bool waiting = false;
    for (int tag : tags)
        waiting = waiting || tag == 1;
    if (waiting) {
        // Its size is needed for centring: in a panel 800 wide, a label 100 wide is placed at 400
        // - 50 = 350.
        stWait1->adjustSize();
        stWait1->move(width() / 2 - stWait1->width() / 2, height() / 2 - stWait1->height() / 2);
        stWait1->raise();
    }
    stWait1->setVisible(waiting);
}

// Shows the pages that the account's rights allow and hides the rest. A hidden page also loses its
// waiting mark.
void TfAdminPanel::ShowTabs(const sAdminRightsView& view)
{
    const std::pair<QWidget*, bool> pages[] = {
        {tsRestrictions, view.restrictions}, {tsChannelsOptions, view.channelOptions},
        {tsAdminsList, view.adminsList},     {tsAccounts, view.accounts},
        {tsActivation, view.activation},     {tsForum, view.forum},
        {tsServerLogs, view.serverLogs},     {tsForce, view.force},
    };
    // Hiding the current page makes the tab widget move to another one and send its change signal.
    // That move is the program's, so it must not raise the question about unsaved edits.
    pageSwitching = true;
    for (const auto& [page, visible] : pages) {
        pcAdministration->setTabVisible(pcAdministration->indexOf(page), visible);
        if (visible)
            continue;
        // The outer forcing page stands for two tab numbers, and Sheet does not return it for
        // either, so the loop below would find no match.
        if (page == tsForce) {
            SetTag(tabForceChannels, 0);
            SetTag(tabForceGroups, 0);
        } else {
            for (int tab = 0; tab < kTabCount; ++tab)
                if (Sheet(tab) == page)
                    SetTag(tab, 0);
        }
    }
    pageSwitching = false;
    // The tab widget may have moved to another page while tabs were hidden, so the recorded index
    // is brought up to date.
    if (!noActivePage)
        lastPageIndex = pcAdministration->currentIndex();
    RenameAllowed = view.renameChannel;
    if (btRenameChannel)
        btRenameChannel->setEnabled(view.renameChannel && cbChannelsChanOpt && cbChannelsChanOpt->currentIndex() >= 0);
}

// ---- opening, showing, page changes ----

void TfAdminPanel::OpenTab(const QString& name, const QString& ip, int tab)
{
    // The numbers 0 to 4 name a wanted page. For any other number, or a page that is hidden, the
    // first visible page is opened: asking for 3 without access to the accounts opens the
    // restrictions if those are visible.
    QWidget* wanted = nullptr;
    switch (tab) {
    case 0: wanted = tsRestrictions; break;
    case 1: wanted = tsChannelsOptions; break;
    case 2: wanted = tsAdminsList; break;
    case 3: wanted = tsAccounts; break;
    case 4: wanted = tsActivation; break;
    default: break;
    }
    QWidget* target = nullptr;
    if (wanted && PageVisible(wanted)) {
        target = wanted;
        // Opening the activation tab leads to the new requests, unless that inner tab is hidden
        // because activation is off.
        if (tab == 4 && pcActivation && tsActivationNewItems) {
            const int i = pcActivation->indexOf(tsActivationNewItems);
            if (i >= 0 && pcActivation->isTabVisible(i))
                pcActivation->setCurrentIndex(i);
        }
    } else {
        for (int i = 0; i < pcAdministration->count(); ++i) {
            if (pcAdministration->isTabVisible(i)) {
                target = pcAdministration->widget(i);
                break;
            }
        }
    }
    // The rights tab reads the pending name when its list arrives, so it is set before the page
    // asks for the list.
    if (PageVisible(tsAdminsList)) {
        // A name left from an earlier opening is dropped even when another tab is wanted now, so
        // it cannot be picked up by a later list.
        RightsPendingName.clear();
        if (tab == 2 && !name.isEmpty())
            RightsPendingName = name;
    }
    // A hidden panel gets its page silently, and show() then runs the page's handler through
    // showEvent. In a visible panel SetActivePage runs it. Either way the handler runs no more
    // than once.
    if (!isVisible()) {
        if (target) {
            pageSwitching = true;
            pcAdministration->setCurrentWidget(target);
            pageSwitching = false;
            noActivePage = false;
            lastPageIndex = pcAdministration->currentIndex();
        }
        show();
    } else {
        if (target)
            SetActivePage(target);
        raise();
        activateWindow();
    }
    // Prepare comes first because it creates the name box and clears the address fields; values
    // set before it would be lost.
    if (PageVisible(tsRestrictions) && tab == 0 && !name.isEmpty() && fAddRestriction.Get()) {
        fAddRestriction->Prepare();
        fAddRestriction->SetUserName(name);
        // The address goes into the single field and both ends of the range, so it is already
        // there if the administrator changes the kind of object.
        if (IsValidIPv4(ip)) {
            fAddRestriction->eIP->setText(ip);
            fAddRestriction->leIPRangeFrom->setText(ip);
            fAddRestriction->leIPRangeTo->setText(ip);
        }
        fAddRestriction->UpdateButtons();
        fAddRestriction->show();
    }
}

void TfAdminPanel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window system sends such events too, for example when a minimised window comes back.
    // Loading again then would request the page's data anew and replace what is on screen.
    if (e->spontaneous())
        return;
    FormShow();
    if (QWidget* page = ActivePage())
        RunPageShow(page);
}

// Places the window the first time it is shown, then clears the waiting marks. It has to run
// before the page's show handler, which sets a mark of its own.
void TfAdminPanel::FormShow()
{
    sWindowPlace& place = WindowPlaces[wpAdminPanel];
    if (place.Loaded && !place.Placed) {
        QScreen* screen = links_ ? FormWindowOf(*links_).screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const double scale = PanelScale();
        TRect inner;
        // Without a saved place the window starts at 800 by 550, scaled: at a scale of 1.5 that is
        // 1200 by 825.
        if (place.NoSavedPlace) {
            inner.Right = int(800 * scale);
            inner.Bottom = int(550 * scale);
        } else {
            // Only the size of the saved place is used; the position is worked out again by
            // centring on the main window's screen.
            inner.Right = place.Right - place.Left;
            inner.Bottom = place.Bottom - place.Top;
        }
        TRect r = CentreRect(RectFromQRect(area), inner);
        place.Left = r.Left;
        place.Top = r.Top;
        place.Right = r.Right;
        place.Bottom = r.Bottom;
        FitRectIntoArea(r, RectFromQRect(area));
        setGeometry(RectToQRect(r));
        if (place.Maximized && !place.NoSavedPlace)
            setWindowState(windowState() | Qt::WindowMaximized);
        place.Placed = true;
    } else if (!place.Loaded && !property("placedOnce").toBool()) {
        // The saved places have not been loaded, so the default size is given once. The property
        // keeps a later showing from undoing a size the administrator chose.
        resize(int(800 * PanelScale()), int(550 * PanelScale()));
        setProperty("placedOnce", true);
    }
    FormResize();
    // Requests from an earlier showing no longer count, and a mark left by one would keep the wait
    // label on screen.
    tags.fill(0);
    UpdateWaitIndicator();
    if (miALUserInfo)
        miALUserInfo->setVisible(links_ && ServerLinkOf(*links_).ServerVersionNumber() > 520);
}

void TfAdminPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FormResize();
}

// Centres the restriction buttons, keeps the wait label in the middle and records the new window
// place.
void TfAdminPanel::FormResize()
{
    const double scale = PanelScale();
    if (btAddRestriction && btDeleteRestriction && pRestrictionsBottom) {
        // The two buttons and the gap are centred as one block. At scale 1, with buttons 100 wide
        // in a panel of 407, the block is 207 wide and the buttons stand at 203 - 103 = 100 and at
        // 207.
        const int w = int(btAddRestriction->width() + 7 * scale + btDeleteRestriction->width());
        btAddRestriction->move(pRestrictionsBottom->width() / 2 - w / 2, btAddRestriction->y());
        btDeleteRestriction->move(int(btAddRestriction->x() + btAddRestriction->width() + 7 * scale),
                                  btDeleteRestriction->y());
    }
    UpdateWaitIndicator();
    sWindowPlace& place = WindowPlaces[wpAdminPanel];
    // Sizes from before the first placing, or while the panel is hidden, are not the
    // administrator's choice and must not overwrite the saved place.
    if (place.Placed && isVisible()) {
        const bool zoomed = isMaximized();
        // For a maximised window the normal geometry is kept, so the saved place still holds the
        // size to return to.
        const TRect r = RectFromQRect(zoomed ? normalGeometry() : geometry());
        if (r.Left != place.Left || r.Top != place.Top || r.Right != place.Right || r.Bottom != place.Bottom ||
            zoomed != place.Maximized) {
            place.Left = r.Left;
            place.Top = r.Top;
            place.Right = r.Right;
            place.Bottom = r.Bottom;
            place.Maximized = zoomed;
            if (links_)
                ScheduleWindowPositionsSave();
        }
    }
    SizeRestrictionColumns();
}

void TfAdminPanel::RunPageShow(QWidget* page)
{
    if (page == tsRestrictions)
        tsRestrictionsShow();
    else if (page == tsChannelsOptions)
        tsChannelsOptionsShow();
    else if (page == tsAdminsList)
        tsAdminsListShow();
    else if (page == tsAccounts)
        tsAccountsShow();
    else if (page == tsActivation)
        tsActivationShow();
    else if (page == tsForum)
        tsForumShow();
    else if (page == tsServerLogs)
        tsServerLogsShow();
    else if (page == tsForce)
        tsForceShow();
}

// Handles a change made by the administrator. The tab widget has already switched, so the handler
// goes back, asks about unsaved edits, and then repeats the change if the answer allows it. With
// no active page there is nothing to ask about.
void TfAdminPanel::pcAdministrationChange(int index)
{
    if (pageSwitching)
        return;
    if (!noActivePage && lastPageIndex >= 0 && lastPageIndex != index) {
        // The question is about the page being left, which is still the last one shown.
        const int newIndex = index;
        // While the question is open the old page is on screen again, and ActivePage returns it,
        // which UnsavedApplyButton relies on. Returning from a refusal therefore needs no further
        // step.
        pageSwitching = true;
        pcAdministration->setCurrentIndex(lastPageIndex);
        pageSwitching = false;
        const bool go = pcAdministrationChanging();
        if (!go)
            return;
        // Leaving the server logs drops the log data received so far and its offset, so the next
        // visit starts from the beginning.
        if (pcAdministration->widget(lastPageIndex) == tsServerLogs && links_) {
            ServerLogData.clear();
            ServerLogOffset = 0;
        }
        pageSwitching = true;
        pcAdministration->setCurrentIndex(newIndex);
        pageSwitching = false;
    }
    noActivePage = false;
    lastPageIndex = pcAdministration->currentIndex();
    if (isVisible())
        RunPageShow(pcAdministration->currentWidget());
}

// An enabled apply button is the sign that a page has unsaved edits, so the button itself is
// returned and nullptr means there is nothing to lose.
QPushButton* TfAdminPanel::UnsavedApplyButton() const
{
    QWidget* page = ActivePage();
    if (page == tsAdminsList) {
        // On the rights page an enabled button is not enough: an entry must be selected and one
        // must be under edit.
        if (!SelectedRightsName().isEmpty() && !RightsEditedName.isEmpty() && btReplace && btReplace->isEnabled())
            return btReplace;
        return nullptr;
    }
    QPushButton* button = nullptr;
    if (page == tsChannelsOptions)
        button = btApplyChannelOptions;
    else if (page == tsForum)
        button = btForumApply;
    else if (page == tsForce)
        button = pcForce->currentWidget() == tsForceChannels ? btForceChannelsApply : btForceGroupsApply;
    return button && button->isEnabled() ? button : nullptr;
}

// Returns whether the page may be left, both for a page change and for closing. Yes applies the
// edits by clicking the button, No leaves without applying them, and any other answer stays on the
// page.
bool TfAdminPanel::pcAdministrationChanging()
{
    QPushButton* apply = UnsavedApplyButton();
    if (!apply)
        return true;
    const int answer =
        ShowMessageBox(LangString(QStringLiteral("Administration"), 55), mbIconNone, mbButtonsYesNoCancel);
    if (answer == mbResultYes) {
        apply->click();
        return true;
    }
    return answer == mbResultNo;
}

bool TfAdminPanel::pcForceChanging()
{
    // The forcing pages ask the same question when their page changes; the page being left is
    // the other one.
    QPushButton* apply = pcForce->currentWidget() == tsForceChannels ? btForceGroupsApply : btForceChannelsApply;
    if (!apply || !apply->isEnabled())
        return true;
    const int answer =
        ShowMessageBox(LangString(QStringLiteral("Administration"), 55), mbIconNone, mbButtonsYesNoCancel);
    if (answer == mbResultYes) {
        apply->click();
        return true;
    }
    return answer == mbResultNo;
}

// ---- show handlers ----

void TfAdminPanel::tsChannelsOptionsShow() { RequestTabData(tabChannels); }

void TfAdminPanel::tsForceShow()
{
    if (pcForce->currentIndex() == 0)
        tsForceChannelsShow();
    else
        tsForceGroupsShow();
}

// ---- closing ----

void TfAdminPanel::closeEvent(QCloseEvent* e)
{
    // An ignored close event keeps the window open, with the page and its edits as they were.
    if (!FormClose()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool TfAdminPanel::FormClose()
{
    // Asked before anything is emptied, because applying the edits still needs the page's data and
    // the active page.
    if (!pcAdministrationChanging())
        return false;
    RestrictionItems.clear();
    RestrictionItemsCount = 0;
    RestrictionsReply.clear();
    FillRestrictionsList();
    RestrictionsFilterText.clear();
    eBansListFastSearch->clear();
    FreeActivationRequests();
    RightsItems.clear();
    RightsItemsCount = 0;
    RightsListUpdating = true;
    FillRightsList();
    // The next opening starts without an active page, so the page chosen by OpenTab is loaded
    // afresh and no question is asked about the old one.
    noActivePage = true;
    lastPageIndex = -1;
    ClearAccountsList();
    FreeForumSections();
    // The flag is up just while the search field is cleared, which marks the change as the
    // program's and not typed text.
    RightsSearchClearing = true;
    eRightsItemsFastSearch->clear();
    RightsSearchClearing = false;
    RightsFilterText.clear();
    LogTreeLoading = true;
    ClearServerLogView();
    if (links_)
        ServerLogInterrupt = true;
    ClearServerLogTree();
    LogTreeLoading = false;
    if (links_) {
        ServerLogData.clear();
        ServerLogOffset = 0;
    }
    return true;
}

// ---- keys ----

bool TfAdminPanel::FormShortCut(int key)
{
    // True reports the key as used. Escape counts only while this window is active, so pressing it
    // in another window does not close the panel.
    if (key == Qt::Key_Escape && isActiveWindow()) {
        close();
        return true;
    }
    return false;
}

void TfAdminPanel::keyPressEvent(QKeyEvent* e)
{
    // Escape with a modifier held is not a request to close and goes on to the normal handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- replies ----

void TfAdminPanel::RouteTabData(hvDataGet& data)
{
    // The first byte names the page and is consumed here, so each loader starts at its own data.
    // The codes are those of kRequestSubCode, where 3 stands before 2, so they must not be taken
    // for tab numbers. An unknown code is ignored.
    switch (data.ReadByte()) {
    case 0: LoadRestrictions(data); break;
    case 1: LoadRights(data); break;
    case 2: LoadActivation(data); break;
    // The accounts list takes the rest of the packet as raw bytes, while the other loaders read
    // from the packet field by field.
    case 3: StoreAccountsList(data.GetRest()); break;
    case 4: LoadForumSections(data); break;
    case 5: LoadServerLogTree(data); break;
    case 6: LoadForcedChannels(data); break;
    case 7: LoadForcedGroups(data); break;
    default: break;
    }
}
