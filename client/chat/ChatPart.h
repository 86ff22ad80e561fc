#pragma once
#include <QStringList>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "client/parts/ChatWindowOpening.h"
#include "client/chat/hvActionRateLimiter.h"
#include "client/chat/hvRecentMessages.h"
#include "client/parts/ChatInput.h"
#include "client/parts/ChatLines.h"
#include "client/parts/ChatSurface.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/Links.h"

class QAction;
class QDialog;
class QMenu;
class QObject;
class QTimer;
class QWidget;
class RVGraphic;
class RVStyle;
struct sConversationEntry;
struct sConversationSystemLine;
struct sMainSettingsChange;
struct sChatEventLine;
struct sDeletedChatMessage;
class RichView;
class RichViewEdit;
class SkinImage;
struct RVTextStyle;
struct sFontSettings;
class TfChatClient;
class hvDataGet;

// The main form's members for online users, channels and chat windows. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class ChatPart : public hvLinks, public hvChatLines, public hvChatInput, public hvChatSurface, public hvChatRendering {
public:
    // Adds a line to the chat window of that name; ";sys" is the system window.
    void AddSystemLine(const QString& text, const QString& window, bool toHistory = true,
                       bool withTime = true, const QString& style = QStringLiteral("normal")) override;
    // A line in every open chat window.
    void AddSystemLineToAll(const QString& text, const QString& style) override;

    // Chat windows and tabs.
    void OpenChatWindow(const QString& name, ChatWindowOpening opening) override;
    bool SwitchChatWindow(const QString& name, bool focus) override;
    void CloseChatWindow(const QString& name, bool ask) override;
    // Closes the chat windows of the session; keep 1 leaves the system window and channels open.
    void CloseChatWindowsKeeping(int keep) override;
    QStringList OpenChatWindowNames() const override;
    void SetCurrentWindowUnread(bool unread) override;
    void UpdateTrayUnreadState() override;
    void UpdateChannelNotifiers() override;
    void FocusChatInput() override;
    void ShowCurrentTopic() override;
    void CreateTextStyles() override;
    void SetSendMessageShortcut(bool ctrlEnter) override;
    // The picture last sent to a chat window.
    // Set by the picture sender, emptied by the server's echo of it and by a new connection;
    // while it is set no further picture goes out.
    QByteArray LastSentPicture;
    const QByteArray& SentPicture() const override { return LastSentPicture; }
    void ForgetSentPicture() override { LastSentPicture.clear(); }
    void RememberSentPicture(const QByteArray& picture) override { LastSentPicture = picture; }
    // At the end of a session: the progress windows of the transfers to and from the server's
    // picture and file stores close as not completed, and the picture transfers' state empties.
    void CloseTransferWindows() override;

    // Internal links ("hv://...") in chat, banners and messages.
    QString DescribeInternalLink(const QString& link) override;
    void FollowInternalLink(const QString& link, int source) override;

    // The history log store's clearing data, saved hourly and at exit.
    void SaveClearingData() override;
    // The history viewer keeps its own copy of the language name.
    void SaveViewerLanguage(const QString& language) override;

    // Server code 12, the own join: the channel and its member list go into Channels. The
    // window side (opening, greeting, tab) comes with the chat windows.
    void HandleOwnJoin(hvDataGet& data);
    // Server codes 23 and 24: another user joined or left a channel. The member list is kept here;
    // the event line, user-list marks, sounds and plug-in events come with the chat windows.
    void HandleUserJoinedChannel(hvDataGet& data);
    void HandleUserLeftChannel(hvDataGet& data);
    // Server code 54: a piece of the announced emoticon pack; asks for the next one with packet
    // 216 until the pack is complete.
    void HandleSmiliesPiece(hvDataGet& data);
    // The login's pack announcement: 16-byte identifier, 32-bit size.
    void SelectSmiliesPack(const QByteArray& announcement) override;
    // An accepted login: the history writer switches to the account (with the [History] settings
    // of the main settings) and the account's saved channel tab order is read.
    void SetHistoryAccount(const QString& login) override;
    void LoadChannelOrder(const QString& folder) override;
    // Starts a due pack download: state 2 and packet 216 with offset 0.
    void StartSmiliesDownload();

    // Called right before an action of a category (0..5) is sent: true when it must be dropped
    // (the user has been told why), false when it may go (it is then recorded).
    bool CheckActionRate(int category) override;
    hvActionRateLimiter ActionRateTicks;

    // The recent one-line runs of the chat windows and the "*correction" of one of them.
    void RememberMessageText(const QString& window, const QString& author, qint32 item, const QString& text);
    // True when the message was a correction and is consumed (not shown, logged or notified).
    bool ApplyStarCorrection(const QString& message, const QString& window, const QString& author);
    hvRecentMessages RecentMessages;
    // Who came online last with his own sound, and when: his channel join right after stays quiet.
    QString LastOnlineUserName;
    quint32 LastOnlineUserTick = 0;
    void RememberOnlineSound(const QString& name, quint32 tick) override
    {
        LastOnlineUserName = name;
        LastOnlineUserTick = tick;
    }
    // Message rendering: the time stamp, sender header and header style of a message, trimming a
    // view to its line limit, and the program's lines (the events window and others).
    QString MessageTimeStamp() const;
    QString BuildSenderHeader(const QString& author, const QString& address) const override;
    int GetHeaderStyle(const QString& author, const QString& address);
    void TrimChatView(int position);
    void MarkChannelMessageDeleted(const QString& window, int number, const QString& reason) override;
    // The style sheets derived from styleMain (personal messages, bulletin board, user information).
    RVStyle* styleMes = nullptr;
    RVStyle* styleForumWindow = nullptr;
    RVStyle* styleUserInformation = nullptr;
    // styleMain's first per-user header style.
    int FirstUserHeaderStyle = 54;
    RVStyle* StyleSheet(ChatStyleSheet sheet) const override;
    // The hint that an embedded player cannot be shown appears once per run.
    bool PlayerNoticePending = true;
    // A text that is one player link: the service's name and the player's address.
    bool RecognisePlayerLink(const QString& text, QString& service, QString& playerAddress) const;
    // Items 1 to 3 of a message, the message tag carrying the message's time.
    void AddMessageHead(RichView& view, const QString& author, const QString& address, int number, double time);
    // Unread mark, trimming and tab indication after a message.
    void FinishMessage(const QString& window, int position, bool stored);
    void RenderSystemLine(const sConversationSystemLine& line);


    // Chat windows, tabs and the emoticon panel as the main window's commands use them.
    QString CurrentChatWindowName() const override;
    // The events window's tab caption in the current language.
    void ApplyLanguageToChatTabs() override;
    // The current window's input is read-only while offline and in the system window; the
    // buttons that send a picture or a file follow it.
    void UpdateCurrentInputState() override;
    // The tray's jump to unread messages: a private chat with unread messages first, else (when
    // the current window is not marked unread) the first window with unread messages.
    void SwitchToUnreadChatWindow() override;
    // The main window's layout gives every chat view and input editor its size; a view scrolled
    // to its end is kept at the end.
    // The chat views take width x height at the given top (below the conference speaker panel).
    void FitChatViews(int width, int height, int top = 0) override;
    void FitChatInputs(int width, int height) override;
    // For the event sounds: a replay of saved messages runs (it plays nothing), and whether a
    // window's own sound mode, with the program-wide switch as its default, lets sounds play.
    bool ReplayingSavedMessages() const override;
    bool WindowSoundsOn(const QString& window) const override;
    // A new skin reaches the chat windows: the input text colour, the views' and editors'
    // backgrounds, the message colours of the chat style sheet, the tabs and the formatting.
    void ApplySkinToChatWindows() override;
    // The emoticon panel's view takes the skin's emoticon-panel background.
    void ApplySkinToSmiliesPanel();
    void ClearChatWindow() override;
    void ShowSmiliesPanel(bool show) override;
    bool SmiliesPanelShown() const override;
    // Runs a due emoticon-pack download at once (restarting its wait from now).
    void RunDueSmiliesDownload() override;
    void SmiliesSessionEnded() override;
    void GetPictureLimits(const QString& window, int& maxBytes, int& maxSide) const override;
    bool ConfirmPrivateSend(const QString& window) override;
    void SendPicture(const QString& window, const QString& file) override;
    void SendFileToChat(const QString& window, const QString& file) override;
    // Server codes 95 (the server's file store) and 97 (the picture store's upload requests and
    // download pieces): the composer's transfers from and to the chat windows.
    void HandleServerFileStore(hvDataGet& data);
    void HandlePictureTransfer(hvDataGet& data);
    // Shows the find dialog of the chat views; false when it was not shown.
    bool ShowFindDialog();
    // Shows the channel settings dialog; with a channel, that channel's item is selected.
    void OpenChannelSettings(const QString& channel = QString());
    // The channel list window's waiting text while the server's list is on its way.
    void ShowChannelListWaiting();
    // Joining: by a typed name (normalised, checked), or by a name with the two options under
    // which the server creates a channel that does not exist yet. Packet 250; a joined channel is
    // switched to; nothing at all while 16 channels are joined.
    void JoinChannelByName(const QString& name) override;
    void JoinChannel(const QString& name, bool listed, bool inviteOnly) override;
    // Server packet 36: the list of public channels, for the channel list window.
    void HandleChannelList(hvDataGet& data);
    // Server packet 51: an invitation into a channel.
    void HandleChannelInvitation(hvDataGet& data);
    // Whether the input editor of the current chat window holds no text.
    bool IsCurrentChatInputEmpty() const override;
    QString ChatWindowCaption(const QString& name) const override;
    void ClearNamedChatWindow(const QString& name) override;
    bool ChannelInviter(QString& name, QString& address) const override;
    // Invites an online user into joined channel number `channel`.
    void InviteToChannel(int channel, const QString& name) override;
    // Puts "name> " before the text of the current chat window's input and focuses it.
    void AddressUserInChatInput(const QString& name) override;

    // ---- Chat windows (the slots live in the global ChanVis, client/chat/hvChanVis.h) ----
    // The chat view and input editor of the open window of that name; nullptr when none.
    RichView* FindChatView(const QString& name);
    RichViewEdit* FindChatInput(const QString& name);
    // The tab position of the open window of that name, -1 when none.
    int FindChatWindow(const QString& name) const;
    RichView* CurrentChatView();
    // The style sheets of every chat view and every input editor, created with the main window.
    RVStyle* styleMain = nullptr;
    RVStyle* styleIn = nullptr;
    void EnsureChatStyles() override;
    // The window name (or link text) that the last opened chat menu acts on.
    QString PopupTargetName;
    // Set when a private window opens, so that its first rendered message plays no sound.
    bool SkipNextMessageSound = false;
    // The date and time of the message being replayed while HistoryReplayRunning is set.
    double ReplayedMessageTime = 0;
    void SetReplayedMessageTime(double time) override { ReplayedMessageTime = time; }
    void SwapTabs(bool save);
    void SaveChannelOrder();
    void RestoreActiveWindow();
    void LayoutChatTabs() override;
    void RedrawChatTabs() override;
    void RedrawChatTab(const QString& window) override;
    void RedrawOnlinePrivateChatTabs() override;
    void ForgetAuthorsLines(const QString& name) override;
    QMenu* TopicMenu() override;
    void ApplyServerFlagsToNewChannelDialog() override;
    void ApplyServerFlagsToLateForm(QWidget* form, bool flagsApplied) override;
    void ShowPrivateMessageList(const QByteArray& packed, const QString& user, bool firstIsPartner) override;
    // menuAt: where a menu it opens pops up (screen coordinates).
    void ChatViewMouseDown(Qt::MouseButton button, const QPoint& menuAt, int item);
    // The chat view's picture menu (pmChatMemoPicture) and link menu (pmChatMemoHyperlink),
    // created on first use; the picture the picture menu acts on.
    QMenu* ChatViewPictureMenu();
    QMenu* ChatViewLinkMenu();
    std::shared_ptr<RVGraphic> ClickedPicture;
    void nCopyPictureClick();
    void nSavePictureAsClick();
    void miOpenOriginalImageClick();
    void N28Click();
    void TabMouseDown(SkinImage* image, Qt::MouseButton button, int x, int y);
    void TabMouseUp(SkinImage* image, Qt::MouseButton button, int x, int y);
    void TabClick(SkinImage* image);
    void tmChanVisBtnMoveTimer();
    QTimer* tmChanVisBtnMove();
    void ChatInputChange();
    // Frees the chat windows before the main window goes.
    void FreeChatWindows() override;
    // Reads a private window's recent-messages file and shows its records above a checkpoint.
    void ReplayRecentPrivate(const QString& name);
    QString ChatViewItemHint(RichView& view, int item);
    void ShowTabMenu(const QPoint& globalPos);
    void AttachSpellChecking(RichViewEdit& input) override;
    void SetInputTextMenuTarget(RichViewEdit* input);
    // The cursor's screen x for the tab drag.
    int DragCursorX() const;

    // Channel requests: join (250), leave (249 from CloseChatWindow), invite (252).

    // The window side of the own join (code 12) and the other channel commands of the server.
    void HandleOwnJoinWindow(int mode, const QString& name, const QString& inviter);
    void HandleStoredReplay(hvDataGet& data);       // 91
    // Whether the server said it keeps earlier channel messages.
    bool StoredMessagesOffered = false;
    void HandleChannelChange(hvDataGet& data);      // 30
    void HandleChannelMessage(hvDataGet& data);     // 13
    void HandlePrivateMessage(hvDataGet& data);     // 14
    void HandleChannelMessageDeleted(hvDataGet& data);  // 50
    void HandleRestrictionNotice(hvDataGet& data);  // 40
    void HandleAdminNotice(hvDataGet& data);        // 52
    void HandleRefusalNotice(hvDataGet& data);      // 60
    void RenameChannel(const QString& oldName, const QString& newName);

    // View commands and topic.
    void ClearChatWindow(int position) override;
    void ShowChannelGreeting(int channel);
    int GetViewLineLimit() const override;
    bool TopicActionsEnabled = false;
    void SaveCurrentViewAsRtf(const QString& file);
    // N31: asks for the file and saves.
    void SaveCurrentViewAsRtfAsk();
    void OpenWindowHistory(const QString& name) override;
    enum class ChatMenu { View, Selected, Tab, Topic };
    // The menus are created on first use; their items carry the form's names as object names.
    QMenu* ChatMenuOf(ChatMenu menu);
    QAction* ChatMenuItem(ChatMenu menu, const QString& name);
    void ChatMenuPopup(ChatMenu menu);
    void ShowChatMenu(ChatMenu menu, const QPoint& globalPos);
    bool TopicChangeAllowed() const;
    void ClearCurrentTopic();
    void ChatHeaderButtonClick(int panel, Qt::MouseButton button) override;
    // Whether the last right-clicked name showed the delete items (18, 19) and whether 19 was enabled.
    bool ClickedMessageItemsShown = false;
    bool ClickedMessageDeletable = false;

    // Sending from the input editor's Enter; filled in by the composing side.
    void SendChatText(const QString& text, const QString& target, bool action) override;
    // The chat input's commands that the input-text menu offers; filled in by the composing side.
    void InputHistoryOlder() override;
    void InputHistoryState(int& count, int& position) const override;
    void InputHistoryNewer() override;
    void SendInputAction() override;
    void SendInputText() override;

    // Spelling: the dictionaries of the program's Spellcheck folder for the language.
    void LoadSpellDictionaries(const QString& language);

    // Chat fonts: the chat font of the main settings carried into the style sheets.
    void ApplyChatFont() override;
    // The bulletin-board font ([FontBB]) carried into the board view's style sheet.
    void ApplyForumFonts() override;
    void miFontClick();

    // The main window's mouse wheel over the chat views (and user lists); true when handled.
    bool FormMouseWheelUp(const QPoint& screenPos);
    bool FormMouseWheelDown(const QPoint& screenPos);
    // The wheel over this widget (a chat view's or the main user list's viewport) goes to those
    // handlers first; what they leave unhandled the widget scrolls itself.
    void RouteWheelToMainWindow(QWidget* widget) override;
    QObject* mainWindowWheel = nullptr;

    // The message renderer's entries that the windows call (replays, greetings, event lines).
    void AddMarkupText(const QString& text, RichView& target, bool quote, int baseKind, const QString& window,
                       const QString& author) override;
    // A message of one of these fields, stamped now.
    static sChatMessage MakeChatMessage(ChatMessageKind kind, const QString& window, const QString& author,
                                        const QString& address, int user, int number);
    // Whether a window's records belong to the user's conversations: an open window or the
    // program's own windows. Only these are logged; a channel or a private chat whose window is
    // not open leaves no trace, not even in the history.
    static bool IsOwnConversation(const QString& window);
    // A received message goes into its conversation, which logs it and has it shown.
    void ReceiveChatMessage(const sChatMessage& message) override;
    // Shows an entry of a conversation in its window when that is open; logs nothing. The chat
    // views' listener of every conversation.
    void ShowConversationEntry(const sConversationEntry& entry);
    void ShowChatMessage(const sChatMessage& message);
    // The tray popup of a message or a member's line whose window is open, told after the view:
    // its window's popup mode on and the main window not in front or another window current.
    void PopUpConversationEntry(const sConversationEntry& entry);
    // The sound of a message or a member's line whose window is open, told after the popup: none
    // for the user's own messages, stored ones, replays or while SkipNextMessageSound is set,
    // which it clears; of the member's lines only a topic or state change sounds.
    void SoundConversationEntry(const sConversationEntry& entry);
    // Every message's frame in its open window: the view scrolled by the rule, the head (time,
    // sender and message tag; an action's name and tag), the kind's own items, the end tag and
    // the tail, then the closing steps (marks, trimming). The window's position; -1 when it is
    // not open and nothing was done.
    int RenderMessage(const sChatMessage& message, const std::function<void(RichView& view, int position)>& items);
    // The frame of every line drawn into a chat view (a message, a member's line, a program line,
    // the channel's greeting or the line saying it has none, the separators after a channel's
    // replayed history and around a private chat's recent lines): the window open, the view
    // scrolled by the rule, the line's items, the tail. The window's position; -1 when it is not
    // open and nothing was drawn. What follows the tail (marks, trimming) is each kind's own.
    int DrawLine(const QString& window, const std::function<void(RichView& view, int position)>& items);
    void FinishActionMessage(const sChatMessage& message, int position);
    void AddTextWithPlayerLink(const QString& text, RichView& view, const QString& window, const QString& author,
                               const QString& address, const QString& ringAuthor);
    void RenderTextMessage(const sChatMessage& message);
    void RenderActionMessage(const sChatMessage& message);
    void RenderPictureMessage(const sChatMessage& message);
    void RenderFileMessage(const sChatMessage& message);
    void ShowTextMessage(const QString& text, const QString& window, bool stored, int number, const QString& address,
                         const QString& author, int user) override;
    void ShowActionMessage(const QString& text, const QString& window, int number, const QString& author) override;
    void ShowPictureMessage(const QByteArray& picture, const QByteArray& fullSizeId, int number, const QString& address,
                            const QString& author, int user, const QString& window) override;
    void ShowFileMessage(const QByteArray& fileRecord, const QString& window, int number, const QString& address,
                         const QString& author, int user) override;
    void ShowChannelEvent(int kind, int user, const QString& text, const QString& window, const QString& address,
                          const QString& name) override;
    void ShowNoGreetingLine(const QString& window);
    // The notice of a deleted message in place of its body, when its window shows it.
    void ShowMessageDeleted(const sDeletedChatMessage& deleted);
    // A member's line in its window when that is open; its popup and sound are the listeners'.
    void RenderChannelEvent(const sChatEventLine& line);
    // The tray popup of a member's line shown at `position`: the window's popup mode, the main
    // window not in front or another window current, and not the user's own line.
    void PopUpChannelEvent(const sChatEventLine& line, int position);

public:
    ChatPart();
    ~ChatPart();

private:
    int conversationListener = 0;
    int popupListener = 0;
    int soundListener = 0;
    int settingsListener = 0;
    void FollowMainSettings(const sMainSettingsChange& change);
    void buildChatMenu(ChatMenu menu);
    QTimer* chanVisBtnMove = nullptr;
    QMenu* pmChatMemo = nullptr;
    QMenu* pmChatMemoSelected = nullptr;
    QMenu* pmChatMemoPicture = nullptr;
    QMenu* pmChatMemoHyperlink = nullptr;
    QMenu* pmCloseChan = nullptr;
    QMenu* pmTopic = nullptr;
    QDialog* findMain = nullptr;
};

namespace testseams {

// The cursor's screen x during a tab drag, for platforms where a test cannot move the cursor.
// Empty: the real cursor.
using DragCursorSeam = std::function<int()>;
void SetDragCursorSeam(DragCursorSeam seam);

}  // namespace testseams

