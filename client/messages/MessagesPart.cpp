#include "client/messages/MessagesPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/parts/ChatLines.h"
#include "client/parts/MainMenus.h"
#include "client/shell/Skin.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/Connection.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/parts/MainWindowShell.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/model/UserRecords.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/model/hvConversations.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChatUsers.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/parts/ApplicationState.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardVisitRecord.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/model/MessageStoreFiles.h"
#include "client/model/ReceivedMessageText.h"
#include "client/model/hvMesVis.h"
#include "platform/NotifierContract.h"
#include "richview/RichView.h"
#include "client/parts/ChatSurface.h"

#include <algorithm>
#include <array>

#include <QtEndian>


MessagesPart::~MessagesPart()
{
    // The parts go in the reverse order of their making: the connection is still here.
    ReceivedMessageStore.ClientClosing();
}

void MessagesPart::FinishArrivedMessages()
{
    ReceivedMessageStore.FinishArrivalWrites();
    SettleArrivalsNow();
}

void LoadMessageStore(const QString& login)
{
    ReceivedMessageStore.LoadStore(login);
}

void MessagesPart::LoadUnreadPrivateChats(const QString& login)
{
    formFacts().TraceCheckpoint(checkpoint::LoadUnreadPrivateChats);
    hvLinks& c = links();
    UnreadChatsLoading = true;
    const QByteArray bytes =
        ReadFileBytes(UnreadPrivateChatsPath(ClientLogs.HistoryFolder, login, c.serverLink().ServerAddressText()));
    for (const QString& name : ParseUnreadPrivateChats(bytes)) {
        if (name.isEmpty())
            continue;
        const QString window = QLatin1Char('&') + name;
        c.chatLines().OpenChatWindow(window, ChatWindowOpening::Silent);
        ChanVis.SetIndication(window, 2);
    }
    UnreadChatsLoading = false;
    c.chatSurface().UpdateChannelNotifiers();
}

void MessagesPart::SetUnreadChatsLoading(bool loading)
{
    UnreadChatsLoading = loading;
}

void MessagesPart::LoadAccountMessages(const QString& login)
{
    SettleArrivalsNow();
    LoadMessageStore(login);
    LoadUnreadPrivateChats(login);
}

void MessagesPart::DeleteNotifiedMessage(qint32 id)
{
    if (fMessages.Get())
        fMessages->DeleteMessage(id);
}

void SaveUnreadPrivateChats(hvLinks& c)
{
    if (c.messagesPart().UnreadChatsLoading)
        return;
    const QString owner = Accounts.MessageStoreLogin;
    // Without a history root the path would name the working folder.
    if (owner.isEmpty() || ClientLogs.HistoryFolder.isEmpty())
        return;
    QStringList names;
    for (int p = 0; p < ChanVis.Count; ++p) {
        const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        if (!s || !hvChanVis::IsPrivateName(s->Name))
            continue;
        if (s->State == 2 || (s->State == 1 && ChanVis.CurrentUnread))
            names.append(s->Name.mid(1));
    }
    const QString path = UnreadPrivateChatsPath(ClientLogs.HistoryFolder, owner, c.serverLink().ServerAddressText());
    // None left: the file goes rather than staying as a list of nothing. A file the disk did not
    // let go, or did not take, is said: at the next start it would open the wrong chats.
    const bool written = names.isEmpty() ? !FileOrFolderExists(path) || WriteStoreFile(QByteArray(), path)
                                         : WriteStoreFile(BuildUnreadPrivateChats(names), path);
    if (!written)
        c.chatLines().AddSystemLine(
            c.languageTexts().GetLangString(QStringLiteral("Messages"), 47).replace(QStringLiteral("%NAME%"), path),
            QStringLiteral(";sys"), false, true, QStringLiteral("error"));
}

void MessagesPart::CloseBulletinBoardWindow()
{
    if (fForum.Made())
        fForum->close();
}

void MessagesPart::UpdateMessageNotifiers()
{
    hvLinks& c = links();
    hvExternalProcesses& launcher = ExternalProcesses;
    launcher.ProgramFolder = c.formFacts().CompanionsFolder();
    launcher.ChannelToken = c.mainWindowShell().ProgramChannelToken;
    std::array<bool, hvExternalProcesses::kSlots> wanted{};
    const int first = qMax(0, ReceivedMessages.Count - qMax(0, c.mainSettings().Values().MessageNotificationCount));
    for (int i = first; i < ReceivedMessages.Count; ++i) {
        const hvMesVis::sMessageVisual& m = ReceivedMessages.At(i);
        const QByteArray custom = notifier::MessageCustomData(m.Id);
        const bool unread = m.Read == 0;
        int slot = launcher.FindNotifier(custom);
        if (slot >= 0) {
            if (launcher.NotifierFlashing(slot) != unread)
                launcher.SetNotifierFlashing(slot, unread);
        } else if (!c.mainWindowShell().ProgramChannelName.isEmpty()) {
            // (Without the main window's channel a notifier could report nothing back.)
            const QString caption =
                c.languageTexts().GetLangString(QStringLiteral("Messages"), 3).replace(QStringLiteral("%NAME%"), m.SenderName);
            slot = launcher.RunNotifier(caption, custom, fMessages.Get() ? fMessages->objectName() : QString(),
                                        c.mainWindowShell().ProgramChannelName, unread);
        }
        // No free slot: nothing is started now; the next update tries again.
        if (slot >= 0)
            wanted[size_t(slot)] = true;
    }
    launcher.EndNotifiersOfKind(notifier::KindMessage, wanted);
}

void MessagesPart::NotifierStarted(const QByteArray& custom, const QByteArray& handle)
{
    if (handle.size() == 4)
        ExternalProcesses.NotifierStarted(custom, qFromLittleEndian<quint32>(handle.constData()));
}

void MessagesPart::NotifierClosed(const QByteArray& custom)
{
    ExternalProcesses.NotifierClosed(custom);
}

void MessagesPart::StartMessage(const QStringList& recipients, const QString& text)
{
    if (!fSendMessages.Get())
        return;
    QByteArray packed = U24ToBin(recipients.size());
    for (const QString& name : recipients)
        AppendStringW8(packed, name);
    fSendMessages->StartMessage(packed, text, QByteArray());
}

bool MessagesPart::CanStartMessage() const
{
    return true;
}

void MessagesPart::RequestForumSections()
{
    if (fForum.Get())
        fForum->RequestSections();
}

void MessagesPart::LoadRecipientChooserIcons()
{
    // A chooser built later loads them as it is built.
    if (TfSendMesChoseUsers* chooser = fSendMesChoseUsers.Made())
        chooser->LoadIcons();
}

double MessagesPart::BoardLastSeenTime() const
{
    // The latest post seen on the whole board: the board button shows new posts only when the
    // board has a later one. (The board-wide comment time would keep the button lit after every
    // visit to a board whose newest post is later than its newest comment.)
    return BoardVisitRecord::Get(Accounts.BoardCache, true, 0).Post;
}

bool MessagesPart::UnderBoardRestriction() const
{
    return connection().UnderPostingAndBoardRestriction();
}

// 46: the newest post on the board.
void MessagesPart::HandleNewestBoardPost(hvDataGet& data)
{
    BulletinBoardNewestPost = data.ReadDouble();
    mainMenus().UpdateBulletinBoardButton(BulletinBoardNewestPost);
}

// 80: the board's replies go to the board window.
void MessagesPart::HandleBulletinBoard(hvDataGet& data)
{
    if (fForum.Made()) fForum->HandleBoardReply(data);
}

void MessagesPart::HandlePersonalMessage(hvDataGet& data)
{
    hvLinks& c = links();
    const sIncomingPersonalMessage m = ReadPersonalMessage(data, c.serverLink().ServerVersionNumber());
    // With the receipt the server counts the message delivered and forgets it: it goes only once
    // the message and its unread mark are on the disk, so that a kill in between loses nothing
    // (the server then delivers it again). A message the rules drop is answered all the same.
    // Written with the rest of a burst, it may be on the disk after its link closed: the receipt
    // then stays unsent, and the server delivers it again on the next link.
    const bool wantsReceipt = PersonalMessageWantsReceipt(m.Flags);
    hvServerLink& link = c.serverLink();
    const quint32 linkGeneration = link.LinkGeneration();
    auto answer = [wantsReceipt, &link, linkGeneration, live = std::weak_ptr<const bool>(ReceiptsLive),
                   sender = m.Sender] {
        if (wantsReceipt && !live.expired() && link.IsConnected() && link.LinkGeneration() == linkGeneration)
            link.SendPacket(206, PackStringW8(sender));
    };
    const int user = ChatUsers.FindByName(m.Sender);
    const hvChatUsers::sUsers* u = ChatUsers.At(user);
    const QString address = u ? u->Address : QStringLiteral("N/A");

    // Inflated no further than a composer's longest text: a small stream must not claim tens of
    // megabytes. Of a longer one the first part is kept, and the message says it was cut.
    bool cut = false;
    QByteArray packed = InflateReceivedText(m.CompressedText, MaxPersonalPackedText, &cut);
    if (cut)
        packed = CloseCutPackedText(packed, c.languageTexts().GetLangString(QStringLiteral("Messages"), 49),
                                    MaxPersonalPackedText);
    // A text that did not inflate is kept as a message without items: the store reads a body
    // shorter than two bytes as its damaged end and would drop every message behind it.
    if (packed.size() < 2)
        packed = WordToBin(0);
    // Read once: the plug-ins, the history log, the store and the window all take this form.
    hvReceivedMessageText text(packed);
    // A plug-in may rewrite the main text (item 1); the other items stay as they came.
    if (c.extensionsPart().PluginsLoaded() && text.ItemCount() >= 1) {
        QString main = text.MainText();
        if (Plugins.Premoderate(12, main, 40000))
            text.ReplaceMainText(main);
    }

    QByteArray picture = m.PictureField;
    if (IgnoreList.HasRule(m.Sender, address, IgnoreRule::PicturesPrivate))
        picture.clear();
    bool important = (m.Flags & 0x02) != 0;
    if (!Accounts.StateMesImportance || IgnoreList.HasRule(m.Sender, address, IgnoreRule::MessageImportance))
        important = false;
    if (c.mainSettings().Values().AllMessagesImportant)
        important = true;
    int position = -1;
    if (m.Flags & 0x04)
        position = CutU24(picture);
    const QString pictureMark = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 19);

    if (c.extensionsPart().PluginsLoaded()) {
        QByteArray event = user >= 0 ? BuildUserRecord(user) : BuildUnknownUserRecord(m.Sender);
        AppendInt(event, 3);
        // The mark goes where the picture stands; without a picture, or past the text's end, the
        // text goes as it is.
        QString main = text.MainText();
        text.MainTextWithInsertion(position, pictureMark, main);
        AppendStringW32(event, main);
        AppendStringA32(event, position >= 0 ? picture.mid(1) : QByteArray());
        AppendInt(event, position);
        c.extensionsPart().NotifyPlugins(PluginEvent::PrivateMessage, event);
    }
    if (c.mainSettings().Values().DisableMessages
        || ((m.Flags & 0x01) && IgnoreList.HasRule(m.Sender, address, IgnoreRule::MultipleRecipients))
        || IgnoreList.HasRule(m.Sender, address, IgnoreRule::PrivateMessages)) {
        // Behind the receipts of the messages before it, which may still be being written: the
        // receipts name only the sender.
        ReceivedMessageStore.AfterArrivalWrites(answer);
        return;
    }

    sReceivedPersonalMessage received;
    // The history writer makes the file name of it, the one the private chat with him writes to.
    received.logName = m.Sender;
    received.author = m.Sender;
    received.ipv4 = IPv4ToBin(address);
    if (!c.mainSettings().Values().HistoryImages && (m.Flags & 0x04)) {
        // Pictures are not kept: the line that stands for it goes where the picture stood. A
        // position past the text's end (a plug-in shortened it) puts it at the end rather than
        // losing the text.
        received.text = text.QuotedText();
        text.QuotedTextWithInsertion(std::min(position, int(text.MainText().size())), pictureMark, received.text);
    } else {
        received.pictureData = picture;
        received.picturePosition = position;
        received.hasPicture = (m.Flags & 0x04) != 0;
        received.text = text.QuotedText();
    }
    // Its conversation logs it at once and tells who listens; the received store, which the
    // receipt vouches for, takes it right after, in this handler, so the receipt never depends
    // on a listener being there.
    Conversations.Append({received});
    // Into the list and the store whether the window exists or not. A record or mark the disk
    // did not take (a full disk) holds the receipt back: the message stays shown in this session,
    // the error line says what was not written, and the server delivers it again at the next
    // log-in rather than forgetting a message that was never saved.
    ReceivedMessageStore.AddReceived(m.Sender, text, m.Attachments,
                                     position >= 0 ? BuildPictureBlock(position, m.PictureKey, picture) : QByteArray(),
                                     m.Time, [answer](bool saved) {
                                         if (saved)
                                             answer();
                                     });
    // The sound and an important message's window follow once the burst is in.
    NoteArrival(m.Sender, address, important);
}

void MessagesPart::UpdateComposerSendButton()
{
    if (TfSendMessages* composer = fSendMessages.Made())
        composer->UpdateSendButton();
}

QString MessagesPart::DescribeActiveMessageWindow(const QWidget* active)
{
    if (active && active == fSendMessages) {
        const QString recipients = fSendMessages->FormatRecipients(3);
        if (!recipients.isEmpty())
            return QChar(0x000A) + recipients;
    }
    if (active && active == fMessages) {
        const QString sender = fMessages->GetShownSenderName();
        if (!sender.isEmpty())
            return QChar(0x000B) + sender;
    }
    return QString();
}

void MessagesPart::SkinComposerSmiliesPanel(const QString& skinRoot)
{
    // A composer not built yet loads its panel's skin when it is built.
    if (TfSendMessages* composer = fSendMessages.Made()) {
        composer->HideSmiliesPanel();
        composer->LoadSmiliesPanelSkin(skinRoot);
    }
}

void MessagesPart::SkinLateForm(QWidget* form)
{
    const hvSkin& look = skin();
    if (!look.IsSkinApplied())
        return;
    if (form == fSendMessages) {
        fSendMessages->HideSmiliesPanel();
        fSendMessages->LoadSmiliesPanelSkin(look.AppliedSkinFolder());
    }
}
