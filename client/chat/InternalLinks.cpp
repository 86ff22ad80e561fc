// The program's own links as the chat follows them: their hints, and what a click on one does
// (a personal message, a private chat, a channel, the board, a folder shown).
#include "client/chat/ChatPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/composer/LinkFollowing.h"

#include "client/accounts/hvAccounts.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/MessageWindows.h"
#include "client/shell/DesktopOpen.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString& kMessage = kInternalLinkMessage;
const QString& kPrivate = kInternalLinkPrivate;
const QString& kChannel = kInternalLinkChannel;
const QString& kBoard = kInternalLinkBoard;
const QString& kShowFile = kInternalLinkShowFile;

// The folder a received-object link shows: the existing local folder that holds the object it
// names (a file or folder) when both exist on this machine, else empty.
QString shownFolderOfReceivedObject(const QString& folder, const QString& object)
{
    if (object.isEmpty() || !folder.startsWith(QLatin1Char('/')))
        return QString();
    const QFileInfo base(folder);
    if (!base.isDir())
        return QString();
    const QFileInfo item(QDir::cleanPath(base.absoluteFilePath() + QLatin1Char('/') + object));
    if (!item.exists())
        return QString();
    const QFileInfo holder(item.absolutePath());
    if (!holder.isDir())
        return QString();
    // The folder as the link wrote it, when that is where the object lies.
    return QDir::cleanPath(holder.absoluteFilePath()) == QDir::cleanPath(base.absoluteFilePath()) ? folder
                                                                                                  : holder.absoluteFilePath();
}

}  // namespace

QString ChatPart::DescribeInternalLink(const QString& link)
{
    formFacts().TraceCheckpoint(checkpoint::DescribeInternalLink);
    hvLinks& c = links();
    if (link.isEmpty())
        return {};
    QString hint = link;
    if (link.startsWith(kMessage)) {
        const QString name = NormaliseNick(link.mid(kMessage.size()), true);
        hint = ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("Messages"), 2), QStringLiteral("%NAME%"), name);
    } else if (link.startsWith(kPrivate)) {
        const QString name = NormaliseNick(link.mid(kPrivate.size()), true);
        hint = ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("System"), 26), QStringLiteral("%CHAN%"), name);
    } else if (link.startsWith(kChannel)) {
        const QString name = NormaliseChannelName(link.mid(kChannel.size()), true);
        hint = ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("System"), 26), QStringLiteral("%CHAN%"), name);
    } else if (link.startsWith(kBoard)) {
        const QString rest = link.mid(kBoard.size()).trimmed();
        hint = rest.size() == 8
            ? ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("Board"), 31), QStringLiteral("%ID%"), rest)
            : rest;
    } else if (link.startsWith(kShowFile) && link.indexOf(QLatin1Char('|'), kShowFile.size() + 1) >= 0) {
        hint = link.mid(link.indexOf(QLatin1Char('|')) + 1);
    }
    return ReplaceBarsWithSlashes(hint);
}

void ChatPart::FollowInternalLink(const QString& link, int source)
{
    formFacts().TraceCheckpoint(checkpoint::FollowInternalLink);
    hvLinks& c = links();
    const bool byUser = source != 0;
    const sLinkDecision decision = DecideLinkFollowing(link);
    if (decision.Action == LinkAction::Nothing)
        return;
    if (decision.Action == LinkAction::OpenWeb) {
        desktopopen::Open(decision.Target);
        return;
    }
    if (decision.Action == LinkAction::Confirm) {
        // Banner links are confirmed too: a banner may point at a program on this machine.
        Q_UNUSED(byUser);
        const QString text = ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("AddLink"), 10), QStringLiteral("%LINK%"), link);
        if (ShowMessageBox(text, mbIconWarning, mbButtonsYesNo) != mbResultYes)
            return;
        desktopopen::Open(SafeDesktopTarget(decision.Target));
        return;
    }
    const bool loggedIn = c.serverLink().IsConnected() && !Accounts.CurrentLogin.isEmpty();
    if (link.startsWith(kShowFile)) {
        const int bar = link.indexOf(QLatin1Char('|'), kShowFile.size() + 1);
        if (bar < 0)
            return;
        // The program writes these links for files it received: the object and the folder it is
        // in. Anyone can write one in a message, though, so the link shows a folder at once only
        // when it names a file or folder that exists here; the file itself is never opened from
        // here. Anything else is a target like any other link's: asked about, and opened safely.
        QString object = link.mid(kShowFile.size(), bar - kShowFile.size());
        QString folder = link.mid(bar + 1);
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        object.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString shown = shownFolderOfReceivedObject(folder, object);
        if (!shown.isEmpty()) {
            desktopopen::Open(shown);
            return;
        }
        const QString text = ReplaceFirst(c.languageTexts().GetLangString(QStringLiteral("AddLink"), 10), QStringLiteral("%LINK%"), link);
        if (ShowMessageBox(text, mbIconWarning, mbButtonsYesNo) != mbResultYes)
            return;
        desktopopen::Open(SafeDesktopTarget(DecideLinkFollowing(folder).Target));
        return;
    }
    if (!loggedIn)
        return;
    if (link.startsWith(kMessage)) {
        const QString name = NormaliseNick(link.mid(kMessage.size()), true);
        if (!name.isEmpty())
            c.messageWindows().StartMessage(QStringList{name}, QString());
    } else if (link.startsWith(kPrivate)) {
        const QString name = NormaliseNick(link.mid(kPrivate.size()), true);
        if (name.isEmpty())
            return;
        c.chatPart().OpenChatWindow(QStringLiteral("&") + name, ChatWindowOpening::Silent);
        c.chatPart().SwitchChatWindow(QStringLiteral("&") + name, c.formWindow().isVisible());
    } else if (link.startsWith(kChannel)) {
        c.chatPart().JoinChannelByName(link.mid(kChannel.size()));
    } else if (link.startsWith(kBoard)) {
        const QString rest = link.mid(kBoard.size()).trimmed();
        // The board's own links: "list", a post by its id (8 hexadecimal digits, the id's bytes
        // in little-endian order), or "section" and a section's id in the same form.
        const QString sectionWord = QStringLiteral("section ");
        if (rest == QLatin1String("list")) {
            if (!c.chatPart().CheckActionRate(4))
                c.messageWindows().ShowForumSections();
        } else if (rest.size() == 8) {
            if (!c.chatPart().CheckActionRate(4))
                c.messageWindows().ShowForumPost(Hex8ToInt(rest.toLatin1()));
        } else if (rest.startsWith(sectionWord) && rest.mid(sectionWord.size()).trimmed().size() == 8) {
            if (!c.chatPart().CheckActionRate(4))
                c.messageWindows().ShowForumSection(Hex8ToInt(rest.mid(sectionWord.size()).trimmed().toLatin1()));
        }
    }
}

