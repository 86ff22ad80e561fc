/*
 * Builds the main window's menu on first use, runs its commands, turns key presses into actions
 * and keeps buttons and menu entries in step with what the server grants. Control enters from
 * three sides: menu actions call the click handlers, an application-wide key filter feeds the two
 * shortcut methods, and panel buttons arrive by number at MainPanelButtonClick. The handlers do
 * little themselves and pass the work to other parts reached through links(). Server decisions may
 * come before the menu or a dialog exists, so they are kept in members and applied again when the
 * menu or dialog is built.
 */
#include "client/mainform/ShellMenuPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/LatinText.h"

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/accounts/hvAccounts.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUsersStat.h"
#include "client/chat/TfChannels.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfAbout.h"
#include "client/accounts/AccountsPart.h"
#include "client/parts/AdminTabs.h"
#include "client/chat/ChatPart.h"
#include "client/chat/SmiliesPanel.h"
#include "richview/RichViewEdit.h"
#include "client/parts/ChatLines.h"
#include "client/parts/AccountPanels.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/Session.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/Sounds.h"
#include "client/parts/TransferWindow.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "client/shell/DesktopOpen.h"
#include "client/shell/SkinImage.h"
#include "client/mainform/TfOptions.h"
#include "client/shell/hvGraphics.h"
#include "platform/EnvironmentStrings.h"
#include "client/shell/ShellSkinPart.h"
#include "client/parts/ChatSurface.h"
#include "platform/AccessibleRoles.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

namespace {


// Sees every key press of the application before the focused control gets it: F1 anywhere, the
// main form's shortcuts for any control of the main window. A key the form does not consume goes
// on to the control and then to its parents; the filter sees it again there, which is harmless
// because an unconsumed key has run no command.
class ShellKeyFilter : public QObject {
public:
    // The main window is the QObject parent, so the filter is destroyed with it and Qt then drops
    // it from the application. The part is only pointed to and must live as long as the window.
    ShellKeyFilter(ShellMenuPart* part, QWidget* main) : QObject(main), part_(part), main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also delivers a key press to the native window object before the widget. Skipping
        // objects that are not widgets keeps one press from running a command twice, and makes the
        // cast to QWidget below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // F1 is tried first and works in dialogs too. The form's shortcuts run only for widgets
        // whose top-level window is the main one, so a key typed in a dialog cannot trigger them.
        bool handled = part_->ApplicationEvents1ShortCut(key->key(), key->modifiers());
        if (!handled && widget->window() == main_)
            handled = part_->FormShortCut(key->key(), key->modifiers());
        if (handled)
            key->accept();
        // True stops the event here and the focused control never receives the key.
        return handled;
    }

private:
    ShellMenuPart* part_;
    QWidget* main_;
};

}  // namespace

ShellMenuPart::ShellMenuPart() = default;
ShellMenuPart::~ShellMenuPart() = default;


void ShellMenuPart::installKeyFilter()
{
    // A second filter would run each shortcut twice, hence the test of keyFilter_. Without an
    // application object there is nothing to install on, and the pointer stays null so that a
    // later call can try again.
    if (keyFilter_ || !qApp)
        return;
    keyFilter_ = new ShellKeyFilter(this, &formWindow());
    qApp->installEventFilter(keyFilter_);
}

// ---- The main menu ----

QMenu* ShellMenuPart::BuildMainMenu()
{
    hvLinks& c = links();
    // This is the only call of installKeyFilter, so no shortcut works until the menu has been
    // asked for once.
    installKeyFilter();
    if (pMain)
        return pMain;
    // Looks a caption up by section and index and falls back to the built-in English text when the
    // language file gives an empty one. Captions are read only while the menu is being built;
    // later calls return the finished menu unchanged.
    auto caption = [&c](const char* section, int index, const char* fallback) {
        const QString text = c.languageTexts().GetLangString(QLatin1String(section), index);
        return text.isEmpty() ? QString::fromLatin1(fallback) : text;
    };
    pMain = new QMenu(&c.formWindow());
    pMain->setObjectName(S("pMain"));
    // The form is the context object of the connection, so the connection ends with the form. The
    // lambda holds a bare pointer to this part. A null handler gives an item without a command.
    auto item = [this, &c](QMenu* menu, const char* name, const QString& text, void (ShellMenuPart::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(S(name));
        if (handler)
            QObject::connect(a, &QAction::triggered, &c.formWindow(), [this, handler] { (this->*handler)(); });
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(S(name)); };
    miIgnore = item(pMain, "miIgnore", caption("Ignore", 0, "Ignore and user settings..."), &ShellMenuPart::miIgnoreClick);
    miChannelSettings = item(pMain, "miChannelSettings", caption("MainWindow", 3, "Channel settings..."), &ShellMenuPart::miChannelSettingsClick);
    separator(pMain, "N2");
    miMainMenuUserGroups = item(pMain, "miMainMenuUserGroups", caption("MainWindow", 134, "Contact groups..."), &ShellMenuPart::miMainMenuUserGroupsClick);
    // ShowUserGroupsEntries may have run before the item existed; its flag carries the choice over
    // to here.
    miMainMenuUserGroups->setVisible(UserGroupsEntriesShown);
    separator(pMain, "N50");
    nAdminPanel = item(pMain, "nAdminPanel", caption("MainWindow", 16, "Administration..."), &ShellMenuPart::nAdminPanelClick);
    separator(pMain, "N9");
    miMainMenuFilesFolder = item(pMain, "miMainMenuFilesFolder", caption("MainWindow", 132, "Received files folder"), &ShellMenuPart::miMainMenuFilesFolderClick);
    miMainMenuHistory = item(pMain, "miMainMenuHistory", caption("MainWindow", 133, "History"), &ShellMenuPart::miTrayHistoryClick);
    separator(pMain, "N49");
    // The submenu is created here only if the language part has none yet. An existing one is
    // reused with its entries and visibility, and just gets its title, name and place.
    if (!c.languagePart().nLang) {
        c.languagePart().nLang = new QMenu(&c.formWindow());
        c.languagePart().nLang->setObjectName(S("nLang"));
        c.languagePart().nLang->menuAction()->setVisible(false);  // the language part fills and shows it
    }
    c.languagePart().nLang->setTitle(caption("MainWindow", 13, "Language"));
    c.languagePart().nLang->menuAction()->setObjectName(S("nLang"));
    pMain->addMenu(c.languagePart().nLang);
    nColor = pMain->addMenu(caption("Options", 43, "Skin"));
    nColor->setObjectName(S("nColor"));
    nColor->menuAction()->setObjectName(S("nColor"));
    separator(pMain, "N11");
    N1 = pMain->addMenu(caption("MainWindow", 6, "Help"));
    N1->setObjectName(S("N1"));
    N1->menuAction()->setObjectName(S("N1"));
    N39 = item(N1, "N39", caption("MainWindow", 142, "Help"), &ShellMenuPart::N39Click);
    separator(N1, "N23");
    Web1 = item(N1, "Web1", caption("MainWindow", 148, "Web site"), &ShellMenuPart::Web1Click);
    separator(N1, "N8");
    N3 = item(N1, "N3", caption("MainWindow", 1, "About"), &ShellMenuPart::N3Click);
    QObject::connect(pMain, &QMenu::aboutToShow, &c.formWindow(), [this] { pMainPopup(); });
    if (!N32_2) {
        // The item lives in the chat view's menu; the rights show it and it opens the panel.
        N32_2 = c.chatPart().ChatMenuItem(ChatPart::ChatMenu::View, S("N32_2"));
        QObject::connect(N32_2, &QAction::triggered, &c.formWindow(), [this] { N32_2Click(); });
    }
    // Until the rights arrive both administration items stay hidden.
    nAdminPanel->setVisible(AdminRightsShown.adminPanel);
    // Rights that came before the menu was built could not reach nAdminPanel, which was null then,
    // so the stored view is applied to both items now.
    N32_2->setVisible(AdminRightsShown.channelOptions);
    return pMain;
}

void ShellMenuPart::pMainPopup()
{
    formFacts().TraceCheckpoint(checkpoint::pMainPopup);
    BuildSkinsMenu();
}

void ShellMenuPart::PopupMainMenu(const QPoint& global)
{
    BuildMainMenu()->popup(global);
}

void ShellMenuPart::BuildSkinsMenu()
{
    hvLinks& c = links();
    // Makes sure nColor exists when this is called directly. When called from the opening menu it
    // returns at once.
    BuildMainMenu();
    // Deleting an action also takes it out of nColor. The list has to be cleared straight after,
    // or the next rebuild would delete the same pointers again.
    for (QAction* a : SkinMenuItems)
        delete a;
    SkinMenuItems.clear();
    const QStringList& skins = c.shellSkinPart().ListSkinMenu(c.mainSettings().Values().SkinScale);
    for (int i = 0; i < skins.size(); ++i) {
        QAction* a = nColor->addAction(skins[i]);
        a->setCheckable(true);
        // The comparison is exact and case-sensitive; a current skin that is not in the list
        // leaves every item unchecked.
        a->setChecked(skins[i] == c.mainSettings().Values().CurrentSkin);
        // The click passes the position and not the name, so the third skin sends 2. The items
        // must therefore keep the order of the list that ListSkinMenu returned.
        QObject::connect(a, &QAction::triggered, &c.formWindow(), [&c, i] { c.shellSkinPart().SkinMenuItemClick(i); });
        SkinMenuItems.append(a);
    }
    // The separator and the web item go into SkinMenuItems as well; otherwise each opening of the
    // menu would add another pair.
    SkinMenuItems.append(nColor->addSeparator());
    const QString web = c.languageTexts().GetLangString(S("MainWindow"), 83);
    QAction* webItem = nColor->addAction(web.isEmpty() ? S("More skins on the web site") : web);
    QObject::connect(webItem, &QAction::triggered, &c.formWindow(), [this] { SkinsWebItemClick(); });
    SkinMenuItems.append(webItem);
}

void ShellMenuPart::SkinsWebItemClick()
{
    formFacts().TraceCheckpoint(checkpoint::SkinsWebItemClick);
    // Lower-casing makes the match independent of how the setting is written: "German" gives
    // de/skins.shtml. A language without a page of its own, such as "French", gets the English
    // one.
    const QString language = mainSettings().Values().Language.toLower();
    QString page = S("en/skins.shtml");
    if (language == QLatin1String("russian"))
        page = S("ru/skins.shtml");
    else if (language == QLatin1String("german"))
        page = S("de/skins.shtml");
    else if (language == QLatin1String("italian"))
        page = S("it/skins.shtml");
    // The two strings are joined as they are, so HomePageAddress has to end with a slash.
    desktopopen::Open(HomePageAddress + page);
}

// ---- Menu commands ----

void ShellMenuPart::miIgnoreClick()
{
    formFacts().TraceCheckpoint(checkpoint::miIgnoreClick);
    if (!fIgnore.Get())
        return;
    // The window stays above the main window without being modal.
    ShowOwnedBy(fIgnore, &formWindow());
}

void ShellMenuPart::miChannelSettingsClick()
{
    formFacts().TraceCheckpoint(checkpoint::miChannelSettingsClick);
    chatPart().OpenChannelSettings();
}

void ShellMenuPart::miMainMenuUserGroupsClick()
{
    formFacts().TraceCheckpoint(checkpoint::miMainMenuUserGroupsClick);
    if (!fUserGroupsConfigure.Get())
        return;
    ShowOwnedBy(fUserGroupsConfigure, &formWindow());
}

void ShellMenuPart::ShowUserGroupsEntries(bool shown)
{
    // The flag is stored first because neither the menu item nor the dialog need exist yet;
    // BuildMainMenu and ApplyShellStateToLateForm read it when they do.
    UserGroupsEntriesShown = shown;
    if (miMainMenuUserGroups)
        miMainMenuUserGroups->setVisible(shown);
    // A settings dialog built later takes the choice when it is built.
    if (TfOptions* options = fOptions.Made(); options && options->btOpenGroupsConfigure)
        options->btOpenGroupsConfigure->setEnabled(shown);
}

void ShellMenuPart::ApplyShellStateToLateForm(QWidget* form)
{
    // Only the settings dialog takes state here; any other form is left alone.
    if (form != fOptions)
        return;
    if (fOptions->btOpenGroupsConfigure)
        fOptions->btOpenGroupsConfigure->setEnabled(UserGroupsEntriesShown);
    // This only ever reveals the option. When stored messages are not offered, the dialog stays as
    // it was built.
    if (chatPart().StoredMessagesOffered)
        fOptions->RevealStoredMessagesOption();
}

void ShellMenuPart::nAdminPanelClick()
{
    formFacts().TraceCheckpoint(checkpoint::nAdminPanelClick);
    // The administration entry points differ in the tab number: 0 here, 1 in N32_2Click and 4 for
    // panel button 18.
    adminTabs().OpenAdminTab(0, QString(), QString());
}

void ShellMenuPart::N32_2Click()
{
    formFacts().TraceCheckpoint(checkpoint::N32_2Click);
    adminTabs().OpenAdminTab(1, QString(), QString());
}

void ShellMenuPart::miMainMenuFilesFolderClick()
{
    formFacts().TraceCheckpoint(checkpoint::miMainMenuFilesFolderClick);
    hvLinks& c = links();
    // The folder from the settings wins; the program's own default is used only when that setting
    // is empty.
    QString folder = c.mainSettings().Values().ReceivedFilesDirectory;
    if (folder.isEmpty())
        folder = c.foundationPart().ReceivedFilesFolder;
    QString expanded;
    // Variables are expanded before the existence test, since a path such as %USERPROFILE%\Files
    // would otherwise be tested and created under its literal name. If the expansion fails, the
    // path is used as written.
    if (ExpandEnvironmentStrings(folder, expanded))
        folder = expanded;
    // The folder may not be there before the first file arrives, so it is created to give the
    // desktop something to open.
    if (!QDir(folder).exists())
        CreateFolderLevels(folder);
    desktopopen::Open(folder);
}

// Also serves the main menu's history item, so both ways in open the viewer with the same empty
// arguments.
void ShellMenuPart::miTrayHistoryClick()
{
    formFacts().TraceCheckpoint(checkpoint::miTrayHistoryClick);
    hvLinks& c = links();
    c.extensionsPart().RunHistoryViewer(QString(), QString(), QString());
}

void ShellMenuPart::N39Click()
{
    formFacts().TraceCheckpoint(checkpoint::N39Click);
    hvLinks& c = links();
    // Reached from the menu and, through RunShortCutAction, from F1. Folder and file name are
    // joined without adding a separator.
    desktopopen::Open(c.foundationPart().ProgramFolder + HelpFileName(c.mainSettings().Values().Language));
}

void ShellMenuPart::Web1Click()
{
    formFacts().TraceCheckpoint(checkpoint::Web1Click);
    desktopopen::Open(HomePageAddress);
}

void ShellMenuPart::N3Click()
{
    formFacts().TraceCheckpoint(checkpoint::N3Click);
    if (fAbout.Get())
        fAbout->exec();
}

void ShellMenuPart::miAccountConfigClick()
{
    formFacts().TraceCheckpoint(checkpoint::miAccountConfigClick);
    if (fAuthorisation.IsVisible())
        fAuthorisation->CloseWithoutQuitting();
    // The profile must be loaded before exec(), which returns only when the editor is closed.
    // OpenOwnProfileEditor follows the same order but passes true.
    accountsPart().LoadOwnProfileIntoEditor(false);
    if (fSetupProfiles.Get())
        fSetupProfiles->exec();
}

void ShellMenuPart::OpenOwnProfileEditor()
{
    accountsPart().LoadOwnProfileIntoEditor(true);
    if (fSetupProfiles.Get())
        fSetupProfiles->exec();
}

void ShellMenuPart::miEnterClick()
{
    formFacts().TraceCheckpoint(checkpoint::miEnterClick);
    hvLinks& c = links();
    // A running call or file transfer blocks signing in: the user gets a message and the sign-in
    // window is left untouched.
    if (c.mediaLines().CallActive() || c.transferWindow().FileTransferRunning()) {
        ShowMessageBox(c.languageTexts().GetLangString(S("System"), 49), mbIconInformation, mbButtonsOK);
        return;
    }
    if (!fAuthorisation.Get())
        return;
    // A window that is already open is closed and shown again, so the command always ends on the
    // start panel, whatever page was open before.
    if (fAuthorisation->isVisible())
        fAuthorisation->CloseWithoutQuitting();
    fAuthorisation->ShowStartPanel();
    fAuthorisation->show();
}

// ---- Shortcuts ----

namespace {

// A static inside a function is built on first use, so the seam can be set or read at any time
// during start-up. Returning a reference lets SetForegroundSeam replace the stored function.
testseams::ForegroundSeam& foregroundSeam()
{
    static testseams::ForegroundSeam seam;
    return seam;
}

}  // namespace

void testseams::SetForegroundSeam(ForegroundSeam seam) { foregroundSeam() = std::move(seam); }

bool ShellMenuPart::MainWindowIsForeground() const
{
    if (foregroundSeam())
        return foregroundSeam()();
    const hvLinks& c = links();
    // The active window must be the form itself; while a dialog of the program is active the
    // answer is false.
    return c.formWindow().isVisible() && QApplication::activeWindow() == &c.formWindow();
}

// Collects everything the shortcut rules need into one snapshot, so that ResolveMainShortCut can
// decide from plain values.
sShortCutContext ShellMenuPart::CurrentShortCutContext() const
{
    const hvLinks& c = links();
    sShortCutContext ctx;
    const QStringList tabs = c.chatLines().OpenChatWindowNames();
    ctx.tabCount = int(tabs.size());
    ctx.currentWindow = c.chatLines().CurrentChatWindowName();
    // With tabs A, B and C and B current, tabCount is 3 and currentTab is 1. The value is -1 when
    // no chat window is current, and also when its name is not in the list.
    ctx.currentTab = ctx.currentWindow.isEmpty() ? -1 : int(tabs.indexOf(ctx.currentWindow));
    ctx.currentForced = !ctx.currentWindow.isEmpty() && c.session().IsForcedChannel(ctx.currentWindow, Qt::CaseInsensitive);
    // A button whose picture is missing from the skin counts as disabled, whatever its enabled
    // flag says.
    auto enabled = [&c](int n) { return MainGraphics.buttons[n].image && MainGraphics.buttons[n].enabled; };
    ctx.button0Enabled = enabled(0);
    ctx.button1Enabled = enabled(1);
    ctx.button5Enabled = enabled(5);
    ctx.mainForeground = MainWindowIsForeground();
    ctx.speakKey = c.mainSettings().Values().SpeakerHotkey;
    ctx.speakReady = c.mediaLines().SpeakButtonReady();
    return ctx;
}

// Returns true when the key is consumed, which makes the key filter withhold it from the focused
// control.
bool ShellMenuPart::FormShortCut(int qtKey, Qt::KeyboardModifiers modifiers)
{
    formFacts().TraceCheckpoint(checkpoint::FormShortCut);
    // Escape closes the emoticon panel the user opened, and the focus goes back to the input it
    // writes into, before it would close the main window.
    if (qtKey == Qt::Key_Escape && modifiers == Qt::NoModifier && links().chatSurface().SmiliesPanelShown()) {
        links().chatLines().ShowSmiliesPanel(false);
        if (SmiliesPanel.Input)
            SmiliesPanel.Input->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QList<sShortCutAction> actions;
    // The resolver only fills the list; nothing runs until it has returned. All actions of one key
    // press are thus chosen from the same snapshot and then run in list order. The result is the
    // resolver's own answer and does not depend on how many actions there were.
    const bool handled = ResolveMainShortCut(qtKey, modifiers, CurrentShortCutContext(), actions);
    for (const sShortCutAction& a : actions)
        RunShortCutAction(a);
    return handled;
}

// The modifiers are ignored, so Shift+F1 or Ctrl+F1 opens the help as well.
bool ShellMenuPart::ApplicationEvents1ShortCut(int qtKey, Qt::KeyboardModifiers)
{
    formFacts().TraceCheckpoint(checkpoint::ApplicationEvents1ShortCut);
    if (qtKey != Qt::Key_F1)
        return false;
    RunShortCutAction({sShortCutAction::Help});
    return true;
}

// Runs one resolved action. The meaning of a.value depends on the kind: a tab index, a panel
// button number or a state; the other kinds do not read it.
void ShellMenuPart::RunShortCutAction(const sShortCutAction& a)
{
    hvLinks& c = links();
    switch (a.kind) {
    case sShortCutAction::Speak: c.mediaLines().btVideoConferenceStartRecordClick(); break;
    case sShortCutAction::SwitchTab: {
        // The tabs are read again because an earlier action of the same key press may have changed
        // them. With three tabs, 0 to 2 switch and 3 does nothing.
        const QStringList tabs = c.chatLines().OpenChatWindowNames();
        if (a.value >= 0 && a.value < tabs.size())
            c.chatLines().SwitchChatWindow(tabs[a.value], true);
        break;
    }
    case sShortCutAction::CloseChatWindow: c.chatLines().CloseChatWindow(c.chatLines().CurrentChatWindowName(), true); break;
    case sShortCutAction::PanelButton: c.shellSkinPart().MainPanelButtonClick(a.value); break;
    case sShortCutAction::Find: c.chatPart().ShowFindDialog(); break;
    case sShortCutAction::SelectState: c.accountPanels().SelectState(a.value); break;
    case sShortCutAction::ClearChatWindow: c.chatSurface().ClearChatWindow(); break;
    case sShortCutAction::CloseMainWindow: c.formWindow().close(); break;
    case sShortCutAction::Help: N39Click(); break;
    }
}

// ---- Panel commands that follow the server ----

void ShellMenuPart::UpdateBulletinBoardButton(double newestPostTime)
{
    hvLinks& c = links();
    // The comparison is strict: if the newest post is from 45000.5 and the board was last seen at
    // 45000.5, nothing counts as new, while a post from 45000.75 does.
    const bool newPosts = newestPostTime > c.messagesPart().BoardLastSeenTime();
    if (newPosts == BoardNewPosts)
        return;
    // Buttons 8 and 9 form a pair of which one is shown: 9 while there are new posts, 8 otherwise.
    // Either picture may be missing from the skin, so each is tested on its own.
    BoardNewPosts = newPosts;
    if (SkinImage* b9 = MainGraphics.buttons[9].image)
        b9->setVisible(newPosts);
    if (SkinImage* b8 = MainGraphics.buttons[8].image)
        b8->setVisible(!newPosts);
}

// Zero hides the button and any other value shows it. Without a picture for button 18 nothing
// happens, not even the sound.
void ShellMenuPart::ShowActivationRequestsButton(int show)
{
    hvLinks& c = links();
    SkinImage* b = MainGraphics.buttons[18].image;
    if (!b)
        return;
    if (show == 0) {
        if (!b->isHidden())
            b->hide();
        return;
    }
    // A button already on display returns here, so repeated announcements play the sound only once
    // per appearance.
    if (!b->isHidden())
        return;
    b->show();
    if (c.mainSettings().Values().SoundActivationRequest)
        c.sounds().PlayEventSound(EventSound::ActivationRequest, QString());
}

void ShellMenuPart::ApplyAdminRights(int rights, const QStringList& channels)
{
    hvLinks& c = links();
    // The requests button belongs to the previous rights, so it goes first. It returns only with a
    // new call of ShowActivationRequestsButton, which can then play its sound again.
    ShowActivationRequestsButton(0);
    // Only the low 16 bits are kept: 0x10003 is stored as 3. The same cut is made for the view
    // below, so both agree.
    Accounts.Rights = quint16(rights);
    // The channel list is replaced as a whole, so no channel from an earlier rights word stays
    // behind.
    Accounts.ChannelRights = std::make_unique<QStringList>(channels);
    // The view depends on the server's version as well as on the rights. It has to be stored
    // before the lines below, which all take their state from it.
    AdminRightsShown = AdminRightsView(quint16(rights), c.serverLink().ServerVersionNumber());
    if (nAdminPanel)
        nAdminPanel->setVisible(AdminRightsShown.adminPanel);
    if (N32_2)
        N32_2->setVisible(AdminRightsShown.channelOptions);
    c.adminTabs().ShowAdminTabs(AdminRightsShown);
    // A post editor built later reads the rights itself.
    if (TfAddBulletin* editor = fAddBulletin.Made())
        editor->cbImportantPost->setEnabled(AdminRightsShown.forum);
    c.adminTabs().UpdateAdminWaitIndicator();
}

// The main panel's buttons run here, by their number in the skin; the skin part hands every
// click and shortcut over.
void ShellMenuPart::MainPanelButtonClick(int number)
{
    formFacts().TraceCheckpoint(checkpoint::MainPanelButtonClick);
    hvLinks& c = links();
    switch (number) {
    case 0:
        if (!fUsersStat.Get())
            break;
        // The flag is set before the window is shown, so code that runs during showing already
        // sees that the user asked for it.
        c.shellMenuPart().UsersStatOpenedByUser = true;
        fUsersStat->show();
        // showNormal() brings a minimised window back, but it would also shrink a maximised one,
        // which is therefore left as it is.
        if (!fUsersStat->isMaximized())
            fUsersStat->showNormal();
        break;
    case 1: c.messagesPart().StartMessage(QStringList{QString()}, QString()); break;
    case 2:
        if (!fChannels.Get())
            break;
        // The list is requested only when the window opens; a further click just shows it without
        // another packet. The waiting state is set before the packet goes out, so it cannot cover
        // the answer.
        if (!fChannels->isVisible()) {
            fChannels->show();
            c.chatPart().ShowChannelListWaiting();
            c.serverLink().SendPacket(232, QByteArray());
        } else {
            fChannels->show();
        }
        break;
    case 3:
        if (fOptions.Get())
            fOptions->exec();
        break;
    case 4: c.foundationPart().QuitProgram(true); break;
    case 5: c.shellSkinPart().SendPictureToCurrentWindow(); break;
    case 6:
        // The button toggles the panel. On closing, the focus returns to the chat input, but only
        // if the main window is visible; on opening, a due download is started before the panel
        // appears.
        if (c.chatPart().SmiliesPanelShown()) {
            c.chatLines().ShowSmiliesPanel(false);
            if (c.formWindow().isVisible())
                c.shellWindowPart().FocusCurrentChatInput();
        } else {
            c.chatLines().RunDueSmiliesDownload();
            c.chatLines().ShowSmiliesPanel(true);
        }
        break;
    case 8:
    case 9:
        // Button 8 only brings an open forum window to the front. Button 9, shown for new posts,
        // goes on even then, so the sections are requested again.
        if (number == 8 && fForum.IsVisible()) {
            fForum->raise();
            fForum->activateWindow();
            break;
        }
        // A true answer means the limit is reached and ends the command without a message. Raising
        // an open window above does not get this far and is not held back by it.
        if (c.chatLines().CheckActionRate(4))
            break;
        if (c.messagesPart().UnderBoardRestriction()) {
            ShowMessageBox(c.languageTexts().GetLangString(S("System"), 17), mbIconInformation, mbButtonsOK);
            break;
        }
        c.messagesPart().RequestForumSections();
        if (fForum.Get())
            fForum->show();
        break;
    case 7:
    case 11: c.shellMenuPart().PopupMainMenu(ClickMenuPoint()); break;
    case 12: c.formWindow().close(); break;
    case 13:
        c.chatLines().ShowSmiliesPanel(false);
        c.shellSkinPart().DockToWorkArea(true);
        break;
    case 14:
        c.chatLines().ShowSmiliesPanel(false);
        c.shellSkinPart().DockToWorkArea(false);
        break;
    case 15:
        // The whole application goes down to the taskbar, not only the main window.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Hidden windows are skipped because showMinimized() would make them appear in the
            // taskbar. Popups and tooltips are top-level widgets too, but not windows a user could
            // restore from there.
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                w->showMinimized();
        }
        break;
    case 17:
        // Made() is asked instead of Get(), so a user list that was never built is not built just
        // to be closed.
        if (fUsersStat.Made())
            fUsersStat->close();
        break;
    case 18: c.adminTabs().OpenAdminTab(4, QString(), QString()); break;
    case 19: c.chatPart().SendFileToChat(c.chatLines().CurrentChatWindowName(), QString()); break;
    default:
        // 10 has no picture and 16 only drags the user-list window.
        break;
    }
}
