#pragma once

// What the session, the board and the administration ask of the main window's menus and
// main-panel buttons, and what the shell's skin asks when a main-panel button is clicked. The
// main menu part implements it; the features include this header and not the part's, so they
// stay below the main form.

#include <QStringList>

class hvMainMenu {
public:
    // The board button shows whether a post came after the newest one the user saw.
    virtual void UpdateBulletinBoardButton(double newestPostTime) = 0;
    virtual void ShowActivationRequestsButton(int show) = 0;
    // The menus' administration items follow the own rights and moderated channels.
    virtual void ApplyAdminRights(int rights, const QStringList& channels) = 0;
    // The command of a main-panel button (a click or its shortcut).
    virtual void MainPanelButtonClick(int number) = 0;

protected:
    ~hvMainMenu() = default;
};
