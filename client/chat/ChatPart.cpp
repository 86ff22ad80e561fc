#include "client/chat/ChatPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/parts/PluginEvents.h"
#include "client/parts/ChannelEvents.h"
#include "richview/RVStyle.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/model/UserRecords.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/TfChannelSettings.h"
#include "client/chat/TfChannels.h"
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <utility>
#include <tuple>
#include "client/chat/SmiliesPanel.h"
#include "richview/RichView.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvConversations.h"
#include "client/chat/hvChanVis.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "richview/RichViewEdit.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/contacts/ContactsPart.h"
#include "client/parts/FormFacts.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/Sounds.h"
#include "client/parts/MainWindowShell.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/launcher/hvExternalProcesses.h"
#include "platform/NotifierContract.h"
#include "platform/TickCount.h"
#include <array>

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <limits>


// The time prefix of a program line: date and time for the program's own windows (";..."), the
// time alone for channels and private chats.
static QString SystemLineTimePrefix(const QString& window, const QDateTime& when)
{
    const QString time = when.time().toString(QStringLiteral("HH:mm:ss"));
    if (hvChanVis::IsEventsName(window))
        return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return time;
}

void ChatPart::AddSystemLine(const QString& text, const QString& window, bool toHistory, bool withTime,
                             const QString& style)
{
    formFacts().TraceCheckpoint(checkpoint::AddSystemLine);
    // A window that is not the user's neither logs nor shows the line.
    if (!IsOwnConversation(window))
        return;
    const QString shownText =
        withTime ? SystemLineTimePrefix(window, QDateTime::currentDateTime()) + QLatin1Char(' ') + text : text;
    const SystemLineLook look = style == QLatin1String("error") || style == QLatin1String("error_nc") ? SystemLineLook::Error
                                : style == QLatin1String("system")                                 ? SystemLineLook::System
                                                                                                  : SystemLineLook::Plain;
    Conversations.Append(window, {sConversationSystemLine{window, text, withTime, look, shownText, style}, toHistory,
                                  HistoryReplayRunning});
}

ChatPart::~ChatPart()
{
    Conversations.UnsubscribeAll(conversationListener);
    Conversations.UnsubscribeAll(popupListener);
    Conversations.UnsubscribeAll(soundListener);
    mainSettings().Store().Forget(settingsListener);
    // The chat windows' record is global and may outlive this form (tests make one form after
    // another): it must not keep calling into a form that is gone.
    if (ChanVis.Env.Owner == this)
        ChanVis.Env = hvChanVis::sEnvironment();
}

void ChatPart::AddSystemLineToAll(const QString& text, const QString& style)
{
    // The events window has its own line (in the error style) from the caller.
    for (const QString& name : OpenChatWindowNames())
        if (name != QLatin1String(";sys"))
            AddSystemLine(text, name, true, true, style);
}

void ChatPart::UpdateChannelNotifiers()
{
    formFacts().TraceCheckpoint(checkpoint::UpdateChannelNotifiers);
    hvLinks& c = links();
    // The private chats of the unread list are being reopened: one update follows when all are.
    if (c.messageWindows().IsUnreadChatsLoading())
        return;
    hvExternalProcesses& launcher = ExternalProcesses;
    launcher.ProgramFolder = c.formFacts().CompanionsFolder();
    launcher.ChannelToken = c.mainWindowShell().ProgramChannelToken;
    std::array<bool, hvExternalProcesses::kSlots> wanted{};
    for (int p = 0; p < ChanVis.Count; ++p) {
        const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (!s)
            continue;
        const bool allowed = hvChanVis::IsPrivateName(s->Name) ? c.mainSettings().Values().TaskbarPrivateChannelNotification
                                                               : c.mainSettings().Values().TaskbarPublicChannelNotification;
        const bool unread = s->State == 2 || (s->State == 1 && ChanVis.CurrentUnread);
        if (!allowed || !unread)
            continue;
        const QByteArray custom = notifier::ChatWindowCustomData(s->Name);
        int slot = launcher.FindNotifier(custom);
        // (Without the main window's channel a notifier could report nothing back.) Both its
        // windows are the main window: a click switches to the chat there.
        if (slot < 0 && !c.mainWindowShell().ProgramChannelName.isEmpty())
            slot = launcher.RunNotifier(s->Caption, custom, c.mainWindowShell().ProgramChannelName, c.mainWindowShell().ProgramChannelName, true);
        // No free slot: nothing is started now; the next update tries again.
        if (slot >= 0)
            wanted[size_t(slot)] = true;
    }
    launcher.EndNotifiersOfKind(notifier::KindChatWindow, wanted);
}

void ChatPart::ApplyForumFonts()
{
    formFacts().TraceCheckpoint(checkpoint::ApplyForumFonts);
    if (!styleForumWindow)
        return;
    // Style 7 keeps its own font.
    const sFontSettings& font = mainSettings().Values().FontBB;
    for (int i = 0; i < styleForumWindow->TextStyleCount(); ++i)
        if (i != 7)
            ApplyFontToTextStyle(styleForumWindow->EditTextStyle(i), font);
    messageWindows().FormatShownForum();
}

void ChatPart::SetSendMessageShortcut(bool ctrlEnter)
{
    InputTextMenu.SetSendKeyText(ctrlEnter ? QStringLiteral("Ctrl+Enter") : QStringLiteral("Enter"));
}

namespace {

// The [History] switches and limits the history writer keeps.
constexpr auto kHistorySettings = std::make_tuple(
    &sMainSettingsRecord::HistoryUsers, &sMainSettingsRecord::HistoryChannels, &sMainSettingsRecord::HistoryEvents,
    &sMainSettingsRecord::HistoryImages, &sMainSettingsRecord::HistoryMessagesForMultipleRecipients,
    &sMainSettingsRecord::LimitUsersText, &sMainSettingsRecord::LimitUsersImages,
    &sMainSettingsRecord::LimitChannelsText, &sMainSettingsRecord::LimitChannelsImages);

void TakeHistorySettings(const sMainSettingsRecord& s)
{
    ClientLogs.Users = s.HistoryUsers;
    ClientLogs.Channels = s.HistoryChannels;
    ClientLogs.Events = s.HistoryEvents;
    ClientLogs.Images = s.HistoryImages;
    ClientLogs.MessagesForMultipleRecipients = s.HistoryMessagesForMultipleRecipients;
    ClientLogs.LimitUsersText = s.LimitUsersText;
    ClientLogs.LimitUsersImages = s.LimitUsersImages;
    ClientLogs.LimitChannelsText = s.LimitChannelsText;
    ClientLogs.LimitChannelsImages = s.LimitChannelsImages;
}

}  // namespace

// The chat and board fonts and the send key follow their settings at once, whoever changed them.
void ChatPart::FollowMainSettings(const sMainSettingsChange& change)
{
    // The history writer takes a switch or limit at once, whoever changed it (the settings
    // dialog, the server's enforced settings, the file read at start-up): a line that comes next,
    // even one of the events window before any log-in, is logged, or not, as the setting now says.
    if (change.loaded
        || std::apply([&](auto... field) { return (change.Changed(field) || ...); }, kHistorySettings))
        TakeHistorySettings(change.after);
    if (change.loaded)
        return;
    if (change.Changed(&sMainSettingsRecord::Font))
        ApplyChatFont();
    if (change.Changed(&sMainSettingsRecord::FontBB))
        ApplyForumFonts();
    if (change.Changed(&sMainSettingsRecord::Ctrl_Enter))
        SetSendMessageShortcut(change.after.Ctrl_Enter);
}

void ChatPart::SaveClearingData()
{
    ClientLogs.SaveClearingData();
}

void ChatPart::SaveViewerLanguage(const QString& language)
{
    ClientLogs.SaveViewerLanguage(language);
}

void ChatPart::HandleOwnJoin(hvDataGet& data)
{
    const int mode = data.ReadByte();
    QString inviter;
    if (mode == 4)
        inviter = data.ReadStringW8();
    const QString name = data.ReadStringW8();
    const quint8 flags = quint8(data.ReadByte());
    const quint8 pictureLevel = quint8(data.ReadByte());
    const QString topic = data.ReadStringW8();
    const QString topicAuthor = data.ReadStringW8();
    const double topicTime = data.ReadDouble();
    const QByteArray greetingField = data.ReadStringA16();
    QString greeting;
    if (!greetingField.isEmpty()) {
        const QByteArray text = greetingField.mid(1);
        // A greeting is a chat text: what lies past that length is never shown, so it is not kept.
        greeting = CutTextToUnits(BinToStringW(greetingField.at(0) != 0 ? DecompressString(text) : text),
                                  ChatTextMaxUnits);
    }
    const QByteArray members = data.ReadStringA24();
    Channels.AddChannel(name, flags, pictureLevel, topic, topicAuthor, topicTime, greeting, members, ChatUsers.Count);
    HandleOwnJoinWindow(mode, name, inviter);
}

namespace {

struct sMemberEvent {
    QString name;
    QString channel;
    int user;
};

// A channel's tab shows its member count. The first join or leave of a turn of the event loop
// redraws it at once; those that follow in the same turn (a burst) redraw it once when the loop
// comes round, with the count it ends at.
void DrawMemberCountTab(const QString& channel)
{
    static bool turnOpen = false;
    static QStringList pending;
    if (turnOpen) {
        if (!pending.contains(channel))
            pending << channel;
        return;
    }
    turnOpen = true;
    ChanVis.DrawTab(channel);
    QTimer::singleShot(0, qApp, [] {
        turnOpen = false;
        const QStringList tabs = std::exchange(pending, {});
        for (const QString& tab : tabs)
            ChanVis.DrawTab(tab);
    });
}

// A member's join or leave of a channel: who (and his row in the user list), which channel, and,
// where the server sends it, which wording the event's line takes.
sMemberEvent ReadMemberEvent(hvDataGet& data, hvLinks& c)
{
    sMemberEvent e;
    e.name = data.ReadStringW8();
    e.channel = data.ReadStringW8();
    if (data.Remaining() > 0)
        c.languagePart().EventVariantByte = quint8(data.ReadByte());
    e.user = ChatUsers.FindByName(e.name);
    return e;
}

}  // namespace

void ChatPart::HandleUserJoinedChannel(hvDataGet& data)
{
    hvLinks& c = links();
    const auto [name, channel, user] = ReadMemberEvent(data, c);
    if (user < 0 && !HistoryReplayRunning) {
        c.formFacts().ReportModuleError(ErrorModule::OnlineListMismatch, 2, false);
        return;
    }
    const int i = Channels.FindByName(channel);
    if (i >= 0 && !HistoryReplayRunning && Channels.FindMember(i, user) >= 0) {
        c.formFacts().ReportModuleError(ErrorModule::OnlineListMismatch, 0, false);
        return;
    }
    if (!HistoryReplayRunning)
        Channels.AddMember(channel, user);
    ShowChannelEvent(ceJoined, user, QString(), channel, QStringLiteral("N/A"), name);
    if (HistoryReplayRunning)
        return;
    c.mediaLines().ConferenceUserJoinedChannel(channel, name);
    if (CurrentChatWindowName() == channel)
        c.contactsPart().MarkUserInCurrentWindow(name);
    DrawMemberCountTab(channel);
    if (c.pluginEvents().PluginsLoaded())
        c.pluginEvents().NotifyPlugins(PluginEvent::UserJoinedChannel, PackStringW32(channel) + BuildUserRecord(user));
    // Someone who just came online with his own sound is not announced twice.
    if (name == LastOnlineUserName && GetTickCount() - LastOnlineUserTick < 800)
        return;
    c.sounds().PlayEventSound(EventSound::UserIn, channel);
}

void ChatPart::HandleUserLeftChannel(hvDataGet& data)
{
    hvLinks& c = links();
    const auto [name, channel, user] = ReadMemberEvent(data, c);
    if (user < 0 && !HistoryReplayRunning)
        return;
    if (!HistoryReplayRunning)
        Channels.RemoveMember(channel, user);
    // His lines in the channel are corrected by him no more: one who joins under the name later
    // (or the same user after a replayed leave) is not taken for their author.
    RecentMessages.ForgetAuthor(name, channel);
    ShowChannelEvent(ceLeft, user, QString(), channel, QStringLiteral("N/A"), name);
    if (HistoryReplayRunning)
        return;
    c.mediaLines().ConferenceUserLeftChannel(channel, name);
    if (CurrentChatWindowName() == channel)
        c.contactsPart().MarkUserOutOfCurrentWindow(name);
    DrawMemberCountTab(channel);
    if (c.pluginEvents().PluginsLoaded())
        c.pluginEvents().NotifyPlugins(PluginEvent::UserLeftChannel, PackStringW32(channel) + BuildUserRecord(user));
    c.sounds().PlayEventSound(EventSound::UserOut, channel);
}

void ChatPart::SelectSmiliesPack(const QByteArray& announcement)
{
    hvLinks& c = links();
    Smilies.ProgramFolder = c.formFacts().ProgramFolder;
    Smilies.DataFolder = c.formFacts().DataFolder;
    Smilies.HistoryFolder = c.formFacts().HistoryFolder;
    Smilies.FavouritesGroupName = c.languageTexts().GetLangString(QStringLiteral("Smilies"), 0);
    Smilies.EnableButtons = [&c] {
        c.shellSkinPart().SetPanelButtonEnabled(6, true);
        c.shellSkinPart().SetPanelButtonEnabled(10, true);
    };
    Smilies.SelectPack(announcement);
    if (Smilies.State != 1)
        return;
    // Spread the downloads of a busy server's users over time: the more users, the later. The
    // login comes before the user list, and the list of the session before was cleared when it
    // ended: its size is the one known.
    const int users = ChatUsers.LastKnownCount;
    const qint64 size = Smilies.ExpectedSize;
    quint32 delay = 500;
    if (users >= 15) {
        quint32 spread;
        if (users < 50)
            spread = size <= 4999999 ? 60000 : 120000;
        else if (users < 100)
            spread = size <= 4999999 ? 480000 : 720000;
        else if (users < 500)
            spread = 3600000;
        else
            spread = 7200000;
        delay = 1000 + quint32(QRandomGenerator::global()->bounded(0x7FFFFFFF)) % spread;
    }
    Smilies.DueTick = GetTickCount() + delay;
    SmiliesPanel.ArmDownload(c);
}

void ChatPart::SetHistoryAccount(const QString& login)
{
    TakeHistorySettings(mainSettings().Values());
    ClientLogs.SetAccount(login);
}

void ChatPart::LoadChannelOrder(const QString& folder) { Channels.LoadChannelOrder(folder); }

void ChatPart::StartSmiliesDownload()
{
    if (Smilies.State != 1 && Smilies.State != 4)
        return;
    serverLink().SendPacket(216, Smilies.StartDownload());
}

void ChatPart::HandleSmiliesPiece(hvDataGet& data)
{
    if (Smilies.State != 2)
        return;
    QByteArray request;
    if (Smilies.ReceiveChunk(data.GetRest(), request) == hvSmilies::ChunkResult::RequestMore)
        serverLink().SendPacket(216, request);
    // Both emoticon panels show the progress.
    SmiliesPanel.Refresh(links());
    messageWindows().RefreshComposerSmilies();
}

bool ChatPart::CheckActionRate(int category)
{
    formFacts().TraceCheckpoint(checkpoint::CheckActionRate);
    hvLinks& c = links();
    if ((Accounts.Rights & 0x80) != 0)
        return false;
    if (category < 0 || category >= hvActionRateLimiter::kCategories)
        return true;
    const int period = sServerOptions.FloodPeriod[category];
    const int count = sServerOptions.FloodCount[category];
    if (!ActionRateTicks.Check(category, GetTickCount(), period, count))
        return false;
    QString text = c.languageTexts().GetLangString(QStringLiteral("System"), 29);
    text = ReplaceFirst(text, QStringLiteral("%TIME%"), QString::number(period));
    text = ReplaceFirst(text, QStringLiteral("%COUNT%"), QString::number(count));
    ShowMessageBox(text, mbIconInformation, mbButtonsOK);
    return true;
}

void ChatPart::RememberMessageText(const QString& window, const QString& author, qint32 item, const QString& text)
{
    formFacts().TraceCheckpoint(checkpoint::RememberMessageText);
    RecentMessages.Remember(window, author, item, text);
}

void ChatPart::ForgetAuthorsLines(const QString& name)
{
    RecentMessages.ForgetAuthor(name);
}

bool ChatPart::ApplyStarCorrection(const QString& message, const QString& window, const QString& author)
{
    formFacts().TraceCheckpoint(checkpoint::ApplyStarCorrection);
    // Only a short text that starts with a star can be a correction.
    if (!message.startsWith(QLatin1Char('*')) || message.size() < 3 || message.size() > 49)
        return false;
    int entry = -1;
    QString corrected;
    RichView* view = ChanVis.ViewOf(window);
    if (RecentMessages.FindCorrection(message, window, author, view, entry, corrected)
        == hvRecentMessages::Outcome::NotApplied)
        return false;
    if (entry < 0)
        return true;
    view->SetItemText(RecentMessages.At(entry).item, corrected);
    view->Format();
    RecentMessages.SetText(entry, corrected);
    return true;
}

void ChatPart::AddressUserInChatInput(const QString& name)
{
    RichViewEdit* input = ChanVis.CurrentInput();
    if (!input)
        return;
    // The name goes in front of what is typed; pictures and styles already in the input stay.
    input->SetCaret(0, 0);
    input->InsertText(name + QStringLiteral("> "));
    input->Format();
    // The caret offset is clamped to the item: the end of the last item.
    input->SetCaret(input->ItemCount() - 1, std::numeric_limits<int>::max());
    // Giving the focus cannot fail here as it could on the original platform, so there is no
    // module error to report.
    if (formWindow().isVisible())
        input->setFocus();
}

bool ChatPart::IsCurrentChatInputEmpty() const
{
    const RichViewEdit* input = ChanVis.CurrentInput();
    return !input || input->GetPlainText().isEmpty();
}

void ChatPart::OpenChannelSettings(const QString& channel)
{
    if (!fChannelSettings.Get())
        return;
    ShowOwnedBy(fChannelSettings, &formWindow());
    // From a chat window the dialog opens on that window's channel; an item made only for this
    // showing is dropped again on close when nothing was changed in it.
    if (!channel.isEmpty())
        fChannelSettings->OpenChannel(channel);
}

void ChatPart::ShowChannelListWaiting()
{
    if (fChannels.Get())
        fChannels->stWait->show();
}
