// Rendering of chat messages, channel events and program lines into the chat windows' views.
#include "client/chat/ChatPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ChannelEvents.h"
#include "client/parts/MessageWindows.h"
#include "client/chat/ChatStores.h"
#include "client/chat/ChatStyles.h"
#include "client/chat/ChatViewItems.h"
#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/files/RecentPrivateFile.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvConversations.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/parts/FormFacts.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Session.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/Sounds.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/hvGraphics.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <QApplication>
#include <QLocale>

using namespace ChatViewItems;

// One writer for every chat view and the emoticon panel, so an emoticon's picture (and an
// animated one's frames) is created once and shared by all its occurrences.
MarkupWriter& ChatMarkupWriter()
{
    static MarkupWriter writer;
    return writer;
}

namespace {

// The slot of an open chat window with its view, and the window's position; null when the
// window is not open.
hvChanVis::sChanVisBase* OpenWindowSlot(const QString& window, int& position)
{
    position = ChanVis.FindWindow(window);
    hvChanVis::sChanVisBase* slot = ChanVis.SlotAt(position);
    return slot && slot->View ? slot : nullptr;
}

// The message of an entry whose window is open, so the view has just shown it; null for another
// entry or a window not open.
const sChatMessage* ShownMessage(const sConversationEntry& entry, int& position)
{
    const sChatMessage* m = entry.As<sChatMessage>();
    return m && OpenWindowSlot(m->window, position) ? m : nullptr;
}

// The member line of an entry whose window is open, so the view has just shown it; null for
// another entry or a window not open.
const sChatEventLine* ShownEventLine(const sConversationEntry& entry, int& position)
{
    const sChatEventLine* e = entry.As<sChatEventLine>();
    return e && OpenWindowSlot(e->window, position) ? e : nullptr;
}

// A message of a private chat in the chat's recent list (reopening the chat replays it).
template <typename Fill>
void RememberPrivateRecord(int kind, const QString& author, const QString& address, int position, Fill fill)
{
    sRecentPrivateRecord r;
    r.kind = kind;
    r.time = VclNow();
    r.author = author;
    r.address = address;
    fill(r);
    ChanVis.AddRecentPrivateMessage(EncodeRecentPrivateRecord(r), position);
}

QString LongTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QColor TColorToColor(qint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}

void ChatPart::AddMarkupText(const QString& text, RichView& target, bool quote, int baseKind, const QString& window,
                             const QString& author)
{
    formFacts().TraceCheckpoint(checkpoint::AddMarkupText);
    MarkupWriter& w = ChatMarkupWriter();
    w.Smilies = &Smilies;
    w.ShowSmilies = mainSettings().Values().Smilies;
    w.DropAnyCharBeforeLineFeedTag = false;
    if (author.isEmpty())
        w.OnSingleItemRun = nullptr;
    else
        w.OnSingleItemRun = [this, window, author](int item, const QString& run) {
            RememberMessageText(window, author, item, run);
        };
    // A text from the server may be of any length; the views lay out no more than a chat text.
    w.AddMarkupText(target, CutTextToUnits(text, ChatTextMaxUnits), quote, baseKind);
    w.OnSingleItemRun = nullptr;
}

QString ChatPart::MessageTimeStamp() const
{
    formFacts().TraceCheckpoint(checkpoint::MessageTimeStamp);
    if (HistoryReplayRunning) {
        const QDateTime when = VclToDateTime(ReplayedMessageTime);
        QString s = QLocale::system().toString(when.date(), QLocale::ShortFormat);
        if (when.time() != QTime(0, 0))
            s += QLatin1Char(' ') + LongTime(when.time());
        return s;
    }
    return LongTime(QTime::currentTime());
}

QString ChatPart::BuildSenderHeader(const QString& author, const QString& address) const
{
    formFacts().TraceCheckpoint(checkpoint::BuildSenderHeader);
    const bool showAddress = mainSettings().Values().ChatWindow3;
    const QString name = ChatUsers.Count > 0 ? author : QStringLiteral("Name");
    return showAddress ? name + QStringLiteral(" (") + address + QStringLiteral("):") : name + QLatin1Char(':');
}

int ChatPart::GetHeaderStyle(const QString& author, const QString& address)
{
    formFacts().TraceCheckpoint(checkpoint::GetHeaderStyle);
    EnsureChatStyles();
    const qint32 colour = IgnoreList.FindChannelColor(author, address);
    if (colour < 0)
        return session().IsOwnName(author) ? ChatStyles::stHeaderMy : ChatStyles::stHeader;
    const QColor wanted = TColorToColor(colour);
    for (int i = styleMain->TextStyleCount() - 1; i >= FirstUserHeaderStyle; --i)
        if (styleMain->TextStyle(i).Color == wanted)
            return i;
    RVTextStyle s = styleMain->TextStyle(ChatStyles::stHeader);
    s.Color = wanted;
    s.HoverColor = wanted;
    s.Standard = false;
    return styleMain->AddTextStyle(s);
}

void ChatPart::CreateTextStyles()
{
    formFacts().TraceCheckpoint(checkpoint::CreateTextStyles);
    EnsureChatStyles();
    if (!styleMes) {
        styleMes = new RVStyle(&formWindow());
        styleForumWindow = new RVStyle(&formWindow());
        styleUserInformation = new RVStyle(&formWindow());
    }
    ChatStyles::CreateTextStyles(*styleMain, *styleMes, *styleForumWindow, *styleUserInformation);
    FirstUserHeaderStyle = styleMain->TextStyleCount();
}

void ChatPart::TrimChatView(int position)
{
    formFacts().TraceCheckpoint(checkpoint::TrimChatView);
    // The events window at position 0 is trimmed like the others: the server's greetings and
    // notices and the module lines would otherwise grow it for as long as the program runs.
    if (position < 0)
        return;
    const hvChanVis::sChanVisBase* slot = ChanVis.SlotAt(position);
    if (!slot || !slot->View)
        return;
    const QString name = slot->Name;
    TrimView(*slot->View, GetViewLineLimit(), position == ChanVis.Current,
             [this, name](int count) { RecentMessages.ShiftItems(name, count); });
}

// Items 1 to 3 of a message: time stamp, sender header with the name tag, and the blank that
// carries the message tag with the message's time.
void ChatPart::AddMessageHead(RichView& view, const QString& author, const QString& address, int number, double time)
{
    view.AddText(MessageTimeStamp() + QLatin1Char(' '), ChatStyles::stSystem, 0);
    view.AddText(BuildSenderHeader(author, address), GetHeaderStyle(author, address), -1, NameTag(address, author));
    view.AddText(QStringLiteral(" "), ChatStyles::stSystem, -1, MessageTag(number, time));
}

// The loose fields of a message, as the replays of saved messages hold them, made into one.
void ChatPart::ShowTextMessage(const QString& text, const QString& window, bool stored, int number,
                               const QString& address, const QString& author, int user)
{
    formFacts().TraceCheckpoint(checkpoint::ShowTextMessage);
    sChatMessage m = MakeChatMessage(ChatMessageKind::Text, window, author, address, user, number);
    m.text = text;
    m.stored = stored;
    ReceiveChatMessage(m);
}

void ChatPart::ShowActionMessage(const QString& text, const QString& window, int number, const QString& author)
{
    formFacts().TraceCheckpoint(checkpoint::ShowActionMessage);
    sChatMessage m = MakeChatMessage(ChatMessageKind::Action, window, author, QString(), -1, number);
    m.text = text;
    ReceiveChatMessage(m);
}

void ChatPart::ShowPictureMessage(const QByteArray& picture, const QByteArray& fullSizeId, int number,
                                  const QString& address, const QString& author, int user, const QString& window)
{
    formFacts().TraceCheckpoint(checkpoint::ShowPictureMessage);
    sChatMessage m = MakeChatMessage(ChatMessageKind::Picture, window, author, address, user, number);
    m.data = picture;
    m.fullSizeId = fullSizeId;
    ReceiveChatMessage(m);
}

void ChatPart::ShowFileMessage(const QByteArray& fileRecord, const QString& window, int number,
                               const QString& address, const QString& author, int user)
{
    formFacts().TraceCheckpoint(checkpoint::ShowFileMessage);
    sChatMessage m = MakeChatMessage(ChatMessageKind::File, window, author, address, user, number);
    m.data = fileRecord;
    ReceiveChatMessage(m);
}

// The closing steps of a message in its view: unread mark, trimming and tab indication.
void ChatPart::FinishMessage(const QString& window, int position, bool stored)
{
    const bool indicate = Channels.GetIndividualSetting(window, 0, true);
    if (!HistoryReplayRunning && !stored && !QApplication::activeWindow() && ChanVis.Current == position
        && indicate)
        SetCurrentWindowUnread(true);
    TrimChatView(position);
    if (!stored && !HistoryReplayRunning && indicate) {
        ChanVis.SetIndication(window, 2);
        UpdateTrayUnreadState();
    }
}

// A tray popup announces a message of a window whose popup mode is on (the tray popup setting
// by default) while the main window is not in front or another window is current.
static bool wantsTrayPopup(hvLinks& c, const QString& window, int position)
{
    return Channels.GetIndividualSetting(window, 1, c.mainSettings().Values().TrayPopupMessagesEnabled)
        && (!c.formWindow().isActiveWindow() || ChanVis.Current != position);
}

// The picture of a message when the window's limits let it be shown: wider than 5 pixels and
// within the window's pixel limit. The size the picture's header claims decides before anything
// is decoded, so a picture beyond the limit is never decoded either. Null when refused.
static QImage AcceptedChatPicture(const QByteArray& picture, const QString& window)
{
    if (picture.isEmpty())
        return {};
    const int type = quint8(picture[0]);
    const QByteArray data = picture.mid(1);
    const std::pair<int, int> limits =
        Channels.GetPictureLimits(window, sServerOptions.ChannelPictureLevel, sServerOptions.PrivatePictureLevel);
    const qint64 pixelLimit = limits.first;
    const QSize claimed = type == 1 && !data.isEmpty() ? PictureHeaderSize(data, "jpeg") : QSize();
    const bool withinLimit = claimed.isValid() && claimed.width() >= 6 && claimed.height() > 0
                             && qint64(claimed.width()) * claimed.height() <= pixelLimit + 100;
    if (!withinLimit || !VerifyPictureBytes(1, data))
        return {};
    QImage image;
    if (DecodeImageToBitmap(data, image, false) && image.width() >= 6
        && qint64(image.width()) * image.height() <= pixelLimit + 100)
        return image;
    return {};
}

bool ChatPart::IsOwnConversation(const QString& window)
{
    return ChanVis.Find(window) || hvChanVis::IsEventsName(window);
}

sChatMessage ChatPart::MakeChatMessage(ChatMessageKind kind, const QString& window, const QString& author,
                                       const QString& address, int user, int number)
{
    sChatMessage m;
    m.kind = kind;
    m.window = window;
    m.author = author;
    m.address = address;
    m.user = user;
    m.number = number;
    m.time = VclNow();
    return m;
}

void ChatPart::ReceiveChatMessage(const sChatMessage& received)
{
    sChatMessage m = received;
    if (m.kind == ChatMessageKind::Action) {
        // An action names its author as sent; the address is the online record's.
        const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(m.author));
        m.address = u ? u->Address : QStringLiteral("N/A");
    } else {
        if (const hvChatUsers::sUsers* u = ChatUsers.At(m.user)) {
            m.author = u->Name;
            m.address = u->Address;
        }
        if (m.author.isEmpty())
            return;
    }
    if (!IsOwnConversation(m.window))
        return;
    // A correction changes a shown line and is neither shown nor logged of its own.
    if ((m.kind == ChatMessageKind::Text || m.kind == ChatMessageKind::Action)
        && ApplyStarCorrection(m.text, m.window, m.author))
        return;
    if (m.kind == ChatMessageKind::Picture) {
        m.image = AcceptedChatPicture(m.data, m.window);
        m.text = languageTexts().GetLangString(QStringLiteral("MainWindow"), 19);
    } else if (m.kind == ChatMessageKind::File) {
        hvDataGet d;
        d.SetData(m.data);
        d.ReadStringA8();
        const QString fileName = d.ReadStringW16();
        const qint32 size = d.ReadInt();
        m.text = fileName + QStringLiteral(" (") + FormatFileSize(size) + QLatin1Char(')');
    }
    Conversations.Append(m.window, {m, true, HistoryReplayRunning});
}

ChatPart::ChatPart()
{
    Conversations.SetLogs(&ClientLogs);
    // The view first, then the tray popup, then the sound: a message pops up and sounds once it
    // is shown, as long as its window is open.
    conversationListener = Conversations.SubscribeAll([this](const sConversationEntry& e) { ShowConversationEntry(e); });
    popupListener = Conversations.SubscribeAll([this](const sConversationEntry& e) { PopUpConversationEntry(e); });
    soundListener = Conversations.SubscribeAll([this](const sConversationEntry& e) { SoundConversationEntry(e); });
    settingsListener = mainSettings().Store().Listen([this](const sMainSettingsChange& change) { FollowMainSettings(change); });
}

void ChatPart::PopUpConversationEntry(const sConversationEntry& entry)
{
    int position = -1;
    if (const sChatEventLine* e = ShownEventLine(entry, position)) {
        PopUpChannelEvent(*e, position);
        return;
    }
    const sChatMessage* m = ShownMessage(entry, position);
    if (!m)
        return;
    hvLinks& c = links();
    // A stored text (a replayed saved message) does not pop up; the other kinds do. The user's
    // own lines never do: the server's echo of an own picture comes while the upload's window,
    // not the main window, is in front.
    if ((m->kind == ChatMessageKind::Text && m->stored) || session().IsOwnName(m->author)
        || !wantsTrayPopup(c, m->window, position))
        return;
    const int titleStyle = GetHeaderStyle(m->author, m->address);
    const QString title = BuildSenderHeader(m->author, m->address);
    switch (m->kind) {
    case ChatMessageKind::Text:
        messageWindows().AddTextPopup(title + QLatin1Char(' '), m->text, QByteArray(), 0, m->window, 0, titleStyle);
        break;
    case ChatMessageKind::Action: {
        // The name and the action stand on one line, a blank between them.
        const QByteArray parts =
            PackStringW16(QString()) + PackStringW16(QLatin1Char(' ') + m->text) + PackStringW16(m->author);
        messageWindows().AddTextPopup(QString(), m->author + QLatin1Char(' ') + m->text, parts, 1, m->window, 1,
                                       titleStyle);
        break;
    }
    case ChatMessageKind::Picture:
        // The view shows a picture exactly when it was accepted (decoded within the window's
        // limits); the popup then carries its thumbnail.
        if (!m->image.isNull()) {
            QImage thumbnail = m->image;
            const QSize box(int(240 * c.formFacts().ScreenScale), int(180 * c.formFacts().ScreenScale));
            if (thumbnail.width() > box.width() || thumbnail.height() > box.height())
                thumbnail = thumbnail.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            messageWindows().AddPicturePopup(title, titleStyle, m->window, RVGraphic::FromImage(thumbnail), m->text);
        } else {
            messageWindows().AddTextPopup(title + QLatin1Char(' '), m->text, QByteArray(), hvMessageWindows::PopupPlainText,
                                          m->window, 1, titleStyle);
        }
        break;
    case ChatMessageKind::File:
        messageWindows().AddTextPopup(title + QLatin1Char(' '), m->text, QByteArray(), hvMessageWindows::PopupPlainText,
                                      m->window, 2, titleStyle);
        break;
    }
}

void ChatPart::SoundConversationEntry(const sConversationEntry& entry)
{
    int position = -1;
    hvLinks& c = links();
    if (const sChatEventLine* e = ShownEventLine(entry, position)) {
        // A change of a member's topic or state sounds; a join, a leave or an invitation does not.
        if (!entry.replayed && (e->kind == sChatEventLine::Topic || e->kind == sChatEventLine::State)
            && !SkipNextMessageSound)
            c.sounds().PlayEventSound(EventSound::Changes, e->window);
        SkipNextMessageSound = false;
        return;
    }
    const sChatMessage* m = ShownMessage(entry, position);
    if (!m)
        return;
    if (m->kind == ChatMessageKind::Action) {
        if (!SkipNextMessageSound)
            c.sounds().PlayEventSound(EventSound::Changes, m->window);
    } else if (!m->stored && !entry.replayed && !c.session().IsOwnName(m->author) && !SkipNextMessageSound) {
        const bool isPrivate = m->window.startsWith(QLatin1Char('&'));
        if (!c.sounds().PlayUserSound(m->author, m->address, isPrivate ? 5 : 4))
            c.sounds().PlayEventSound(isPrivate ? EventSound::ChatRetPriv : EventSound::ChatRet, m->window);
    }
    // The silence asked for (the first message of a private chat that opens its window) lasts
    // until a message is shown.
    SkipNextMessageSound = false;
}

void ChatPart::ShowConversationEntry(const sConversationEntry& entry)
{
    if (const sChatMessage* m = entry.As<sChatMessage>())
        ShowChatMessage(*m);
    else if (const sChatEventLine* e = entry.As<sChatEventLine>())
        RenderChannelEvent(*e);
    else if (const sConversationSystemLine* line = entry.As<sConversationSystemLine>())
        RenderSystemLine(*line);
    else if (const sDeletedChatMessage* d = entry.As<sDeletedChatMessage>())
        ShowMessageDeleted(*d);
}

void ChatPart::ShowChatMessage(const sChatMessage& m)
{
    switch (m.kind) {
    case ChatMessageKind::Text: RenderTextMessage(m); break;
    case ChatMessageKind::Action: RenderActionMessage(m); break;
    case ChatMessageKind::Picture: RenderPictureMessage(m); break;
    case ChatMessageKind::File: RenderFileMessage(m); break;
    }
}

int ChatPart::DrawLine(const QString& window, const std::function<void(RichView&, int)>& items)
{
    int position = -1;
    hvChanVis::sChanVisBase* slot = OpenWindowSlot(window, position);
    if (!slot)
        return -1;
    RichView& view = *slot->View;
    ApplyScrollRule(view);
    items(view, position);
    FinishTail(view);
    return position;
}

int ChatPart::RenderMessage(const sChatMessage& m, const std::function<void(RichView&, int)>& items)
{
    const int position = DrawLine(m.window, [&](RichView& view, int at) {
        if (m.kind == ChatMessageKind::Action) {
            // An action's name stands at the start of its line, without time or colon.
            view.AddText(m.author, GetHeaderStyle(m.author, m.address), 0, NameTag(m.address, m.author));
            view.AddText(QStringLiteral(" "), ChatStyles::stSystem, -1, MessageTag(m.number, m.time));
        } else {
            AddMessageHead(view, m.author, m.address, m.number, m.time);
        }
        items(view, at);
        view.AddText(QString(), ChatStyles::stSystem, -1, EndTag());
    });
    if (position < 0)
        return -1;
    if (m.kind == ChatMessageKind::Action)
        FinishActionMessage(m, position);
    else
        FinishMessage(m.window, position, m.stored);
    return position;
}

void ChatPart::RenderTextMessage(const sChatMessage& m)
{
    hvLinks& c = links();
    const QString& text = m.text;
    const QString& window = m.window;
    const QString& author = m.author;
    const QString& address = m.address;
    RenderMessage(m, [&](RichView& view, int position) {
        if (!HistoryReplayRunning && window.startsWith(QLatin1Char('&'))) {
            RememberPrivateRecord(0, author, address, position, [&](sRecentPrivateRecord& r) { r.text = text; });
        }
        const QString ringAuthor = text.size() < 1000 ? author : QString();
        QString rest = text;
        if (const hvChatUsers::sUsers* me = ChatUsers.At(c.session().FindOwnUser())) {
            const QString appeal = me->Name + QLatin1Char('>');
            const int at = int(rest.indexOf(appeal));
            if (!me->Name.isEmpty() && at >= 0) {
                AddMarkupText(rest.left(at), view, false, 0, window, ringAuthor);
                view.AddText(appeal, ChatStyles::stAppealToMe, -1);
                rest = rest.mid(at + appeal.size());
            }
        }
        AddTextWithPlayerLink(rest, view, window, author, address, ringAuthor);
    });
}

// Embedded players need a plug-in this platform does not have: a recognised player link is
// shown as a link named after its service, with the hint once per run.
void ChatPart::AddTextWithPlayerLink(const QString& rest, RichView& view, const QString& window, const QString& author,
                                     const QString& address, const QString& ringAuthor)
{
    hvLinks& c = links();
    QString service, playerAddress;
    const int channel = Channels.FindByName(window);
    // The server's file rights (its second flag byte; all set when it sends none) allow players.
    const bool playersAllowed = (sServerOptions.Flags2 & 0x01) && !(channel >= 0 && (Channels.Items[size_t(channel)]->Flags & 0x08))
                                && !IgnoreList.HasRule(author, address, window.startsWith(QLatin1Char('&')) ? IgnoreRule::PicturesPrivate : IgnoreRule::PicturesPublic)
                                && Channels.GetIndividualSetting(window, 6, c.mainSettings().Values().ShowVideoClips);
    if (playersAllowed && RecognisePlayerLink(rest, service, playerAddress)) {
        const QString link = rest.mid(5, rest.size() - 11);
        AddMarkupText(QStringLiteral("[url=") + link + QLatin1Char(']') + service + QStringLiteral("[/url]"), view,
                      false, 0, window, ringAuthor);
        if (PlayerNoticePending) {
            view.AddText(QString(), ChatStyles::stPlain, 0);
            view.AddText(QString(), ChatStyles::stPlain, 0);
            AddMarkupText(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 108), view, false, 1, window, ringAuthor);
            view.AddText(QString(), ChatStyles::stPlain, 0);
            PlayerNoticePending = false;
        }
    } else {
        AddMarkupText(rest, view, false, 0, window, ringAuthor);
    }
}

void ChatPart::RenderActionMessage(const sChatMessage& m)
{
    RenderMessage(m, [&](RichView& view, int) { AddMarkupText(m.text, view, false, 1, m.window, m.author); });
}

// An action's closing steps in its view: trimming, the tab indication and the recent list of a
// private chat.
void ChatPart::FinishActionMessage(const sChatMessage& m, int position)
{
    const QString& text = m.text;
    const QString& window = m.window;
    const QString& author = m.author;
    const QString& address = m.address;
    TrimChatView(position);
    if (!HistoryReplayRunning && Channels.GetIndividualSetting(window, 0, true)) {
        ChanVis.SetIndication(window, 2);
        if (!QApplication::activeWindow() && ChanVis.Current == position)
            SetCurrentWindowUnread(true);
        UpdateTrayUnreadState();
    }
    if (!HistoryReplayRunning && window.startsWith(QLatin1Char('&'))) {
        RememberPrivateRecord(1, author, address, position, [&](sRecentPrivateRecord& r) { r.text = text; });
    }
}

void ChatPart::RenderPictureMessage(const sChatMessage& m)
{
    hvLinks& c = links();
    const QString& window = m.window;
    const QString& author = m.author;
    const QString& address = m.address;
    bool shownAsPicture = false;
    const int position = RenderMessage(m, [&](RichView& view, int position) {
        if (!HistoryReplayRunning && window.startsWith(QLatin1Char('&'))) {
            RememberPrivateRecord(2, author, address, position, [&](sRecentPrivateRecord& r) {
                r.data = m.data;
                r.pictureRef = m.fullSizeId;
            });
        }
        std::shared_ptr<RVGraphic> graphic;
        if (!m.image.isNull()) {
            const double scale = c.formFacts().ScreenScale;
            if (scale >= 1.5) {
                const QImage big = m.image.scaled(int(m.image.width() * scale + 0.5), int(m.image.height() * scale + 0.5),
                                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QByteArray jpeg;
                EncodeBitmapToJpeg(big, jpeg, 90);
                graphic = RVGraphic::FromBytes(jpeg, "jpeg");
            } else {
                graphic = RVGraphic::FromBytes(m.data.mid(1), "jpeg");
            }
        }
        const QString& pictureText = m.text;
        if (graphic) {
            const QString tag = PackBytesInStringW(QByteArray(1, char(tagFullPicture)) + m.fullSizeId);
            if (m.fullSizeId.size() == 16)
                view.AddHotPicture(pictureText, graphic, 0, RVVAlign::Baseline, tag);
            else
                view.AddPicture(pictureText, graphic, 0, RVVAlign::Baseline, tag);
        } else {
            view.AddText(pictureText, ChatStyles::stSystem, -1);
        }
        shownAsPicture = bool(graphic);
    });
    if (shownAsPicture) {
        // Many small pictures stay under the item limit: the view also keeps a bounded number of
        // decoded bytes of them.
        const hvChanVis::sChanVisBase* slot = ChanVis.SlotAt(position);
        if (!slot || !slot->View)
            return;
        const QString name = slot->Name;
        TrimViewPictures(*slot->View, MaxPictureBytesPerView, position == ChanVis.Current,
                         [this, name](int count) { RecentMessages.ShiftItems(name, count); });
    }
}

void ChatPart::RenderFileMessage(const sChatMessage& m)
{
    const QString& window = m.window;
    const QString& author = m.author;
    const QString& address = m.address;
    const QString& description = m.text;
    RenderMessage(m, [&](RichView& view, int position) {
        if (!HistoryReplayRunning && window.startsWith(QLatin1Char('&'))) {
            RememberPrivateRecord(3, author, address, position, [&](sRecentPrivateRecord& r) { r.data = m.data; });
        }
        view.AddText(description, ChatStyles::stPlain, -1);
        static const char* const icons[4] = {"FileDownload", "FilePlay", "FileSave", "FileShowInFolder"};
        for (int i = 0; i < 4; ++i) {
            const QImage& icon = MainGraphics.GetIcon(QStringLiteral("Channels"), QString::fromLatin1(icons[i]));
            const QString tag = PackBytesInStringW(QByteArray(1, char(tagFileDownload + i)) + m.data);
            view.AddHotPicture(QString(), RVGraphic::FromImage(icon), -1, RVVAlign::AbsMiddle, tag);
        }
    });
}

void ChatPart::ShowChannelEvent(int kind, int user, const QString& text, const QString& window,
                                const QString& addressIn, const QString& nameIn)
{
    formFacts().TraceCheckpoint(checkpoint::ShowChannelEvent);
    hvLinks& c = links();
    QString name = nameIn, address = addressIn;
    bool female = false;
    if (const hvChatUsers::sUsers* u = ChatUsers.At(user)) {
        name = u->Name;
        address = u->Address;
        female = u->Female;
    }
    if (user < 0 && !HistoryReplayRunning)
        return;
    if (IgnoreList.HasRule(name, address, IgnoreRule::SystemLines))
        return;
    const sMainSettingsRecord& s = c.mainSettings().Values();
    if (kind == ceTopic && !s.SM2)
        return;
    if ((kind == ceJoined || kind == ceLeft) && !Channels.GetIndividualSetting(window, 4, s.SM1))
        return;
    if (kind == ceState && !Channels.GetIndividualSetting(window, 5, s.SM4))
        return;
    const QString mainWindow = QStringLiteral("MainWindow");
    QString eventText;
    sChatEventLine logged{sChatEventLine::Entered, window, name, address, female, QString()};
    switch (kind) {
    case ceJoined:
    case ceLeft:
        eventText = c.languagePart().GetChannelEventText(kind, female ? 1 : 0);
        logged.kind = kind == ceJoined ? sChatEventLine::Entered : sChatEventLine::Left;
        break;
    case ceInvitedIn:
        // The history keeps the line without the name: the viewer puts it in.
        eventText = ReplaceFirst(c.languageTexts().GetLangString(mainWindow, female ? 74 : 73), QStringLiteral("%CHAN%"), window);
        logged.kind = sChatEventLine::InvitedIn;
        logged.text = eventText;
        break;
    case ceTopic:
        eventText = text.isEmpty() ? c.languageTexts().GetLangString(mainWindow, female ? 28 : 27)
                                   : ReplaceFirst(c.languageTexts().GetLangString(mainWindow, female ? 30 : 29),
                                                  QStringLiteral("%TOPIC%"), text);
        logged.kind = sChatEventLine::Topic;
        logged.text = eventText;
        break;
    case ceState:
        eventText = text.isEmpty() ? c.languageTexts().GetLangString(mainWindow, female ? 32 : 31)
                                   : ReplaceFirst(c.languageTexts().GetLangString(mainWindow, female ? 34 : 33),
                                                  QStringLiteral("%STATE%"), text);
        logged.kind = sChatEventLine::State;
        logged.text = text;
        break;
    default:
        return;
    }
    // Only the user's conversations keep or show their members' lines.
    if (!IsOwnConversation(window))
        return;
    logged.shown = eventText;
    logged.user = user;
    Conversations.Append(window, {logged, true, HistoryReplayRunning});
}

namespace {

// A join, leave or invitation line split around the member's name (with the address when the
// settings show it), which goes in as an item of its own.
struct sNamedEventLine {
    QString name;
    QString before;
    QString after;
    bool hasName = false;
};

sNamedEventLine SplitNamedEventLine(const sChatEventLine& e, bool showAddress)
{
    sNamedEventLine l;
    l.name = showAddress ? e.name + QStringLiteral(" (") + e.address + QLatin1Char(')') : e.name;
    const int p = int(e.shown.indexOf(QStringLiteral("%NAME%")));
    l.hasName = p >= 0;
    l.before = p >= 0 ? e.shown.left(p) : e.shown;
    l.after = p >= 0 ? e.shown.mid(p + 6) : QString();
    return l;
}

bool NamesTheMember(const sChatEventLine& e)
{
    return e.kind == sChatEventLine::Entered || e.kind == sChatEventLine::Left || e.kind == sChatEventLine::InvitedIn;
}

}  // namespace

void ChatPart::RenderChannelEvent(const sChatEventLine& e)
{
    const bool showAddress = mainSettings().Values().ChatWindow3;
    const int position = DrawLine(e.window, [&](RichView& view, int) {
        const QString nameTag = NameTag(e.address, e.name);
        const int header = GetHeaderStyle(e.name, e.address);
        if (NamesTheMember(e)) {
            // The name goes in as an item of its own, never through the markup parser, so a name
            // holding tags shows as typed.
            const sNamedEventLine l = SplitNamedEventLine(e, showAddress);
            view.AddText(LongTime(QTime::currentTime()) + QLatin1Char(' ') + l.before, ChatStyles::stSystem, 0);
            if (l.hasName)
                view.AddText(l.name, header, -1, nameTag);
            if (!l.after.isEmpty())
                view.AddText(l.after, ChatStyles::stSystem, -1);
        } else {
            view.AddText(MessageTimeStamp() + QLatin1Char(' '), ChatStyles::stSystem, 0);
            view.AddText(BuildSenderHeader(e.name, e.address), header, -1, nameTag);
            view.AddText(QStringLiteral(" "), header, -1);
            view.AddText(e.shown, ChatStyles::stSystem, -1);
        }
    });
    TrimChatView(position);
}

void ChatPart::PopUpChannelEvent(const sChatEventLine& e, int position)
{
    hvLinks& c = links();
    if (!wantsTrayPopup(c, e.window, position) || e.user == c.session().FindOwnUser())
        return;
    const int header = GetHeaderStyle(e.name, e.address);
    if (e.kind == sChatEventLine::Entered || e.kind == sChatEventLine::Left) {
        const sNamedEventLine l = SplitNamedEventLine(e, c.mainSettings().Values().ChatWindow3);
        const QString line = LongTime(QTime::currentTime()) + QLatin1Char(' ') + l.before + l.name + l.after;
        messageWindows().AddTextPopup(QString(), line, PackStringW16(l.before) + PackStringW16(l.after) + PackStringW16(l.name),
                                       1 | hvMessageWindows::PopupPlainText, e.window, 1, header);
    } else if (e.kind == sChatEventLine::Topic || e.kind == sChatEventLine::State) {
        messageWindows().AddTextPopup(BuildSenderHeader(e.name, e.address) + QLatin1Char(' '), e.shown, QByteArray(),
                                       hvMessageWindows::PopupPlainText, e.window, 1, header);
    } else {
        // An invitation: the whole line, the shown name in place of its placeholder. The name goes
        // in as an item of its own, as in a join line, never through the markup parser.
        const sNamedEventLine l = SplitNamedEventLine(e, c.mainSettings().Values().ChatWindow3);
        const QString name = l.hasName ? l.name : QString();
        messageWindows().AddTextPopup(QString(), l.before + name + l.after,
                                       PackStringW16(l.before) + PackStringW16(l.after) + PackStringW16(name),
                                       1 | hvMessageWindows::PopupPlainText, e.window, 1, header);
    }
}

void ChatPart::ShowNoGreetingLine(const QString& window)
{
    formFacts().TraceCheckpoint(checkpoint::ShowNoGreetingLine);
    const int position = DrawLine(window, [&](RichView& view, int) {
        view.AddText(languageTexts().GetLangString(QStringLiteral("MainWindow"), 36), ChatStyles::stSystem, 0);
    });
    if (position < 0)
        return;
    TrimChatView(position);
    SkipNextMessageSound = false;
}

void ChatPart::RenderSystemLine(const sConversationSystemLine& line)
{
    const QString& style = line.style;
    const int kind = (style == QLatin1String("error") || style == QLatin1String("error_nc")) ? 3
                     : style == QLatin1String("system")                                     ? 1
                                                                                           : 0;
    const int position = DrawLine(line.window, [&](RichView& view, int) {
        view.AddText(QString(), ChatStyles::stPlain, 0);
        AddMarkupText(line.shownText, view, false, kind, QString(), QString());
    });
    if (position < 0)
        return;
    TrimChatView(position);
    if ((style == QLatin1String("error") || style == QLatin1String("normal_flash"))
        && Channels.GetIndividualSetting(line.window, 0, true)) {
        if (line.window.startsWith(QLatin1Char(';')) || line.window.startsWith(QLatin1Char('&')))
            ChanVis.SetIndication(line.window, 2);
        if (!QApplication::activeWindow() && ChanVis.Current == position)
            SetCurrentWindowUnread(true);
        UpdateTrayUnreadState();
    }
}

void ChatPart::MarkChannelMessageDeleted(const QString& window, int number, const QString& reason)
{
    formFacts().TraceCheckpoint(checkpoint::MarkChannelMessageDeleted);
    hvLinks& c = links();
    RichView* view = ChanVis.ViewOf(window);
    if (!view)
        return;
    const QString notice = reason.isEmpty()
                               ? c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 17)
                               : ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 18),
                                              QStringLiteral("%REASON%"), reason);
    // Only a deletion the view can show is kept: its author and time are the view's.
    sDeletedChatMessage deleted{window, number, notice, QString(), reason, 0};
    if (!FindDeletableMessage(*view, number, deleted.author, deleted.time))
        return;
    Conversations.Append(window, {deleted, true, HistoryReplayRunning});
}

void ChatPart::ShowMessageDeleted(const sDeletedChatMessage& d)
{
    RichView* view = ChanVis.ViewOf(d.window);
    QString author;
    double time = 0;
    if (!view || !MarkMessageDeleted(*view, d.number, d.notice, author, time))
        return;
    RecentMessages.ClearWindow(d.window);
}

bool ChatPart::RecognisePlayerLink(const QString& text, QString& service, QString& playerAddress) const
{
    if (!text.startsWith(QLatin1String("[url]")) || text.indexOf(QLatin1String("[/url]")) != text.size() - 6)
        return false;
    const QString link = text.mid(5, text.size() - 11);
    auto startsWithHost = [&](const QStringList& hosts, const QString& path) {
        for (const QString& h : hosts)
            for (const char* scheme : {"http://", "https://"})
                if (link.startsWith(QLatin1String(scheme) + h + path))
                    return true;
        return false;
    };
    auto cut = [](QString id, const QString& stops) {
        for (QChar ch : stops) {
            const int at = int(id.indexOf(ch));
            if (at >= 0)
                id = id.left(at);
        }
        return id.trimmed();
    };
    QString id;
    if (startsWithHost({QStringLiteral("youtube.com"), QStringLiteral("www.youtube.com")}, QStringLiteral("/watch?"))
        && link.contains(QLatin1String("v="))) {
        id = cut(link.mid(link.indexOf(QLatin1String("v=")) + 2), QStringLiteral("/&#"));
        playerAddress = QStringLiteral("http://www.youtube.com/v/") + id + QStringLiteral("&version=3&fs=1");
        service = QStringLiteral("YouTube");
    } else if (startsWithHost({QStringLiteral("youtu.be"), QStringLiteral("www.youtu.be")}, QStringLiteral("/"))) {
        id = cut(link.mid(link.indexOf(QLatin1String("be/")) + 3), QStringLiteral("/&#"));
        playerAddress = QStringLiteral("https://www.youtube.com/v/") + id + QStringLiteral("&version=3&fs=1");
        service = QStringLiteral("YouTube");
    } else if (startsWithHost({QStringLiteral("vimeo.com"), QStringLiteral("www.vimeo.com")}, QStringLiteral("/"))) {
        id = link.mid(link.indexOf(QLatin1String("com/")) + 4);
        const int slash = int(id.lastIndexOf(QLatin1Char('/')));
        if (slash >= 0 && slash != id.size() - 1)
            id = id.mid(slash + 1);
        id = cut(id, QStringLiteral("/&#"));
        playerAddress = QStringLiteral("https://vimeo.com/moogaloop.swf?clip_id=") + id
                        + QStringLiteral("&force_embed=vimeo.com&fullscreen=1");
        service = QStringLiteral("Vimeo");
    } else if (startsWithHost({QStringLiteral("music.yandex.ru"), QStringLiteral("music.yandex.ua")},
                              QStringLiteral("/"))
               && link.contains(QLatin1String("/track/"))) {
        id = cut(link.mid(link.indexOf(QLatin1String("track/")) + 6), QStringLiteral("/"));
        const QString host = link.contains(QLatin1String("yandex.ua")) ? QStringLiteral("music.yandex.ua")
                                                                        : QStringLiteral("music.yandex.ru");
        playerAddress = QStringLiteral("https://") + host + QStringLiteral("/embed/") + id + QStringLiteral("/track.swf");
        service = QString::fromUtf8("Яндекс.Музыка");
    } else {
        return false;
    }
    return !id.isEmpty();
}
