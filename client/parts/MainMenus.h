#pragma once

// The main menu and the panel commands that follow the server, as the features ask of them. The
// main form's menus answer; a feature includes this header, never the main form's.

#include <QPoint>
#include <QStringList>

class QMenu;
struct sAdminRightsView;

class hvMainMenus {
public:
    // The main menu, built once; its captions come from the language file.
    virtual QMenu* BuildMainMenu() = 0;
    // Pops the main menu up at a screen position.
    virtual void PopupMainMenu(const QPoint& global) = 0;
    virtual void miMainMenuFilesFolderClick() = 0;
    virtual void miTrayHistoryClick() = 0;
    virtual void miAccountConfigClick() = 0;
    virtual void miEnterClick() = 0;
    virtual void OpenOwnProfileEditor() = 0;
    // The contact-group editor's entry points, offered or withdrawn by the server.
    virtual void ShowUserGroupsEntries(bool shown) = 0;
    // Panel commands that follow the server.
    virtual void UpdateBulletinBoardButton(double newestPostTime) = 0;
    virtual void ApplyAdminRights(int rights, const QStringList& channels) = 0;
    // What the last rights word shows and enables (client/shell/ShellCommands.h).
    virtual const sAdminRightsView& ShownAdminRights() const = 0;
    virtual void ShowActivationRequestsButton(int show) = 0;
    // The command of a main-panel button (a click or its shortcut).
    virtual void MainPanelButtonClick(int number) = 0;

protected:
    hvMainMenus() = default;
    ~hvMainMenus() = default;
};

// What links.mainMenus() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvMainMenus& MainMenusOf(const hvLinks& links);
