// The UDP socket of one-to-one calls: opening it on the connection's local address, sending with
// a short retry queue, and handing received datagrams to the call they belong to.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/Links.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionAddressText.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/FormFacts.h"
#include "platform/AsyncSocket.h"
#include "platform/TickCount.h"


#include <sys/socket.h>

namespace {

// Video frames come in bursts of datagrams of up to 64 KB each, and the socket is read only when
// the interface thread comes round: the system's default buffer holds two or three of them.
constexpr int kUdpReceiveBufferBytes = 4 << 20;
// One notification reads everything that waits, but no more than this many datagrams, so that
// a flood cannot keep the interface thread in here: the rest waits for the next notification.
constexpr int kDatagramsPerNotification = 4096;

}  // namespace

bool ConnectionPart::OpenUdpSocket()
{
    if (UdpSocket)
        return true;
    if (LocalIpText.isEmpty())
        return false;
    SOCKET s = hvSocketCreate(SOCK_DGRAM);
    if (s == INVALID_SOCKET)
        return false;
    const quint32 address = connaddr::BinToHostOrder(connaddr::IPv4ToBin(QString::fromLatin1(LocalIpText)));
    if (hvSocketBind(s, address, quint16(ConnSettings.Client_UDP_port)) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        closesocket(s);
        UdpSocket = 0;
        const int index = error == WSAEADDRINUSE ? 12 : 11;
        const QString text = LangText(QStringLiteral("System"), index);
        ShowMessageBox(text, mbIconError, mbButtonsOK);
        return false;
    }
    UdpSocket = s;
    // A system that grants less keeps what it grants; the socket works either way.
    hvSocketSetReceiveBuffer(s, kUdpReceiveBufferBytes);
    if (UdpReceiveBuffer.size() != 65536)
        UdpReceiveBuffer = QByteArray(65536, '\0');
    WSAAsyncSelect(s, &Events(), WM_MEDIA_SOCKET, FD_READ | FD_WRITE);
    return true;
}

void ConnectionPart::CloseUdpSocket()
{
    if (!UdpSocket)
        return;
    closesocket(UdpSocket);
    UdpSocket = 0;
}

// A send in retry mode comes from the queue's own draining (the socket can write again): its
// result goes back to the queue, which pops a sent datagram and keeps a refused one. A normal send
// that the socket refuses is queued while it is fresh.
bool ConnectionPart::SendDatagram(const QByteArray& data, const QByteArray& address, bool retry)
{
    if (!UdpSocket)
        return false;
    const quint32 ip = connaddr::BinToHostOrder(address.left(4));
    const quint16 port = address.size() == 6 ? quint16(quint8(address[4]) | quint8(address[5]) << 8) : 0;
    const int n = hvSocketSendTo(UdpSocket, data.constData(), int(data.size()), ip, port);
    if (n == SOCKET_ERROR) {
        if (!retry)
            UdpRetryQueue.Add(data, address);
        return false;
    }
    return true;
}

void ConnectionPart::WMUdpSocket(TMessage& message)
{
    hvFormFacts& facts = formFacts();
    facts.TraceCheckpoint(checkpoint::WMUdpSocket);
    const int event = WSAGetSelectEvent(message.LParam);
    if (event == FD_READ) {
        facts.TraceCheckpoint(checkpoint::WMUdpSocket * 10 + 7);
        if (UdpReceiveBuffer.size() != 65536)
            UdpReceiveBuffer = QByteArray(65536, '\0');
        const SOCKET s = SOCKET(message.WParam);
        // Every datagram that waits is taken now: one read per notification leaves the rest to
        // pile up in the socket's buffer until it overflows.
        for (int i = 0; i < kDatagramsPerNotification; ++i) {
            quint32 from = 0;
            quint16 port = 0;
            const int n = hvSocketRecvFrom(s, UdpReceiveBuffer.data(), 65536, from, port);
            if (n == SOCKET_ERROR)
                return;
            if (n <= 5)
                continue;
            facts.TraceCheckpoint(checkpoint::WMUdpSocket * 10 + 8);
            // Read where it was received: the datagram is done with before the next one is.
            hvDataGet data;
            data.SetData(UdpReceiveBuffer, n);
            const QByteArray key = data.ReadBytes(5);
            facts.TraceCheckpoint(checkpoint::WMUdpSocket * 10 + 9);
            // Without a call window there is no call for a datagram to belong to.
            if (!mediaLines().ProcessCallDatagram(connaddr::HostOrderToBin(from), key, data))
                continue;
            facts.TraceCheckpoint(checkpoint::WMUdpSocket * 10 + 10);
            // What the datagram set off may have closed the socket (the call ended).
            if (s != UdpSocket)
                return;
        }
    } else if (event == FD_WRITE) {
        facts.TraceCheckpoint(checkpoint::WMUdpSocket * 10 + 11);
        UdpRetryQueue.SendQueued([this](const QByteArray& data, const QByteArray& address) {
            return SendDatagram(data, address, true);
        });
    }
}
