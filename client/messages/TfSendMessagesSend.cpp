// The composer's Send button and the attachments of a draft: the checks, the questions and the
// progress windows of a send; each step that goes to the server (the picture's full-size original,
// the attached files, the message itself) is one call into PersonalMessageSend.
#include "client/messages/TfSendMessages.h"
#include "client/parts/MainForm.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/composer/ChatPictures.h"
#include "client/chat/ChatStores.h"
#include "client/inputtext/TfAddLink.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/parts/ChatLines.h"
#include "client/foundation/text/ChooserFolder.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/AttachmentUploadSteps.h"
#include "client/messages/ComposerText.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/PersonalMessageSend.h"
#include "richview/RVGraphic.h"
#include "richview/RichViewEdit.h"

#include <QMainWindow>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

// Takes a draft from the composer to the server and keeps the draft's attachment slots. A file
// enters through the attach button or a drop; both end in AddAttachment, which fills the next slot
// of ComposerFiles and has BuildAttachmentRows redraw the list. btSendClick then runs the checks
// and questions, prepares the picture, packs the text, uploads the files and sends the message
// last, so an early return leaves the draft in the editor. Slots 0 to ComposerFileCount - 1 are
// the filled ones, and sending, size sums, rows and deletion all rely on that. ComposerUpload
// holds the state of the running upload between the server's requests for pieces.
extern hvAttachmentUpload ComposerUpload;

namespace {

// The wire carries attachment sizes as 32-bit values: a file of 2 GiB or more cannot travel.
constexpr qint64 kLargestAttachment = 0x7FFFFFFF;

void composerInfo(const QString& text) { ShowMessageBox(text, mbIconInformation, mbButtonsOK); }

// The server's values with their defaults when it sent none or a wrong one.
int personalMessageLimit()
{
    // An out-of-range value is replaced by the default, not moved to the nearest bound: 3000 from
    // the server gives 40000, not 5000.
    const qint32 v = sServerOptions.PrivateTextMax;
    return v >= 5000 && v <= 40000 ? v : 40000;
}

qint64 attachmentLimitKB()
{
    // Zero is a valid limit here and lets no file with content through. The result is 64-bit
    // because callers multiply it by 1024, and 1000000000 KB in bytes is far beyond 32 bits.
    const qint32 v = sServerOptions.PrivateFileMaxKB;
    return v >= 0 && v <= 1000000000 ? v : 5000;
}

int attachRecipientsMax()
{
    // Zero is accepted too: the attach button then refuses even a single recipient, since 1 > 0.
    const qint32 v = sServerOptions.AttachRecipientsMax;
    return v >= 0 && v <= 1000 ? v : 10;
}

// The MD5 digest of a file, read in pieces; empty when it cannot be read.
QByteArray fileDigest(const QString& path)
{
    // An MD5 result is 16 raw bytes, so an empty array can only mean failure; AddAttachment relies
    // on that to leave out a file it could not read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// Attachments need a server and, for one recipient who is online, a client that take them: the
// attach button and a drop refuse alike, with the reason shown.
bool attachmentVersionsAllow(const TfSendMessages& w, int serverVersion)
{
    if (serverVersion < 531) {
        composerInfo(composerLang("System", 33));
        return false;
    }
    // Client versions are looked at for a single recipient only. With several recipients, or when
    // the user list gives no entry for the name, the server version alone decides.
    if (w.GetRecipientCount() == 1) {
        const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(w.GetSingleRecipient()));
        if (u && u->ClientVersion < 531) {
            composerInfo(composerLang("System", 50).replace(QStringLiteral("%VER%"), QStringLiteral("5.40")));
            return false;
        }
    }
    return true;
}

sPictureGraphic graphicOf(const RVGraphic& picture)
{
    sPictureGraphic graphic;
    graphic.Extension = QString::fromLatin1(picture.SourceFormat());
    graphic.Bytes = picture.SourceBytes();
    graphic.Image = picture.CurrentImage();
    // A picture without a known source format is passed on as bmp, so the extension is never
    // empty.
    if (graphic.Extension.isEmpty())
        graphic.Extension = QStringLiteral("bmp");
    return graphic;
}

}  // namespace

void TfSendMessages::btSendClick()
{
    if (!links_)
        return;
    hvLinks& c = *links_;
    hvMesVis::sMessageVisual* d = current();
    if (!d)
        return;
    if (!ServerLinkOf(c).IsConnected()) {
        composerInfo(composerLang("System", 9));
        return;
    }
    // A true result ends the send at this point, before any question is asked or anything is
    // uploaded.
    if (ChatLinesOf(c).CheckActionRate(2))
        return;
    sPersonalMessageOut m;
    const int count = GetRecipientCount();
    // Two or more recipients travel as the draft's packed list; otherwise the one name is used,
    // and an empty name ends the send silently.
    if (count >= 2) {
        m.ToList = true;
        m.RecipientList = d->Recipients;
    } else {
        m.Recipient = GetSingleRecipient();
        if (m.Recipient.isEmpty())
            return;
    }
    // The question about a recipient missing from the user list is asked only for a single one.
    // The test order matters: the message box opens only after both cheaper conditions hold.
    m.Important = Importance != 0;
    if (!m.ToList && ChatUsers.FindByName(m.Recipient) < 0 &&
        ShowMessageBox(composerLang("Messages", 11), mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;

    // The whole editor is scanned, not just up to the first hit, because a message may carry one
    // picture at most. pictureItem keeps the first one's index for the steps below.
    int pictures = 0, pictureItem = -1;
    for (int i = 0; i < rvSendMes->ItemCount(); ++i)
        if (rvSendMes->GetItemType(i) == RVItemType::Picture || rvSendMes->GetItemType(i) == RVItemType::HotPicture) {
            if (pictureItem < 0)
                pictureItem = i;
            ++pictures;
        }
    if (pictures > 1) {
        composerInfo(composerLang("Messages", 6));
        return;
    }
    if (pictures == 1) {
        m.HasPicture = true;
        // A list gets the default picture limits, a single recipient those of the "&message"
        // channel. Zero in either value means pictures are not allowed, and the message shown
        // differs for the two cases.
        const auto [pixels, bytes] =
            m.ToList ? hvChannels::GetDefaultPictureLimits(sServerOptions.ChannelPictureLevel)
                     : Channels.GetPictureLimits(QStringLiteral("&message"), sServerOptions.ChannelPictureLevel,
                                                 sServerOptions.PrivatePictureLevel);
        if (pixels == 0 || bytes == 0) {
            composerInfo(composerLang("Messages", m.ToList ? 5 : 4));
            return;
        }
        // The position must count characters of the text as it is sent, and links are wrapped
        // there. So the part before the picture goes through the same WrapBareLinks as the full
        // text below: if wrapping makes 10 characters into 20, the position is 20.
        QString before = rvSendMes->GetPlainText().left(rvSendMes->TextOffsetBeforeItem(pictureItem));
        TfAddLink::WrapBareLinks(before);
        m.PicturePosition = int(before.size());
        const std::shared_ptr<RVGraphic> picture = rvSendMes->GetPicture(pictureItem);
        const sPictureGraphic graphic = picture ? graphicOf(*picture) : sPictureGraphic();
        if (!PreparePersonalMessagePicture(m, graphic, pixels, bytes)) {
            composerInfo(composerLang("MainWindow", 60));
            return;
        }
        if (AnnouncePictureOriginal(c)) {
            if (!fSendImageProgress.Get())
                fSendImageProgress = new TfSendImageProgress(&FormWindowOf(c));
            fSendImageProgress->Execute(this, true);
            // An upload of the original that did not complete does not stop the message.
            // CancelPictureOriginal gets the graphic and the limits again to adjust m, and the
            // send goes on.
            if (!fSendImageProgress->Completed)
                CancelPictureOriginal(c, m, graphic, pixels, bytes);
        }
    }

    const int limit = personalMessageLimit();
    QString text = rvSendMes->GetPlainText();
    TfAddLink::WrapBareLinks(text);
    // The length is measured after wrapping, so links count at their wrapped size. With a limit of
    // 40000 the question comes from 39996 characters on, and Yes cuts the text to 39995.
    if (text.size() > limit - 5) {
        QString question = composerLang("Messages", 10);
        question.replace(QStringLiteral("%MAX%"), QString::number(limit));
        question.replace(QStringLiteral("%NUM%"), QString::number(text.size()));
        if (ShowMessageBox(question, mbIconNone, mbButtonsYesNo) != mbResultYes)
            return;
        text.truncate(limit - 5);
    }
    // Packing comes after the cut, and the size check after packing, because only the packed text
    // shows whether the message fits.
    m.PackedText = PackPersonalMessageText(text, d->Body, limit);
    if (!PersonalMessageFits(m))
        return;  // the compressed text would not fit the packet

    if (ComposerFileCount >= 1) {
        // Every file is checked before the first one is uploaded, so one changed file stops the
        // send before any attachment has gone up.
        QList<sUploadFile> files;
        for (int i = 0; i < ComposerFileCount; ++i) {
            const hvMesVis::sMessageFile& f = ComposerFiles[size_t(i)];
            // A file changed since it was attached would go up under a digest that is not its own.
            if (!AttachedFileUnchanged(f.Path, f.Size, f.Modified, f.Id)) {
                composerInfo(composerLang("Messages", 19) + QLatin1Char('\n') + f.Path);
                return;
            }
            files.append({f.Id, f.Path, f.Size});
        }
        // A false result keeps the draft and its slots as they are; the message itself has not
        // been sent yet.
        if (!UploadPersonalMessageAttachments(c, this, files))
            return;
    }
    // The message refers to attachments that the server must already have, hence the packing and
    // sending only after the upload.
    m.Attachments = PackPersonalMessageAttachments(ComposerFiles.data(), ComposerFileCount);
    SendComposedPersonalMessage(c, m, d->Recipients);
    btSend->setEnabled(false);
    btCancelClick();
}

// Each call answers one request of the server, which names the offset it wants next; progress is
// kept in ComposerUpload, not in the window.
void TfSendMessages::SendNextAttachmentPiece(qint32 offset)
{
    SendNextAttachmentUploadPiece(links_, ComposerUpload, offset);
}

// ---- attachments ----

bool TfSendMessages::CheckChosenFileSize(const QString& path)
{
    // Runs while the file dialog is open; false keeps it open. A missing or empty file is refused
    // without a message, an oversized one with the limit shown. With 5000 KB allowed (5120000
    // bytes) and 5000000 attached, a file of 120000 bytes still fits and one of 120001 does not.
    qint64 sum = 0;
    for (int i = 0; i < ComposerFileCount; ++i)
        sum += ComposerFiles[size_t(i)].Size;
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size == 0)
        return false;
    if (size > kLargestAttachment || size + sum > attachmentLimitKB() * 1024) {
        // The number shown is the smaller of the two limits: if the server allows 1000000000 KB,
        // the user reads 2097151, the most a 32-bit size can carry.
        composerInfo(composerLang("Messages", 18).replace(
            QStringLiteral("%NUM%"), QString::number(qMin(attachmentLimitKB(), kLargestAttachment / 1024))));
        return false;
    }
    return true;
}

void TfSendMessages::imAttachFileNormalClick()
{
    if (!links_)
        return;
    hvLinks& c = *links_;
    if (!attachmentVersionsAllow(*this, ServerLinkOf(c).ServerVersionNumber()))
        return;
    if (!(sServerOptions.Flags2 & 0x02)) {
        composerInfo(composerLang("System", 53));
        return;
    }
    // This test and the ones around it come before the dialog, so the user does not choose a file
    // that could not be attached anyway.
    if (ComposerFileCount >= hvMesVis::MaxFiles) {
        composerInfo(composerLang("Messages", 23).replace(QStringLiteral("%NUM%"), QString::number(hvMesVis::MaxFiles)));
        return;
    }
    if (GetRecipientCount() > attachRecipientsMax()) {
        composerInfo(composerLang("Messages", 22).replace(QStringLiteral("%NUM%"), QString::number(attachRecipientsMax())));
        return;
    }
    const QString path = ChooseFittingFileToOpen(this, composerLang("FileTransfer", 57), chooserfolder::StartFolder(),
                                                 QString(), [this](const QString& chosen) {
                                                     // The choice is remembered before its size is
                                                     // checked, so a refused file counts as well.
                                                     chooserfolder::RememberFile(chosen);
                                                     return CheckChosenFileSize(chosen);
                                                 });
    if (path.isEmpty())
        return;
    AddAttachment(path);
}

void TfSendMessages::DropFiles(const QStringList& paths)
{
    if (!links_)
        return;
    if (!attachmentVersionsAllow(*this, ServerLinkOf(*links_).ServerVersionNumber()))
        return;
    // The path is copied because a trailing separator is cut from it. Folders are skipped and the
    // rest of the drop goes on.
    for (QString path : paths) {
        if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        if (!QFileInfo(path).isFile())
            continue;
        if (ComposerFileCount >= hvMesVis::MaxFiles) {
            composerInfo(
                composerLang("Messages", 23).replace(QStringLiteral("%NUM%"), QString::number(hvMesVis::MaxFiles)));
            break;
        }
        // False means a size limit was hit and already reported; stopping here avoids one message
        // box per remaining file.
        if (!AddAttachment(path))
            break;
    }
}

bool TfSendMessages::AddAttachment(const QString& path)
{
    // True does not mean that the file was attached, only that no size limit was hit: a full list,
    // a duplicate, and an empty or unreadable file return true as well.
    if (ComposerFileCount >= hvMesVis::MaxFiles)
        return true;
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size > kLargestAttachment) {
        composerInfo(composerLang("Messages", 18).replace(
            QStringLiteral("%NUM%"), QString::number(qMin(attachmentLimitKB(), kLargestAttachment / 1024))));
        return false;
    }
    // The time is taken before the content is read: a write while it is read shows at the send.
    const qint64 modified = FileModifiedMs(path);
    const QByteArray id = size > 0 ? fileDigest(path) : QByteArray();
    qint64 sum = 0;
    for (int i = 0; i < ComposerFileCount; ++i) {
        sum += ComposerFiles[size_t(i)].Size;
        // Duplicates are recognised by content, whatever their name or folder, and before the
        // total is tested. With 5000 KB allowed, adding a file of 3000000 bytes twice ends here
        // quietly instead of reporting that 6000000 bytes are too many.
        if (!id.isEmpty() && ComposerFiles[size_t(i)].Id == id)
            return true;  // the same content is attached once
    }
    if (size + sum > attachmentLimitKB() * 1024) {
        composerInfo(composerLang("Messages", 18).replace(QStringLiteral("%NUM%"), QString::number(attachmentLimitKB())));
        return false;
    }
    if (size == 0 || id.isEmpty())
        return true;  // an empty or unreadable file adds nothing
    // The first free slot is reset and then filled, and the count goes up last, before the rows
    // are rebuilt from it.
    hvMesVis::sMessageFile& slot = ComposerFiles[size_t(ComposerFileCount)];
    slot = hvMesVis::sMessageFile();
    slot.Id = id;
    slot.Name = info.fileName();
    slot.Path = info.absoluteFilePath();
    slot.Modified = modified;
    // The cast loses nothing, since sizes above kLargestAttachment were turned away at the top.
    slot.Size = qint32(size);
    ++ComposerFileCount;
    BuildAttachmentRows();
    return true;
}

void TfSendMessages::FreeAttachmentRows()
{
    // A row may go from inside its own delete button's click: it leaves the layout now and is
    // freed once the click is over.
    for (QWidget* row : AttachmentRows) {
        row->hide();
        row->deleteLater();
    }
    // The rows still exist until the event loop deletes them, but these pointers must not be used
    // again.
    AttachmentRows.clear();
}

void TfSendMessages::ClearAttachments()
{
    // Only the slots are emptied. The rows on screen stay until they are freed or rebuilt, and a
    // click on one meanwhile is stopped by the range check in DeleteAttachmentClick.
    for (auto& f : ComposerFiles)
        f = hvMesVis::sMessageFile();
    ComposerFileCount = 0;
}

void TfSendMessages::BuildAttachmentRows()
{
    // The list is built anew on each change. That keeps the slot numbers in names, tags and click
    // handlers equal to the positions in ComposerFiles.
    FreeAttachmentRows();
    // The cast is unchecked, so pAttachments must have been given a QVBoxLayout beforehand.
    auto* layout = static_cast<QVBoxLayout*>(pAttachments->layout());
    for (int i = 0; i < ComposerFileCount; ++i) {
        const hvMesVis::sMessageFile& f = ComposerFiles[size_t(i)];
        auto* row = new QFrame(pAttachments);
        // The row stays hidden until it is filled and in the layout, so it does not appear half
        // built.
        row->hide();
        row->setObjectName(QStringLiteral("AttachmentRow%1").arg(i));
        row->setFrameShape(QFrame::StyledPanel);
        row->setAutoFillBackground(true);
        QPalette p = row->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Base));
        row->setPalette(p);
        row->setFixedHeight(composerScaled(22));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(composerScaled(1), 0, composerScaled(4), 0);
        h->setSpacing(composerScaled(3));
        auto* icon = new QLabel(row);
        icon->setTextFormat(Qt::PlainText);
        icon->setPixmap(imAttachedFile->pixmap());
        auto* name = new QLabel(f.Name + QStringLiteral(" (") + FormatFileSize(f.Size) + QLatin1Char(')'), row);
        // By default a QLabel may take text that looks like markup as rich text; a file name has
        // to appear literally.
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("lbAttachment%1").arg(i));
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("btDeleteAttachment%1").arg(i));
        remove->setFixedSize(composerScaled(16), composerScaled(16));
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(ilDeleteFileIcon));
        remove->setIconSize(ilDeleteFileIcon.size());
        remove->setProperty("Tag", i);
        // The slot number is captured by value. It stays right because deleting any slot replaces
        // all rows, including the one whose button was clicked.
        connect(remove, &QToolButton::clicked, this, [this, i] { DeleteAttachmentClick(i); });
        h->addWidget(icon);
        h->addWidget(name, 1);
        h->addWidget(remove);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
        layout->setSpacing(composerScaled(1));
        row->show();
        AttachmentRows.push_back(row);
    }
    // Also reached with no attachments left, so the button is updated after the last one is
    // deleted.
    UpdateSendButton();
}

void TfSendMessages::DeleteAttachmentClick(int slot)
{
    if (slot < 0 || slot >= ComposerFileCount)
        return;
    // Later files move down one place to keep the slots without gaps. Deleting slot 0 of A, B, C
    // gives B, C, C; the last slot is then reset and the count drops to 2.
    for (int i = slot; i + 1 < ComposerFileCount; ++i)
        ComposerFiles[size_t(i)] = ComposerFiles[size_t(i + 1)];
    ComposerFiles[size_t(ComposerFileCount - 1)] = hvMesVis::sMessageFile();
    --ComposerFileCount;
    BuildAttachmentRows();
}
