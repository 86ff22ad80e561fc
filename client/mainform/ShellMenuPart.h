#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

#include "client/shell/ShellCommands.h"
#include "client/parts/MainMenus.h"
#include "client/parts/Links.h"

class QAction;
class QMenu;
class QObject;
class QWidget;
class TfChatClient;

// The main form's members for the main menu, the main window's keyboard shortcuts, the panel
// commands that follow the server (bulletin board button, activation requests button) and the
// administrator rights that show or hide the administration entry points.
class ShellMenuPart : public hvLinks, public hvMainMenus {
public:
    // The main menu pMain, built once; its captions come from the language file.
    QMenu* BuildMainMenu() override;
    // OnPopup of pMain: the skins submenu is rebuilt each time the menu opens.
    void pMainPopup();
    // Pops pMain up at a screen position (buttons 7 and 11 and a right click on the main window).
    void PopupMainMenu(const QPoint& global) override;
    QMenu* pMain = nullptr;
    QAction* miIgnore = nullptr;
    QAction* miChannelSettings = nullptr;
    QAction* miMainMenuUserGroups = nullptr;
    QAction* nAdminPanel = nullptr;
    QAction* miMainMenuFilesFolder = nullptr;
    QAction* miMainMenuHistory = nullptr;
    // nLang, the language submenu, belongs to the language part; the menu only places it.
    QMenu* nColor = nullptr;
    QMenu* N1 = nullptr;
    QAction* N39 = nullptr;
    QAction* Web1 = nullptr;
    QAction* N3 = nullptr;
    // The chat view menu's channel administration item, shown by the rights; the chat view's menu
    // takes it over when it exists.
    QAction* N32_2 = nullptr;

    // The skins submenu under nColor: one item per listed skin, a separator and the web page item.
    void BuildSkinsMenu();
    void SkinsWebItemClick();
    QList<QAction*> SkinMenuItems;

    // Menu commands.
    void miIgnoreClick();
    void miChannelSettingsClick();
    void miMainMenuUserGroupsClick();
    void nAdminPanelClick();
    void N32_2Click();
    void miMainMenuFilesFolderClick() override;
    void miTrayHistoryClick() override;
    void N39Click();
    void Web1Click();
    void N3Click();
    void miAccountConfigClick() override;
    void miEnterClick() override;
    void OpenOwnProfileEditor() override;
    // The maker's web site; the skins pages live under it.
    QString HomePageAddress = QStringLiteral("https://halvenor.org/");

    // Keyboard shortcuts: the main form's (true when the key is consumed) and the application's
    // (F1 anywhere).
    bool FormShortCut(int qtKey, Qt::KeyboardModifiers modifiers);
    bool ApplicationEvents1ShortCut(int qtKey, Qt::KeyboardModifiers modifiers);
    sShortCutContext CurrentShortCutContext() const;
    void RunShortCutAction(const sShortCutAction& action);
    bool MainWindowIsForeground() const;

    // The contact-group editor's entry points, the main menu's item and the settings dialog's
    // button: offered by every contact-group packet of the server, withdrawn when the server
    // imposes its groups (mode 3). The menu, built later, takes the state when it is built.
    void ShowUserGroupsEntries(bool shown) override;
    bool UserGroupsEntriesShown = true;
    // A settings dialog built after the server's choices takes them.
    void ApplyShellStateToLateForm(QWidget* form);

    // Panel commands that follow the server.
    void UpdateBulletinBoardButton(double newestPostTime) override;
    void ShowActivationRequestsButton(int show) override;
    void ApplyAdminRights(int rights, const QStringList& channels) override;
    void MainPanelButtonClick(int number) override;
    bool BoardNewPosts = false;
    // What the last rights word shows and enables.
    sAdminRightsView AdminRightsShown;
    const sAdminRightsView& ShownAdminRights() const override { return AdminRightsShown; }
    // Set when the user opened the detached user list with its button.
    bool UsersStatOpenedByUser = false;

public:
    ShellMenuPart();
    ~ShellMenuPart();

private:
    void installKeyFilter();
    QObject* keyFilter_ = nullptr;
};

namespace testseams {

// Whether the main window counts as the foreground window, for platforms without window
// activation. Empty: the desktop's answer.
using ForegroundSeam = std::function<bool()>;
void SetForegroundSeam(ForegroundSeam seam);

}  // namespace testseams

