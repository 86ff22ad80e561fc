// Server commands 13 (channel message), 14 (private-chat message), 50 (channel message deleted)
// and 40 (a restriction notice, shown in the channels).
#include "client/chat/ChatPart.h"
#include "client/chat/markup/MarkupData.h"
#include "client/parts/ServerLink.h"

#include <algorithm>

#include "client/chat/files/ChatMessage.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/Session.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/model/UserRecords.h"
#include "client/parts/PluginEvents.h"
#include "client/parts/ChatInput.h"


namespace {

// Decodes four server packets and turns them into chat window content. The two message handlers
// take the fields in wire order, with ReadBody covering the part that depends on the kind, then
// pass the message through plug-in premoderation, plug-in notification and the ignore rules before
// BuildChatMessage fills the record that chatRendering shows. The body of a kind 3 message is not
// in the packet: its picture is the one chatInput holds as sent, and it is forgotten once the
// message has been dealt with. The other two handlers mark a message as deleted and write a
// restriction notice as a system line.
struct sMessageBody {
    QString text;          // kinds 0 and 1
    QByteArray data;       // kind 2: picture; kind 4: file descriptor; kind 5: the packed list
    QByteArray fullSizeId; // kinds 2 and 3
};

// Reads the body of a message by kind. The picture key is read by the caller (the two codes
// decide differently whether it is there).
void ReadBody(hvDataGet& d, int kind, sMessageBody& body)
{
    // Kind 3 has no case because its picture is already held by chatInput; like an unknown kind it
    // takes nothing from the packet here.
    switch (kind) {
    case 0:
    // The plug-ins' premoderation buffer holds a chat text, and no longer one is taken.
    case 1: body.text = CutTextToUnits(BinToStringW(DecompressString(d.ReadStringA16())), ChatTextMaxUnits); break;
    case 2: body.data = d.ReadStringA24(); break;
    // Both are kept packed: AppendPluginMessage unpacks the file descriptor, and
    // HandlePrivateMessage decompresses the list.
    case 4:
    case 5: body.data = d.ReadStringA16(); break;
    default: break;
    }
}

// The plug-ins' class and text fields of a message; nothing for an unknown kind.
void AppendPluginMessage(QByteArray& event, int kind, const sMessageBody& body, const QByteArray& sentPicture)
{
    QByteArray picture;
    // Plug-ins see three classes: 0 for text, 1 for an action and 2 for a picture. Kinds 2 and 3
    // both become 2, and a file is told as class 0 text made of its name and size.
    if (kind == 0 || kind == 1) {
        AppendInt(event, kind);
        AppendStringW32(event, body.text);
    } else if (kind == 2 || kind == 3) {
        AppendInt(event, 2);
        AppendStringW32(event, QStringLiteral("[image]"));
        // The first byte of the picture data is left out of the event. An empty array stays empty,
        // so a picture without bytes is reported with length 0.
        picture = (kind == 2 ? body.data : sentPicture).mid(1);
    } else if (kind == 4) {
        hvDataGet f;
        f.SetData(body.data);
        // Read only to step past the descriptor's first field; the name and size follow it.
        f.ReadStringA8();
        const QString name = f.ReadStringW16();
        const qint32 size = f.ReadInt();
        AppendInt(event, 0);
        AppendStringW32(event, name + QStringLiteral(" (") + FormatFileSize(size) + QLatin1Char(')'));
    }
    // Written for text and files too, so their events end with a picture length of 0.
    AppendInt(event, qint32(picture.size()));
    event += picture;
}

// The message of a known kind, stamped now; false for a kind this client does not show. A picture
// the user does not take (pictures off or ignored) goes with no bytes and shows its caption.
bool BuildChatMessage(sChatMessage& m, int kind, const sMessageBody& body, const QByteArray& sentPicture,
                      bool noPictures)
{
    switch (kind) {
    case 0: m.kind = ChatMessageKind::Text; m.text = body.text; break;
    case 1: m.kind = ChatMessageKind::Action; m.text = body.text; break;
    case 4: m.kind = ChatMessageKind::File; m.data = body.data; break;
    case 2:
    case 3:
        m.kind = ChatMessageKind::Picture;
        if (!noPictures) {
            m.data = kind == 3 ? sentPicture : body.data;
            m.fullSizeId = body.fullSizeId;
        }
        break;
    // Kind 5 ends here too, so a list of saved messages never becomes a single chat message.
    default: return false;
    }
    m.time = VclNow();
    return true;
}

}

// The order of the steps matters: the packet is read to its end first, plug-ins may then change or
// drop the text, and the ignore rules come last.
void ChatPart::HandleChannelMessage(hvDataGet& d)
{
    hvLinks& c = links();
    const int kind = d.ReadByte();
    const QString author = d.ReadStringW8();
    if (author.isEmpty())
        return;
    const int user = ChatUsers.FindByName(author);
    // A stored message of a user who has since left is shown only during a replay.
    if (user < 0 && !HistoryReplayRunning)
        return;
    const hvChatUsers::sUsers* u = ChatUsers.At(user);
    // During a replay the author may be gone, and the ignore rules below are then matched with the
    // address "N/A".
    const QString address = u ? u->Address : QStringLiteral("N/A");
    const QString channel = d.ReadStringW8();
    const int number = d.ReadWord();
    sMessageBody body;
    ReadBody(d, kind, body);
    // Eight bytes left are just the replay time, a double, so no picture key is read then. The key
    // is read from server version 551 on.
    if ((kind == 2 || kind == 3) && c.serverLink().ServerVersionNumber() > 550 && d.Remaining() != 8)
        body.fullSizeId = d.ReadStringA8();
    if (HistoryReplayRunning)
        c.chatRendering().SetReplayedMessageTime(d.ReadDouble());
    // A plug-in may rewrite a text; one that empties it drops the message without trace.
    if ((kind == 0 || kind == 1) && c.pluginEvents().PluginsLoaded() && c.pluginEvents().Premoderate(kind, body.text, ChatTextMaxUnits) && body.text.isEmpty())
        return;
    // This comes before the ignore rules, so plug-ins also hear of messages the user does not see.
    // Replayed messages are not reported.
    if (c.pluginEvents().PluginsLoaded() && !HistoryReplayRunning) {
        QByteArray event = user >= 0 ? BuildUserRecord(user) : BuildUnknownUserRecord(author);
        AppendStringW32(event, channel);
        AppendPluginMessage(event, kind, body, c.chatInput().SentPicture());
        c.pluginEvents().NotifyPlugins(PluginEvent::ChannelMessage, event);
    }
    if (IgnoreList.HasRule(author, address, IgnoreRule::PublicChannels)) {
        // An ignored message still uses up the sent picture, which would otherwise stay behind for
        // a later kind 3 message.
        if (kind == 3)
            c.chatInput().ForgetSentPicture();
        return;
    }
    // Either the general setting or a rule for this author hides the picture; the message itself
    // is still shown.
    const bool noPictures = !c.mainSettings().Values().Pictures || IgnoreList.HasRule(author, address, IgnoreRule::PicturesPublic);
    sChatMessage m;
    m.window = channel;
    m.author = author;
    m.address = address;
    m.user = user;
    // Command 50 later names the message by its channel and this number.
    m.number = number;
    if (BuildChatMessage(m, kind, body, c.chatInput().SentPicture(), noPictures))
        c.chatRendering().ReceiveChatMessage(m);
    if (kind == 3)
        c.chatInput().ForgetSentPicture();
}

void ChatPart::HandlePrivateMessage(hvDataGet& d)
{
    hvLinks& c = links();
    const int kind = d.ReadByte();
    const QString partner = d.ReadStringW8();
    const QString authorName = d.ReadStringW8();
    const int user = ChatUsers.FindByName(authorName);
    const hvChatUsers::sUsers* u = ChatUsers.At(user);
    sMessageBody body;
    ReadBody(d, kind, body);
    // There is no test for eight remaining bytes as in the channel handler, since no replay time
    // follows a private message.
    if ((kind == 2 || kind == 3) && c.serverLink().ServerVersionNumber() > 550)
        body.fullSizeId = d.ReadStringA8();
    // Private texts go to premoderation as 10 and 11, which sets them apart from channel texts 0
    // and 1.
    if ((kind == 0 || kind == 1) && c.pluginEvents().PluginsLoaded() && c.pluginEvents().Premoderate(10 + kind, body.text, ChatTextMaxUnits) && body.text.isEmpty())
        return;
    if (kind != 5 && c.pluginEvents().PluginsLoaded()) {
        QByteArray event = user >= 0 ? BuildUserRecord(user) : BuildUnknownUserRecord(authorName);
        AppendPluginMessage(event, kind, body, c.chatInput().SentPicture());
        AppendInt(event, 0);
        c.pluginEvents().NotifyPlugins(PluginEvent::PrivateMessage, event);
    }
    const QString author = u ? u->Name : authorName;
    const QString address = u ? u->Address : QStringLiteral("N/A");
    if (IgnoreList.HasRule(partner, address, IgnoreRule::PrivateMessages)) {
        if (kind == 3)
            c.chatInput().ForgetSentPicture();
        return;
    }
    // This must stay ahead of OpenChatWindow and BuildChatMessage, because the list is shown by
    // its own routine.
    if (kind == 5) {
        // The saved messages come as one zlib stream: a count and that many texts.
        c.chatLines().ShowPrivateMessageList(DecompressString(body.data), partner, false);
        return;
    }
    // A private window's name is the partner's name behind an ampersand: partner Guest7 gives
    // &Guest7. The window is opened before the message is handed to rendering.
    const QString window = QLatin1Char('&') + partner;
    c.chatLines().OpenChatWindow(window, ChatWindowOpening::WithSound);
    // The picture rule is looked up by the author, while the message rule above goes by the
    // partner.
    const bool noPictures = !c.mainSettings().Values().Pictures || IgnoreList.HasRule(author, address, IgnoreRule::PicturesPrivate);
    sChatMessage m;
    m.window = window;
    m.author = author;
    m.address = address;
    m.user = user;
    if (BuildChatMessage(m, kind, body, c.chatInput().SentPicture(), noPictures))
        c.chatRendering().ReceiveChatMessage(m);
    if (kind == 3)
        c.chatInput().ForgetSentPicture();
    // Command 205 names the author back to the server. It is not sent for the user's own messages,
    // for authors not in the user list, or for messages dropped by the returns above.
    if (user >= 0 && !c.session().IsOwnName(authorName))
        c.serverLink().SendPacket(205, PackStringW8(authorName));
}

void ChatPart::HandleChannelMessageDeleted(hvDataGet& d)
{
    const QString channel = d.ReadStringW8();
    const int number = d.ReadWord();
    const QString reason = d.ReadStringW8();
    chatRendering().MarkChannelMessageDeleted(channel, number, reason);
}

void ChatPart::HandleRestrictionNotice(hvDataGet& d)
{
    hvLinks& c = links();
    const int kind = d.ReadByte();
    const QString user = d.ReadStringW8();
    const double duration = d.ReadDouble();
    const QString admin = d.ReadStringW8();
    const QString reason = d.ReadStringW8();
    const QString channel = d.ReadStringW8();
    int days = 0, hours = 0, minutes = 0;
    SplitDuration(duration, days, hours, minutes);
    // Negative parts count as zero, and a duration with nothing left is announced as 1 minute.
    days = std::max(days, 0);
    hours = std::max(hours, 0);
    minutes = std::max(minutes, 0);
    if (days == 0 && hours == 0 && minutes == 0)
        minutes = 1;
    // Text numbers indexed by kind. Kind 2 gives 67 when a user is named and 103 when the name is
    // empty, which means the notice is about this client's user. The 0 at index 1 only fills the
    // place of kind 1, which is refused below.
    static constexpr int kAboutUser[] = {66, 0, 67, 68, 69};
    static constexpr int kAboutMe[] = {102, 0, 103, 104, 105};
    // This has to precede the table lookup, as a kind of 5 or more would index past the end.
    if (kind < 0 || kind > 4 || kind == 1)
        return;
    QString text = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), user.isEmpty() ? kAboutMe[kind] : kAboutUser[kind]);
    // Each placeholder at its first occurrence, in this order.
    text = ReplaceFirst(text, QStringLiteral("%ADMIN%"), MarkupData(admin));
    text = ReplaceFirst(text, QStringLiteral("%USER%"), MarkupData(user));
    text = ReplaceFirst(text, QStringLiteral("%DAYS%"), QString::number(days));
    text = ReplaceFirst(text, QStringLiteral("%HOURS%"), QString::number(hours));
    text = ReplaceFirst(text, QStringLiteral("%MINS%"), QString::number(minutes));
    // The reason goes in last, so a reason that contains %DAYS% is shown as typed.
    text = ReplaceFirst(text, QStringLiteral("%REASON%"), MarkupData(reason));
    if (!channel.isEmpty()) {
        c.chatLines().AddSystemLine(text, channel, true, true, QStringLiteral("system"));
        return;
    }
    // The names are copied first, so adding lines does not run inside a loop over Channels.Items.
    // With no channels the notice appears nowhere.
    QStringList joined;
    for (const auto& ch : Channels.Items)
        joined.append(ch->Name);
    for (const QString& name : joined)
        c.chatLines().AddSystemLine(text, name, true, true, QStringLiteral("system"));
}
