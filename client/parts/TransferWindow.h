#pragma once

// What the main menu, the notifiers, the chat input's drops and the session ask of the file
// transfer. The transfer part implements it; code that needs nothing more includes this header
// and not the part's.

#include <QString>
#include <QStringList>

class hvTransferWindow {
public:
    // True while a file transfer runs.
    virtual bool FileTransferRunning() const = 0;
    // The transfer notifier was clicked: the transfer window stops its notifier's flashing and
    // comes up.
    virtual void ShowTransferWindowFromNotifier() = 0;
    // The user dismissed the transfer notifier: the window goes when it is up, else the transfer
    // itself (an offer nobody looked at) is declined.
    virtual void TransferNotifierDismissed() = 0;
    // The user at the other end of the transfer window's transfer (empty while that window was never made).
    virtual QString TransferPeerName() const = 0;
    // The own account switched while a transfer window names the old name as its peer: it names
    // the new one.
    virtual void RenameTransferPeer(const QString& oldName, const QString& newName) = 0;
    // Files and folders (ending with "/") dropped for a user: the transfer starts and offers them.
    virtual void SendFilesTo(const QString& name, const QStringList& paths) = 0;
    // The session ended: the transfers under way end with it.
    virtual void TransferSessionEnded() = 0;

protected:
    ~hvTransferWindow() = default;
};

// What links.transferWindow() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvTransferWindow& TransferWindowOf(const hvLinks& links);
