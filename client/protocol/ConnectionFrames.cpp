// The receiving half of the frame format: cutting complete frames off the receive buffer,
// decrypting them and handing each body to the command dispatcher.
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/hvCryptClient.h"
#include "client/model/ArrivalSettling.h"
#include "platform/AsyncSocket.h"

#include <QTimer>

#include <time.h>

namespace {
constexpr quint8 DataFrame = 0xD6;

// The body of the frame being dispatched. Its storage serves frame after frame, so a read of
// many frames allocates once; storage above kFrameBodyKept goes after the frame that needed it.
// The parser never runs inside one of its own handlers; should another connection's parser run
// inside one, it finds the storage taken and uses its own.
QByteArray frameBody;
bool frameBodyTaken = false;
constexpr qsizetype kFrameBodyKept = 64 * 1024;

// The monotonic clock to a few milliseconds, read per frame at the cost of a memory read: a run
// of small frames parses no slower for the slicing.
qint64 coarseNowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}

void ConnectionPart::CompactReceiveBuffer()
{
    // Consumed bytes are only counted while frames are cut off; dropping them once per call
    // keeps a read full of small frames linear.
    if (receiveOffset > 0) {
        if (receiveOffset >= ReceiveBuffer.size())
            ReceiveBuffer.clear();
        else
            ReceiveBuffer.remove(0, receiveOffset);
        receiveOffset = 0;
    }
}

void ConnectionPart::ResumeReading()
{
    if (!ReceivePaused)
        return;
    if (ServerSocket && ReceiveBuffer.size() - receiveOffset >= qsizetype(MaxFrameBody) + 4)
        return;
    ReceivePaused = false;
    if (!ServerSocket)
        return;
    // Registering the read event again reports the bytes that waited in the socket meanwhile; a
    // flush that waits for the socket keeps its write event.
    long events = FD_READ | FD_CONNECT | FD_CLOSE;
    if (!SendBuffer.isEmpty())
        events |= FD_WRITE;
    WSAAsyncSelect(ServerSocket, &Events(), WM_SERVER_SOCKET, events);
}

void ConnectionPart::ParseIncomingFrames(bool sliced)
{
    // The arrivals of this slice are written to the disk together, away from this thread, when
    // it ends; each receipt goes once its message is on the disk.
    const hvArrivalRun arrivals;
    ParsingFrames = true;
    ParseContinues = false;
    const qint64 sliceEnd = coarseNowMs() + kParseSliceMs;
    struct Finish {
        ConnectionPart& part;
        ~Finish()
        {
            part.CompactReceiveBuffer();
            part.ParsingFrames = false;
            part.ResumeReading();
        }
    } finish{*this};

    auto badHeader = [this](ErrorModule module, int code) {
        ModuleError(module, code);
        CompactReceiveBuffer();
        ScheduleReconnect(20, 40, true, false);
    };

    while (ReceiveBuffer.size() - receiveOffset > 0) {
        // A handler that closed the connection emptied the buffer behind our back.
        if (receiveOffset > ReceiveBuffer.size()) {
            receiveOffset = 0;
            break;
        }
        qsizetype available = ReceiveBuffer.size() - receiveOffset;
        if (available < ExpectedBodyLength)
            return;
        if (ExpectedBodyLength == 0) {
            if (available < 4)
                return;
            const auto* head = reinterpret_cast<const quint8*>(ReceiveBuffer.constData()) + receiveOffset;
            if (head[0] != DataFrame) {
                badHeader(ErrorModule::FrameType, 0);
                return;
            }
            ExpectedBodyLength = qint32(head[1]) | qint32(head[2]) << 8 | qint32(head[3]) << 16;
            receiveOffset += 4;
            available -= 4;
            if (ExpectedBodyLength == 0) {
                badHeader(ErrorModule::EmptyFrame, 1);
                return;
            }
            if (ExpectedBodyLength > MaxFrameBody) {
                int first = available > 0 ? quint8(ReceiveBuffer[receiveOffset]) : 0;
                badHeader(ErrorModule::OversizedFrame, first);
                return;
            }
        }
        if (available < ExpectedBodyLength)
            return;
        // The body is decrypted straight out of the buffer into its own string: one pass over
        // the bytes, and handlers may change the buffer while they hold the body.
        QByteArray ownBody;
        const bool shared = !frameBodyTaken;
        QByteArray& body = shared ? frameBody : ownBody;
        struct Take {
            bool shared;
            explicit Take(bool s) : shared(s) { if (shared) frameBodyTaken = true; }
            ~Take() { if (shared) frameBodyTaken = false; }
        } take(shared);
        int rc = CryptClient.DecryptTo(ReceiveBuffer.constData() + receiveOffset, ExpectedBodyLength, body);
        receiveOffset += ExpectedBodyLength;
        ExpectedBodyLength = 0;
        if (rc > 0) {
            CompactReceiveBuffer();
            ReportCryptError(rc);
            return;
        }
        hvDataGet data;
        data.SetData(body, body.size());
        sessionPart().DispatchServerPacket(data);
        if (body.capacity() > kFrameBodyKept)
            body = QByteArray();
        if (sliced && ReceiveBuffer.size() - receiveOffset > 0 && coarseNowMs() >= sliceEnd) {
            // The rest after the event loop's turn, in the order it came; reading goes on
            // meanwhile, up to one largest frame ahead (see the socket's read event).
            ParseContinues = true;
            const quint32 generation = ParseGeneration;
            QTimer::singleShot(0, &Events(), [this, generation] {
                if (generation != ParseGeneration || !ParseContinues || ParsingFrames || !Connected)
                    return;
                ParseIncomingFrames();
            });
            return;
        }
    }
}
