/*
 * Turns an hvLinks object into references to the client's interfaces and parts, each read from the
 * part set behind set_. The free functions ending in Of forward to the same members, so both
 * routes reach the same object. Code that holds no hvLinks starts at OfMainForm, which asks the
 * registered source function for the form. The accessors test no pointer, so set_ and the entry
 * asked for must be filled before a call; only the main form lookups can answer null.
 */
#include "client/parts/Links.h"

#include "client/parts/MainForm.h"
#include "client/parts/PartLinks.h"

namespace {
// Constant-initialised: the main form may be asked for before any dynamic initialiser of the program.
constinit hvMainFormSource mainFormSource = nullptr;
}  // namespace

// One pointer shared by all hvLinks objects; its null is a constant, so it is in place before any
// dynamic initialiser runs.
const hvPartSet* hvLinks::Making = nullptr;

// The entry is read anew on each call, so a change in the set shows at the next call, while a
// reference taken earlier still names the old object. The method is const yet hands out a mutable
// object, because constness does not reach through the pointer.
hvFormFacts& hvLinks::formFacts() const { return *set_->facts; }
hvMainWindowShell& hvLinks::mainWindowShell() const { return *set_->mainWindowShell; }
hvMainMenus& hvLinks::mainMenus() const { return *set_->mainMenus; }
hvServerLink& hvLinks::serverLink() const { return *set_->serverLink; }
hvChatLines& hvLinks::chatLines() const { return *set_->chatLines; }
hvChatInput& hvLinks::chatInput() const { return *set_->chatInput; }
hvChatSurface& hvLinks::chatSurface() const { return *set_->chatSurface; }
hvLanguageHost& hvLinks::languageHost() const { return *set_->languageHost; }
hvLanguageTexts& hvLinks::languageTexts() const { return *set_->languageTexts; }
hvAdminTabs& hvLinks::adminTabs() const { return *set_->adminTabs; }
hvTransferWindow& hvLinks::transferWindow() const { return *set_->transferWindow; }
hvChatRendering& hvLinks::chatRendering() const { return *set_->chatRendering; }
hvPluginEvents& hvLinks::pluginEvents() const { return *set_->pluginEvents; }
hvServerCommands& hvLinks::serverCommands() const { return *set_->serverCommands; }
hvPanelButtons& hvLinks::panelButtons() const { return *set_->panelButtons; }
hvTrayIcon& hvLinks::trayIcon() const { return *set_->trayIcon; }
hvMainSettings& hvLinks::mainSettings() const { return *set_->mainSettings; }
hvSounds& hvLinks::sounds() const { return *set_->sounds; }
// sessionIface and connectionIface are entries apart from session and connection, which
// sessionPart() and connectionPart() read; filling one of a pair leaves the other as it was.
hvSession& hvLinks::session() const { return *set_->sessionIface; }
hvConnection& hvLinks::connection() const { return *set_->connectionIface; }
hvSkin& hvLinks::skin() const { return *set_->skinIface; }
hvOwnAccount& hvLinks::ownAccount() const { return *set_->ownAccount; }
hvUserLists& hvLinks::userLists() const { return *set_->userLists; }
hvAccountPanels& hvLinks::accountPanels() const { return *set_->accountPanels; }
hvMessageWindows& hvLinks::messageWindows() const { return *set_->messageWindows; }
hvCompanionPrograms& hvLinks::companionPrograms() const { return *set_->companionPrograms; }
hvMediaLines& hvLinks::mediaLines() const { return *set_->mediaLines; }
QMainWindow& hvLinks::formWindow() const { return *set_->window; }
// One letter away from messageWindows(), but it reads another entry and returns another type.
hvMessageWindow& hvLinks::messageWindow() const { return *set_->messageWindow; }
// From here to shellMenuPart() the result is a part's own class, so a caller that uses it needs
// that class's full definition.
FoundationPart& hvLinks::foundationPart() const { return *set_->foundation; }
ConnectionPart& hvLinks::connectionPart() const { return *set_->connection; }
SessionPart& hvLinks::sessionPart() const { return *set_->session; }
LanguagePart& hvLinks::languagePart() const { return *set_->language; }
ShellSettingsPart& hvLinks::shellSettingsPart() const { return *set_->shellSettings; }
ShellSkinPart& hvLinks::shellSkinPart() const { return *set_->shellSkin; }
ShellTrayPart& hvLinks::shellTrayPart() const { return *set_->shellTray; }
ShellSoundPart& hvLinks::shellSoundPart() const { return *set_->shellSound; }
LoginPart& hvLinks::loginPart() const { return *set_->login; }
AccountsPart& hvLinks::accountsPart() const { return *set_->accounts; }
TransferPart& hvLinks::transferPart() const { return *set_->transfer; }
ContactsPart& hvLinks::contactsPart() const { return *set_->contacts; }
ChatPart& hvLinks::chatPart() const { return *set_->chat; }
ExtensionsPart& hvLinks::extensionsPart() const { return *set_->extensions; }
MessagesPart& hvLinks::messagesPart() const { return *set_->messages; }
MediaPart& hvLinks::mediaPart() const { return *set_->media; }
AdminPart& hvLinks::adminPart() const { return *set_->admin; }
ShellWindowPart& hvLinks::shellWindowPart() const { return *set_->shellWindow; }
ShellMenuPart& hvLinks::shellMenuPart() const { return *set_->shellMenu; }
// Returns the form stored in the set, which need not be the object the call is made on.
hvLinks& hvLinks::links() const { return *set_->form; }

// The free accessors the interfaces' headers declare, for the files that include no accessors' header.
hvFormFacts& FormFactsOf(const hvLinks& links) { return links.formFacts(); }
// A caller needs only a forward declaration of hvLinks for this call, where the member call needs
// the complete class.
hvMainWindowShell& MainWindowShellOf(const hvLinks& links) { return links.mainWindowShell(); }
hvMainMenus& MainMenusOf(const hvLinks& links) { return links.mainMenus(); }
hvServerLink& ServerLinkOf(const hvLinks& links) { return links.serverLink(); }
hvChatLines& ChatLinesOf(const hvLinks& links) { return links.chatLines(); }
hvChatInput& ChatInputOf(const hvLinks& links) { return links.chatInput(); }
hvChatSurface& ChatSurfaceOf(const hvLinks& links) { return links.chatSurface(); }
hvLanguageHost& LanguageHostOf(const hvLinks& links) { return links.languageHost(); }
hvLanguageTexts& LanguageTextsOf(const hvLinks& links) { return links.languageTexts(); }
hvAdminTabs& AdminTabsOf(const hvLinks& links) { return links.adminTabs(); }
hvTransferWindow& TransferWindowOf(const hvLinks& links) { return links.transferWindow(); }
hvChatRendering& ChatRenderingOf(const hvLinks& links) { return links.chatRendering(); }
hvPluginEvents& PluginEventsOf(const hvLinks& links) { return links.pluginEvents(); }
hvServerCommands& ServerCommandsOf(const hvLinks& links) { return links.serverCommands(); }
hvPanelButtons& PanelButtonsOf(const hvLinks& links) { return links.panelButtons(); }
hvTrayIcon& TrayIconOf(const hvLinks& links) { return links.trayIcon(); }
hvMainSettings& MainSettingsOf(const hvLinks& links) { return links.mainSettings(); }
hvSounds& SoundsOf(const hvLinks& links) { return links.sounds(); }
hvSession& SessionOf(const hvLinks& links) { return links.session(); }
hvConnection& ConnectionOf(const hvLinks& links) { return links.connection(); }
hvSkin& SkinOf(const hvLinks& links) { return links.skin(); }
hvOwnAccount& OwnAccountOf(const hvLinks& links) { return links.ownAccount(); }
hvUserLists& UserListsOf(const hvLinks& links) { return links.userLists(); }
hvAccountPanels& AccountPanelsOf(const hvLinks& links) { return links.accountPanels(); }
hvMessageWindows& MessageWindowsOf(const hvLinks& links) { return links.messageWindows(); }
hvCompanionPrograms& CompanionProgramsOf(const hvLinks& links) { return links.companionPrograms(); }
hvMediaLines& MediaLinesOf(const hvLinks& links) { return links.mediaLines(); }
QMainWindow& FormWindowOf(const hvLinks& links) { return links.formWindow(); }


// Returns the source it replaces so that a caller can put it back: with A installed, setting B
// returns A, and setting A again returns B. Passing null removes the source.
hvMainFormSource SetMainFormSource(hvMainFormSource source)
{
    const hvMainFormSource before = mainFormSource;
    mainFormSource = source;
    return before;
}

// Runs the source on each call and keeps no result, so an earlier answer does not vouch for a
// later one.
hvLinks* hvLinks::OfMainForm() { return mainFormSource ? mainFormSource() : nullptr; }

QMainWindow* MainFormWindow()
{
    const hvLinks* form = hvLinks::OfMainForm();
    // The test must come first, because formWindow() reads through the form's set.
    return form ? &form->formWindow() : nullptr;
}
