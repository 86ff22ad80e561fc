#include "client/parts/MainForm.h"

#include "client/parts/AccountPanels.h"
#include "client/parts/AdminTabs.h"
#include "client/parts/ChatLines.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/CompanionPrograms.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainMenus.h"
#include "client/parts/MainWindowShell.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/PartLinks.h"
#include "client/parts/ServerLink.h"
#include "client/parts/TransferWindow.h"
#include "client/parts/UserListOptions.h"

const hvPartSet* hvPartLinks::Making = nullptr;

namespace {
// Constant-initialised: the accessors may run before any dynamic initialiser of the program.
constinit hvMainFormSource mainFormSource;
}  // namespace

void SetMainFormSource(hvMainFormSource source) { mainFormSource = source; }

QMainWindow* MainFormWindow() { return mainFormSource.window ? mainFormSource.window() : nullptr; }
hvPartLinks* MainFormPartLinks() { return mainFormSource.links ? mainFormSource.links() : nullptr; }
hvPartLinks& MainFormLinks() { return *MainFormPartLinks(); }

// Each accessor reads the slot of the form's set that the main form filled with that part.
#define HV_PART_OF_MAIN_FORM(Type, name) \
    Type& name() { return MainFormLinks().name(); }
HV_PART_OF_MAIN_FORM(hvFormFacts, formFacts)
HV_PART_OF_MAIN_FORM(hvServerLink, serverLink)
HV_PART_OF_MAIN_FORM(hvMainWindowShell, mainWindowShell)
HV_PART_OF_MAIN_FORM(hvMainMenus, mainMenus)
HV_PART_OF_MAIN_FORM(hvChatLines, chatLines)
HV_PART_OF_MAIN_FORM(hvMediaLines, mediaLines)
HV_PART_OF_MAIN_FORM(hvChatRendering, chatRendering)
HV_PART_OF_MAIN_FORM(hvAccountPanels, accountPanels)
HV_PART_OF_MAIN_FORM(hvMessageWindows, messageWindows)
HV_PART_OF_MAIN_FORM(hvCompanionPrograms, companionPrograms)
HV_PART_OF_MAIN_FORM(hvTransferWindow, transferWindow)
HV_PART_OF_MAIN_FORM(hvUserLists, userLists)
HV_PART_OF_MAIN_FORM(hvAdminTabs, adminTabs)
#undef HV_PART_OF_MAIN_FORM
