// The link between the two sides: the receiver's listening socket and its announcement, the
// sender's connection, the reversed direction, the relay through the server, reconnection after
// a broken link and the timers that give up.
#include "client/transfer/TransferEngine.h"

#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/SocketSendFile.h"
#include "platform/TickCount.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

QByteArray ip4Bytes(quint32 address)
{
    QByteArray b(4, 0);
    b[0] = char(address >> 24);
    b[1] = char(address >> 16);
    b[2] = char(address >> 8);
    b[3] = char(address);
    return b;
}

quint32 ip4Value(const QByteArray& b)
{
    if (b.size() < 4)
        return 0;
    return (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8)
           | quint32(quint8(b[3]));
}

// The control records are a few bytes each and one data record waits for each of them: they
// must leave at once rather than wait to be coalesced.
void sendAtOnce(SOCKET s)
{
    const int fd = hvSocketDescriptor(s);
    int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

void TransferEngine::WndProc(TMessage& m)
{
    const int event = WSAGetSelectEvent(m.LParam);
    const int error = WSAGetSelectError(m.LParam);
    switch (m.Msg) {
    case WM_TRANSFER_CONNECT_A:
        if (ConnectMessageToggle && SOCKET(m.WParam) == ConnectingSocket)
            OnConnectSocketEvent(event, error);
        break;
    case WM_TRANSFER_CONNECT_B:
        if (!ConnectMessageToggle && SOCKET(m.WParam) == ConnectingSocket)
            OnConnectSocketEvent(event, error);
        break;
    case WM_TRANSFER_LISTEN:
        OnListenSocketEvent(SOCKET(m.WParam), event, error);
        break;
    default:
        break;
    }
}

bool TransferEngine::relayAlways() const
{
    return host.RelayPolicy() == 2 && host.PeerOnline(PeerName) && host.PeerVersion(PeerName) > 510;
}

int TransferEngine::GetLinkState() const
{
    const bool accepted = IsReceiver == NormalDirection;
    const int k = accepted ? 2 : 0;
    if (!LinkFlags[k])
        return 0;
    return LinkFlags[k + 1] ? 2 : 1;
}

void TransferEngine::ListenAndAnnounce(bool announce)
{
    auto sendAnnouncement = [this](quint16 port, const QByteArray& address) {
        QByteArray p;
        AppendByte(p, 1);
        AppendStringW8(p, PeerName);
        AppendWord(p, port);
        AppendStringA8(p, address);
        host.SendSignal(p);
    };
    if (relayAlways()) {
        if (announce)
            sendAnnouncement(0, QByteArray(4, 0));
        return;
    }
    if (!openListener())
        return;
    if (announce)
        sendAnnouncement(ListenedPort, host.OwnAddress());
}

bool TransferEngine::openListener()
{
    LastDataTick = 0;
    LinkFlags[3] = false;
    if (ListeningSocket != INVALID_SOCKET) {
        closesocket(ListeningSocket);
        ListeningSocket = INVALID_SOCKET;
    }
    const SOCKET s = hvSocketCreate(SOCK_STREAM);
    if (s == INVALID_SOCKET) {
        OnListenError(WSAGetLastError());
        return false;
    }
    // A listener opened again after a broken link keeps the port the peer knows.
    const quint16 port = host.ListenPort() != 0 ? host.ListenPort() : ListenedPort;
    quint32 address = 0;
    quint16 bound = 0;
    if (WSAAsyncSelect(s, this, WM_TRANSFER_LISTEN, FD_ACCEPT) != 0 || hvSocketBind(s, 0, port) != 0
        || hvSocketListen(s, 100) != 0 || hvSocketGetName(s, address, bound) != 0) {
        const int error = WSAGetLastError();
        closesocket(s);
        OnListenError(error);
        return false;
    }
    ListeningSocket = s;
    ListenedPort = bound;
    return true;
}

void TransferEngine::SetAlternateAddress(const QByteArray& address)
{
    SecondAddress = address;
}

void TransferEngine::startRelayAsSender()
{
    RelayMode = true;
    host.LinkStarted();
    tmStopReconnect.stop();
    ResetBuffers();
    SendControlCode(20);
    StartSending();
}

void TransferEngine::ConnectToPeer(const QByteArray& address)
{
    if (relayAlways()) {
        if (!IsReceiver)
            startRelayAsSender();
        return;
    }
    if (address.size() != 6)
        return;
    PeerAddress = address;
    if (ListeningSocket != INVALID_SOCKET || AcceptedSocket != INVALID_SOCKET) {
        CloseListenSockets();
        NormalDirection = false;
    }
    connectSocket(ip4Value(address), quint16(PortOfBin6(address)));
}

void TransferEngine::connectSocket(quint32 address, quint16 port)
{
    tmReconnect.stop();
    LastDataTick = 0;
    LinkFlags[1] = false;
    ResetBuffers();
    if (ConnectingSocket != INVALID_SOCKET) {
        closesocket(ConnectingSocket);
        ConnectingSocket = INVALID_SOCKET;
    }
    const SOCKET s = hvSocketCreate(SOCK_STREAM);
    if (s == INVALID_SOCKET) {
        // No socket (the process is out of descriptors): the attempt failed like one that no
        // peer answered, rather than leaving the transfer connecting for ever.
        if (!Idle)
            connectAttemptFailed();
        return;
    }
    ConnectingSocket = s;
    sendAtOnce(s);
    ConnectMessageToggle = !ConnectMessageToggle;
    if (WSAAsyncSelect(s, this, ConnectMessageToggle ? WM_TRANSFER_CONNECT_A : WM_TRANSFER_CONNECT_B,
                       FD_READ | FD_CONNECT | FD_CLOSE) != 0) {
        OnConnectError(WSAGetLastError());
        return;
    }
    ConnectStartTick = GetTickCount();
    tmConnectionFastDisconnect.start();
    if (hvSocketConnect(s, address, port) != 0) {
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK)
            OnConnectError(error);
    }
}

void TransferEngine::CloseConnectSocket()
{
    if (ConnectingSocket == INVALID_SOCKET)
        return;
    tmConnectionFastDisconnect.stop();
    ConnectStartTick = 0;
    closesocket(ConnectingSocket);
    ConnectingSocket = INVALID_SOCKET;
    ResetBuffers();
}

void TransferEngine::CloseListenSockets()
{
    dropQuestionedSocket();
    if (AcceptedSocket != INVALID_SOCKET) {
        closesocket(AcceptedSocket);
        AcceptedSocket = INVALID_SOCKET;
        ResetBuffers();
    }
    if (ListeningSocket != INVALID_SOCKET) {
        closesocket(ListeningSocket);
        ListeningSocket = INVALID_SOCKET;
    }
}

void TransferEngine::readSocket(SOCKET s, bool accepted)
{
    // One read event takes what the socket holds, up to a bound that keeps the window responsive:
    // a block of megabytes arrives in a few events instead of one per chunk.
    const int gen = generation;
    const int k = accepted ? 2 : 0;
    for (qint64 taken = 0; taken < kReadPerEvent;) {
        int n;
        if (IsReceiver && ExpectedBodyLength > 0 && HeaderRemainder.isEmpty() && canReceiveIntoFile()) {
            // The block's bytes go from the socket straight into their file.
            const int want = int(qMin<qint64>(qMin<qint64>(ExpectedBodyLength - ReceivedBodyLength,
                                                          FileSizes[CurrentFile] - WrittenOfFile),
                                              kReceiveIntoFileChunk));
            int writeError = 0;
            n = hvSocketRecvToFile(s, OutputFile.handle(), WrittenOfFile, want, writeError,
                                   [&](int taken) { requestNextBlockEarly(s, accepted, taken); });
            if (n == SOCKET_ERROR && writeError != 0) {
                failWrite();
                return;
            }
            if (n > 0) {
                LastDataTick = GetTickCount();
                LinkFlags[k] = LinkFlags[k + 1] = true;
                WrittenOfFile += n;
                TotalWritten += n;
                const bool fileDone = WrittenOfFile == FileSizes[CurrentFile];
                const bool blockDone = ReceivedBodyLength + n == ExpectedBodyLength;
                if (fileDone && !blockDone && !openNextForReceiving() && (gen != generation || Idle))
                    return;
                BodyBytesArrived(n);
            }
        } else if (IsReceiver && ExpectedBodyLength > 0 && HeaderRemainder.isEmpty()) {
            // The body of a record is being received: its bytes go straight to where they stay.
            const qsizetype have = RecordBody.size();
            const int want = ExpectedBodyLength - ReceivedBodyLength;
            RecordBody.resize(have + want);
            n = hvSocketRecv(s, RecordBody.data() + have, want);
            RecordBody.resize(have + qMax(n, 0));
            if (n > 0) {
                LastDataTick = GetTickCount();
                LinkFlags[k] = LinkFlags[k + 1] = true;
                BodyBytesArrived(n);
            }
        } else {
            if (ReceiveBuffer.size() != kReceiveChunkSize)
                ReceiveBuffer.resize(kReceiveChunkSize);
            // Between records the receiver takes the header alone, so that the body that follows
            // goes where it belongs (its file, or the record's buffer) without a copy in between.
            const int limit = IsReceiver && ExpectedBodyLength == 0 ? int(4 - qMin<qsizetype>(HeaderRemainder.size(), 3))
                                                                    : int(ReceiveBuffer.size());
            n = hvSocketRecv(s, ReceiveBuffer.data(), limit);
            if (n > 0) {
                LastDataTick = GetTickCount();
                LinkFlags[k] = LinkFlags[k + 1] = true;
                // The side that receives reads data records, the side that sends reads control
                // records.
                if (IsReceiver)
                    ParseDataStream(ReceiveBuffer.constData(), n);
                else
                    ParseControlStream(QByteArray(ReceiveBuffer.constData(), n));
            }
        }
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK)
                return;
            if (accepted)
                OnListenError(error);
            else
                OnConnectError(error);
            return;
        }
        if (n == 0)
            return;
        taken += n;
        // What the bytes set off may have ended the transfer or closed this socket.
        if (gen != generation || Idle || s != (accepted ? AcceptedSocket : ConnectingSocket))
            return;
    }
}

void TransferEngine::requestNextBlockEarly(SOCKET s, bool accepted, int taken)
{
    // The block's last bytes are off the socket and are written before anything more is read: the
    // block has reached the write buffer, and the sender may prepare and send the next one while
    // they are written. The request goes straight to the socket, since this runs in the middle of
    // a read, where an error is left for the read that follows to find. When it cannot be sent the
    // usual request goes out after the write, and what is left of one sent in part goes then too.
    hvMemString& queue = accepted ? AcceptedQueue : ConnectQueue;
    if (NextBlockRequested || ReceivedBodyLength + taken != ExpectedBodyLength || TotalWritten + taken == TotalSize
        || RelayMode || accepted != NormalDirection || queue.Used() != 0)
        return;
    static const char request[2] = {1, 7};
    const int sent = hvSocketSend(s, request, 2);
    if (sent == 1)
        queue.Append(QByteArray(request + 1, 1));
    NextBlockRequested = sent > 0;
}

void TransferEngine::OnConnectSocketEvent(int event, int error)
{
    if (ConnectingSocket == INVALID_SOCKET)
        return;
    if (error != 0 && error != WSAENOTSOCK) {
        OnConnectError(error);
        return;
    }
    switch (event) {
    case FD_CONNECT:
        tmConnectionFastDisconnect.stop();
        ConnectStartTick = 0;
        host.LinkStarted();
        tmStopReconnect.stop();
        ResetBuffers();
        if (GetLinkState() == 0) {
            if (NormalDirection)
                StartSending();
            else
                SendControl(8);
        } else if (NormalDirection) {
            ConnectQueue.Append(QByteArray("\x01\x00\x00\x02", 4));
            FlushConnectQueue();
        } else {
            SendResumePosition();
        }
        break;
    case FD_WRITE:
        FlushConnectQueue();
        if (ConnectingSocket != INVALID_SOCKET && sendingDone(false))
            WSAAsyncSelect(ConnectingSocket, this, ConnectMessageToggle ? WM_TRANSFER_CONNECT_A : WM_TRANSFER_CONNECT_B,
                           FD_READ | FD_CONNECT | FD_CLOSE);
        break;
    case FD_READ:
        readSocket(ConnectingSocket, false);
        break;
    default:
        break;
    }
}

void TransferEngine::OnListenSocketEvent(SOCKET s, int event, int error)
{
    if (event != FD_ACCEPT && AcceptedSocket == INVALID_SOCKET)
        return;
    // Events of sockets closed since are stale.
    if ((event == FD_ACCEPT && s != ListeningSocket) || (event != FD_ACCEPT && s != AcceptedSocket))
        return;
    if (error != 0) {
        OnListenError(error);
        return;
    }
    switch (event) {
    case FD_ACCEPT: {
        quint32 address = 0;
        quint16 port = 0;
        const SOCKET a = hvSocketAccept(ListeningSocket, address, port);
        if (a == INVALID_SOCKET) {
            const int e = WSAGetLastError();
            if (e != WSAEWOULDBLOCK)
                OnListenError(e);
            return;
        }
        // Anyone can connect to the port (and the offer's count and size, all a forged stream
        // needs, pass through the server): a connection is the peer's only when it comes from an
        // address the peer is known by. Any other is the user's to judge, and meanwhile the
        // listener waits on for the peer.
        if (!acceptablePeerAddress(address)) {
            holdForQuestion(a, address);
            return;
        }
        takeAcceptedSocket(a);
        break;
    }
    case FD_WRITE:
        FlushAcceptedQueue();
        if (AcceptedSocket != INVALID_SOCKET && sendingDone(true))
            WSAAsyncSelect(AcceptedSocket, this, WM_TRANSFER_LISTEN, FD_READ | FD_CLOSE);
        break;
    case FD_READ:
        readSocket(AcceptedSocket, true);
        break;
    default:
        break;
    }
}

bool TransferEngine::acceptablePeerAddress(quint32 address) const
{
    const QByteArray a = ip4Bytes(address);
    const QByteArray reported = host.PeerServerAddress(PeerName);
    return (reported.size() == 4 && reported == a) || KnownAddresses.contains(a);
}

void TransferEngine::takeAcceptedSocket(SOCKET a)
{
    // The listener was opened for this one transfer and closes with the peer's connection.
    dropQuestionedSocket();
    ++AcceptedConnections;
    host.LinkStarted();
    tmStopReconnect.stop();
    ResetBuffers();
    AcceptedSocket = a;
    sendAtOnce(a);
    LinkFlags[3] = false;
    WSAAsyncSelect(a, this, WM_TRANSFER_LISTEN, FD_READ | FD_CLOSE);
    closesocket(ListeningSocket);
    ListeningSocket = INVALID_SOCKET;
}

void TransferEngine::holdForQuestion(SOCKET a, quint32 address)
{
    ++StrangerConnections;
    const bool asking = QuestionedSocket != INVALID_SOCKET;
    // One question at a time: another address waits for nothing, and one the user refused is
    // not asked about again. The same address again (a peer that tried anew while the user
    // thinks) replaces the connection held.
    if ((asking && address != QuestionedAddress) || RefusedAddresses.contains(ip4Bytes(address))) {
        closesocket(a);
        return;
    }
    if (asking)
        closesocket(QuestionedSocket);
    QuestionedSocket = a;
    QuestionedAddress = address;
    // Nothing is read from it, and nothing sent, until the user takes it.
    WSAAsyncSelect(a, this, WM_TRANSFER_LISTEN, 0);
    if (!asking)
        host.AskAboutConnection(BinToIPv4(ip4Bytes(address)));
}

void TransferEngine::dropQuestionedSocket()
{
    if (QuestionedSocket == INVALID_SOCKET)
        return;
    closesocket(QuestionedSocket);
    QuestionedSocket = INVALID_SOCKET;
    QuestionedAddress = 0;
    host.WithdrawConnectionQuestion();
}

void TransferEngine::AnswerConnectionQuestion(bool take)
{
    if (QuestionedSocket == INVALID_SOCKET)
        return;
    const SOCKET s = QuestionedSocket;
    const quint32 address = QuestionedAddress;
    QuestionedSocket = INVALID_SOCKET;
    QuestionedAddress = 0;
    if (!take || Idle || ListeningSocket == INVALID_SOCKET || AcceptedSocket != INVALID_SOCKET) {
        if (!take)
            RefusedAddresses.append(ip4Bytes(address));
        closesocket(s);
        return;
    }
    // The user vouched for the address: a reconnection from it is the peer's too.
    KnownAddresses.append(ip4Bytes(address));
    takeAcceptedSocket(s);
}

bool TransferEngine::sendingDone(bool accepted) const
{
    return !inFlightOn(accepted) && (accepted ? AcceptedQueue : ConnectQueue).Used() == 0;
}

void TransferEngine::flushQueue(SOCKET s, hvMemString& queue, bool accepted)
{
    if (s == INVALID_SOCKET || sendingDone(accepted))
        return;
    LastDataTick = GetTickCount();
    const int k = accepted ? 2 : 0;
    for (int i = 0; i < 10000 && !sendingDone(accepted); ++i) {
        const bool record = inFlightOn(accepted);
        const int gen = generation;
        int n;
        qint64 total = 0;
        if (record) {
            const qint64 head = InFlightHead.size();
            const qint64 memory = head + InFlightRecord.size();
            total = memory;
            for (const TransferFileSpan& span : InFlightSpans)
                total += span.Length;
            if (InFlightSent < head)
                n = hvSocketSendPair(s, InFlightHead.constData() + InFlightSent, int(head - InFlightSent),
                                     InFlightRecord.constData(), int(InFlightRecord.size()));
            else if (InFlightSent < memory)
                n = hvSocketSend(s, InFlightRecord.constData() + (InFlightSent - head), int(memory - InFlightSent));
            else
                n = sendInFlightSpans(s, memory);
            if (gen != generation || Idle)
                return;
        } else {
            n = hvSocketSend(s, queue.Data(), queue.Used());
        }
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                if (accepted)
                    WSAAsyncSelect(s, this, WM_TRANSFER_LISTEN, FD_READ | FD_WRITE | FD_CLOSE);
                else
                    WSAAsyncSelect(s, this, ConnectMessageToggle ? WM_TRANSFER_CONNECT_A : WM_TRANSFER_CONNECT_B,
                                   FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
                return;
            }
            if (accepted)
                OnListenError(error);
            else
                OnConnectError(error);
            return;
        }
        if (n > 0) {
            LinkFlags[k] = LinkFlags[k + 1] = true;
            if (record) {
                InFlightSent += n;
                if (InFlightSent >= total) {
                    InFlightHead.clear();
                    keepSpare(SpareRecord, InFlightRecord);
                    InFlightSpans.clear();
                    InFlightSent = 0;
                }
            } else {
                queue.Consume(n);
            }
        }
    }
}

int TransferEngine::sendInFlightSpans(SOCKET s, qint64 memoryBytes)
{
    qint64 at = InFlightSent - memoryBytes;
    for (const TransferFileSpan& span : InFlightSpans) {
        if (at >= span.Length) {
            at -= span.Length;
            continue;
        }
        const int want = int(qMin<qint64>(span.Length - at, 1 << 30));
        const int n = hvSocketSendFile(s, span.Source->Descriptor, span.Offset + at, want);
        if (n == 0) {
            // The file ended before the stretch the record's header promised: the receiver would
            // take the next record's bytes for these.
            EndTransfer(TransferEndReason::OfferMismatch);
            return 0;
        }
        return n;
    }
    return 0;
}

void TransferEngine::FlushConnectQueue()
{
    flushQueue(ConnectingSocket, ConnectQueue, false);
}

void TransferEngine::FlushAcceptedQueue()
{
    flushQueue(AcceptedSocket, AcceptedQueue, true);
}

void TransferEngine::OnConnectError(int error)
{
    if (error == WSAEWOULDBLOCK || ConnectingSocket == INVALID_SOCKET || Idle)
        return;
    connectAttemptFailed();
}

void TransferEngine::connectAttemptFailed()
{
    switch (GetLinkState()) {
    case 0: {
        CloseConnectSocket();
        if (host.PeerOnline(PeerName) && !SecondAddress.isEmpty() && PeerAddress.size() == 6) {
            const QByteArray next = SecondAddress + PeerAddress.mid(4, 2);
            SecondAddress.clear();
            ConnectToPeer(next);
            return;
        }
        if (NormalDirection) {
            NormalDirection = false;
            ListenAndAnnounce(true);
            return;
        }
        if (!host.PeerOnline(PeerName) || host.RelayPolicy() != 1 || host.PeerVersion(PeerName) <= 510) {
            EndTransfer(TransferEndReason::NoConnection);
            return;
        }
        SendControlCode(21);
        return;
    }
    case 1:
        CloseConnectSocket();
        tmReconnect.start();
        return;
    default:
        ReconnectWaitStart = GetTickCount();
        tmStopReconnect.start();
        Reconnect();
        return;
    }
}

void TransferEngine::OnListenError(int error)
{
    if (error == WSAEWOULDBLOCK)
        return;
    if (GetLinkState() == 2) {
        ReconnectWaitStart = GetTickCount();
        tmStopReconnect.start();
        Reconnect();
        return;
    }
    EndTransfer(error == WSAEADDRINUSE ? TransferEndReason::AddressInUse : TransferEndReason::SocketFailed);
}

void TransferEngine::Reconnect()
{
    if (IsReceiver == NormalDirection) {
        CloseListenSockets();
        openListener();
    } else {
        CloseConnectSocket();
        ConnectToPeer(PeerAddress);
    }
}

void TransferEngine::AcceptRelayRequest()
{
    CloseConnectSocket();
    CloseListenSockets();
    startRelayAsSender();
}

void TransferEngine::SwitchToRelay()
{
    CloseConnectSocket();
    CloseListenSockets();
    RelayMode = true;
    host.LinkStarted();
    tmStopReconnect.stop();
    ResetBuffers();
}

void TransferEngine::WaitForServerReconnect()
{
    if (!Idle && RelayMode) {
        WaitingForServer = true;
        ReconnectWaitStart = GetTickCount();
        tmStopReconnect.start();
    }
}

void TransferEngine::ResumeAfterServerReconnect()
{
    if (WaitingForServer && !Idle && RelayMode && !PeerName.isEmpty() && host.PeerOnline(PeerName)) {
        ReconnectWaitStart = GetTickCount();
        WaitingForServer = false;
        if (IsReceiver) {
            // Whatever was on its way when the path broke is gone; both sides start the stream
            // afresh from the receiver's position.
            ResetBuffers();
            SendResumePosition();
        } else {
            ResetBuffers();
        }
    }
}

void TransferEngine::tmConnectionFastDisconnectTimer()
{
    const quint32 now = GetTickCount();
    if (ConnectStartTick == 0 || now < ConnectStartTick) {
        tmConnectionFastDisconnect.stop();
        return;
    }
    if (now - ConnectStartTick > 3000) {
        ConnectStartTick = 0;
        tmConnectionFastDisconnect.stop();
        OnConnectError(50);
    }
}

void TransferEngine::tmConnectionControlTimer()
{
    const quint32 now = GetTickCount();
    if (LastDataTick != 0 && Running && GetLinkState() == 2 && now - LastDataTick > 30000) {
        LastDataTick = now;
        if (IsReceiver == NormalDirection)
            OnListenError(100);
        else
            OnConnectError(100);
    }
}

void TransferEngine::tmStopReconnectTimer()
{
    if (Idle) {
        tmStopReconnect.stop();
        return;
    }
    const quint32 limit = !RelayMode ? 300000 : (WaitingForServer ? 600000 : 30000);
    if (GetTickCount() - ReconnectWaitStart > limit) {
        tmStopReconnect.stop();
        EndTransfer(TransferEndReason::WaitExpired);
    }
}

void TransferEngine::tmReconnectTimer()
{
    tmReconnect.stop();
    if (Idle)
        return;
    CloseConnectSocket();
    ConnectToPeer(PeerAddress);
}
