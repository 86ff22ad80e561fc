/*
 * Shows the attachments of the current message as clickable rows and carries out the attachment
 * menu's commands on them. BuildAttachmentRows makes one row per file; a click on a row stores its
 * index in SelectedAttachment and opens the menu. The four commands get the bytes through
 * fetchAttachment, write them to disk, and only then call markDownloaded, which sets the file's
 * flag and saves the message store. ConfirmUndownloadedFiles reads that flag to decide whether to
 * ask the user. ReleaseAttachments takes a message index instead of the current one, and gives up
 * that message's files in the cache or on the server.
 */
#include "client/messages/TfMessages.h"
#include "client/foundation/dialogs/SaveUserFile.h"

#include "client/accounts/hvAccounts.h"
#include "client/composer/ChatFileStore.h"
#include "client/composer/LinkFollowing.h"
#include "client/chat/files/FileCache.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/model/MessageStoreFiles.h"
#include "client/model/hvMesVis.h"
#include "client/shell/DesktopOpen.h"
#include "platform/AccessibleRoles.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Gives an empty string when there are no links, without looking the text up.
QString text(const hvLinks* links, int index, const QString& section = QStringLiteral("Messages"))
{
    return links ? LangString(section, index) : QString();
}

// A row reports a click or a right press as the attachment menu's request.
class AttachmentRow : public QFrame {
public:
    AttachmentRow(QWidget* parent, int index, std::function<void(int)> onMenu)
        : QFrame(parent), index(index), onMenu(std::move(onMenu))
    {
        setCursor(Qt::PointingHandCursor);
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        SetKeyboardButton(this);
    }
    int index;

protected:
    // The right button acts on the press, the left one on the release. The base class is not
    // called, so the event stays accepted and does not travel on to the parent widget.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::RightButton)
            onMenu(index);
    }
    // The release must fall inside the row: pressing, dragging off and letting go opens nothing.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onMenu(index);
    }
    void enterEvent(QEnterEvent*) override { setUnderline(true); }
    void leaveEvent(QEvent*) override { setUnderline(false); }

private:
    void setUnderline(bool on)
    {
        // Looked up on each call because the label is added only after the row is constructed; a
        // row without one is left as it is.
        if (QLabel* label = findChild<QLabel*>(QStringLiteral("label"))) {
            QFont f = label->font();
            f.setUnderline(on);
            label->setFont(f);
        }
    }
    std::function<void(int)> onMenu;
};

}  // namespace

void TfMessages::FreeAttachmentRows()
{
    // The rows are deleted at once, so this must not run inside a row's own mouse handler. The
    // menu is opened with popup(), which returns without waiting, so that handler has ended before
    // a menu command runs.
    for (QFrame* row : AttachmentRows)
        delete row;
    AttachmentRows.clear();
}

void TfMessages::BuildAttachmentRows()
{
    FreeAttachmentRows();
    const int current = ReceivedMessages.Current;
    if (current >= 0 && current < ReceivedMessages.Count) {
        const hvMesVis::sMessageVisual& r = ReceivedMessages.At(current);
        const double s = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
        for (int i = 0; i < r.FileCount; ++i) {
            const hvMesVis::sMessageFile& f = r.Files[size_t(i)];
            // The index is stored before the menu opens, so it is already set when a command is
            // chosen.
            auto* row = new AttachmentRow(pOsn1, i, [this](int index) {
                SelectedAttachment = index;
                pmAttachedFile->popup(ClickMenuPoint());
            });
            row->setObjectName(QStringLiteral("attachment%1").arg(i));
            auto* icon = new QLabel(row);
            icon->setTextFormat(Qt::PlainText);
            icon->setObjectName(QStringLiteral("icon"));
            // Scaled lengths are cut to whole pixels: at scale 1.5 the icon is 24 wide and the gap
            // of 3 becomes 4.
            const int side = int(16 * s);
            icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(side, side));
            icon->move(int(1 * s), int(3 * s));
            auto* label = new QLabel(row);
            label->setObjectName(QStringLiteral("label"));
            // The name is the sender's word: shown as the characters it holds, never as markup.
            label->setTextFormat(Qt::PlainText);
            // A negative size is shown as 0.
            label->setText(f.Name + QStringLiteral(" (") + FormatFileSize(qMax(0, f.Size)) + QLatin1Char(')'));
            // No layout places the icon, so its size hint stands in for its width. At scale 1.5 a
            // 24-wide icon at x = 1 puts the label at 1 + 24 + 4 = 29.
            label->move(icon->x() + icon->sizeHint().width() + int(3 * s), int(3 * s));
            label->adjustSize();
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            row->show();
            AttachmentRows.append(row);
        }
    }
    LayoutHeader();
}

// True means the caller may go on: there is no current message, every file is marked downloaded,
// or the user answered Yes.
bool TfMessages::ConfirmUndownloadedFiles()
{
    const int current = ReceivedMessages.Current;
    if (current < 0 || current >= ReceivedMessages.Count)
        return true;
    const hvMesVis::sMessageVisual& r = ReceivedMessages.At(current);
    bool pending = false;
    for (int i = 0; i < r.FileCount; ++i)
        pending = pending || r.Files[size_t(i)].Downloaded == 0;
    if (!pending)
        return true;
    return ShowMessageBox(text(links_, 24), mbIconWarning, mbButtonsYesNo) == mbResultYes;
}

// For each file with an id, either the cached copy is removed or, when there is none, the server
// is sent the id. Without links the second case does nothing.
void TfMessages::ReleaseAttachments(int index)
{
    if (index < 0 || index >= ReceivedMessages.Count)
        return;
    const hvMesVis::sMessageVisual& r = ReceivedMessages.At(index);
    for (int i = 0; i < r.FileCount; ++i) {
        const QByteArray& id = r.Files[size_t(i)].Id;
        if (id.isEmpty())
            continue;
        // The cached file is named after the hex form of the id, so only a 16-byte id can match
        // one; ids of other lengths go to the server.
        const QString cached = CacheFolder() + QString::fromLatin1(BinToHex16(id)) + QStringLiteral(".hvff");
        if (id.size() == 16 && QFileInfo::exists(cached)) {
            QFile::remove(cached);
        } else if (links_) {
            QByteArray p;
            AppendByte(p, 3);
            AppendStringA8(p, id);
            ServerLinkOf(*links_).SendPacket(201, p);
        }
    }
}

// Checks the indexes itself, so callers may pass any index. `bytes` is filled only on success.
bool TfMessages::fetchAttachment(int index, QByteArray& bytes, QString& name)
{
    const int current = ReceivedMessages.Current;
    if (!links_ || current < 0 || current >= ReceivedMessages.Count || index < 0
        || index >= ReceivedMessages.At(current).FileCount)
        return false;
    hvLinks& c = *links_;
    const hvMesVis::sMessageFile& f = ReceivedMessages.At(current).Files[size_t(index)];
    if (!Composer.CheckSendRights(c, 0))
        return false;
    sServerFileRecord record;
    record.Key = f.Id;
    record.Name = f.Name;
    record.Size = f.Size;
    const bool ok = Composer.DownloadServerFile(c, 0, PackServerFileRecord(record), name, this);
    if (ok)
        bytes = Composer.ServerFileData;
    // The composer's result fields are shared between downloads, so they are emptied after a
    // failure too and no later reader finds this file's data.
    Composer.ServerFileData.clear();
    Composer.ServerFileKey.clear();
    Composer.ServerFileSize = 0;
    return ok;
}

// Does not check `index` against the file count: call it only with an index fetchAttachment has
// accepted. The store is saved only when the flag goes from 0 to 1.
void TfMessages::markDownloaded(int index)
{
    const int current = ReceivedMessages.Current;
    if (current < 0 || current >= ReceivedMessages.Count)
        return;
    hvMesVis::sMessageFile& f = ReceivedMessages.At(current).Files[size_t(index)];
    if (f.Downloaded == 0) {
        f.Downloaded = 1;
        ReceivedMessageStore.SaveStore(Accounts.MessageStoreLogin);
    }
}

void TfMessages::miDownloadFileClick(int index)
{
    QByteArray bytes;
    QString name;
    if (!fetchAttachment(index, bytes, name))
        return;
    // A failed write leaves the file marked as not downloaded, so ConfirmUndownloadedFiles still
    // asks about it.
    if (WriteIntoReceivedFolder(bytes, name).isEmpty())
        return;
    markDownloaded(index);
}

// The name is read before fetchAttachment runs, so the indexes are checked here as well. The
// question comes before the download, and answering No transfers nothing.
void TfMessages::miExecuteFileClick(int index)
{
    const int current = ReceivedMessages.Current;
    if (current < 0 || current >= ReceivedMessages.Count || index < 0
        || index >= ReceivedMessages.At(current).FileCount)
        return;
    const QString ext = GetNormalisedExtension(ReceivedMessages.At(current).Files[size_t(index)].Name);
    if (ext == QLatin1String("exe") || ext == QLatin1String("bat") || ext == QLatin1String("cmd")) {
        if (ShowMessageBox(text(links_, 51, QStringLiteral("FileTransfer")), mbIconWarning, mbButtonsYesNo) != mbResultYes)
            return;
    }
    QByteArray bytes;
    QString name;
    if (!fetchAttachment(index, bytes, name))
        return;
    const QString path = WriteIntoReceivedFolder(bytes, name);
    if (path.isEmpty())
        return;
    markDownloaded(index);
    // Programs, scripts and desktop launchers are never started: their folder is shown.
    desktopopen::Open(SafeDesktopTarget(path));
}

void TfMessages::miSaveFileAsClick(int index)
{
    const int current = ReceivedMessages.Current;
    if (!links_ || current < 0 || current >= ReceivedMessages.Count || index < 0
        || index >= ReceivedMessages.At(current).FileCount)
        return;
    // Asked before the file chooser, so that nobody picks a path for a download that would be
    // refused.
    if (!Composer.CheckSendRights(*links_, 0))
        return;
    const QString fileName = SafeReceivedFileName(ReceivedMessages.At(current).Files[size_t(index)].Name);
    const QString ext = QFileInfo(fileName).suffix();
    // For "report.pdf" this gives "All (*);;*.pdf (*.pdf)"; both %1 marks take the extension.
    const QString filter = ext.isEmpty() ? QStringLiteral("All (*)") : QStringLiteral("All (*);;*.%1 (*.%1)").arg(ext);
    QString path = ChooseFileToSave(this, QString(), fileName, filter);
    if (path.isEmpty())
        return;
    // Keeps the attachment's extension on the chosen name: "report" becomes "report.pdf",
    // "report.txt" becomes "report.txt.pdf", and "report.PDF" stays as it is.
    if (!ext.isEmpty() && QFileInfo(path).suffix().compare(ext, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + ext;
    QByteArray bytes;
    QString name;
    if (!fetchAttachment(index, bytes, name))
        return;
    if (!SaveUserFile(path, bytes))
        return;
    markDownloaded(index);
}

// Fetches and writes the file first, even when it was downloaded before, since the folder is shown
// for the path just written.
void TfMessages::miShowFileInFolderClick(int index)
{
    QByteArray bytes;
    QString name;
    if (!fetchAttachment(index, bytes, name))
        return;
    const QString path = WriteIntoReceivedFolder(bytes, name);
    if (path.isEmpty())
        return;
    markDownloaded(index);
    desktopopen::ShowInFolder(path);
}
