#pragma once

// A part set for a test of one window or one part: every interface is a fake that records what it
// was asked and answers what the test set, and no main form is made. The window under test is
// made with links() as a part would make it; a concrete part's accessor is not filled, so a window
// that reaches past the interfaces fails at once.
//
//     FakePartSet parts;
//     parts.formFacts.ScreenScale = 1.25;
//     TfUserPhotoAdvanced editor(parts.links());
//     ...
//     EXPECT_EQ(parts.serverLink.sent.size(), 1u);
//
// The program's main form (hvLinks::OfMainForm(), LangString(), CurrentDataFolder()) is not this set:
// code that finds the form itself instead of asking its links sees none, unless the test lets the
// set stand as the main form (StandAsMainForm): a window whose texts come through LangString, or
// one that opens another window made for the main form (FORM_GLOBAL_OF_MAIN_FORM).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "client/parts/AccountPanels.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ServerLink.h"
#include "client/parts/ShellSurface.h"
#include "client/parts/UserListOptions.h"
#include "client/shell/MainSettingsStore.h"

class QMainWindow;
class hvLinks;
struct hvPartSet;

// The facts a window reads (its fields, set by the test) and the foundation's calls, recorded one
// line each ("ReportModuleError 3 7 1").
class FakeFormFacts : public hvFormFacts {
public:
    QStringList calls;

    void ReportModuleError(ErrorModule module, int code, bool isError = true) override;
    void TraceCheckpoint(int checkpoint) override;
    void Close1Click() override;
    void EnterStartupStage(int stage) override;
    void ApplicationException(QObject* sender, const QString& message) override;
    void TakeUpStartedState(QWidget* form, const char* className) override;
};

// The server as a window talks to it: every packet sent, in order, and the link's state as the test
// sets it.
class FakeServerLink : public hvServerLink {
public:
    struct Sent {
        int command;
        QByteArray payload;
        // The key of a cancellable packet; empty for a plain one.
        QByteArray key;
    };
    std::vector<Sent> sent;
    bool connected = true;
    QString address = QStringLiteral("127.0.0.1");
    QByteArray localAddress;
    int version = 600;

    // The payloads sent with that command, in order.
    QList<QByteArray> SentWith(int command) const;

    void SendPacket(int command, QByteArray payload) override;
    void SendCancellablePacket(int command, QByteArray& payload, const QByteArray& key) override;
    bool IsConnected() const override { return connected; }
    QString ServerAddressText() const override { return address; }
    QByteArray LocalTcpAddressBytes() const override { return localAddress; }
    int ServerVersionNumber() const override { return version; }
};

// The chat windows as the other windows ask of them: each call recorded as one line, its name and
// its arguments separated by spaces ("JoinChannelByName beta"), and the answers the test sets.
class FakeChatLines : public hvChatLines {
public:
    QStringList calls;
    // The names of the open chat windows, the current one, and their captions (a window without
    // one answers its name).
    QStringList openWindows;
    QString currentWindow;
    QHash<QString, QString> captions;
    // The categories whose action rate is exceeded: CheckActionRate answers true for them.
    QSet<int> refusedRates;
    QHash<QString, QString> linkDescriptions;
    QString inviterName;
    QString inviterAddress;

    void AddSystemLine(const QString& text, const QString& window, bool toHistory = true, bool withTime = true,
                       const QString& style = QStringLiteral("normal")) override;
    void AddSystemLineToAll(const QString& text, const QString& style) override;
    void OpenChatWindow(const QString& name, ChatWindowOpening opening) override;
    bool SwitchChatWindow(const QString& name, bool focus) override;
    void CloseChatWindow(const QString& name, bool ask) override;
    void CloseChatWindowsKeeping(int keep) override;
    QStringList OpenChatWindowNames() const override { return openWindows; }
    void FocusChatInput() override;
    void CloseTransferWindows() override;
    QString DescribeInternalLink(const QString& link) override;
    void FollowInternalLink(const QString& link, int source) override;
    void SaveViewerLanguage(const QString& language) override;
    void SelectSmiliesPack(const QByteArray& announcement) override;
    void SetHistoryAccount(const QString& login) override;
    void LoadChannelOrder(const QString& folder) override;
    bool CheckActionRate(int category) override;
    QString CurrentChatWindowName() const override { return currentWindow; }
    void ShowSmiliesPanel(bool show) override;
    void RunDueSmiliesDownload() override;
    void SmiliesSessionEnded() override;
    void JoinChannelByName(const QString& name) override;
    void JoinChannel(const QString& name, bool listed, bool inviteOnly) override;
    void InviteToChannel(int channel, const QString& name) override;
    void AddressUserInChatInput(const QString& name) override;
    void ShowPrivateMessageList(const QByteArray& packed, const QString& user, bool firstIsPartner) override;
    void SendChatText(const QString& text, const QString& target, bool action) override;
    QString ChatWindowCaption(const QString& name) const override { return captions.value(name, name); }
    void ClearNamedChatWindow(const QString& name) override;
    bool ChannelInviter(QString& name, QString& address) const override;
    void RememberOnlineSound(const QString& name, quint32 tick) override;
    void ForgetAuthorsLines(const QString& name) override;
};

// The loaded language's texts: what the test put in `texts` (section -> lines), every other line
// empty; each line asked is recorded ("Topic 2").
class FakeLanguageTexts : public hvLanguageTexts {
public:
    QHash<QString, QStringList> texts;
    mutable QStringList asked;

    QString GetLangString(const QString& section, int index) const override;
};

// The main settings: a real store the test sets fields in (its listeners hear as the program's
// do), and the number of times they were written to their file.
class FakeMainSettings : public hvMainSettings {
public:
    hvMainSettingsStore store;
    int saves = 0;
    int thirdModeWithdrawals = 0;

    const sMainSettingsRecord& Values() const override { return store.Values(); }
    hvMainSettingsStore& Store() override { return store; }
    void Save() override { ++saves; }
    void WithdrawThirdDesktopAccessMode() override { ++thirdModeWithdrawals; }
};

// The two user lists: each call that changes or shows something recorded as one line
// ("RefreshUserLists"), the answers the test sets.
class FakeUserLists : public hvUserLists {
public:
    QStringList calls;
    QStringList registeredNames;
    QStringList groupNames;
    // The options of list 0 and 1 by option; an option not set is 0.
    QHash<int, int> options[2];
    QHash<QString, QString> userSounds;

    void UpdateUserActivity(int user, const QString& idleText, bool active) override;
    void UpdateUser(int user) override;
    void RebuildUserLists() override;
    bool ApplyForcedUserListSetting(int list, UserListOption option, int value) override;
    void LockUserListItemSizeItems() override;
    void FinishForcedUserListSettings() override;
    void EnableUserListOptionItems() override;
    void ApplyUserListsSkin(const QString& skinRoot) override;
    void SkinLateForm(QWidget* form) override;
    bool DetachedUserListMade() const override { return false; }
    QWidget* DetachedUserListWindow() override { return nullptr; }
    void UpdateDetachedUserListLayout() override;
    void BindDetachedUserListFrameButton(SkinImage* button) override;
    void RefreshUserLists() override;
    void RebuildUserListsForCurrentWindow() override;
    void MarkUserInCurrentWindow(const QString& name) override;
    void MarkUserOutOfCurrentWindow(const QString& name) override;
    bool MainUserListHasFocus() const override { return false; }
    bool ScrollUserListsAt(const QPoint& screenPos, bool up) override;
    void ApplyUserListOptions(int list, quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert,
                              quint8 horiz, quint8 search, quint8 aw, quint8 it) override;
    QStringList UserGroupNames() const override { return groupNames; }
    void QueueUserListCommand(int code, const QByteArray& data) override;
    const QStringList& ReadRegisteredUserNames() override { return registeredNames; }
    void ShowUserMenu(int ownerKind, const sUserMenuTargets& targets, const QPoint& at) override;
    int UserListOptionValue(int list, UserListOption option) const override;
    void SetUserListOption(int list, UserListOption option, int value) override;
    QString UserSoundName(const QString& userName, const QString& address, int slot) const override;
};

// The account and state panels: each call recorded as one line, its name and its arguments
// separated by spaces ("SendChannelTopic Fresh Alpha").
class FakeAccountPanels : public hvAccountPanels {
public:
    QStringList calls;

    void RebuildAccountsMenu() override;
    void SetAccountServerOpsEnabled(bool enabled) override;
    void SetNamePanelEnabled(bool enabled) override;
    void SetNameStatePanelsEnabled(bool enabled) override;
    void SetSessionPanelsEnabled(bool online) override;
    void RefreshPrivateChatUser(const QString& name, int present) override;
    void UserNameLeaving(const QString& oldName, const QString& newName) override;
    void UserNameArrived(int index, const QString& oldName, const QString& newName) override;
    void FillUserNamesOnDropDown(QObject* sender) override;
    void SendChannelTopic(const QString& topic, const QString& channel) override;
    void SetState(const QString& text, bool sounds, bool trayPopupMessages, bool mesImportance) override;
    void SelectState(int index) override;
    void PopupAccountOrStateMenu(int panel, const QPoint& global) override;
    void SetEnterItemEnabled(bool enabled) override;
};

// The set: one fake of each interface above, a plain window as the main window, and the links
// a window under test is made with.
class FakePartSet {
public:
    FakePartSet();
    ~FakePartSet();
    FakePartSet(const FakePartSet&) = delete;
    FakePartSet& operator=(const FakePartSet&) = delete;

    hvLinks* links() const { return links_.get(); }
    // From now until the set is gone, the program's main form is this set (hvLinks::OfMainForm()
    // answers its links); the main form before it comes back after.
    void StandAsMainForm();

    FakeFormFacts formFacts;
    FakeServerLink serverLink;
    FakeChatLines chatLines;
    FakeLanguageTexts languageTexts;
    FakeMainSettings mainSettings;
    FakeUserLists userLists;
    FakeAccountPanels accountPanels;
    // What formWindow() answers: the owner of the dialogs a window opens.
    QMainWindow& window() const { return *window_; }

private:
    std::unique_ptr<QMainWindow> window_;
    std::unique_ptr<hvPartSet> set_;
    struct Links;
    struct LinksDeleter {
        void operator()(hvLinks* links) const;
    };
    std::unique_ptr<hvLinks, LinksDeleter> links_;
    bool standing_ = false;
    hvLinks* (*formBefore_)() = nullptr;
};
