/*
 * Turns a finished draft into wire records and a conversation entry. The picture steps share
 * Composer.OriginalData and Composer.OriginalId: preparing sets them, announcing reads them, and
 * cancelling clears them along with the message's PictureId. The attachment step loads the file
 * list into ComposerUpload and reports how the exchange ended. Sending comes last and builds the
 * entry from the same message, so its text and picture must be settled by then.
 */
#include "client/messages/PersonalMessageSend.h"

#include "client/accounts/hvAccounts.h"
#include "client/chat/files/FileCache.h"
#include "client/composer/ChatPictures.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/ComposerText.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvConversations.h"
#include "client/parts/ServerLink.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"

#include <algorithm>

QByteArray PackPersonalMessageText(const QString& text, const QByteArray& answered, int limit)
{
    hvDataGet d;
    d.SetData(answered);
    const int items = d.ReadWord();
    QByteArray packed;
    AppendWord(packed, items + 1);
    // The new text goes in front and the answered items follow byte for byte, without being
    // unpacked. An answered text of 2 items gives a count of 3, the new item, then those 2.
    AppendStringW16(packed, text);
    packed += d.GetRest();
    // The answered texts are cut at whole items, so the count always tells what follows.
    if (packed.size() > 2 * limit)
        packed = CutPackedMessageText(packed, 2 * limit);
    return packed;
}

QByteArray PackPersonalMessageAttachments(const hvMesVis::sMessageFile* files, int count)
{
    QByteArray attachments;
    AppendByte(attachments, count);
    for (int i = 0; i < count; ++i) {
        const hvMesVis::sMessageFile& f = files[i];
        // The fields carry no tags, so their order is the format: id, name, size for each file,
        // with the count byte telling how many such groups follow.
        AppendStringA8(attachments, f.Id);
        AppendStringW8(attachments, f.Name);
        AppendInt(attachments, f.Size);
    }
    return attachments;
}

extern hvAttachmentUpload ComposerUpload;

bool PreparePersonalMessagePicture(sPersonalMessageOut& m, const sPictureGraphic& graphic, int pixels, int bytes)
{
    Composer.PreparePicture(Composer.OriginalData, m.PicturePart, true, false, true, bytes, pixels, -1, nullptr,
                            &graphic, QStringLiteral("g"));
    // The digest can only be taken after PreparePicture has run, as that call is handed
    // OriginalData to fill. With no original the id stays empty, and so does the message's
    // PictureId.
    Composer.OriginalId =
        Composer.OriginalData.isEmpty() ? QByteArray() : HexToBin16(MD5Hex(Composer.OriginalData));
    if (m.PicturePart.isEmpty()) {
        Composer.OriginalData.clear();
        Composer.OriginalId.clear();
        return false;
    }
    m.PictureId = Composer.OriginalId;
    return true;
}

bool AnnouncePictureOriginal(hvLinks& c)
{
    // PreparePersonalMessagePicture must have run before, since both the bytes and the id come
    // from the composer. Version 550 itself still gets no offer; 551 is the first that does.
    if (Composer.OriginalData.isEmpty() || ServerLinkOf(c).ServerVersionNumber() <= 550)
        return false;
    StoreCachedFile(Composer.OriginalData, BinToHex16(Composer.OriginalId), QStringLiteral("jpg"));
    ServerLinkOf(c).SendPacket(199, BuildPictureAnnounce(Composer.OriginalId, qint32(Composer.OriginalData.size())));
    return true;
}

void CancelPictureOriginal(hvLinks& c, sPersonalMessageOut& m, const sPictureGraphic& graphic, int pixels,
                           int bytes)
{
    // The cancel packet needs OriginalId, so it goes out before the id is cleared below.
    ServerLinkOf(c).SendPacket(199, BuildPictureCancel(Composer.OriginalId));
    // Takes the place of Composer.OriginalData in this second pass; only PicturePart is wanted
    // from it.
    QByteArray unused;
    Composer.PreparePicture(unused, m.PicturePart, false, true, true, bytes, pixels, -1, nullptr, &graphic,
                            QStringLiteral("g"));
    Composer.OriginalData.clear();
    Composer.OriginalId.clear();
    m.PictureId.clear();
}

bool UploadPersonalMessageAttachments(hvLinks& c, QWidget* parent, const QList<sUploadFile>& files)
{
    // Start puts the files into ComposerUpload; the announcement it returns is not used, as the
    // exchange below gets the first file's id and size itself. files[0] is read without a check,
    // so the list must not be empty.
    ComposerUpload.Start(files);
    // The server's requests for pieces go to the composer's upload while its window is open.
    Composer.UploadOwner = 0;
    const bool done = Composer.RunServerFileExchange(c, parent, composerLang("Messages", 17), 0, files[0].Id,
                                                     qint32(files[0].Size), 0);
    // Set back on success and on failure alike, before the result is returned.
    Composer.UploadOwner = 1;
    return done;
}

void SendComposedPersonalMessage(hvLinks& c, const sPersonalMessageOut& m, const QByteArray& recipients)
{
    SendPersonalMessage(ServerLinkOf(c), m);

    const auto& s = MainSettingsOf(c).Values();
    sConversationEntry entry;
    // A message to one user needs only HistoryUsers; one to a list needs both settings. The entry
    // is appended either way, and toHistory carries the choice.
    entry.toHistory = s.HistoryUsers && (!m.ToList || s.HistoryMessagesForMultipleRecipients);
    const hvChatUsers::sUsers* own = ChatUsers.At(ChatUsers.FindByName(Accounts.CurrentLogin));
    sSentPersonalMessage sent;
    // The history writer makes the file name of it, the one the private chat with him writes to.
    sent.logName = m.ToList ? QString() : m.Recipient;
    sent.author = Accounts.CurrentLogin;
    sent.recipients = m.ToList ? recipients : QByteArray();
    // The own user may not be found in the list; the address is then converted from an empty
    // string.
    sent.ipv4 = IPv4ToBin(own ? own->Address : QString());
    if (!s.HistoryImages && m.HasPicture) {
        // Pictures are not kept: the line that stands for it goes where the picture stood (at
        // the end when the text was cut to the length limit before it).
        const int at = std::min(m.PicturePosition, int(GetMainMessageText(m.PackedText).size()));
        // For a picture at 120 in a main text cut to 100 characters, the line goes in at 100. If
        // the insertion gives nothing back, the unmarked text is kept instead.
        const QByteArray marked = InsertIntoMessageText(m.PackedText, at, composerLang("MainWindow", 19));
        sent.text = GetQuotedMessageText(marked.isEmpty() ? m.PackedText : marked);
    } else {
        sent.pictureData = m.PicturePart;
        // -1 stands for no picture, because 0 is a real position at the start of the text.
        sent.picturePosition = m.HasPicture ? m.PicturePosition : -1;
        sent.hasPicture = m.HasPicture;
        sent.text = GetQuotedMessageText(m.PackedText);
    }
    entry.item = sent;
    Conversations.Append(entry);
}
