// Links in chat texts, messages, profiles and banners: their hints, following them, and the
// chat views' clicks on links, file actions, history separators and pictures.
//
// Web and FTP addresses go to the desktop's handler; the program's own links act inside it.
// Every other target (a local or network path, a file: address, another scheme) is opened only
// after the user agreed, and then only as a document: a program, script or desktop launcher is
// never started, its folder is shown instead.
#include "client/composer/LinkFollowing.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainForm.h"
#include "client/foundation/text/ChooserFolder.h"

#include <QMainWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "client/composer/ChatFileStore.h"
#include "client/parts/ChatLines.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/LanguageTexts.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/DesktopOpen.h"
#include "client/parts/ChatInput.h"

namespace {

const QString& kMessage = kInternalLinkMessage;
const QString& kPrivate = kInternalLinkPrivate;
const QString& kChannel = kInternalLinkChannel;
const QString& kBoard = kInternalLinkBoard;
const QString& kShowFile = kInternalLinkShowFile;

bool isInternal(const QString& link)
{
    return link.startsWith(kMessage) || link.startsWith(kPrivate) || link.startsWith(kChannel)
        || link.startsWith(kBoard) || link.startsWith(kShowFile);
}

bool isDriveLetterPath(const QString& link)
{
    return link.size() >= 3 && link.at(0).isLetter() && link.at(1) == QLatin1Char(':')
        && (link.at(2) == QLatin1Char('\\') || link.at(2) == QLatin1Char('/'));
}

}  // namespace

sLinkDecision DecideLinkFollowing(const QString& link)
{
    sLinkDecision d;
    if (link.isEmpty())
        return d;
    if (isInternal(link)) {
        d.Action = LinkAction::Internal;
        d.Target = link;
        return d;
    }
    if (link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"))
        || link.startsWith(QLatin1String("ftp://"))) {
        d.Action = LinkAction::OpenWeb;
        d.Target = link;
        return d;
    }
    d.Action = LinkAction::Confirm;
    if (link.startsWith(QLatin1String("\\\\"))) {
        QString rest = link.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        d.Target = QStringLiteral("smb://") + rest;
    } else if (link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(link);
        d.Target = url.isLocalFile() ? url.toLocalFile() : link;
    } else if (link.startsWith(QLatin1Char('/')) || link.startsWith(QLatin1Char('\\')) || isDriveLetterPath(link)
               || link.startsWith(QLatin1Char('~')) || link.startsWith(QLatin1Char('.'))) {
        QString path = link;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        d.Target = path;
    } else {
        d.Target = link;
    }
    return d;
}

bool IsProgramLikeFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    static const QStringList programs = {
        QStringLiteral("desktop"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh"),
        QStringLiteral("csh"), QStringLiteral("ksh"), QStringLiteral("fish"), QStringLiteral("py"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("appimage"), QStringLiteral("exe"), QStringLiteral("com"),
        QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"), QStringLiteral("jar"),
        QStringLiteral("scr"), QStringLiteral("ps1"), QStringLiteral("vbs"), QStringLiteral("elf"),
        QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("command"), QStringLiteral("x86_64")};
    if (programs.contains(info.suffix().toLower()))
        return true;
    if (info.exists() && info.isExecutable())
        return true;
    // A script without a telling name still starts with "#!".
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(4);
        if (head.startsWith("#!") || head == QByteArray("\x7F" "ELF", 4))
            return true;
    }
    return false;
}

QString SafeDesktopTarget(const QString& target)
{
    // Addresses with a scheme are the desktop's business; everything else names a local file.
    if (target.isEmpty() || target.contains(QLatin1String("://")))
        return target;
    // "~" means the home folder to the user; the desktop would not expand it, so the expanded
    // path is both what is checked and what is opened.
    QString path = target;
    const bool home = path == QLatin1String("~") || path.startsWith(QLatin1String("~/"));
    if (home)
        path = QDir::homePath() + path.mid(1);
    // A relative name ("run.sh", "./x") is checked as the file it names from here.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (IsProgramLikeFile(absolute))
        return QFileInfo(absolute).absolutePath();
    return home ? path : target;
}

void hvComposer::ChatViewJump(hvLinks& c, const QString& tagText)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::ChatViewJump);
    const QByteArray tag = UnpackBytesFromStringW(tagText);
    if (tag.isEmpty())
        return;
    const int kind = quint8(tag.at(0));
    const QByteArray data = tag.mid(1);
    if (kind == 1) {
        const QString link = BinToStringW(data);
        if (!link.isEmpty())
            ChatLinesOf(c).FollowInternalLink(link, 1);
        return;
    }
    if (kind == 60) {
        ChatInputOf(c).OpenWindowHistory(ChatLinesOf(c).CurrentChatWindowName());
        return;
    }
    if (kind == 70) {
        ClickedOriginalId = data;
        OpenOriginalPicture(c);
        return;
    }
    if (kind < 50 || kind > 53)
        return;
    const QString window = ChatLinesOf(c).CurrentChatWindowName();
    if (window.isEmpty())
        return;
    const int fileKind = window.startsWith(QLatin1Char('&')) ? 0 : 1;
    const sServerFileRecord record = UnpackServerFileRecord(data);
    if (kind == 51) {
        const QString extension = GetNormalisedExtension(record.Name);
        if (extension == QLatin1String("exe") || extension == QLatin1String("bat") || extension == QLatin1String("cmd")) {
            if (ShowMessageBox(LanguageTextsOf(c).GetLangString(QStringLiteral("FileTransfer"), 51), mbIconWarning, mbButtonsYesNo)
                != mbResultYes)
                return;
        }
    }
    if (!CheckSendRights(c, fileKind))
        return;
    QString target;
    if (kind == 52) {
        const QString extension = QFileInfo(record.Name).suffix();
        const QString filter = extension.isEmpty()
            ? QString()
            : QStringLiteral("*.%1;;All (*)").arg(extension);
        target = ChooseFileToSave(&FormWindowOf(c), QString(), chooserfolder::StartPath(SafeReceivedFileName(record.Name)), filter);
        chooserfolder::RememberFile(target);
        if (target.isEmpty())
            return;
        if (!extension.isEmpty() && QFileInfo(target).suffix().toLower() != extension.toLower())
            target += QLatin1Char('.') + extension;
    }
    QString name;
    if (!DownloadServerFile(c, fileKind, data, name, &FormWindowOf(c)))
        return;
    // A launcher from someone else never lands where the desktop looks for launchers: there it
    // is kept as text (WriteNewFileIn keeps that rule for the received folder).
    if (kind != 52) {
        target = WriteNewFileIn(GetReceivedFilesFolder(c), SafeReceivedFileName(name), ServerFileData);
    } else {
        const QString chosenFolder = QFileInfo(target).absolutePath();
        const QString chosenName = QFileInfo(target).fileName();
        const QString kept = LauncherSafeFileName(chosenFolder, chosenName);
        if (kept != chosenName)
            target = UnusedFilePathIn(chosenFolder, kept);
        if (!target.isEmpty()) {
            WriteFileBytes(ServerFileData, target);
            // A file written over one that could be run keeps no execute bit either.
            RemoveExecuteBits(target);
        }
    }
    ServerFileData.clear();
    ServerFileKey.clear();
    ServerFileSize = 0;
    if (target.isEmpty())
        return;
    if (kind == 51)
        desktopopen::Open(SafeDesktopTarget(target));
    else if (kind == 53)
        desktopopen::ShowInFolder(target);
}
