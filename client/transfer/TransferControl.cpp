// The transfer's state, the offer, acceptance, refusal and withdrawal, the end reasons, successful
// completion and the signalling that the server passes between the two sides.
#include "client/transfer/TransferEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

TransferEngine::TransferEngine(TransferHost& h) : host(h)
{
    ConnectQueue.Reserve(50000, 10);
    AcceptedQueue.Reserve(50000, 10);
    struct Timer {
        QTimer* timer;
        int interval;
        void (TransferEngine::*slot)();
    };
    const Timer timers[] = {
        {&tmRepeatSendingRequest, 100, &TransferEngine::tmRepeatSendingRequestTimer},
        {&tmReceivingFinished, 50, &TransferEngine::tmReceivingFinishedTimer},
        {&tmConnectionControl, 100, &TransferEngine::tmConnectionControlTimer},
        {&tmReconnect, 20000, &TransferEngine::tmReconnectTimer},
        {&tmStopReconnect, 1000, &TransferEngine::tmStopReconnectTimer},
        {&tmConnectionFastDisconnect, 100, &TransferEngine::tmConnectionFastDisconnectTimer},
        {&tmCloseWindowDelay, 200, &TransferEngine::CloseCountdownStep},
    };
    for (const Timer& t : timers) {
        t.timer->setInterval(t.interval);
        auto slot = t.slot;
        connect(t.timer, &QTimer::timeout, this, [this, slot] { (this->*slot)(); });
    }
    tmAutoReceive.setInterval(10);
    tmAutoReceive.setSingleShot(true);
    connect(&tmAutoReceive, &QTimer::timeout, this, [this] {
        if (IsReceiver && !Idle && !Accepted && host.PeerOnline(PeerName) && host.AcceptsWithoutAsking(PeerName))
            Accept(true);
    });
}

TransferEngine::~TransferEngine()
{
    // The host is being taken down: nothing is withdrawn from it any more.
    if (QuestionedSocket != INVALID_SOCKET) {
        closesocket(QuestionedSocket);
        QuestionedSocket = INVALID_SOCKET;
    }
    CloseConnectSocket();
    CloseListenSockets();
    closeFiles();
}

bool TransferEngine::event(QEvent* e)
{
    if (DeliverWindowMessage(this, e))
        return true;
    return QObject::event(e);
}

namespace {

QByteArray controlCodePacket(const QString& peer, int code)
{
    QByteArray p;
    AppendByte(p, 10);
    AppendStringW8(p, peer);
    AppendByte(p, code);
    return p;
}

// The display name of a chosen path: a folder's own name or the file's name.
QString chosenDisplayName(const QString& path)
{
    QString p = path;
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

void TransferEngine::SendControlCode(int code)
{
    host.SendSignal(controlCodePacket(PeerName, code));
}

void TransferEngine::resetForNewTransfer(const QString& peer)
{
    CloseDeadline = 0;
    RelayMode = WaitingForServer = FirstAckReceived = ListSent = Finished = Running = false;
    ListReceived = 0;
    LinkFlags[0] = LinkFlags[2] = false;
    TotalWritten = TotalSent = WrittenOfFile = 0;
    CurrentFile = 0;
    TotalSize = 0;
    SpeedSampleCount = 0;
    LastProgressDone = 0;
    LastProgressTick = 0;
    CountedBytes = 0;
    PeerAddress.clear();
    SecondAddress.clear();
    ListenedPort = 0;
    AcceptedConnections = 0;
    StrangerConnections = 0;
    KnownAddresses.clear();
    RefusedAddresses.clear();
    dropQuestionedSocket();
    withdrawReplaceQuestion();
    EndReason = TransferEndReason::None;
    UnreadablePath.clear();
    AllReceived = false;
    DataBytesReceived = 0;
    LargestBlockReceived = 0;
    RecordsHandedOn = NextBlockRequests = 0;
    SkipCurrentFile = false;
    ReceiveRoot.Close();
    FolderEntries.clear();
    PeerName = peer;
    NormalDirection = true;
}

void TransferEngine::NoteFolderEntries()
{
    FolderEntries.clear();
    for (qint32 i = 0; i < FileNames.size(); ++i)
        if (FileNames[i].endsWith(QLatin1Char('/')))
            FolderEntries.push_back(i);
}

void TransferEngine::PrepareSending(const QString& peer)
{
    resetForNewTransfer(peer);
    IsReceiver = false;
    ObjectText.clear();
    FileNames.clear();
    BaseFolders.clear();
    FileSizes.clear();
    FileCount = 0;
    UpdateProgress();
    tmConnectionControl.start();
}

TransferEngine::OfferResult TransferEngine::BuildOffer(const QStringList& paths)
{
    FileNames.clear();
    BaseFolders.clear();
    QStringList chosen;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        chosen.append(path);
        if (path.endsWith(QLatin1Char('/'))) {
            const int cut = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
            BaseFolders.append(path.left(cut + 1));
            FileNames.append(path.mid(cut + 1));
            int count = 0;
            ListFolderTreeLimited(path, cut + 1, BaseFolders, count, 2000000, QString(), FileNames);
        } else {
            const int cut = path.lastIndexOf(QLatin1Char('/'));
            BaseFolders.append(path.left(cut + 1));
            FileNames.append(path.mid(cut + 1));
        }
    }
    auto refuse = [this] {
        FileNames.clear();
        BaseFolders.clear();
        FileSizes.clear();
        FileCount = 0;
        TotalSize = 0;
        return OfferRefused;
    };
    if (FileNames.size() > kMaxFiles)
        return refuse();
    FileCount = qint32(FileNames.size());
    FileSizes.resize(FileCount);
    TotalSize = 0;
    for (int i = 0; i < FileCount; ++i) {
        FileSizes[i] = qint64(qMin<quint64>(GetFileSizeOf(BaseFolders[i] + FileNames[i]), quint64(kMaxTotal) + 1));
        TotalSize += FileSizes[i];
        if (TotalSize > kMaxTotal)
            return refuse();
    }
    CurrentFile = 0;
    NoteFolderEntries();
    QString text;
    int item = 0;
    while (item < chosen.size() && text.size() <= 21) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += chosenDisplayName(chosen[item++]);
    }
    if (item < chosen.size())
        text += QStringLiteral("...");
    ObjectText = text;
    host.OfferDescribed();
    if (TotalSize == 0) {
        EndTransfer(TransferEndReason::NothingToSend);
        return OfferHandled;
    }
    if (!host.PeerOnline(PeerName)) {
        EndTransfer(TransferEndReason::PeerOffline);
        return OfferHandled;
    }
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, PeerName);
    AppendStringW8(p, ObjectText);
    AppendInt(p, FileCount);
    AppendInt64(p, TotalSize);
    StoredOffer = p;
    host.SendSignal(p);
    host.OfferSent();
    return OfferHandled;
}

void TransferEngine::ScheduleRepeatRequest()
{
    repeatStartTick = GetTickCount();
    tmRepeatSendingRequest.start();
}

void TransferEngine::tmRepeatSendingRequestTimer()
{
    const quint32 now = GetTickCount();
    // A clock that went backwards ends the wait at once rather than never.
    if (now >= repeatStartTick && now - repeatStartTick <= 5000)
        return;
    tmRepeatSendingRequest.stop();
    if (!PeerName.isEmpty() && !StoredOffer.isEmpty())
        host.SendSignal(StoredOffer);
}

void TransferEngine::ShowIncomingOffer(const QString& peer, const QString& objectText, qint32 count, qint64 total,
                                       const QString& receiveFolder)
{
    resetForNewTransfer(peer);
    Accepted = ReplaceAll = SkipAll = false;
    TotalSize = total;
    FileCount = count;
    FileSizes = QVector<qint64>(count, 0);
    FileNames = QStringList();
    FileNames.reserve(count);
    for (int i = 0; i < count; ++i)
        FileNames.append(QString());
    BaseFolders.clear();
    ObjectText = objectText;
    ReceiveFolder = receiveFolder;
    if (!ReceiveFolder.isEmpty() && !ReceiveFolder.endsWith(QLatin1Char('/')))
        ReceiveFolder += QLatin1Char('/');
    PeerLevelFolder = host.DividesFilesByPeer() ? ReceiveFolder : QString();
    IsReceiver = true;
    UpdateProgress();
    tmConnectionControl.start();
}

int TransferEngine::Accept(bool)
{
    const QString folder = ReceiveFolder;
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        return 1;
    QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < TotalSize)
        return 2;
    Running = true;
    host.TransferStarted();
    if (!host.PeerOnline(PeerName)) {
        EndTransfer(TransferEndReason::PeerOffline);
        return 0;
    }
    Accepted = true;
    ListenAndAnnounce(true);
    return 0;
}

void TransferEngine::CancelTransfer()
{
    CloseDeadline = 0;
    tmCloseWindowDelay.stop();
    tmConnectionControl.stop();
    tmReconnect.stop();
    tmAutoReceive.stop();
    if (!PeerName.isEmpty()) {
        if (!HasPeerConnection() && IsReceiver && TotalWritten == 0)
            SendControlCode(2);
        int code = 0;
        if (!Finished && !IsReceiver && !ListSent && !tmRepeatSendingRequest.isActive())
            code = 4;
        else if (!Finished && Running)
            code = 8;
        if (code && host.PeerOnline(PeerName))
            SendControlCode(code);
    }
    CloseConnectSocket();
    CloseListenSockets();
    const QString peer = PeerName;
    PeerName.clear();
    PeerAddress.clear();
    SecondAddress.clear();
    OutRecord.clear();
    OutSpans.clear();
    RecordBody.clear();
    WriteBuffer.clear();
    InFlightRecord.clear();
    InFlightSpans.clear();
    SpareRecord.clear();
    SpareBody.clear();
    if (IsReceiver && TotalWritten != TotalSize && TotalWritten > 0 && WrittenOfFile > 0)
        deletePartialFile();
    closeFiles();
    ReceiveRoot.Close();
    Idle = true;
    StoredOffer.clear();
    tmRepeatSendingRequest.stop();
    tmStopReconnect.stop();
    tmReceivingFinished.stop();
    tmConnectionFastDisconnect.stop();
    withdrawReplaceQuestion();
    ++generation;
}

void TransferEngine::closeFiles()
{
    InputFile.Close();
    closeOutput();
}

void TransferEngine::deletePartialFile()
{
    // A replacement not received whole goes with the output file; the file it was to replace is
    // the user's and stays.
    const bool replacing = ReplacementFile >= 0 && ReplacementFile == CurrentFile;
    closeFiles();
    if (replacing)
        return;
    // A file the user chose to keep (answered No to the replace question) was only read past,
    // never written: it is the user's own file and stays. So does a file that arrived whole,
    // whatever ends the transfer after it (the sender's abort that crosses the all-received
    // record, a link that breaks before the next file began).
    if (SkipCurrentFile || CurrentFile < 0 || CurrentFile >= FileNames.size() || FileNames[CurrentFile].isEmpty()
        || CurrentFile >= FileSizes.size() || WrittenOfFile >= FileSizes[CurrentFile])
        return;
    removeReceived(CurrentFile);
}

void TransferEngine::EndTransfer(TransferEndReason reason)
{
    if (Idle)
        return;
    if (reason == TransferEndReason::ReceiverAborted && IsReceiver)
        reason = TransferEndReason::SenderAborted;
    EndReason = reason;
    tmReconnect.stop();
    tmStopReconnect.stop();
    tmReceivingFinished.stop();
    tmAutoReceive.stop();
    CloseConnectSocket();
    CloseListenSockets();
    Running = false;
    if (IsReceiver && (WrittenOfFile > 0 || ReplacementFile >= 0))
        deletePartialFile();
    ResetBuffers();
    // Nothing more is sent: the file being read closes now rather than with the window.
    InputFile.Close();
    if (host.PeerOnline(PeerName)) {
        switch (reason) {
        case TransferEndReason::UnreadableFile: case TransferEndReason::OfferMismatch:
        case TransferEndReason::UnwritableFile: case TransferEndReason::AddressInUse:
        case TransferEndReason::SocketFailed: case TransferEndReason::EmptyResumeObject:
        case TransferEndReason::UnknownRecord: case TransferEndReason::RecordTooLong:
            SendControlCode(8);
            break;
        case TransferEndReason::NoConnection:
            SendControlCode(9);
            break;
        default:
            break;
        }
    }
    withdrawReplaceQuestion();
    ++generation;
    host.TransferEnded(reason);
    CloseDeadline = GetTickCount() + 5000;
    if (CloseDeadline == 0)
        CloseDeadline = 1;
    CloseCountdownStep();
    if (CloseDeadline != 0)
        tmCloseWindowDelay.start();
}

void TransferEngine::CloseCountdownStep()
{
    if (CloseDeadline == 0) {
        tmCloseWindowDelay.stop();
        return;
    }
    const qint32 n = qint32(CloseDeadline - GetTickCount() + 500) / 1000;
    if (n != 0) {
        host.CloseCountdown(n);
        return;
    }
    CloseDeadline = 0;
    tmCloseWindowDelay.stop();
    host.CloseCountdown(0);
}

void TransferEngine::FinishSending()
{
    tmConnectionControl.stop();
    tmReconnect.stop();
    tmStopReconnect.stop();
    CloseConnectSocket();
    CloseListenSockets();
    Finished = true;
    ++generation;
    host.TransferFinished();
}

void TransferEngine::FinishReceiving()
{
    tmConnectionControl.stop();
    tmReconnect.stop();
    tmStopReconnect.stop();
    CloseConnectSocket();
    CloseListenSockets();
    Finished = true;
    ++generation;
    host.TransferFinished();
}

void TransferEngine::tmReceivingFinishedTimer()
{
    if (Idle) {
        tmReceivingFinished.stop();
        return;
    }
    if (GetTickCount() - receivingFinishedTick > 500) {
        tmReceivingFinished.stop();
        FinishReceiving();
    }
}

void TransferEngine::OnOfferingUserLeft()
{
    if (!Idle && IsReceiver && !Accepted) {
        EndTransfer(TransferEndReason::PeerOffline);
        host.OfferWithdrawn();
    }
}

void TransferEngine::OnServerConnectionLost()
{
    if (!Idle && !IsReceiver && !ListSent && !Finished)
        EndTransfer(TransferEndReason::SenderAborted);
}

bool TransferEngine::HasPeerConnection() const
{
    return ConnectingSocket != INVALID_SOCKET || AcceptedSocket != INVALID_SOCKET;
}

void TransferEngine::HandleServerSignal(hvDataGet& d)
{
    if (!host.TransfersAllowed())
        return;
    const int sub = d.ReadByte();
    const QString peer = d.ReadStringW8();
    if (peer.isEmpty() || !host.PeerOnline(peer) || !host.SameTransferLevel(peer) || d.Remaining() < 1)
        return;
    switch (sub) {
    case 0: {
        if (host.IgnoresOffersFrom(peer))
            return;
        if (!Idle) {
            host.SendSignal(controlCodePacket(peer, 3));
            return;
        }
        const QString text = d.ReadStringW8();
        if (d.Remaining() < 12)
            return;
        // Read unsigned: a count or size with the top bit set is huge, not negative.
        const quint64 count = quint32(d.ReadInt());
        const quint64 total = quint64(d.ReadInt64());
        if (count > quint64(kMaxFiles) || total > quint64(kMaxTotal))
            return;
        IsReceiver = true;
        Idle = false;
        ShowIncomingOffer(peer, text, qint32(count), qint64(total), host.ReceiveFolderFor(peer));
        host.OfferArrived();
        if (host.AcceptsWithoutAsking(peer))
            tmAutoReceive.start();
        return;
    }
    case 1: {
        if (Idle) {
            host.SendSignal(controlCodePacket(peer, 4));
            return;
        }
        if ((IsReceiver && !Accepted) || peer != PeerName)
            return;
        if (d.Remaining() < 2)
            return;
        const int port = d.ReadWord();
        const QByteArray first = d.ReadStringA8();
        const QByteArray second = d.ReadStringA8();
        if (first.size() != 4)
            return;
        SetAlternateAddress(second.size() == 4 ? second : QByteArray());
        // Both addresses stay known: the peer may connect from either (the second one is
        // tried only once, but a connection from it is still the peer's).
        for (const QByteArray& a : {first, second})
            if (a.size() == 4 && a != QByteArray(4, 0) && !KnownAddresses.contains(a))
                KnownAddresses.append(a);
        ConnectToPeer(first + WordToBin(port));
        return;
    }
    case 10: {
        const int code = d.ReadByte();
        if (code != 3 && peer != PeerName)
            return;
        switch (code) {
        case 2:
            if (!tmRepeatSendingRequest.isActive())
                EndTransfer(TransferEndReason::Declined);
            break;
        case 3:
            if (Idle)
                return;
            host.PeerBusy();
            ScheduleRepeatRequest();
            break;
        case 4:
            EndTransfer(TransferEndReason::OfferWithdrawn);
            host.OfferWithdrawn();
            break;
        case 8:
            EndTransfer(TransferEndReason::ReceiverAborted);
            break;
        case 9:
            EndTransfer(TransferEndReason::PeerCouldNotConnect);
            break;
        case 20:
            // Only the receiver that accepted switches; the sender starts relaying itself.
            if (IsReceiver && Accepted && !Idle)
                SwitchToRelay();
            break;
        case 21:
            if (IsReceiver && !Accepted)
                return;
            if (!IsReceiver && !Idle)
                AcceptRelayRequest();
            break;
        default:
            break;
        }
        return;
    }
    case 20: {
        if (IsReceiver && !Accepted)
            return;
        // Relayed stream bytes are taken only from the peer of a transfer that is relaying.
        if (Idle || peer != PeerName || !RelayMode || !Running || Finished)
            return;
        if (d.Remaining() < 3)
            return;
        const QByteArray bytes = d.ReadStringA24();
        if (bytes.isEmpty())
            return;
        if (IsReceiver)
            ParseDataStream(bytes);
        else
            ParseControlStream(bytes);
        return;
    }
    default:
        return;
    }
}
