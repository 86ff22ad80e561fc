/*
 * Connects the rest of the client to the one transfer window and its engine, which hold the state
 * of the transfer. Sending runs through prepareSendingTo, which checks the partner before it opens
 * the file chooser; the keep-awake state is updated after that. Session and presence changes are
 * passed to the engine, which pauses a relayed transfer and later resumes it. Paths that must not
 * create a window use Made() and do nothing on null.
 */
#include "client/transfer/TransferPart.h"

#include <QFileInfo>

#include "client/parts/FormFacts.h"
#include "client/parts/MediaLines.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/BitHelpers.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/parts/LanguageTexts.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"


// A transfer window not built yet has no transfer: the questions below do not build it.
QString TransferPart::TransferPeerName() const
{
    const TfFilesTransfer* window = fFilesTransfer.Made();
    return window ? window->Engine.PeerName : QString();
}

void TransferPart::RenameTransferPeer(const QString& oldName, const QString& newName)
{
    TfFilesTransfer* window = fFilesTransfer.Made();
    if (!window || oldName.isEmpty() || window->Engine.PeerName != oldName)
        return;
    // The engine looks up its peer by this name, for instance in PeerOnline(PeerName), so a stale
    // name would keep a waiting relay from resuming.
    window->Engine.PeerName = newName;
    if (window->lbIP->text() == oldName)
        window->lbIP->setText(newName);
}

bool TransferPart::FileTransferRunning() const
{
    const TfFilesTransfer* window = fFilesTransfer.Made();
    return window && !window->Engine.Idle;
}

void TransferPart::ShowTransferWindowFromNotifier()
{
    if (fFilesTransfer.Get()) {
        fFilesTransfer->StartNotifier(false);
        fFilesTransfer->show();
        fFilesTransfer->raise();
    }
}

void TransferPart::TransferNotifierDismissed()
{
    // A transfer lives in its window: no window, no transfer.
    if (TfFilesTransfer* window = fFilesTransfer.Made()) {
        if (window->isVisible())
            window->close();
        else
            window->CancelTransfer();
    }
}

bool TransferPart::prepareSendingTo(const QString& name)
{
    if (!fFilesTransfer.Get() || !fChoseFiles.Get() || FileTransferRunning())
        return false;
    const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(name));
    // Bits 6 to 7 of both users' flags must be equal; an unknown name gives no user and is refused
    // as well.
    if (!u || !EqualBits6To7(formFacts().OwnUserFlags, u->UserFlags))
        return false;
    fFilesTransfer->PrepareSending(name);
    fFilesTransfer->StartNotifier(false);
    fFilesTransfer->ShowChooseFiles();
    return true;
}

void TransferPart::StartFileTransferTo(const QString& name)
{
    if (prepareSendingTo(name))
        mediaLines().UpdateKeepAwake();
}

void TransferPart::SendFilesTo(const QString& name, const QStringList& paths)
{
    // Files dropped for a partner whose client cannot exchange files with this one: say so,
    // rather than let the drop come to nothing.
    const hvChatUsers::sUsers* partner = ChatUsers.At(ChatUsers.FindByName(name));
    // Only a flag mismatch is explained here. An unknown partner or a running transfer falls
    // through to prepareSendingTo, which refuses without a message.
    if (partner && !FileTransferRunning() && !EqualBits6To7(formFacts().OwnUserFlags, partner->UserFlags)) {
        ShowMessageBox(ReplaceFirst(languageTexts().GetLangString(QStringLiteral("MainWindow"), 63), QStringLiteral("%NAME%"), name),
                       mbIconInformation, mbButtonsOK);
        return;
    }
    if (!prepareSendingTo(name))
        return;
    // The state is checked again after the chooser was shown: paths are offered only while the
    // engine still has this peer, no list has gone out and the chooser is visible.
    if (fFilesTransfer->Engine.PeerName == name && !fFilesTransfer->Engine.ListSent && fChoseFiles->isVisible())
        fChoseFiles->OfferDroppedPaths(paths);
    // Last, once the offer is out (or the transfer ended on the way).
    mediaLines().UpdateKeepAwake();
}

void TransferPart::TransferSessionEnded()
{
    TfFilesTransfer* window = fFilesTransfer.Made();
    if (!window)
        return;
    window->OnServerConnectionLost();
    // Affects only a relayed transfer that is not idle; a direct connection carries on. The wait
    // ends the transfer after more than 600000 ms, ten minutes.
    window->Engine.WaitForServerReconnect();
}

void TransferPart::TransferUserWentOffline(const QString& name)
{
    TfFilesTransfer* window = fFilesTransfer.Made();
    if (!window || window->Engine.Idle || name != window->Engine.PeerName)
        return;
    window->OnOfferingUserLeft();
    window->Engine.WaitForServerReconnect();
}

void TransferPart::TransferUsersCameOnline()
{
    // No name is needed: the engine resumes only if it was waiting and its own peer is online.
    if (TfFilesTransfer* window = fFilesTransfer.Made())
        window->Engine.ResumeAfterServerReconnect();
}

void TransferPart::HandleFileTransferSignal(hvDataGet& data)
{
    // Get() rather than Made(), since a signal can come before a window exists.
    if (fFilesTransfer.Get())
        fFilesTransfer->Engine.HandleServerSignal(data);
}
