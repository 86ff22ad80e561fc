#pragma once

// What the main window (its skin, layout, menus and start-up) and the session ask of the chat
// windows' look: the tabs, the skin, the views' and inputs' sizes, the fonts and text styles, the
// unread state and notifiers, the topic, clearing and freeing the windows, and the new-channel
// dialog's server flags. The chat part implements it; code that needs nothing more includes this
// header and not the chat part's.

#include <QString>
#include <Qt>

class QMenu;
class QWidget;

class hvChatSurface {
public:
    virtual void SetCurrentWindowUnread(bool unread) = 0;
    virtual void UpdateTrayUnreadState() = 0;
    virtual void UpdateChannelNotifiers() = 0;
    virtual void ShowCurrentTopic() = 0;
    virtual void CreateTextStyles() = 0;
    virtual void SaveClearingData() = 0;
    virtual void ApplyLanguageToChatTabs() = 0;
    virtual void SwitchToUnreadChatWindow() = 0;
    virtual void FitChatViews(int width, int height, int top = 0) = 0;
    virtual bool WindowSoundsOn(const QString& window) const = 0;
    virtual void ClearChatWindow() = 0;
    virtual void FreeChatWindows() = 0;
    virtual void ApplyChatFont() = 0;
    virtual void ApplyForumFonts() = 0;
    virtual void RouteWheelToMainWindow(QWidget* widget) = 0;
    virtual void ClearChatWindow(int position) = 0;
    virtual bool SmiliesPanelShown() const = 0;
    // A replay of saved messages runs (the event sounds play nothing meanwhile).
    virtual bool ReplayingSavedMessages() const = 0;
    virtual void ChatHeaderButtonClick(int panel, Qt::MouseButton button) = 0;
    // The number of lines a chat view keeps.
    virtual int GetViewLineLimit() const = 0;
    virtual void RedrawChatTabs() = 0;
    virtual void RedrawChatTab(const QString& window) = 0;
    // Redraws the tab of every private chat whose partner is online.
    virtual void RedrawOnlinePrivateChatTabs() = 0;
    // The chat windows, tabs and views take the skin just loaded.
    virtual void ApplySkinToChatWindows() = 0;
    virtual void LayoutChatTabs() = 0;
    virtual void FitChatInputs(int width, int height) = 0;
    // The context menu of the topic panel.
    virtual QMenu* TopicMenu() = 0;
    // The server's option flags changed: the dialog, when it is made, follows whether listed
    // channels may be made.
    virtual void ApplyServerFlagsToNewChannelDialog() = 0;
    // The dialog built after the flags came (when flagsApplied) takes what they left.
    virtual void ApplyServerFlagsToLateForm(QWidget* form, bool flagsApplied) = 0;

protected:
    ~hvChatSurface() = default;
};

// What links.chatSurface() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvChatSurface& ChatSurfaceOf(const hvLinks& links);
