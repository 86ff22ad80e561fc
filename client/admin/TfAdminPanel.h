#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "client/admin/ActivationRequests.h"
#include "client/admin/ForumSections.h"
#include "client/admin/hvServForceChannels.h"
#include "client/chat/files/hvUserGroups.h"

class hvLinks;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class hvPopupMenuInputText;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class RichView;
class RVStyle;
class TFindDialog;
class hvDataGet;
struct sAdminRightsView;
class RestrictionListModel;
class RightsListModel;

// One restriction as the server listed it.
struct sAdminRestrictionItem {
    qint32 Id = 0;
    double Date = 0;
    double TimeLeft = 0;  // days
    quint8 ObjectFlags = 0;
    QString UserName;
    QByteArray Address;     // 4 bytes for an address restriction
    QByteArray Range;       // 8 bytes for a range restriction
    QByteArray HardwareId;  // 16 bytes for a hardware-id restriction
    quint8 AreaCode = 0;
    QString Channel;
    QString Moderator;
    QString Reason;
};

// One account holding administrator rights.
struct sAdminsListClient {
    QString Name;
    quint16 Rights = 0;
    QStringList Channels;
};

// The administration panel. One instance, built the first time it is used and kept until exit;
// closing it only hides it. Every page asks the server for its data each time it is shown and hides
// its controls behind a wait label until the reply is loaded.
class TfAdminPanel : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfAdminPanel(hvLinks* links, QWidget* parent = nullptr);
    ~TfAdminPanel() override;

    // Sets the texts of the controls from the loaded language file.

    // ---- the frame ----
    static constexpr int kTabCount = 9;
    // Tab numbers: the page order for 0-6, then the two pages of pcForce.
    enum { tabRestrictions, tabChannels, tabRights, tabAccounts, tabActivation, tabForum, tabServerLogs,
           tabForceChannels, tabForceGroups };

    void OpenTab(const QString& name, const QString& ip, int tab);
    void RequestTabData(int tab);
    void TabDataLoaded(int tab);
    void UpdateWaitIndicator();
    void SizeRestrictionColumns();
    void FreeModerateChannelItems();
    // Page visibility from the own rights (called by the main form's rights handling).
    void ShowTabs(const sAdminRightsView& view);

    // The waiting mark of a tab's sheet (1 while its request is out).
    int Tag(int tab) const;
    void SetTag(int tab, int value);
    // The sheet that carries a tab's waiting mark.
    QWidget* Sheet(int tab) const;
    // The active page of pcAdministration (-1 when no page is active, as after a close).
    QWidget* ActivePage() const;
    void SetActivePage(QWidget* page);
    // Whether the page's tab is visible.
    bool PageVisible(QWidget* page) const;

    // Code 42: the sub-code and the loader it goes to; the reply is loaded whether or not the
    // panel is visible.
    void RouteTabData(hvDataGet& data);

    // Form events.
    void FormCreate();
    void FormShow();
    void FormResize();
    // Runs the unsaved-changes question and the clean-up; false when the user cancelled.
    bool FormClose();
    void FormDestroy();
    // The window became the active one: the restriction columns are fitted again.
    void FormActivate();
    bool FormShortCut(int key);
    // The question about unsaved edits of the active page when it is left; false: stay.
    bool pcAdministrationChanging();

    // Sheet show handlers, run whenever a page becomes the shown one.
    void tsRestrictionsShow();
    void tsChannelsOptionsShow();
    void tsAdminsListShow();
    void tsAccountsShow();
    void tsActivationShow();
    void tsForumShow();
    void tsServerLogsShow();
    void tsForceShow();
    void tsForceChannelsShow();
    void tsForceGroupsShow();

    // ---- pages and controls ----
    QTabWidget* pcAdministration = nullptr;
    QWidget* tsRestrictions = nullptr;
    QWidget* tsChannelsOptions = nullptr;
    QWidget* tsAdminsList = nullptr;
    QWidget* tsAccounts = nullptr;
    QWidget* tsActivation = nullptr;
    QWidget* tsForum = nullptr;
    QWidget* tsServerLogs = nullptr;
    QWidget* tsForce = nullptr;
    QTabWidget* pcForce = nullptr;
    QWidget* tsForceChannels = nullptr;
    QWidget* tsForceGroups = nullptr;
    QLabel* stWait1 = nullptr;

    // ---- restrictions tab ----
    void LoadRestrictions(hvDataGet& data);
    void FillRestrictionsList();
    static QString FormatRestrictionObject(int flags, const QString& userName, const QByteArray& address,
                                           const QByteArray& range, const QByteArray& hardwareId);
    static QString FormatRestrictionArea(int areaCode, const QString& channel);
    static QString FormatTimeLeft(double timeLeft);
    // The six column texts of one record.
    static QString RestrictionColumnText(const sAdminRestrictionItem& item, int column);
    int VSTBansListCompareNodes(int index1, int index2, int column) const;
    void VSTBansListHeaderClick(int column);
    void VSTBansListChange();
    void eBansListFastSearchChange();
    void tmBansListFastSearchTimer();
    void nDelClick();
    void miEditBanClick();
    void btAddRestrictionClick();
    void CopyRestrictionColumn(int column);
    // Record indexes of the selected rows, in selection order.
    QList<int> SelectedRestrictions() const;

    std::vector<sAdminRestrictionItem> RestrictionItems;
    int RestrictionItemsCount = 0;
    // The reply the restrictions above were read from (empty when they were cleared): the same
    // reply again changes nothing and is not read again.
    QByteArray RestrictionsReply;
    // Records read from replies of the restrictions and the accounts lists (the work a reply
    // costs: nothing for one that repeats the list shown).
    quint64 AdminRecordsRead = 0;
    QString RestrictionsFilterText;
    quint32 RestrictionsSearchTick = 0;
    bool RestrictionColumnsSized = false;
    int RestrictionSortColumn = 0;
    bool RestrictionSortAscending = true;
    QTreeView* VSTBansList = nullptr;
    RestrictionListModel* BansModel = nullptr;
    QLineEdit* eBansListFastSearch = nullptr;
    QTimer* tmBansListFastSearch = nullptr;
    QWidget* pRestrictionsBottom = nullptr;
    QPushButton* btAddRestriction = nullptr;
    QPushButton* btDeleteRestriction = nullptr;
    QMenu* pmBansList = nullptr;
    QAction* miEditBan = nullptr;
    QAction* nDel = nullptr;
    QMenu* miBansListCopy = nullptr;

    // ---- channel options tab ----
    void FillChannelChooser();
    bool ChannelOptionsChanged() const;
    void cbChannelsChanOptChange();
    void btApplyChannelOptionsClick();
    void btCloseChannelClick();
    void btRenameChannelClick();
    void UpdateChannelApply();
    // A channel the server renamed: the chooser's item follows (only while the panel is shown).
    void RenameChannelInChooser(const QString& oldName, const QString& newName);
    // The channel is no longer joined: it leaves the box; when it was the one shown, the box's
    // new choice is shown (without asking about changes to a channel that is gone).
    void RemoveChannelFromChooser(const QString& name);

    QString shownChannelName;
    bool channelChooserFilling = false;
    // The greeting as stored and as the memo showed it when the channel was loaded (MemoText.h).
    QString welcomeStoredAtLoad;
    QString welcomeShownAtLoad;
    // The same for the description of the board section loaded into the controls.
    QString forumDescriptionStoredAtLoad;
    QString forumDescriptionShownAtLoad;
    int shownChannelIndex = -1;
    QComboBox* cbChannelsChanOpt = nullptr;
    QPlainTextEdit* mWelcomeMessage = nullptr;
    QComboBox* cbPictures = nullptr;
    QCheckBox* cbVisibleMode = nullptr;
    QCheckBox* cbInviteOnly = nullptr;
    QCheckBox* cbModTopic = nullptr;
    QCheckBox* cbDisableMediaContent = nullptr;
    QCheckBox* cbDisableChannelFiles = nullptr;
    QPushButton* btApplyChannelOptions = nullptr;
    QPushButton* btCloseChannel = nullptr;
    QPushButton* btRenameChannel = nullptr;
    // Whether the rights allow renaming (kept so that a reload of the tab keeps the rule).
    bool RenameAllowed = false;

    // ---- rights tab ----
    void LoadRights(hvDataGet& data);
    void FillRightsList();
    int FindRightsItem(const QString& name) const;
    bool RightsItemChanged(int index) const;
    QByteArray PackModerateChannels() const;
    void ShowSelectedRightsItem();
    void UpdateRightsControls();
    bool AddRightsItem(const QString& name);
    void RenameChannelInRights(const QString& oldName, const QString& newName);
    void UpdateModerateChannelAdd();
    void btReplaceClick();
    void btAddRightsItemClick();
    void btDeleteRightsItemClick();
    void btAllRightsClick();
    void btModerateChannelAddClick();
    void miDeleteModerateChannelClick();
    void RightsBoxClicked(QCheckBox* box);
    void eRightsItemsFastSearchChange();
    void tmRightsItemsFastSearchTimer();
    // The rights word the boxes give, without the fixed upper bits.
    quint16 RightsFromBoxes() const;
    // The name of the selected rights node; empty when none.
    QString SelectedRightsName() const;
    void SelectRightsName(const QString& name);

    std::vector<sAdminsListClient> RightsItems;
    int RightsItemsCount = 0;
    QString RightsEditedName;
    QString RightsPendingName;
    QString RightsScrollToName;
    QString RightsFilterText;
    bool RightsListUpdating = false;
    bool RightsItemLoading = false;
    bool RightsBoxesSetting = false;
    bool RightsSearchClearing = false;
    quint32 RightsSearchTick = 0;
    std::array<QAction*, 16> ModerateChannelMenuItems{};
    QStringList ModerateChannelMenuNames;
    QTreeView* VSTRightsItems = nullptr;
    RightsListModel* RightsModel = nullptr;
    QLineEdit* eRightsItemsFastSearch = nullptr;
    QTimer* tmRightsItemsFastSearch = nullptr;
    QPushButton* btAddRightsItem = nullptr;
    QPushButton* btDeleteRightsItem = nullptr;
    QPushButton* btReplace = nullptr;
    QPushButton* btAllRights = nullptr;
    QGroupBox* gbRights = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    // The eleven rights boxes, by bit (bits 0-10).
    std::array<QCheckBox*, 11> RightsBoxes{};
    QCheckBox* cbUserAccountsModerator = nullptr;
    QCheckBox* cbAdminsListModerator = nullptr;
    QCheckBox* cbMultipleRecMessages = nullptr;
    QCheckBox* cbBoardModerator = nullptr;
    QCheckBox* cbAllChannelsModerator = nullptr;
    QCheckBox* cbChannelsListedModerator = nullptr;
    QCheckBox* cbHideIP = nullptr;
    QCheckBox* cbDisableFloodDetect = nullptr;
    QCheckBox* cbAccountsActivationModerator = nullptr;
    QCheckBox* cbAccessToServerLogs = nullptr;
    QCheckBox* cbAccessToForcingSettings = nullptr;
    QLineEdit* eModerateChannelAdd = nullptr;
    QPushButton* btModerateChannelAdd = nullptr;
    QListWidget* lbModerateChannels = nullptr;
    QMenu* pmAddModerateChannel = nullptr;

    // ---- server-log tab ----
    void LoadServerLogTree(hvDataGet& data);
    QTreeWidgetItem* FindLogFolderNode(QTreeWidgetItem* parent, const QString& name) const;
    void VSTServerLogStructureChange();
    // Puts a downloaded log into the view: line by line with pauses, or at once while an older
    // fill still runs (which then stops).
    void ShowServerLog(const QByteArray& bytes);
    // Replaces the view's content by one line (progress or the wait text).
    void ShowServerLogLine(const QString& text);
    void ClearServerLogView();

    // Opens the find dialog over the log, its captions in the current language.
    void miServerLogFindClick();
    // The log's context menu: Copy only while the view has a selection.
    void pmServerLogPopup();
    // Searches the log for the dialog's text from the selection on, in the dialog's direction and
    // letter case; the view selects and shows the hit. False when there is none (nothing changes).
    bool fdServerLogFind();
    void fdServerLogClose();

    // The entries of the last list, in the order received. Nodes are made only as far as the tree
    // shows them: the top level when the list arrives, a folder's children when it is first
    // opened, so a list of many deep paths costs no more than what is looked at.
    struct sLogTreeEntry {
        QString Path;
        qint64 Size = 0;
    };
    std::vector<sLogTreeEntry> LogTreeEntries;
    // Makes the nodes under a folder (none: the top level) from the listed entries that pass
    // through it; `depth` is the length of the path part the folder stands for.
    void AddLogTreeNodes(QTreeWidgetItem* folder, const QList<int>& entries, int depth);
    // A folder opened for the first time gets its children.
    void VSTServerLogStructureExpanded(QTreeWidgetItem* folder);
    void ClearServerLogTree();

    bool LogTreeLoading = false;
    QTreeWidget* VSTServerLogStructure = nullptr;
    QSplitter* spServerLogs = nullptr;
    RichView* rvServerLog = nullptr;
    std::unique_ptr<RVStyle> styleServerLog;
    TFindDialog* fdServerLog = nullptr;
    QMenu* pmServerLog = nullptr;
    QAction* miServerLogFind = nullptr;
    QAction* miServerLogCopy = nullptr;
    QAction* miServerLogSelectAll = nullptr;

    // ---- pages built by the accounts, activation, board-section and forcing code ----
    void BuildAccountsPage();
    void BuildActivationPage();
    void BuildForumPage();
    void BuildForceChannelsPage();
    void BuildForceGroupsPage();
    void StoreAccountsList(const QByteArray& data);
    void LoadActivation(hvDataGet& data);
    void LoadForumSections(hvDataGet& data);
    void LoadForcedChannels(hvDataGet& data);
    void LoadForcedGroups(hvDataGet& data);
    // The accounts tab's own request rule (cached copy or request 229 with sub-code 3).
    void RequestAccountsList();
    void LoadAccountIcons();
    void FreeActivationRequests();
    void ClearAccountsList();
    void FreeForumSections();

    // Controls of those pages that the frame hides while their tab waits, reads for the
    // unsaved-changes question or switches by the loaded state; each stays null until its page
    // builder creates it.
    QWidget* pAdvancedAccountsList = nullptr;
    QWidget* btUseOldAccountsBase = nullptr;
    QWidget* btDownloadActualAccountsBase = nullptr;
    QTabWidget* pcActivation = nullptr;
    QWidget* tsActivationNewItems = nullptr;
    QWidget* tsActivationOldItems = nullptr;
    QWidget* tsActivationOptions = nullptr;
    QWidget* gbForumSections = nullptr;
    QWidget* gbSectionName = nullptr;
    QWidget* gbSectionDescription = nullptr;
    QWidget* gbForumSectionAcessRead = nullptr;
    QWidget* gbForumSectionAcessWritePosts = nullptr;
    QWidget* gbForumSectionAcessWriteComments = nullptr;
    QPushButton* btForumApply = nullptr;
    QWidget* gbForceChannelsOptionsGeneral = nullptr;
    QWidget* gbForceChannelsUsers = nullptr;
    QWidget* gbForceChannelsChannels = nullptr;
    QWidget* pForceChannelsBottomPanel = nullptr;
    QPushButton* btForceChannelsApply = nullptr;
    QWidget* gbForceUserGroupsMode = nullptr;
    QWidget* pForceUserGroups = nullptr;
    QWidget* pForceUserGroupsBottomPanel = nullptr;
    QPushButton* btForceGroupsApply = nullptr;
    QAction* miALUserInfo = nullptr;
    // Account activation as last loaded: the three activation pages show only while it is on.
    bool ActivationEnabled = false;

    // ---- account activation page (TfAdminPanelActivation.cpp) ----
    void FillActivationList(QTreeWidget* list, bool processed);
    void UpdateActivationButtons();
    void ShowSelectedRequest();
    int FindActivationRequest(const QString& name) const;
    // Names of the selected (or all) items of a request list, in list order.
    QStringList ActivationNames(QTreeWidget* list, bool all) const;
    void SendActivationCommand(const QByteArray& packet);
    void btActivateClick(bool all);
    void btDisactivateClick(bool all);
    void miDeleteNewActItemClick();
    // New state of the selected processed requests: 0, 1, 2 (asks the reason) or 3 (delete).
    void ChangeProcessedState(int state);
    void pmActUsersPopup();
    void pmActUsersProcessedPopup();
    void UpdateActivationSettingsState();
    void ShowActivationMessageHint(bool hint);
    void btAuthorisationTypeApplyClick();
    void btActivationExceptionAddClick();
    void btActivationExceptionRemoveClick();

    std::vector<sActivationListClient> ActivationRequests;
    hvIPExceptions ActivationExceptions;
    bool ActivationRequiredReceived = false;
    QString ActivationMessageReceived;
    QString ActivationMessageEdited;
    bool ActivationMessageUpdating = false;
    int ActUsersSortColumn = 0;
    int ActUsersProcessedSortColumn = 1;
    QTreeWidget* lvActUsers = nullptr;
    QTreeWidget* lvActUsersProcessed1 = nullptr;
    QGroupBox* gbCurrentActUser = nullptr;
    QLineEdit* leCurrentActUserHardwareID = nullptr;
    QPlainTextEdit* mCurrentActUserIPRegistered = nullptr;
    QPlainTextEdit* mCurrentActUserHardwareIDRegistered = nullptr;
    QPlainTextEdit* mCurrentActUserWarningIP = nullptr;
    QPlainTextEdit* mCurrentActUserMessage = nullptr;
    QPushButton* btActivate = nullptr;
    QPushButton* btDisactivate = nullptr;
    QPushButton* btActivateAll = nullptr;
    QPushButton* btDisactivateAll = nullptr;
    QMenu* pmActUsers = nullptr;
    QAction* miActivate = nullptr;
    QAction* miDisactivate = nullptr;
    QMenu* miActUsersCopy = nullptr;
    QAction* miDeleteNewActItem = nullptr;
    QMenu* pmActUsersProcessed = nullptr;
    QMenu* miCopyProcessedActItem = nullptr;
    QMenu* miChangeStatus = nullptr;
    QAction* miAccepted = nullptr;
    QAction* miRejected = nullptr;
    QAction* miNotProcessed = nullptr;
    QAction* miDeleteProcessedActItem = nullptr;
    class QRadioButton* rbActivationOn = nullptr;
    class QRadioButton* rbActivationOff = nullptr;
    QPlainTextEdit* mActivationMessageText = nullptr;
    QListWidget* lbActivationExceptions = nullptr;
    QPushButton* btActivationExceptionAdd = nullptr;
    QPushButton* btActivationExceptionRemove = nullptr;
    QCheckBox* cbActivationRequestSound = nullptr;
    QPushButton* btPlaySoundActivationRequest = nullptr;
    QPushButton* btAuthorisationTypeApply = nullptr;
    // ---- end of the account activation page ----

    // ---- bulletin-board sections page (TfAdminPanelForum.cpp) ----
    void FillForumSectionList();
    void lbForumSectionsClick();
    void StoreForumSectionEdits();
    void CheckForumChanges();
    void UpdateForumControls();
    void btForumSectionAddClick();
    void btForumSectionDeleteClick();
    void btForumSectionMoveClick(int step);
    // Asks for one name and appends it to the access list.
    void ForumAccessAddClick(QListWidget* list);
    void ForumAccessDeleteClick(QListWidget* list);
    void btForumApplyClick();
    // The row of lbForumSections that is selected, -1 when none.
    int SelectedForumRow() const;
    void SelectForumRow(int row);

    ForumSectionTable ForumSectionsReceived;
    ForumSectionTable ForumSectionsWorking;
    bool ForumListRefilling = false;
    bool ForumSectionChanging = false;
    bool ForumControlsLoading = false;
    QListWidget* ForumDeleteTarget = nullptr;
    // A press of any mouse button on one of the page's four lists, or a key pressed in it, makes
    // it the list the delete menu and the Delete key act on.
    void NoteForumDeleteTarget(QObject* watched);
    QListWidget* lbForumSections = nullptr;
    QPushButton* btForumSectionAdd = nullptr;
    QPushButton* btForumSectionDelete = nullptr;
    QPushButton* btForumSectionUp = nullptr;
    QPushButton* btForumSectionDown = nullptr;
    QLineEdit* eForumSectionName = nullptr;
    QPlainTextEdit* mForumSectionDescription = nullptr;
    // Reading, posts, comments: the allow-all box, the list and its two buttons.
    std::array<QCheckBox*, 3> ForumAllowAll{};
    std::array<QListWidget*, 3> ForumAccessLists{};
    std::array<QPushButton*, 3> ForumAccessAdd{};
    std::array<QPushButton*, 3> ForumAccessDelete{};
    QMenu* pmForumDelete = nullptr;
    QAction* miForumDelete = nullptr;
    // ---- end of the bulletin-board sections page ----

    // ---- accounts page (TfAdminPanelAccounts.cpp) ----
    void btDownloadAccountsListClick();
    void btUseOldAccountsBaseClick();
    void ParseAccountsList();
    // The accounts list's time of receipt and count under the list.
    void showAccountsListTime();
    void RemoveAccountFromCache(const QString& name);
    void eFastSearchChange();
    void tmFastSearchTimer();
    void pmAdvancedAccountsListPopup();
    void miALSendMessageClick();
    void miALAddRestrictionClick();
    void miALConfogureRightsClick();
    void miALUserInfoClick();
    void CopyAccountsField(int column);
    void miALChangePasswordClick();
    void miALDeleteAccountClick();
    void ChangeAccountPassword(const QString& name);
    bool DeleteAccountOnServer(const QString& name);
    // Rows of the selected accounts in the tree's order.
    QList<int> SelectedAccountRows() const;
    void SetAccountsButtonCaptions(double received);

    QByteArray AccountsListData;
    class AccountsListModel* AccountsModel = nullptr;
    QTreeView* VSTAccountsList = nullptr;
    QLineEdit* eFastSearch = nullptr;
    QTimer* tmFastSearch = nullptr;
    quint32 FastSearchTick = 0;
    QLabel* lbAccountsListLastUpdate = nullptr;
    QPushButton* btDownloadAccountsList = nullptr;
    QMenu* pmAdvancedAccountsList = nullptr;
    QAction* miALSendMessage = nullptr;
    QAction* miALAddRestriction = nullptr;
    QAction* miALConfogureRights = nullptr;
    QMenu* miALCopy = nullptr;
    QAction* miALCopyName = nullptr;
    QAction* miALCopyIP = nullptr;
    QAction* miALCopyHardwareID = nullptr;
    QAction* miALChangePassword = nullptr;
    QAction* miALDeleteAccount = nullptr;
    // ---- end of the accounts page ----

    // ---- forced channels and forced groups pages (TfAdminPanelForce.cpp) ----
    // Puts the pictures of the graphic pack on the add, delete, edit, up and down buttons of both
    // pages; without the packs (a form made before them) the buttons stay as they are.
    void LoadForceButtonImages();
    // Puts the play picture of the same pack on the activation page's sound-test button.
    void LoadPlayButtonImage();
    void CheckForceChannelsChanges();
    void UpdateForceChannelsControls();
    void FillForceChannelsUsers(const QString& name);
    void lbForceChannelsUsersClick();
    // The working entry of the selected user row, -1 when none.
    int SelectedForceEntry() const;
    void ShowForceEntryChannels(int entry);
    void btForceChannelsAddUserClick();
    void btForceChannelsDeleteUserClick();
    void btForceChannelsEditUserListClick();
    void btForceChannelsAddChannelClick();
    void btForceChannelsDeleteChannelClick();
    void btForceChannelsEditChannelListClick();
    void btForceChannelsApplyClick();
    void CheckForceGroupsChanges();
    void UpdateForceGroupsControls();
    void FillForceGroupsList(const QString& name);
    void FillForceGroupMembers(int group, const QString& name);
    void lbGroupsClick();
    void btGroupAddClick();
    void btGroupDeleteClick();
    void btGroupMoveClick(int step);
    void miGroupRenameClick();
    void btUserInGroupAddClick();
    void btUserInGroupDeleteClick();
    void btForceGroupsApplyClick();
    // Refreshes the selected group's row, its members and the buttons after a member edit.
    void ForceGroupMembersEdited(int group, const QString& select);

    std::unique_ptr<hvServForceChannels> ServForceChannels;
    std::unique_ptr<hvUserGroups> ForceGroupsReceived;
    std::unique_ptr<hvUserGroups> ForceGroupsWorking;
    int ForceGroupsReceivedMode = 0;
    bool ForceUsersListRefilling = false;
    bool ForceGroupsListRefilling = false;
    QCheckBox* cbForceChannelsEnabled = nullptr;
    QCheckBox* cbForceChannelsForbidOther = nullptr;
    QListWidget* lbForceChannelsUsers = nullptr;
    QListWidget* lbForceChannelsChannels = nullptr;
    QPushButton* btForceChannelsAddUser = nullptr;
    QPushButton* btForceChannelsDeleteUser = nullptr;
    QPushButton* btForceChannelsEditUserList = nullptr;
    QPushButton* btForceChannelsAddChannel = nullptr;
    QPushButton* btForceChannelsDeleteChannel = nullptr;
    QPushButton* btForceChannelsEditChannelList = nullptr;
    QComboBox* cbForceUserGroupsMode = nullptr;
    QListWidget* lbGroups = nullptr;
    QListWidget* lbUsersInGroup = nullptr;
    QPushButton* btGroupAdd = nullptr;
    QPushButton* btGroupDelete = nullptr;
    QPushButton* btGroupEdit = nullptr;
    QPushButton* btGroupUp = nullptr;
    QPushButton* btGroupDown = nullptr;
    QPushButton* btUserInGroupAdd = nullptr;
    QPushButton* btUserInGroupDelete = nullptr;
    QPushButton* btUserInGroupEdit = nullptr;
    // ---- end of the forcing pages ----

protected:
    // A page's caption is its window title (set with the language); its tab shows it.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // The program's screen scale as the panel's layouts use it (1 without a main form).
    double PanelScale() const;
    // The lists where a press on empty space clears the selection (and so runs the list's click
    // handler through its selection signal).
    QList<class QAbstractItemView*> EmptySpaceClearingLists;
    // The markup menus of the two memos that take chat text: the channel greeting and the message
    // to users whose account awaits activation.
    std::unique_ptr<hvPopupMenuInputText> pmWelcomeMessage;
    std::unique_ptr<hvPopupMenuInputText> pmActivationMessageText;
    void BuildFrame();
    void BuildRestrictionsPage();
    void BuildChannelsOptionsPage();
    void BuildRightsPage();
    void BuildServerLogsPage();
    // The controls a tab hides while it waits (those that exist).
    QList<QWidget*> WaitControls(int tab) const;
    void SetWaitControlsVisible(int tab, bool visible);
    // Runs the show handler of the page that just became the shown one.
    void RunPageShow(QWidget* page);
    void pcAdministrationChange(int index);
    bool pcForceChanging();
    // Whether the page holds edits not yet applied, and its apply button.
    QPushButton* UnsavedApplyButton() const;

    std::array<int, kTabCount> tags{};
    bool noActivePage = true;
    int lastPageIndex = -1;
    bool pageSwitching = false;
};

extern FormHolder<TfAdminPanel> fAdminPanel;
