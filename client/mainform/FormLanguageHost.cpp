/*
 * Gives the language code its program folder and the stored language setting, and spreads a loaded
 * language over the menus, forms, chat tabs, user lists and spelling dictionaries. HandOutLanguage
 * does that spreading in one pass; changing the setting and saving it are separate calls.
 */
#include "client/mainform/FormLanguageHost.h"

#include "client/chat/ChatPart.h"
#include "client/parts/AccountPanels.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/language/LanguagePart.h"
#include "client/language/SpellcheckDictionaries.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/LanguageApply.h"
#include "client/mainform/hvApplication.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/ShellTrayPart.h"
#include "client/parts/ChatSurface.h"

QString FormLanguageHost::ProgramFolder() const
{
    return foundationPart().ProgramFolder;
}

QString FormLanguageHost::LanguageSetting() const
{
    return mainSettings().Values().Language;
}

void FormLanguageHost::SetLanguageSetting(const QString& name)
{
    mainSettings().Store().Set(&sMainSettingsRecord::Language, name);
}

void FormLanguageHost::SaveLanguageSetting()
{
    mainSettings().Save();
}

void FormLanguageHost::LanguageFileMissing()
{
    ShowMessageBox(QStringLiteral("Program's start-up folder is corrupted (400)"), mbIconError, mbButtonsOK);
    // Set before Terminate(), so whatever runs from that call on already finds the start marked as
    // failed.
    foundationPart().StartupFailed = true;
    Application.Terminate();
}

void FormLanguageHost::HandOutLanguage(const QString& languageName)
{
    hvLinks& c = links();
    // The main and tray menus belong to the form from the start, so every load finds them to
    // re-label. The chat view's menus are made when first asked for and take the language then.
    c.shellMenuPart().BuildMainMenu();
    c.shellTrayPart().BuildTrayMenu();
    ApplyLanguageToForms(languageName);
    ApplyLanguageToMainPanel();
    c.chatSurface().ApplyLanguageToChatTabs();
    ApplyLanguageToUserList(UsersListMain);
    ApplyLanguageToUserList(UsersListStat);
    c.languagePart().RunLanguageAppliers();
    c.accountPanels().RebuildAccountsMenu();
    c.chatSurface().ShowCurrentTopic();
    // Takes the language from the settings and not from languageName: with "A" stored and "B"
    // passed, this call gets "A" while the chat's dictionaries below get "B". The two agree only
    // when the setting already holds the name handed out.
    LoadSpellcheckDictionaries(c.languagePart().ProgramFolderPath(), c.mainSettings().Values().Language,
                               c.mainSettings().Values().SpellcheckEnabled);
    c.chatPart().LoadSpellDictionaries(languageName);
}

// The leading :: is essential: this method has the same name and parameters as the free function,
// so the plain name would make it call itself without end.
void FormLanguageHost::ApplyLanguageToForm(QWidget* form, const char* className, const QString& languageName)
{
    ::ApplyLanguageToForm(form, className, languageName);
}
