/*
 * Gives tests short global names for the parts and interfaces that the main form's hvLinks hands
 * out. A call such as chatPart() asks hvLinks::OfMainForm() for the links, calls the accessor of
 * the same name on them and returns the reference it gets. Nothing is kept here between calls, so
 * the lookup is made anew each time. The functions are inline, so any number of the source files
 * of one program may include the header.
 */
#pragma once

// The parts and interfaces of the program's main form (fChatClient), by the names the parts use
// among themselves: tests and benchmarks stand on no floor and reach any part of the form they
// drive (chatPart().AddSystemLine(...)). Only while a main form exists.

#include "client/parts/Links.h"
#include "client/parts/MainForm.h"

namespace mainformparts {
// The pointer is dereferenced without a check, so a main form has to exist before the call; a null
// pointer here would be undefined behaviour, not a test failure with a message. The result is
// const, so only const members of hvLinks can be called through it.
inline const hvLinks& form() { return *hvLinks::OfMainForm(); }
}  // namespace mainformparts

// These names are global. Inside a class that has a member of the same name the member is found
// first, and ::foundationPart() reaches this one.
inline FoundationPart& foundationPart() { return mainformparts::form().foundationPart(); }
inline ConnectionPart& connectionPart() { return mainformparts::form().connectionPart(); }
inline SessionPart& sessionPart() { return mainformparts::form().sessionPart(); }
inline LoginPart& loginPart() { return mainformparts::form().loginPart(); }
inline AccountsPart& accountsPart() { return mainformparts::form().accountsPart(); }
inline LanguagePart& languagePart() { return mainformparts::form().languagePart(); }
inline ShellWindowPart& shellWindowPart() { return mainformparts::form().shellWindowPart(); }
inline ShellSettingsPart& shellSettingsPart() { return mainformparts::form().shellSettingsPart(); }
inline ShellSkinPart& shellSkinPart() { return mainformparts::form().shellSkinPart(); }
inline ShellTrayPart& shellTrayPart() { return mainformparts::form().shellTrayPart(); }
inline ShellSoundPart& shellSoundPart() { return mainformparts::form().shellSoundPart(); }
inline ShellMenuPart& shellMenuPart() { return mainformparts::form().shellMenuPart(); }
inline ChatPart& chatPart() { return mainformparts::form().chatPart(); }
inline ContactsPart& contactsPart() { return mainformparts::form().contactsPart(); }
inline MessagesPart& messagesPart() { return mainformparts::form().messagesPart(); }
inline TransferPart& transferPart() { return mainformparts::form().transferPart(); }
inline MediaPart& mediaPart() { return mainformparts::form().mediaPart(); }
inline AdminPart& adminPart() { return mainformparts::form().adminPart(); }
inline ExtensionsPart& extensionsPart() { return mainformparts::form().extensionsPart(); }

// From here on the functions use the pointer from OfMainForm() directly, so the const that form()
// puts on its result does not apply. The need for an existing main form is the same.
inline hvFormFacts& formFacts() { return hvLinks::OfMainForm()->formFacts(); }
inline hvServerLink& serverLink() { return hvLinks::OfMainForm()->serverLink(); }
inline hvMainWindowShell& mainWindowShell() { return hvLinks::OfMainForm()->mainWindowShell(); }
inline hvMainMenus& mainMenus() { return hvLinks::OfMainForm()->mainMenus(); }
inline hvLanguageTexts& languageTexts() { return hvLinks::OfMainForm()->languageTexts(); }
inline hvChatLines& chatLines() { return hvLinks::OfMainForm()->chatLines(); }
inline hvChatInput& chatInput() { return hvLinks::OfMainForm()->chatInput(); }
inline hvChatSurface& chatSurface() { return hvLinks::OfMainForm()->chatSurface(); }
inline hvMediaLines& mediaLines() { return hvLinks::OfMainForm()->mediaLines(); }
inline hvChatRendering& chatRendering() { return hvLinks::OfMainForm()->chatRendering(); }
inline hvAccountPanels& accountPanels() { return hvLinks::OfMainForm()->accountPanels(); }
inline hvMessageWindows& messageWindows() { return hvLinks::OfMainForm()->messageWindows(); }
inline hvCompanionPrograms& companionPrograms() { return hvLinks::OfMainForm()->companionPrograms(); }
inline hvTransferWindow& transferWindow() { return hvLinks::OfMainForm()->transferWindow(); }
inline hvUserLists& userLists() { return hvLinks::OfMainForm()->userLists(); }
inline hvAdminTabs& adminTabs() { return hvLinks::OfMainForm()->adminTabs(); }
