/*
 * Carries the shell's requests to the chat, contacts, messages and window code, and turns
 * main-panel button numbers into actions. Window holders are used in two ways: Made() only looks
 * whether a window exists, for updates that can wait, while Get() builds it on first use, for
 * actions that must show it. Skin changes therefore skip unbuilt windows, and SkinLateForm brings
 * such a window up to date after it is built. The current skin and its root are kept by the skin
 * part, not here.
 */
#include "client/mainform/FormShellFeatures.h"

#include <QApplication>
#include <QCursor>
#include <QStringList>
#include <QWidget>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatPart.h"
#include "client/chat/TfChannels.h"
#include "client/contacts/ContactsPart.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/UserLists.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/LatinText.h"
#include "client/language/LanguagePart.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/TfOptions.h"
#include "client/media/hvUserListVideo.h"
#include "client/messages/MessagesPart.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfSendMessages.h"
#include "client/parts/AdminTabs.h"
#include "client/parts/ChatLines.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSkinPart.h"

void FormShellFeatures::ApplySkinToChatWindows() { chatPart().ApplySkinToChatWindows(); }

void FormShellFeatures::ApplyUserListsSkin(const QString& skinRoot) { ::ApplyUserListsSkin(skinRoot); }

void FormShellFeatures::SkinComposerSmiliesPanel(const QString& skinRoot)
{
    // A composer not built yet loads its panel's skin when it is built.
    if (TfSendMessages* composer = fSendMessages.Made()) {
        composer->HideSmiliesPanel();
        composer->LoadSmiliesPanelSkin(skinRoot);
    }
}

void FormShellFeatures::SkinLateForm(QWidget* form)
{
    ShellSkinPart& skin = shellSkinPart();
    // This stands before the skin test because the list's buttons depend only on the panel's
    // buttons having been created, not on a skin being applied.
    if (form == fUsersStat && skin.PanelButtonsCreated)
        skin.CreateDetachedListButtons();
    // With no skin applied there is nothing to catch up on; a skin applied later finds the window
    // already built.
    if (!skin.SkinApplied)
        return;
    if (form == fSendMessages) {
        fSendMessages->HideSmiliesPanel();
        fSendMessages->LoadSmiliesPanelSkin(skin.AppliedSkinRoot);
    } else if (form == fUsersStat) {
        // The layout is worked out after the skin is on, so that it can take the skin's pieces
        // into account.
        fUsersStat->ApplySkin();
        fUsersStat->UpdateLayout();
    }
}

bool FormShellFeatures::DetachedUserListMade() const { return fUsersStat.Made() != nullptr; }

// Unlike DetachedUserListMade, this builds the window if needed, so a mere test for its existence
// should not go through here.
QWidget* FormShellFeatures::DetachedUserListWindow() { return fUsersStat.Get(); }

void FormShellFeatures::UpdateDetachedUserListLayout()
{
    if (TfUsersStat* stat = fUsersStat.Made())
        stat->UpdateLayout();
}

void FormShellFeatures::BindDetachedUserListFrameButton(SkinImage* button) { fUsersStat->BindFrameButton(button); }

QMenu* FormShellFeatures::TopicMenu() { return chatPart().ChatMenuOf(ChatPart::ChatMenu::Topic); }

void FormShellFeatures::LayoutChatTabs() { chatPart().LayoutChatTabs(); }

void FormShellFeatures::FitChatInputs(int width, int height) { chatPart().FitChatInputs(width, height); }

void FormShellFeatures::ArrangeUserListVideo() { UserListVideo.Arrange(true); }

bool FormShellFeatures::CanStartMessage() const { return messagesPart().CanStartMessage(); }

void FormShellFeatures::MainPanelButtonClick(int number)
{
    hvPartLinks& c = links();
    switch (number) {
    case 0:
        if (!fUsersStat.Get())
            break;
        // Set before show(), so that code run while the window is being shown already sees who
        // opened it.
        c.shellMenuPart().UsersStatOpenedByUser = true;
        fUsersStat->show();
        // A maximised window keeps its size; otherwise showNormal() also brings back a minimised
        // one.
        if (!fUsersStat->isMaximized())
            fUsersStat->showNormal();
        break;
    // The list holds one empty name; it is not an empty list.
    case 1: c.messagesPart().StartMessage(QStringList{QString()}, QString()); break;
    case 2:
        if (!fChannels.Get())
            break;
        // The channel list is requested only when the window was hidden; pressing the button while
        // it is visible sends no packet. The waiting state is set before the request goes out, so
        // it cannot cover the answer.
        if (!fChannels->isVisible()) {
            fChannels->show();
            c.chatPart().ShowChannelListWaiting();
            c.connectionPart().SendPacket(232, QByteArray());
        } else {
            fChannels->show();
        }
        break;
    case 3:
        if (fOptions.Get())
            fOptions->exec();
        break;
    case 4: c.foundationPart().QuitProgram(true); break;
    case 5: c.shellSkinPart().SendPictureToCurrentWindow(); break;
    case 6:
        if (c.chatPart().SmiliesPanelShown()) {
            c.chatLines().ShowSmiliesPanel(false);
            // The focus goes back to the chat input only while the main window is visible.
            if (c.formWindow().isVisible())
                c.shellWindowPart().FocusCurrentChatInput();
        } else {
            c.chatLines().RunDueSmiliesDownload();
            c.chatLines().ShowSmiliesPanel(true);
        }
        break;
    case 8:
    case 9:
        // Button 8 brings a board that is already visible to the front and stops there. Button 9
        // skips this shortcut, so it passes the checks below and requests the sections again even
        // when the board is open.
        if (number == 8 && fForum.IsVisible()) {
            fForum->raise();
            fForum->activateWindow();
            break;
        }
        // A true result means the action must not go on now; the press is then dropped without a
        // message, unlike the restriction below, which tells the user.
        if (c.chatLines().CheckActionRate(4))
            break;
        if (c.messagesPart().UnderBoardRestriction()) {
            ShowMessageBox(c.languagePart().GetLangString(S("System"), 17), mbIconInformation, mbButtonsOK);
            break;
        }
        c.messagesPart().RequestForumSections();
        if (fForum.Get())
            fForum->show();
        break;
    case 7:
    case 11: c.shellMenuPart().PopupMainMenu(QCursor::pos()); break;
    case 12: c.formWindow().close(); break;
    case 13:
        c.chatLines().ShowSmiliesPanel(false);
        c.shellSkinPart().DockToWorkArea(true);
        break;
    case 14:
        c.chatLines().ShowSmiliesPanel(false);
        c.shellSkinPart().DockToWorkArea(false);
        break;
    case 15:
        // The whole application goes down to the taskbar, not only the main window.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Hidden windows are left out because showMinimized() would make them appear in the
            // taskbar. Popups and tooltips are skipped as they are not windows to minimise.
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                w->showMinimized();
        }
        break;
    case 17:
        // Made() keeps this button from building a window only to close it.
        if (fUsersStat.Made())
            fUsersStat->close();
        break;
    case 18: c.adminTabs().OpenAdminTab(4, QString(), QString()); break;
    case 19: c.chatPart().SendFileToChat(c.chatLines().CurrentChatWindowName(), QString()); break;
    default:
        // 10 has no picture and 16 only drags the user-list window.
        break;
    }
}

bool FormShellFeatures::AccountSoundsOn() const { return Accounts.StateSounds; }

QString FormShellFeatures::UserSoundName(const QString& userName, const QString& address, int slot)
{
    return contactsPart().UserSoundName(userName, address, slot);
}

void FormShellFeatures::UpdateMessageNotifiers() { messagesPart().UpdateMessageNotifiers(); }

void FormShellFeatures::RefreshUserLists() { contactsPart().RefreshUserLists(); }

int FormShellFeatures::UserListOptionValue(int list, UserListOption option) const { return ::UserListOptionValue(list, option); }

void FormShellFeatures::SetUserListOption(int list, UserListOption option, int value) { ::SetUserListOption(list, option, value); }
