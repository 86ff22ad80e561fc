#pragma once

#include "client/parts/PartLinks.h"
#include "client/parts/ShellFeatures.h"

// The main form's side of the shell: the skin, layout, main-panel buttons, event sounds and
// settings rows of the shell reach the chat, user lists, messages and media through it.
class FormShellFeatures final : public hvShellFeatures, public hvPartLinks {
public:
    void ApplySkinToChatWindows() override;
    void ApplyUserListsSkin(const QString& skinRoot) override;
    void SkinComposerSmiliesPanel(const QString& skinRoot) override;
    void SkinLateForm(QWidget* form) override;
    bool DetachedUserListMade() const override;
    QWidget* DetachedUserListWindow() override;
    void UpdateDetachedUserListLayout() override;
    void BindDetachedUserListFrameButton(SkinImage* button) override;
    QMenu* TopicMenu() override;
    void LayoutChatTabs() override;
    void FitChatInputs(int width, int height) override;
    void ArrangeUserListVideo() override;
    bool CanStartMessage() const override;
    void MainPanelButtonClick(int number) override;
    bool AccountSoundsOn() const override;
    QString UserSoundName(const QString& userName, const QString& address, int slot) override;
    void UpdateMessageNotifiers() override;
    void RefreshUserLists() override;
    int UserListOptionValue(int list, UserListOption option) const override;
    void SetUserListOption(int list, UserListOption option, int value) override;
};
