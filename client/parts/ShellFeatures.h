#pragma once

// What the main window's shell (its skin and layout, the main-panel buttons, the event sounds and
// the settings table) asks of the feature windows and parts it lays out, skins and follows. The
// main form implements it by handing each call to the part or window that owns it, so the shell
// includes no feature folder and a change inside a feature does not rebuild the shell.

#include "client/parts/UserListOptions.h"

#include <QString>

class QMenu;
class QWidget;
class SkinImage;

class hvShellFeatures {
public:
    // ---- The skin ----
    // The chat windows, tabs and views take the skin just loaded.
    virtual void ApplySkinToChatWindows() = 0;
    // Both user lists take the skin's folders and state images.
    virtual void ApplyUserListsSkin(const QString& skinRoot) = 0;
    // The message composer, when it is built, hides its emoticon panel and loads the panel's skin.
    virtual void SkinComposerSmiliesPanel(const QString& skinRoot) = 0;
    // A window built after the skin was applied takes the skin's pieces it shows.
    virtual void SkinLateForm(QWidget* form) = 0;
    // The detached user list: whether it is built, the window itself (built on demand), its
    // layout after a skin change (when it is built) and the frame button it drags with.
    virtual bool DetachedUserListMade() const = 0;
    virtual QWidget* DetachedUserListWindow() = 0;
    virtual void UpdateDetachedUserListLayout() = 0;
    virtual void BindDetachedUserListFrameButton(SkinImage* button) = 0;
    // The context menu of the topic panel.
    virtual QMenu* TopicMenu() = 0;

    // ---- The layout of the main window ----
    virtual void LayoutChatTabs() = 0;
    virtual void FitChatInputs(int width, int height) = 0;
    // The video tiles over the user list follow its new size.
    virtual void ArrangeUserListVideo() = 0;

    // ---- The main-panel buttons ----
    // Whether a personal message can be started (the envelope button acts only then).
    virtual bool CanStartMessage() const = 0;
    // The command of a main-panel button (a click or its shortcut).
    virtual void MainPanelButtonClick(int number) = 0;

    // ---- The event sounds ----
    // The own account's sounds switch.
    virtual bool AccountSoundsOn() const = 0;
    // The base name of a user's own sound file for an event slot (empty: none).
    virtual QString UserSoundName(const QString& userName, const QString& address, int slot) = 0;

    // ---- The settings table's rows that live with a feature ----
    virtual void UpdateMessageNotifiers() = 0;
    virtual void RefreshUserLists() = 0;
    // List 0 is the main window's, 1 the detached one; values 0 or 1.
    virtual int UserListOptionValue(int list, UserListOption option) const = 0;
    virtual void SetUserListOption(int list, UserListOption option, int value) = 0;

protected:
    ~hvShellFeatures() = default;
};
