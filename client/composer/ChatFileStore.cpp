// The server's file store: posting a file into a chat window (packet 201 upload, then the file
// message), downloading a stored file with its checks, the received-files folder, and server
// code 95 that drives both directions.
#include "client/composer/ChatFileStore.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/ChooserFolder.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScreen>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/accounts/hvAccounts.h"
#include "client/composer/hvComposer.h"
#include "client/parts/MessageWindows.h"
#include "client/chat/files/FileCache.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "platform/ConfinedFolder.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/PlainText.h"

namespace {

// The largest size the wire's signed 32-bit size field can announce honestly.
constexpr qint64 kLargestTransferable = 0x7FFFFFFF;

QDialog* makeProgressForm(QWidget* parent, const QString& caption)
{
    auto* form = new QDialog(parent);
    form->setObjectName(QStringLiteral("ServerFileProgressForm"));
    form->setWindowTitle(PlainTitle(caption));
    form->setFixedSize(300, 30);
    auto* bar = new QProgressBar(form);
    bar->setObjectName(QStringLiteral("pbServerFile"));
    bar->setGeometry(0, 0, 300, 30);
    bar->setRange(0, 100);
    bar->setValue(0);
    // Half of the 300 by 30 form is subtracted from the screen's centre; without a screen the form
    // keeps its default position.
    if (QScreen* screen = form->screen())
        form->move(screen->geometry().center() - QPoint(150, 15));
    return form;
}

// Ends the exec() in RunServerFileExchange and does nothing when no form is showing. The outcome
// is read from ServerFileDone, not from the dialog's result, so that flag must be right before
// this call.
void closeProgress(QDialog* form, bool done)
{
    if (form && form->isVisible())
        form->done(done ? QDialog::Accepted : QDialog::Rejected);
}

// The sub-code goes in front of the fields: 0 announces an upload, 1 carries a piece of it, and 2
// asks for a piece of a download.
void sendPacket201(hvLinks& c, int sub, const QByteArray& fields)
{
    QByteArray p;
    AppendByte(p, sub);
    p += fields;
    c.serverLink().SendPacket(201, p);
}

QString textOf(hvLinks& c, const char* section, int index)
{
    return c.languageTexts().GetLangString(QString::fromLatin1(section), index);
}

void info(const QString& text) { ShowMessageBox(text, mbIconInformation, mbButtonsOK); }

// The hash reads from the open file itself, so the content is never held in memory as a whole. The
// returned digest means something only when ok is true, as opening or reading can fail.
QByteArray md5OfFile(const QString& path, bool& ok)
{
    QFile file(path);
    ok = false;
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    ok = hash.addData(&file);
    return hash.result();
}

}  // namespace

// Key, name and size must stay in this order, which UnpackServerFileRecord reads back. The size is
// narrowed to 32 signed bits, so a caller has to refuse larger files first, as SendFileToChat
// does.
QByteArray PackServerFileRecord(const sServerFileRecord& record)
{
    QByteArray p;
    AppendStringA8(p, record.Key);
    AppendStringW16(p, record.Name);
    AppendInt(p, qint32(record.Size));
    return p;
}

sServerFileRecord UnpackServerFileRecord(const QByteArray& bytes)
{
    hvDataGet data;
    data.SetData(bytes);
    sServerFileRecord r;
    r.Key = data.ReadStringA8();
    r.Name = data.ReadStringW16();
    // The field is signed, so a record can yield a negative size; DownloadServerFile refuses it.
    r.Size = data.ReadInt();
    return r;
}

QString SafeReceivedFileName(const QString& name)
{
    QString last = name;
    // Both kinds of slash count as separators on every platform, because the name may come from
    // another system: "a/b\c.txt" becomes "c.txt".
    const int cut = qMax(last.lastIndexOf(QLatin1Char('/')), last.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        last = last.mid(cut + 1);
    QString clean;
    clean.reserve(last.size());
    // Control characters and colons go before the ends are trimmed, since removing one can expose
    // a leading dot: ":.x" first becomes ".x", then "x".
    for (QChar ch : last)
        if (ch.unicode() >= 32 && ch.unicode() != 127 && ch != QLatin1Char(':'))
            clean += ch;
    // Leading dots would hide the file or climb out of the folder; trailing blanks and dots
    // make names other programs cannot open.
    while (!clean.isEmpty() && (clean.front() == QLatin1Char('.') || clean.front().isSpace()))
        clean.remove(0, 1);
    while (!clean.isEmpty() && (clean.back() == QLatin1Char('.') || clean.back().isSpace()))
        clean.chop(1);
    // A name such as ".." has nothing left by now, so a fixed name stands in and callers always
    // get a usable one.
    return clean.isEmpty() ? QStringLiteral("file") : clean;
}

namespace {

// The name as it is, or numbered: "name (2).ext", "name (3).ext", ...
QString numberedName(const QString& safe, int n)
{
    if (n < 2)
        return safe;
    // QFileInfo only splits the text here. The number goes before the last suffix, so "a.tar.gz"
    // with 2 becomes "a.tar (2).gz", and "README" becomes "README (2)".
    const QFileInfo info(safe);
    const QString suffix = info.suffix();
    return info.completeBaseName() + QStringLiteral(" (%1)").arg(n)
           + (suffix.isEmpty() ? QString() : QString(QLatin1Char('.')) + suffix);
}

// Bounds the search in both functions below: they try the plain name as number 1, then numbers up
// to 99999, and return an empty path when all fail.
constexpr int kNumberedNamesMax = 100000;

}  // namespace

QString UnusedFilePathIn(const QString& folder, const QString& name)
{
    const QString safe = SafeReceivedFileName(name);
    const QDir dir(folder);
    ConfinedFolder confined;
    if (!confined.Open(dir.absolutePath()))
        return {};
    for (int n = 1; n < kNumberedNamesMax; ++n) {
        const QString candidate = numberedName(safe, n);
        // Only "no such entry" counts as free; any other error moves on to the next number.
        // Nothing is created here, so the path is not reserved, unlike the one WriteNewFileIn
        // returns.
        struct stat status {};
        if (!confined.Stat(candidate, status) && errno == ENOENT)
            return QDir::cleanPath(dir.absoluteFilePath(candidate));
    }
    return {};
}

QString WriteNewFileIn(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // A launcher from someone else never lands where the desktop looks for launchers.
    const QString safe = LauncherSafeFileName(folder, SafeReceivedFileName(name));
    const QDir dir(folder);
    ConfinedFolder confined;
    if (!confined.Open(dir.absolutePath()))
        return {};
    // Each name is taken by creating it, so nothing that appears meanwhile is written over.
    for (int n = 1; n < kNumberedNamesMax; ++n) {
        const QString candidate = numberedName(safe, n);
        // O_EXCL makes the creation fail if the name exists in any form, and only that failure
        // leads to the next number. Another error would recur for each name, so it ends the
        // attempt.
        const int fd = confined.OpenFile(candidate, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        QFile out;
        // The flush belongs to the test because write() may only fill a buffer; a full disk can
        // show up first when the buffer is written out.
        const bool written = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
                             && out.write(bytes) == bytes.size() && out.flush();
        // Once open, the QFile owns the descriptor and closes it. If opening failed it never took
        // it over, so it is closed by hand, which keeps it to exactly one close.
        if (!out.isOpen())
            ::close(fd);
        out.close();
        // A partly written file is removed, so a failed call leaves no truncated file under the
        // received name.
        if (!written) {
            confined.RemoveFile(candidate);
            return {};
        }
        return QDir::cleanPath(dir.absoluteFilePath(candidate));
    }
    return {};
}

QString WriteIntoReceivedFolder(const QByteArray& bytes, const QString& name)
{
    // The folder setting is reached through the main form's links, so without that window there is
    // nowhere to write. An empty result stands for failure throughout.
    if (!MainFormWindow())
        return {};
    const QString folder = Composer.GetReceivedFilesFolder(*hvLinks::OfMainForm());
    if (folder.isEmpty())
        return {};
    return WriteNewFileIn(folder, name, bytes);
}

// Starts an upload (sub-code 0, with the size) or a download (sub-code 2, from offset 0) and keeps
// the modal progress open until the exchange ends; true when it completed.
bool hvComposer::RunServerFileExchange(hvLinks& c, QWidget* parent, const QString& caption, int sub,
                                       const QByteArray& key, qint32 value, int purpose)
{
    // The form must exist before any answer is handled, because the chunk handlers take a null
    // pointer to mean that no exchange is running.
    ServerFileProgressForm = makeProgressForm(parent, caption);
    QByteArray fields;
    AppendStringA8(fields, key);
    AppendInt(fields, value);
    AppendByte(fields, purpose);
    sendPacket201(c, sub, fields);
    ServerFileDone = false;
    // The answers are handled while this local event loop runs: HandleServerFileStore passes them
    // on until one of them, or CloseTransfers, closes the form.
    ServerFileProgressForm->exec();
    delete ServerFileProgressForm;
    // Clearing the pointer makes late pieces and requests for this exchange be ignored instead of
    // touching the deleted form.
    ServerFileProgressForm = nullptr;
    return ServerFileDone;
}

void hvComposer::SendFileToChat(hvLinks& c, const QString& window, const QString& file)
{
    // All refusals come before the upload, and the chat message comes after it, so a message never
    // names a file whose upload did not complete.
    c.formFacts().TraceCheckpoint(checkpoint::SendFileToChat);
    if (c.serverLink().ServerVersionNumber() <= 571) {
        info(textOf(c, "System", 33));
        return;
    }
    if (window.isEmpty() || window.startsWith(QLatin1Char(';')))
        return;
    // A leading "&" marks a private chat; the rest of the name is the user. This choice also
    // selects the rights bit, the size limit and the packet number below.
    const bool privateChat = window.startsWith(QLatin1Char('&'));
    ServerFilePurpose = privateChat ? 0 : 1;
    if (privateChat) {
        const int user = ChatUsers.FindByName(window.mid(1));
        // Only a user who is found and has an older client is refused; an unknown one passes.
        if (user >= 0 && ChatUsers.At(user)->ClientVersion < 573) {
            info(ReplaceFirst(textOf(c, "System", 50), QStringLiteral("%VER%"), QStringLiteral("5.75")));
            return;
        }
    }
    const quint8 rights = sServerOptions.Flags2;
    if ((privateChat && !(rights & 0x02)) || (!privateChat && !(rights & 0x04))) {
        info(textOf(c, "System", 53));
        return;
    }
    if (!privateChat) {
        const int channel = Channels.FindByName(window);
        // A channel missing from the list is not refused here; the flag blocks files only in a
        // channel that is known.
        if (channel >= 0 && (Channels.Items[size_t(channel)]->Flags & 0x10)) {
            info(textOf(c, "System", 53));
            return;
        }
    }
    const qint64 limitKB = privateChat ? sServerOptions.PrivateFileMaxKB : sServerOptions.ChannelFileMaxKB;
    QString path = file;
    if (path.isEmpty()) {
        // The dialog stays open for a file above the window's limit.
        path = ChooseFittingFileToOpen(&c.formWindow(), textOf(c, "FileTransfer", 57), chooserfolder::StartFolder(), QString(),
                                       [&](const QString& chosen) {
                                           // The choice is remembered before the size check, so
                                           // even a refused file updates the folder the chooser
                                           // starts from.
                                           chooserfolder::RememberFile(chosen);
                                           if (qint64(QFileInfo(chosen).size()) <= limitKB * 1024)
                                               return true;
                                           info(ReplaceFirst(textOf(c, "Messages", 18), QStringLiteral("%NUM%"),
                                                             QString::number(limitKB)));
                                           return false;
                                       });
        if (path.isEmpty())
            return;
    }
    const QFileInfo fileInfo(path);
    const qint64 size = fileInfo.size();
    // This check also covers a path passed in by the caller, which never went through the dialog.
    // The second bound keeps the later cast to 32 bits exact; the message shows the smaller limit,
    // at most 2097151 KB.
    if (size > limitKB * 1024 || size > kLargestTransferable) {
        info(ReplaceFirst(textOf(c, "Messages", 18), QStringLiteral("%NUM%"),
                          QString::number(qMin(limitKB, kLargestTransferable / 1024))));
        return;
    }
    QString name = fileInfo.fileName();
    if (name.isEmpty())
        return;
    // The end of a long name is kept rather than its start, so the extension survives.
    if (name.size() > 512)
        name = name.right(512);

    // The file is read in pieces as the server asks for them; only its digest is taken now.
    bool ok = false;
    const QByteArray key = md5OfFile(path, ok);
    if (!ok)
        return;
    // UploadServerFileChunk works from these fields, so they are set before the exchange starts.
    // Owner 1 makes HandleServerFileStore send the server's requests here and not to the message
    // windows.
    ServerFileUploadPath = path;
    ServerFileData.clear();
    ServerFileKey = key;
    ServerFileSize = size;
    UploadOwner = 1;
    if (RunServerFileExchange(c, &c.formWindow(), textOf(c, "Messages", 17), 0, ServerFileKey, qint32(size), ServerFilePurpose)) {
        QByteArray p;
        AppendByte(p, 4);
        // The private form drops the "&" from the name, since it is only this client's mark for
        // the window. The file itself is not in the packet, only the record needed to fetch it.
        AppendStringW8(p, privateChat ? window.mid(1) : window);
        AppendStringA16(p, PackServerFileRecord({ServerFileKey, name, size}));
        c.serverLink().SendPacket(privateChat ? 246 : 248, p);
    }
    // An empty path is what makes UploadServerFileChunk ignore requests once the upload is over.
    ServerFileUploadPath.clear();
    ServerFileData.clear();
    ServerFileKey.clear();
    ServerFileSize = 0;
}

void hvComposer::CloseTransfers()
{
    if (fSendImageProgress.IsVisible())
        fSendImageProgress->ConnectionLost();
    OriginalData.clear();
    OriginalId.clear();
    OriginalDownload.clear();
    OriginalReceived = 0;
    ClickedOriginalId.clear();
    // The flag is cleared before the form closes, so the waiting RunServerFileExchange returns
    // false and its caller treats the transfer as failed.
    ServerFileDone = false;
    closeProgress(ServerFileProgressForm, false);
}

void hvComposer::UploadServerFileChunk(hvLinks& c, qint64 offset)
{
    c.formFacts().TraceCheckpoint(checkpoint::UploadServerFileChunk);
    // The server's upload requests count only while this client uploads: during a download an
    // offset past the end would otherwise end the transfer as done with unchecked data.
    if (!ServerFileProgressForm || ServerFileUploadPath.isEmpty() || offset < 0)
        return;
    // The server sets the pace by naming the offset it wants next. One at or past the size means
    // it has everything: for a file of 10 bytes, offset 10 ends the upload. An empty file ends at
    // offset 0 without a piece being sent.
    if (offset >= ServerFileSize) {
        ServerFileDone = true;
        // The sender's copy goes into the cache under the same key and type that
        // DownloadServerFile looks up, so opening the file from the chat needs no download.
        StoreCachedFileFromPath(ServerFileUploadPath, BinToHex16(ServerFileKey), QStringLiteral("hvfp"));
        closeProgress(ServerFileProgressForm, true);
        return;
    }
    QFile file(ServerFileUploadPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return;
    // The last piece is cut to the announced size, so bytes appended to the file since then are
    // not sent.
    const QByteArray piece = file.read(qMin<qint64>(kServerFileChunk, ServerFileSize - offset));
    QByteArray p;
    AppendStringA8(p, ServerFileKey);
    AppendStringA24(p, piece);
    sendPacket201(c, 1, p);
}

bool hvComposer::DownloadServerFile(hvLinks& c, int purpose, const QByteArray& record, QString& outName,
                                    QWidget* parent)
{
    c.formFacts().TraceCheckpoint(checkpoint::DownloadServerFile);
    ServerFilePurpose = purpose;
    // With no upload path, upload requests that arrive during the download are ignored.
    ServerFileUploadPath.clear();
    const sServerFileRecord r = UnpackServerFileRecord(record);
    // This is the name as the record gives it and is set even when the download then fails.
    // Cleaning it for use on disk is left to WriteNewFileIn.
    outName = r.Name;
    ServerFileKey = r.Key;
    ServerFileSize = r.Size;
    ServerFileData.clear();
    // The size comes from another user's record: a negative one is a file of 2 GiB or more,
    // which the wire cannot carry.
    if (r.Size < 0) {
        info(ReplaceFirst(textOf(c, "Messages", 18), QStringLiteral("%NUM%"),
                          QString::number(kLargestTransferable / 1024)));
        ServerFileKey.clear();
        ServerFileSize = 0;
        return false;
    }
    // The key is compared with an MD5 digest at the end, which has 16 bytes, so a key of another
    // length could never match.
    if (r.Key.size() != 16) {
        ServerFileKey.clear();
        ServerFileSize = 0;
        return false;
    }
    QByteArray cached;
    LoadCachedFile(cached, BinToHex16(r.Key), QStringLiteral("hvfp"));
    // An empty result may mean a missing entry or a cached file of zero bytes. For an announced
    // size of 0 the second test tells them apart; otherwise empty means not cached.
    if (!cached.isEmpty() || (r.Size == 0 && IsFileCached(BinToHex16(r.Key), QStringLiteral("hvfp")))) {
        ServerFileData = cached;
        return true;
    }
    if (!RunServerFileExchange(c, parent ? parent : &c.formWindow(), r.Name, 2, r.Key, 0, purpose)) {
        ServerFileData.clear();
        ServerFileKey.clear();
        ServerFileSize = 0;
    }
    // On success the content stays in ServerFileData, with its key and size still set, for the
    // caller to take. The flag is current here because RunServerFileExchange has just reset and
    // settled it.
    return ServerFileDone;
}

void hvComposer::ReceiveServerFileChunk(hvLinks& c, const QByteArray& key, const QByteArray& piece)
{
    c.formFacts().TraceCheckpoint(checkpoint::ReceiveServerFileChunk);
    // A piece counts only for the file now being fetched and only while its form exists; leftovers
    // of an earlier transfer are dropped.
    if (key != ServerFileKey || !ServerFileProgressForm)
        return;
    if (ServerFileData.size() + qint64(piece.size()) > ServerFileSize) {
        // More than the record announced: the file is not what the message named.
        ServerFileDone = false;
        closeProgress(ServerFileProgressForm, false);
        return;
    }
    ServerFileData += piece;
    if (ServerFileData.size() >= ServerFileSize) {
        // The key is the MD5 of the content: anything else is not the file the message named.
        ServerFileDone = QCryptographicHash::hash(ServerFileData, QCryptographicHash::Md5) == ServerFileKey;
        if (ServerFileDone)
            StoreCachedFile(ServerFileData, BinToHex16(ServerFileKey), QStringLiteral("hvfp"));
        closeProgress(ServerFileProgressForm, ServerFileDone);
        return;
    }
    QByteArray ask;
    AppendStringA8(ask, ServerFileKey);
    // The next request starts where the received data ends. With 40000 of 100000 bytes here, it
    // asks from offset 40000 and the bar shows 40. One request follows each piece, so only one is
    // outstanding at a time.
    AppendInt(ask, qint32(ServerFileData.size()));
    AppendByte(ask, ServerFilePurpose);
    sendPacket201(c, 2, ask);
    if (auto* bar = ServerFileProgressForm->findChild<QProgressBar*>()) {
        const int percent = int(ServerFileData.size() * 100 / qMax<qint64>(1, ServerFileSize));
        if (bar->value() != percent)
            bar->setValue(percent);
    }
}

void hvComposer::HandleServerFileStore(hvLinks& c, hvDataGet& data)
{
    const int sub = data.ReadByte();
    if (sub == 0) {
        const int reason = data.ReadByte();
        // Text 0 stands for a reason without a message. ServerFileDone is left alone, as it has
        // been false since the exchange began.
        const int text = reason == 10 ? 21 : reason == 11 ? 20 : reason == 20 ? 19 : 0;
        // Any refusal ends the transfer; only the reasons we know have words of their own.
        closeProgress(ServerFileProgressForm, false);
        if (text != 0)
            ShowMessageBox(textOf(c, "Messages", text), mbIconError, mbButtonsOK);
    } else if (sub == 1) {
        const qint32 offset = data.ReadInt();
        // Owners 0 and 2 are the personal-message composer and the post editor, which send
        // their own attachments.
        if (UploadOwner == 0 || UploadOwner == 2) {
            c.messageWindows().SendNextAttachmentPiece(UploadOwner, offset);
        } else {
            UploadServerFileChunk(c, offset);
        }
    } else if (sub == 2) {
        const QByteArray key = data.ReadStringA8();
        const QByteArray piece = data.ReadStringA24();
        ReceiveServerFileChunk(c, key, piece);
    }
}

bool hvComposer::CheckSendRights(hvLinks& c, int kind)
{
    c.formFacts().TraceCheckpoint(checkpoint::CheckSendRights);
    if (!c.serverLink().IsConnected() || Accounts.CurrentLogin.isEmpty()) {
        info(textOf(c, "System", 9));
        return false;
    }
    const quint8 rights = sServerOptions.Flags2;
    // Kinds 0 and 1 test the same bits as SendFileToChat does for private chats and channels; any
    // other kind tests the third bit.
    const int bit = kind == 0 ? 0x02 : kind == 1 ? 0x04 : 0x08;
    if (!(rights & bit)) {
        info(textOf(c, "System", 53));
        return false;
    }
    return true;
}

QString hvComposer::GetReceivedFilesFolder(hvLinks& c)
{
    c.formFacts().TraceCheckpoint(checkpoint::GetReceivedFilesFolder);
    QString folder = c.mainSettings().Values().ReceivedFilesDirectory;
    if (folder.isEmpty())
        folder = c.formFacts().ReceivedFilesFolder;
    // Variables are expanded before the slashes are converted, so backslashes that come from their
    // values are converted too: "D:\Files" ends up as "D:/Files/".
    folder = ExpandEnvironmentText(folder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A missing folder is created with its parents on first use. An empty path stays empty, which
    // WriteIntoReceivedFolder takes as failure.
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder;
}
