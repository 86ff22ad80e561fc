#pragma once

#include <QString>
#include <QStringList>
#include "client/parts/Links.h"
#include "client/parts/TransferWindow.h"

class TfChatClient;
class hvDataGet;

// The main form's members for peer-to-peer file transfer. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class TransferPart : public hvLinks, public hvTransferWindow {
public:
    // The peer of the running file transfer, empty when none.
    QString TransferPeerName() const override;
    void RenameTransferPeer(const QString& oldName, const QString& newName) override;
    // True while a file transfer runs.
    bool FileTransferRunning() const override;
    void ShowTransferWindowFromNotifier() override;
    void TransferNotifierDismissed() override;
    // Prepares sending files to a user and lets the user choose them.
    void StartFileTransferTo(const QString& name);
    // Files and folders (ending with "/") dropped for a user: the transfer starts and offers them.
    void SendFilesTo(const QString& name, const QStringList& paths) override;
    // The session with the server ended: a sender whose list has not gone out gives up, a
    // relayed transfer waits for the server.
    void TransferSessionEnded() override;
    // A user left the online list: an unaccepted offer from him goes, a relayed transfer with
    // him waits for him.
    void TransferUserWentOffline(const QString& name);
    // Users came online (a user list or one newcomer): a relayed transfer that waited resumes.
    void TransferUsersCameOnline();
    // Server code 83: file-transfer signalling and relayed stream bytes, for the transfer window
    // (built by them).
    void HandleFileTransferSignal(hvDataGet& data);

public:
    TransferPart() = default;
    ~TransferPart() = default;

private:
    // A sending transfer towards the user, its chooser shown; false when none can start (one
    // runs, the user is offline or of another transfer level).
    bool prepareSendingTo(const QString& name);
};

