/*
 * Declares the single object that answers the session through two interfaces, one for surface and
 * window requests and one for plug-in events, while the third base supplies the accessors to the
 * parts. It has no fields, so what a call changes lives in those parts, the windows or the shared
 * globals.
 */
#pragma once

#include "client/parts/PartLinks.h"
#include "client/parts/PluginEvents.h"
#include "client/parts/SessionHost.h"

// The main form's side of the connection, the login and the session: it hands what they ask of
// the main surface, the feature windows and the plug-ins to the part or window that owns it.
class FormSessionHost final : public hvSessionHost, public hvPluginEvents, public hvPartLinks {
public:
    // hvSessionHost
    ServerCommandHandler ServerCommandHandlerFor(int code) const override;
    void UpdateBulletinBoardButton(double newestPostTime) override;
    void ShowActivationRequestsButton(int show) override;
    void ApplyAdminRights(int rights, const QStringList& channels) override;
    void SetPanelButtonEnabled(int number, bool enabled) override;
    void SetTrayTip(const QString& text) override;
    void UpdateTrayIcon(int operation) override;
    void StartUpdateCheckTimer() override;
    void ApplyServerFlagsToNewChannelDialog() override;
    void ApplyServerFlagsToOptionsDialog() override;
    // One-way: no method here puts the former mode back.
    void WithdrawThirdDesktopAccessMode() override;
    void UnlockOptionsServerAddress() override;
    // Meant for a window that has just been built. Forms other than the new-channel and options
    // dialogs pass through untouched, so it can be called for any form.
    void ApplySessionStateToLateForm(QWidget* form) override;
    void SetAccountServerOpsEnabled(bool enabled) override;
    void RebuildAccountsMenu() override;
    void SetNameStatePanelsEnabled(bool enabled) override;
    void UpdateUserActivity(int user, const QString& idleText, bool active) override;
    void RebuildUserLists() override;
    void RedrawChatTabs() override;
    void RedrawChatTab(const QString& window) override;
    void RedrawOnlinePrivateChatTabs() override;
    bool ApplyForcedUserListSetting(int list, UserListOption option, int value) override;
    void LockUserListItemSizeItems() override;
    void FinishForcedUserListSettings() override;
    void EnableUserListOptionItems() override;
    void UpdateComposerSendButton() override;
    // Accepts null, which gives an empty string.
    QString DescribeActiveMessageWindow(const QWidget* active) override;
    void LoadPersonalMessages(const QString& login) override;
    void BeginLoadingUnreadChats() override;
    void CloseBulletinBoardWindow() override;
    void TransferSessionEnded() override;
    QString OwnLogin() const override;
    // Also closes the login window if it is visible.
    void StopLoginWindowQuitting() override;
    void ShowLoginWindowAtStart() override;

    // hvPluginEvents
    bool PluginsLoaded() const override;
    void NotifyPlugins(PluginEvent event, const QByteArray& data) override;
    // May change the text in place.
    bool Premoderate(int kind, QString& text, uint32_t limit) override;
};
