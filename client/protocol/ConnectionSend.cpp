// The sending half: framing and queueing packets, flushing the send buffer into the socket, and
// the table of cancellable media frames that may still be cut out of the buffer.
#include "client/foundation/wire/PacketWriters.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/hvCryptClient.h"
#include "client/protocol/PacketInPlace.h"
#include "platform/AsyncSocket.h"
#include "platform/TickCount.h"

namespace {

// The event number shown with the error when the send queue overflowed (the socket's own
// events are numbered below 100 from 1 to 3 and 10).
constexpr int SendQueueOverflowEvent = 4;

// Header, command byte and the encrypted body: the payload becomes the frame, or the result is a
// cipher error. A payload that was written with room in front for the header and command byte
// and behind for the cipher's padding (PacketInPlace), and that nobody else holds, becomes its
// frame where it lies; any other is copied once into a frame made with room for all of it. Either
// way a body of megabytes (a picture) is never moved again on its way to the socket.
int buildFrame(int command, QByteArray& payload)
{
    constexpr qsizetype kHead = 5;
    QByteArray frame;
    const auto& room = payload.data_ptr();
    if (!payload.isEmpty() && !room.needsDetach() && room.freeSpaceAtBegin() >= kHead && room.freeSpaceAtEnd() >= kPacketCipherRoom) {
        payload.prepend(kHead, '\0');
        frame = std::move(payload);
    } else {
        frame.reserve(kHead + payload.size() + kPacketCipherRoom);
        frame.append(kHead, '\0');
        frame.append(payload);
    }
    // The caller's bytes are not needed any more: a payload handed over is freed here.
    payload = QByteArray();
    frame[4] = ByteToBin(command)[0];
    int rc = CryptClient.EncryptFrom(frame, 4);
    if (rc > 0)
        return rc;
    const QByteArray length = U24ToBin(int(frame.size() - 4));
    frame[0] = char(0xD6);
    frame[1] = length[0];
    frame[2] = length[1];
    frame[3] = length[2];
    payload = std::move(frame);
    return 0;
}

// Moves the frame behind what waits; an empty buffer takes it over whole, so that the bytes
// dropped from its front as the socket takes them are never copied.
void queueFrame(QByteArray& buffer, QByteArray& frame)
{
    if (buffer.isEmpty())
        buffer = std::move(frame);
    else
        buffer.append(frame);
    frame = QByteArray();
}

}  // namespace

void ConnectionPart::SendPacket(int command, QByteArray payload)
{
    if (PacketCapture)
        PacketCapture(command, payload);
    int rc = buildFrame(command, payload);
    if (rc > 0) {
        ReportCryptError(rc);
        return;
    }
    queueFrame(SendBuffer, payload);
    if (Connected)
        FlushSendBuffer();
    if (Connected && SendBuffer.size() > MaxSendBuffer)
        DropDeadLink();
}

void ConnectionPart::DropDeadLink()
{
    // The server has not taken tens of megabytes: it stopped reading. The link is treated as
    // one that failed to send (a line with the error, end of session, reconnect), so the queue
    // cannot grow without end.
    HandleSocketError(WSAENOBUFS, SendQueueOverflowEvent);
}

void ConnectionPart::SendCancellablePacket(int command, QByteArray& payload, const QByteArray& key)
{
    if (PacketCapture)
        PacketCapture(command, payload);
    int rc = buildFrame(command, payload);
    if (rc > 0) {
        ReportCryptError(rc);
        return;
    }
    RegisterOutgoingFrame(command, int(SendBuffer.size()), key, int(payload.size()));
    SendBuffer.append(payload);
    if (Connected)
        FlushSendBuffer();
    if (Connected && SendBuffer.size() > MaxSendBuffer)
        DropDeadLink();
}

void ConnectionPart::FlushSendBuffer()
{
    if (SendBuffer.isEmpty())
        return;
    LastSendTick = GetTickCount();
    // Sent bytes are counted and dropped from the front once, at the end, so that a flush of
    // many small writes does not move the rest of the buffer every time.
    qsizetype sent = 0;
    struct Drop {
        QByteArray& buffer;
        qsizetype& sent;
        ~Drop()
        {
            // A buffer that has gone out whole is given back: a frame of megabytes (a picture)
            // would otherwise stay allocated until the next packet.
            if (sent >= buffer.size())
                buffer = QByteArray();
            else if (sent > 0)
                buffer.remove(0, sent);
        }
    } drop{SendBuffer, sent};
    for (int calls = 0; calls < 1000 && sent < SendBuffer.size(); ++calls) {
        int n = hvSocketSend(ServerSocket, SendBuffer.constData() + sent,
                             int(qMin<qsizetype>(SendBuffer.size() - sent, 0x7FFFFFFF)));
        if (n >= 0) {
            sent += n;
            AdvanceOutgoingFrames(n);
            continue;
        }
        if (WSAGetLastError() == WSAEWOULDBLOCK)
            WSAAsyncSelect(ServerSocket, &Events(), WM_SERVER_SOCKET, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
        return;
    }
}

void ConnectionPart::ClearOutgoingFrames()
{
    for (int i = 0; i < OutgoingFramesCount; ++i)
        OutgoingFrames[size_t(i)].reset();
    OutgoingFramesCount = 0;
}

void ConnectionPart::RegisterOutgoingFrame(int code, int offset, const QByteArray& key, int length)
{
    if (OutgoingFramesCount >= MaxOutgoingFrames)
        return;
    auto frame = std::make_unique<sOutgoingFrame>();
    frame->code = quint8(code);
    frame->key = key;
    frame->offset = offset;
    frame->length = length;
    OutgoingFrames[size_t(OutgoingFramesCount++)] = std::move(frame);
}

void ConnectionPart::RemoveOutgoingFrame(int i)
{
    if (i < 0 || i >= OutgoingFramesCount)
        return;
    const int last = OutgoingFramesCount - 1;
    if (i != last)
        OutgoingFrames[size_t(i)] = std::move(OutgoingFrames[size_t(last)]);
    OutgoingFrames[size_t(last)].reset();
    OutgoingFramesCount = last;
}

void ConnectionPart::AdvanceOutgoingFrames(int n)
{
    for (int i = 0; i < OutgoingFramesCount; ++i)
        OutgoingFrames[size_t(i)]->offset -= n;
    for (int i = 0; i < OutgoingFramesCount;) {
        if (OutgoingFrames[size_t(i)]->offset < 0)
            RemoveOutgoingFrame(i);
        else
            ++i;
    }
}

void ConnectionPart::ShiftOutgoingFrames(int from, int delta, int skip)
{
    for (int i = 0; i < OutgoingFramesCount; ++i)
        if (i != skip && OutgoingFrames[size_t(i)]->offset >= from)
            OutgoingFrames[size_t(i)]->offset += delta;
}

void ConnectionPart::CutOutgoingFrame(int i)
{
    sOutgoingFrame& f = *OutgoingFrames[size_t(i)];
    if (f.offset < 0 || f.length < 0 || qsizetype(f.offset) + f.length > SendBuffer.size()) {
        RemoveOutgoingFrame(i);
        return;
    }
    ShiftOutgoingFrames(f.offset, -f.length, i);
    SendBuffer.remove(f.offset, f.length);
    // A body the scrambler saw advanced our counter; the void frame tells the server to advance
    // its own. The test is on the body (the frame without its 4 header bytes), the same limit
    // the scrambler applies, so that no scrambled body is cut out without its void frame.
    if (CryptClient.Mode() == 1 && f.length - 4 < hvCryptClient::ScramblerSizeLimit) {
        ShiftOutgoingFrames(f.offset, 4, i);
        SendBuffer.insert(f.offset, QByteArray("\xD7\x00\x00\x00", 4));
    }
    RemoveOutgoingFrame(i);
}

void ConnectionPart::CancelOldestOutgoingFrame(int code, const QByteArray& key)
{
    if (OutgoingFramesCount == 0 || ServerVersion < 553)
        return;
    int found = -1;
    qint64 lowest = 1500000000;
    for (int i = 0; i < OutgoingFramesCount; ++i) {
        const sOutgoingFrame& f = *OutgoingFrames[size_t(i)];
        if (f.code == quint8(code) && f.key == key && f.offset < lowest) {
            lowest = f.offset;
            found = i;
        }
    }
    if (found >= 0)
        CutOutgoingFrame(found);
}

void ConnectionPart::CancelQueuedCallFrames(int subKind)
{
    if (ServerVersion < 553)
        return;
    int count = 0;
    for (int i = 0; i < OutgoingFramesCount;) {
        const sOutgoingFrame& f = *OutgoingFrames[size_t(i)];
        int first = f.key.isEmpty() ? 0 : quint8(f.key[0]);
        if (f.code == 214 && first == subKind) {
            if (subKind == 10) {
                CutOutgoingFrame(i);
                continue;
            }
            ++count;
        }
        ++i;
    }
    if (subKind != 10)
        for (int k = 0; k < count - 1; ++k)
            CancelOldestOutgoingFrame(214, QByteArray(1, char(subKind)));
    if (Connected)
        FlushSendBuffer();
}

int ConnectionPart::CountQueuedFrames(quint8 code, const QByteArray& key) const
{
    int waiting = 0;
    for (int i = 0; i < OutgoingFramesCount; ++i)
        if (OutgoingFrames[size_t(i)]->code == code && OutgoingFrames[size_t(i)]->key == key)
            ++waiting;
    return waiting;
}

void ConnectionPart::CancelQueuedConferenceFrames(quint8 mode, const QByteArray& key)
{
    if (ServerVersion < 553)
        return;
    int count = 0;
    for (int i = 0; i < OutgoingFramesCount;) {
        const sOutgoingFrame& f = *OutgoingFrames[size_t(i)];
        if (f.code == 198 && f.key == key) {
            if (mode != 1) {
                CutOutgoingFrame(i);
                continue;
            }
            ++count;
        }
        ++i;
    }
    for (int k = 0; k < count - 1; ++k)
        CancelOldestOutgoingFrame(198, key);
    if (Connected)
        FlushSendBuffer();
}
