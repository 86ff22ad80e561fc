// The server's channel commands as the chat windows see them: the window side of the own join
// (12), the stored-message replay (91), topic, options, closing and renaming (30), administrator
// notices (52), refusal notices (60) and invitations (51).
#include "client/parts/AdminTabs.h"
#include "client/chat/markup/MarkupData.h"
#include "client/parts/Links.h"
#include "client/parts/PluginEvents.h"
#include "client/chat/ChatPart.h"
#include "client/parts/ChannelEvents.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "client/protocol/Connection.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/MessageWindows.h"
#include "client/foundation/text/NameRules.h"
#include "client/model/UserRecords.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/parts/FormWindows.h"
#include "richview/RichView.h"

namespace {
// The greeting field of codes 12 and 30: empty, or a compression flag byte and the UTF-16 text.
QString ReadGreeting(const QByteArray& field)
{
    // An empty field has no flag byte, so it must be caught before at(0) is read.
    if (field.isEmpty())
        return {};
    const QByteArray text = field.mid(1);
    return BinToStringW(field.at(0) != 0 ? DecompressString(text) : text);
}

QString Lang(hvLinks& c, const char* section, int index)
{
    return c.languageTexts().GetLangString(QString::fromLatin1(section), index);
}
}  // namespace

// Opens or reuses the window of a channel the user has just joined. Modes 2 and 3 open it
// silently, and modes 2, 3 and 4 leave the current window in front. Mode 4 also reports who sent
// the invitation, and mode 3 ends with a clean-up of empty channels. The window is opened first
// because everything after it needs the view.
void ChatPart::HandleOwnJoinWindow(int mode, const QString& name, const QString& inviter)
{
    hvLinks& c = links();
    OpenChatWindow(name, (mode == 2 || mode == 3) ? ChatWindowOpening::Silent : ChatWindowOpening::WithSound);
    if (mode != 2 && mode != 3 && mode != 4)
        SwitchChatWindow(name, true);
    const int channel = Channels.FindByName(name);
    RichView* view = ChanVis.ViewOf(name);
    if (channel < 0 || !view)
        return;
    // Taken before anything is written: the invitation event of mode 4 could otherwise make a new
    // window look like one that already had content. The result chooses between the short system
    // line for a return and the full greeting for a first visit.
    const bool rejoined = view->ItemCount() > 0;
    if (mode == 4) {
        const int user = ChatUsers.FindByName(inviter);
        // An inviter who is not in the user list gets no event line, but the join goes on.
        if (user >= 0)
            ShowChannelEvent(ceInvitedIn, user, QString(), name, QStringLiteral("N/A"), inviter);
    }
    view->AddCheckpoint();
    if (rejoined)
        AddSystemLine(Lang(c, "MainWindow", 35), name, true, true, QStringLiteral("system"));
    else
        ShowChannelGreeting(channel);
    ChanVis.DrawTab(name);
    if (mode == 3) {
        // The login's automatic joins are over: channels left without members go, without telling
        // the server. The scan starts again after every close.
        for (bool closed = true; closed;) {
            closed = false;
            // The scan starts over because a removal shifts the indexes behind it. The loop ends
            // only when a pass finds no channel without members, so both branches below have to
            // take the channel out of Channels.Items; one that stayed there empty would be found
            // again on every pass.
            for (int i = 0; i < Channels.Count(); ++i) {
                if (Channels.Items[size_t(i)]->MemberCount() == 0) {
                    // A copy of the name, since the channel that owns it is about to be removed.
                    const QString empty = Channels.Items[size_t(i)]->Name;
                    // A channel can be in the list without having a window; it is then taken out
                    // of the model directly.
                    if (ChanVis.FindWindow(empty) >= 0) {
                        CloseChatWindow(empty, false);
                    } else {
                        Channels.RemoveChannel(empty);
                    }
                    closed = true;
                    break;
                }
            }
        }
        // Closing windows may have changed which one is in front, so the active window is set
        // again after the last removal.
        RestoreActiveWindow();
    }
    c.pluginEvents().NotifyPlugins(PluginEvent::OwnChannelJoin, PackStringW32(name));
}

// Brackets the replay of stored messages: sub 0 empties the window and raises
// HistoryReplayRunning, sub 1 lowers it and draws the separator. HandleChannelChange reads the
// flag in between to tell old topic changes from new ones. Sub 2 names no channel and is handled
// before the name is read.
void ChatPart::HandleStoredReplay(hvDataGet& data)
{
    const int sub = data.ReadByte();
    if (sub == 2) {
        // The server keeps earlier channel messages: the settings dialog offers the choice (one
        // built later offers it when built).
        StoredMessagesOffered = true;
        // The pointer is null while no settings window has been built; the flag set above then
        // carries the offer.
        if (hvSettingsWindow* options = MadeSettingsWindow())
            options->RevealStoredMessagesOption();
        return;
    }
    const QString name = data.ReadStringW8();
    const int channel = Channels.FindByName(name);
    RichView* view = ChanVis.ViewOf(name);
    if (channel < 0 || !view)
        return;
    if (sub == 0) {
        HistoryReplayRunning = true;
        view->Clear();
        view->Format();
        // The recent messages kept for this window are cleared together with its view, so both
        // start the replay empty.
        RecentMessages.ClearWindow(name);
        // Clear() removed the greeting as well, so it is written again ahead of the replayed
        // messages.
        ShowChannelGreeting(channel);
    } else if (sub == 1) {
        HistoryReplayRunning = false;
        // The replayed messages stand before the checkpoint and the dotted separator.
        DrawLine(name, [](RichView& v, int) {
            v.AddCheckpoint();
            v.AddBreak(1, RVBreakStyle::Dotted);
        });
    }
}

// Applies a change the server made to a channel: topic (0), options (1), closing (2) or renaming
// (3). Any other sub-code is ignored.
void ChatPart::HandleChannelChange(hvDataGet& data)
{
    hvLinks& c = links();
    const int sub = data.ReadByte();
    // While stored messages are replayed only topic changes pass, and case 0 then shows them as
    // history without touching the channel's present state.
    if (HistoryReplayRunning && sub != 0)
        return;
    switch (sub) {
    case 0: {
        const QString setter = data.ReadStringW8();
        const int user = ChatUsers.FindByName(setter);
        // A live change needs a known setter, because the plugin event below is built from the
        // user's record. A replayed one may come from somebody who has left, so it goes on with
        // user at -1.
        if (user < 0 && !HistoryReplayRunning)
            return;
        const QString name = data.ReadStringW8();
        const int channel = Channels.FindByName(name);
        if (channel < 0)
            return;
        QString topic = data.ReadStringW8();
        const QString author = data.ReadStringW8();
        const double time = data.ReadDouble();
        // Only a live change is stored in the channel. A replayed topic is an old one and would
        // overwrite the topic now in force.
        if (!HistoryReplayRunning) {
            // Plugins get the topic before it is stored, shown or announced.
            if (c.pluginEvents().PluginsLoaded())
                c.pluginEvents().Premoderate(5, topic, 255);
            hvChannels::sChans& ch = *Channels.Items[size_t(channel)];
            ch.Topic = topic;
            ch.TopicAuthor = author;
            ch.TopicTime = time;
            // The header shows the topic of the current window, so a change in another channel
            // needs no redraw.
            if (ChanVis.GetCurrentName() == name)
                ShowCurrentTopic();
            QByteArray event = BuildUserRecord(user);
            event += PackStringW32(name);
            event += PackStringW32(Channels.GetTopicText(channel, Lang(c, "Topic", 2)));
            c.pluginEvents().NotifyPlugins(PluginEvent::TopicChanged, event);
        } else {
            // A replayed change carries one more double after the topic's time. It must be set
            // before ShowChannelEvent writes the line.
            ReplayedMessageTime = data.ReadDouble();
        }
        ShowChannelEvent(ceTopic, user, topic, name, QStringLiteral("N/A"), setter);
        break;
    }
    case 1: {
        const QString name = data.ReadStringW8();
        const int channel = Channels.FindByName(name);
        if (channel < 0)
            return;
        hvChannels::sChans& ch = *Channels.Items[size_t(channel)];
        // These flags also decide who may change the topic: TopicChangeAllowed tests the 0x04 bit.
        // The fields must be read in this order, and the greeting is only stored here, not shown.
        ch.Flags = quint8(data.ReadByte());
        ch.PictureLevel = quint8(data.ReadByte());
        ch.Greeting = ReadGreeting(data.ReadStringA16());
        break;
    }
    case 2: {
        const QString name = data.ReadStringW8();
        // The notice goes to the ;sys window because the channel's own window is closed right
        // after it.
        AddSystemLine(ReplaceFirst(Lang(c, "MainWindow", 95), QStringLiteral("%CHAN%"), MarkupData(name)), QStringLiteral(";sys"),
                      true, true, QStringLiteral("normal"));
        // With false the window closes without telling the server, as in the clean-up after the
        // automatic joins; here the server itself ordered the closing.
        CloseChatWindow(name, false);
        break;
    }
    case 3: {
        const QString admin = data.ReadStringW8();
        const QString oldName = data.ReadStringW8();
        const QString newName = data.ReadStringW8();
        // The rename comes before the notice, which is addressed to newName: until then the window
        // is still listed under oldName.
        RenameChannel(oldName, newName);
        c.adminTabs().RenameChannel(oldName, newName);
        QString line = ReplaceFirst(Lang(c, "MainWindow", 96), QStringLiteral("%ADMIN%"), MarkupData(admin));
        line = ReplaceFirst(line, QStringLiteral("%CHAN%"), MarkupData(newName));
        AddSystemLine(line, newName, true, true, QStringLiteral("system"));
        break;
    }
    default: break;
    }
}

// Moves the individual settings, the channel, its window and the saved order to the new name. Each
// part is looked up on its own, so a channel without a window, or settings without a channel, are
// renamed as well.
void ChatPart::RenameChannel(const QString& oldName, const QString& newName)
{
    for (sIndividualSettings& s : Channels.IndividualSettings)
        if (s.Channel == oldName)
            s.Channel = newName;
    // The administration panel's and the restriction dialog's channel boxes follow in the
    // administration code (AdminChannelRenamed).
    // The channel takes its new name first: the tab drawn under that name counts its members.
    const int channel = Channels.FindByName(oldName);
    if (channel >= 0)
        Channels.Items[size_t(channel)]->Name = newName;
    // The window is still found by its old name here. Name, caption and history log name change
    // together, so that OpenWindowHistory, which passes Name and FileName on, refers to one and
    // the same channel.
    if (hvChanVis::sChanVisBase* s = ChanVis.Find(oldName)) {
        s->Name = newName;
        s->Caption = newName;
        s->FileName = HistoryLogNameOf(newName);
        ChanVis.DrawTab(newName);
    }
    // Saved last, when the channel and its window both carry the new name.
    SaveChannelOrder();
}

// Shows an administrator's notice in one channel, or in every joined channel when the packet names
// none.
void ChatPart::HandleAdminNotice(hvDataGet& data)
{
    hvLinks& c = links();
    // The value is not used, but the byte has to be consumed for the strings after it to be read
    // correctly.
    data.ReadByte();
    const QString channel = data.ReadStringW8();
    const QString user = data.ReadStringW8();
    const QString admin = data.ReadStringW8();
    const QString reason = data.ReadStringW8();
    // The text depends on which fields are filled: user without reason gives 91, user with reason
    // 92, neither 93, reason alone 94. The two tests below replace only the placeholders that
    // belong to the chosen text.
    const int number = !user.isEmpty() ? (reason.isEmpty() ? 91 : 92) : (reason.isEmpty() ? 93 : 94);
    QString text = ReplaceFirst(Lang(c, "MainWindow", number), QStringLiteral("%ADMIN%"), MarkupData(admin));
    if (number == 91 || number == 92)
        text = ReplaceFirst(text, QStringLiteral("%USER%"), MarkupData(user));
    if (number == 92 || number == 94)
        text = ReplaceFirst(text, QStringLiteral("%REASON%"), MarkupData(reason));
    if (!channel.isEmpty()) {
        AddSystemLine(text, channel, true, true, QStringLiteral("system"));
        return;
    }
    // The names are gathered first, so that no iterator into Channels.Items is held while
    // AddSystemLine runs.
    QStringList joined;
    for (const auto& ch : Channels.Items)
        joined.append(ch->Name);
    for (const QString& name : joined)
        AddSystemLine(text, name, true, true, QStringLiteral("system"));
}

// Reports messages or requests the server did not carry out. Subs 0 and 1 write into the private
// window of the user concerned, sub 3 uses a message box, and sub 4 the ;sys window. Sub 2 shows
// nothing itself and has pending messages sent again.
void ChatPart::HandleRefusalNotice(hvDataGet& data)
{
    hvLinks& c = links();
    const int sub = data.ReadByte();
    switch (sub) {
    case 0: {
        const QString user = data.ReadStringW8();
        const int number = data.ReadByte();
        // A private window is named by & and the user's name: for the user Anna it is &Anna. It is
        // opened before the line is written, so the notice has a window even if the user had
        // closed it.
        const QString window = QLatin1Char('&') + user;
        OpenChatWindow(window, ChatWindowOpening::WithSound);
        AddSystemLine(ReplaceFirst(Lang(c, "MainWindow", 79), QStringLiteral("%NUM%"), QString::number(number)), window,
                      true, true, QStringLiteral("error"));
        break;
    }
    case 1: {
        const QString user = data.ReadStringW8();
        const QString window = QLatin1Char('&') + user;
        OpenChatWindow(window, ChatWindowOpening::WithSound);
        AddSystemLine(Lang(c, "Messages", 12), window, true, true, QStringLiteral("error"));
        break;
    }
    case 2: {
        const QString name = data.ReadStringW8();
        const int count = data.ReadByte();
        c.messageWindows().ResendPendingMessages(name, count);
        break;
    }
    case 3:
        // The same text as in case 1, but this packet names no user and so there is no window to
        // write it to.
        c.connection().ServerBoxes().Show(QStringLiteral("refusal"), Lang(c, "Messages", 12), mbIconInformation,
                                              mbButtonsOK);
        break;
    case 4: {
        const QString channel = data.ReadStringW8();
        AddSystemLine(ReplaceFirst(Lang(c, "MainWindow", 72), QStringLiteral("%CHAN%"), MarkupData(channel)), QStringLiteral(";sys"),
                      true, true, QStringLiteral("normal"));
        // Brings the ;sys window to the front, as the line would otherwise go into a window the
        // user may not be looking at.
        SwitchChatWindow(QStringLiteral(";sys"), true);
        break;
    }
    default: break;
    }
}
