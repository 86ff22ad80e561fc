// Starting and dropping the server connection, the socket's events, the one-client-per-server
// rule with the data-folder lock, and the SOCKS5 handshake.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/MainWindowShell.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/parts/FormFacts.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/ConnectionAddressText.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/ServerResolve.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/AnsiCodePage.h"
#include "platform/AsyncSocket.h"
#include "platform/SingleInstance.h"
#include "platform/TickCount.h"
#include "platform/PlainText.h"
#include "client/parts/ChatInput.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>

namespace {
constexpr int ReadChunk = 16384;

// The proxy's login or password as UTF-8: the single-byte code page has no room for most of the
// world's letters, and a proxy compares the bytes it was given. Cut to the 255 bytes the login
// message holds, at the end of a whole character.
QByteArray ProxyLoginBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= 0xFF)
        return bytes;
    qsizetype n = 0xFF;
    while (n > 0 && (quint8(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    return bytes;
}
}

void ConnectionPart::StartConnecting()
{
    StartConnectingTick = GetTickCount();
    mainWindowShell().StartUpdateCheckTimer();
    sessionPart().EndSession();
    if (!ConnSettings.Server_address.isEmpty()) {
        Connect();
        Events().tmtstcn.start();
    }
}

bool ConnectionPart::RefuseSecondInstance()
{
    if (!instanceMutex)
        instanceMutex = std::make_unique<hvInstanceMutex>();
    const QString name = QStringLiteral("HALVENOR CLIENT ") + ConnSettings.Server_address;
    hvInstanceMutex::Result result = instanceMutex->Create(name);
    if (result == hvInstanceMutex::Created) {
        instanceMutex->OnRestoreRequest = [this] {
            SendMessage(&formWindow(), WM_APP, 0, 0);
            formWindow().raise();
            formWindow().activateWindow();
        };
        return false;
    }
    if (result == hvInstanceMutex::Failed) {
        // No way to tell; running twice is the lesser harm than not running at all.
        instanceMutex.reset();
        return false;
    }
    instanceMutex.reset();
    const QString build = QString::number(formFacts().ClientBuild);
    formWindow().setWindowTitle(PlainTitle(formFacts().ProductNameText + QLatin1Char(' ') + build.left(1) + QLatin1Char('.')
                                + build.mid(1, 2) + QStringLiteral(" (c)")));
    hvInstanceMutex::AskOwnerToRestore(name);
    ConnectionTerminate();
    return true;
}

bool ConnectionPart::CheckDataFolderLock()
{
    const QString folder = formFacts().DataFolder;
    if (folder.isEmpty())
        return false;
    const QString path = folder + QStringLiteral("access.hvch");
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray(1, '\0'));
            f.close();
        }
    }
    auto lock = std::make_unique<hvFileLock>();
    if (!lock->Lock(path))
        return false;
    DataFolderLock = std::move(lock);
    return true;
}

void ConnectionPart::CloseDataFolderLock()
{
    DataFolderLock.reset();
}

void ConnectionPart::Connect()
{
    if (ServerSocket)
        CloseServerSocket();
    // A new attempt (a new address among them): what an earlier lookup finds is not waited for.
    AddressLookups().Cancel();
    ServerPort = connaddr::PortOf(ConnSettings.Server_address);
    ProxyState = ConnSettings.ProxyEnabled ? 1 : 0;
    ProxyReplyBuffer.clear();

    if (FirstConnect) {
        if (!formFacts().StartupOptions.contains(QStringLiteral("-repeat")) && RefuseSecondInstance())
            return;
        if (!CheckDataFolderLock()) {
            const QString question = LangText(QStringLiteral("System"), 51);
            if (ShowMessageBox(question, mbIconWarning, mbButtonsYesNo) != mbResultYes) {
                ConnectionTerminate();
                return;
            }
        }
        FirstConnect = false;
    }

    // The proxy's address when there is one (the server's name is then the proxy's to resolve).
    const QString address = ConnSettings.ProxyEnabled ? ConnSettings.ProxyAddress : ConnSettings.Server_address;
    if (connaddr::IsValidIPv4(connaddr::HostOf(address))) {
        ConnectToAddress(LookUpServerAddress(address));
        return;
    }
    // A name is looked up on a worker: a silent name server must not hold the window, which says
    // meanwhile what it waits for (a dead name server takes up to 20 seconds to give up).
    if (ConnSettings.ProxyEnabled)
        ShowConnectionLine(ReplaceFirst(LangText(QStringLiteral("Connection"), 17), QStringLiteral("%SERV%"),
                                        connaddr::HostOf(address)),
                           QStringLiteral("normal"));
    else
        ShowConnectionLine(LangText(QStringLiteral("MainWindow"), 85), QStringLiteral("normal"));
    AddressLookups().Start(address, [this](const sServerLookup& found) { ConnectToAddress(found); });
}

void ConnectionPart::ConnectToAddress(const sServerLookup& found)
{
    if (found.srvPort >= 0)
        ServerPort = found.srvPort;
    // "N/A" (no address found) must never reach 0.0.0.0: the name was not found, and that is
    // what the user is told.
    const quint32 address = connaddr::BinToHostOrder(found.address);
    if (address == 0) {
        const QString host = connaddr::HostOf(ConnSettings.ProxyEnabled ? ConnSettings.ProxyAddress
                                                                        : ConnSettings.Server_address);
        ShowConnectionLine(ReplaceFirst(LangText(QStringLiteral("Connection"), 4), QStringLiteral("%SERV%"), host),
                           QStringLiteral("error_nc"));
        EndAndReconnect(30, 90);
        return;
    }
    SOCKET s = hvSocketCreate(SOCK_STREAM);
    if (s == INVALID_SOCKET) {
        HandleSocketError(WSAGetLastError(), 1);
        return;
    }
    ServerSocket = s;
    WSAAsyncSelect(s, &Events(), WM_SERVER_SOCKET, FD_READ | FD_CONNECT | FD_CLOSE);
    const int port = ProxyState == 1 ? ConnSettings.ProxyPort : ServerPort;

    ReceiveBuffer.clear();
    receiveOffset = 0;
    ExpectedBodyLength = 0;
    ReceivePaused = false;
    SendBuffer.clear();
    ClearOutgoingFrames();
    chatInput().ForgetSentPicture();
    LastSendTick = LastReceiveTick = GetTickCount();

    if (hvSocketConnect(s, address, quint16(port)) == SOCKET_ERROR)
        HandleSocketError(WSAGetLastError(), 10);
}

void ConnectionPart::CloseServerSocket()
{
    // Leaving the server, also while its address is still being looked up.
    AddressLookups().Cancel();
    if (!ServerSocket)
        return;
    Connected = false;
    LoginDeadlineArmed = false;
    ReceivePaused = false;
    ParseContinues = false;
    ++ParseGeneration;
    ReceiveBuffer.clear();
    receiveOffset = 0;
    ExpectedBodyLength = 0;
    SendBuffer.clear();
    ClearOutgoingFrames();
    closesocket(ServerSocket);
    ServerSocket = 0;
    ProxyReplyBuffer.clear();
    CryptClient.Reset();
}

void ConnectionPart::WMServerSocket(TMessage& message)
{
    formFacts().TraceCheckpoint(checkpoint::WMServerSocket);
    if (!ServerSocket || message.WParam != ServerSocket || message.WParam == UdpSocket)
        return;
    const int event = WSAGetSelectEvent(message.LParam);
    const int error = WSAGetSelectError(message.LParam);
    if (error != 0) {
        HandleSocketError(error, event + 100);
        return;
    }
    switch (event) {
    case FD_CONNECT:
        ConnectTick = GetTickCount();
        ReceiveBuffer.clear();
        receiveOffset = 0;
        ExpectedBodyLength = 0;
        SendBuffer.clear();
        ClearOutgoingFrames();
        Connected = true;
        ArmLoginDeadline();
        if (ProxyState == 1)
            ProxyHandshake(QByteArray());
        else
            SendHello();
        break;
    case FD_WRITE:
        WSAAsyncSelect(ServerSocket, &Events(), WM_SERVER_SOCKET, FD_READ | FD_CONNECT | FD_CLOSE);
        FlushSendBuffer();
        break;
    case FD_READ: {
        if (ParsingFrames && receiveOffset > MaxFrameBody) {
            // A handler's nested loop reads on while the parser waits for it: what the parser
            // already consumed goes now, not when the handler returns.
            CompactReceiveBuffer();
        }
        if ((ParsingFrames || ParseContinues) && ReceiveBuffer.size() - receiveOffset >= qsizetype(MaxFrameBody) + 4) {
            // Not reading leaves no further read event until the parser resumes reading.
            ReceivePaused = true;
            break;
        }
        char chunk[ReadChunk];
        int n = hvSocketRecv(ServerSocket, chunk, ReadChunk);
        if (n == SOCKET_ERROR) {
            HandleSocketError(WSAGetLastError(), 3);
            return;
        }
        if (n > 0) {
            LastReceiveTick = GetTickCount();
            ReceiveBuffer.append(chunk, n);
        }
        if (ReceiveBuffer.size() > receiveOffset && Connected) {
            if (ProxyState >= 1 && ProxyState <= 5) {
                const QByteArray data = ReceiveBuffer;
                ReceiveBuffer.clear();
                ProxyHandshake(data);
            } else if (!ParsingFrames) {
                ParseIncomingFrames();
            }
        }
        break;
    }
    case FD_CLOSE:
        if (VersionRefused)
            return;
        // Frames that came whole before the end and wait for their slice are handled first, as
        // they would have been had they been parsed at once.
        if (ParseContinues && !ParsingFrames && Connected)
            ParseIncomingFrames(false);
        if (!ServerSocket)
            return;
        {
            // Closed before the proxy's handshake was over: the proxy closed it, not the server.
            const QString text = ProxyState >= 1 && ProxyState <= 5
                ? ReplaceFirst(LangText(QStringLiteral("Connection"), 15), QStringLiteral("%SERV%"), ServerTextForErrors())
                : LangText(QStringLiteral("MainWindow"), 39);
            ShowConnectionLine(text, QStringLiteral("error_nc"));
            ShowLineInEveryChatWindow(text, QStringLiteral("system"));
        }
        sessionPart().EndSession();
        if (ServerSocket)
            CloseServerSocket();
        ScheduleReconnect(10, 90, false, true);
        ReportConnectionLost();
        break;
    default:
        break;
    }
}

void ConnectionPart::ReadLocalAddress()
{
    quint32 address = 0;
    quint16 port = 0;
    if (hvSocketGetName(ServerSocket, address, port) == SOCKET_ERROR)
        HandleSocketError(WSAGetLastError(), 2);
    const QString text = connaddr::BinToIPv4(connaddr::HostOrderToBin(address));
    // inet_ntoa gives 0.0.0.0 where our dotted-text helper says N/A.
    LocalIpText = address ? text.toLatin1() : QByteArray("0.0.0.0");
    LocalTcpAddress = connaddr::IPv4PortToBin(QString::fromLatin1(LocalIpText), port);
    LocalUdpAddress = connaddr::IPv4PortToBin(QString::fromLatin1(LocalIpText), ConnSettings.Client_UDP_port);
}

void ConnectionPart::SendProxyMessage(const QByteArray& message)
{
    SendBuffer = message;
    ClearOutgoingFrames();
    if (Connected)
        FlushSendBuffer();
}

QByteArray ConnectionPart::ProxyConnectRequest() const
{
    QByteArray request("\x05\x01\x00", 3);
    const QString host = connaddr::HostOf(ConnSettings.Server_address);
    if (connaddr::IsValidIPv4(host)) {
        request.append(char(1));
        request.append(connaddr::IPv4ToBin(host));
    } else {
        request.append(char(3));
        request.append(PackStringA8(StringToAnsi(host)));
    }
    const int port = connaddr::PortOf(ConnSettings.Server_address);
    request.append(char((port >> 8) & 0xFF));
    request.append(char(port & 0xFF));
    return request;
}

void ConnectionPart::ProxyFailure(int index, bool useServerAddress, int minSeconds, int maxSeconds)
{
    const QString serv = useServerAddress
        ? ConnSettings.Server_address
        : ConnSettings.ProxyAddress + QLatin1Char(':') + QString::number(ConnSettings.ProxyPort);
    ProxyGiveUp(ReplaceFirst(LangText(QStringLiteral("MainWindow"), index), QStringLiteral("%SERV%"), serv),
                minSeconds, maxSeconds);
}

void ConnectionPart::ProxyGiveUp(const QString& text, int minSeconds, int maxSeconds)
{
    ShowConnectionLine(text, QStringLiteral("error_nc"));
    sessionPart().EndSession();
    if (ServerSocket)
        CloseServerSocket();
    ScheduleReconnect(minSeconds, maxSeconds, false, false);
}

void ConnectionPart::ProxyConnectFailure(int reply)
{
    // The proxy's own words for why it could not reach the server (its replies 1 to 8).
    const QString section = QStringLiteral("Connection");
    const QString reason = reply >= 1 && reply <= 8
        ? LangText(section, 5 + reply)
        : ReplaceFirst(LangText(section, 14), QStringLiteral("%CODE%"), QString::number(reply));
    QString text = ReplaceFirst(LangText(section, 5), QStringLiteral("%SERV%"), ConnSettings.Server_address);
    ProxyGiveUp(ReplaceFirst(text, QStringLiteral("%REASON%"), reason), 60, 180);
}

void ConnectionPart::ProxyHandshake(const QByteArray& data)
{
    // Replies may come split over several reads; they are collected until a whole reply is there.
    ProxyReplyBuffer.append(data);
    for (;;) {
        const QByteArray& r = ProxyReplyBuffer;
        switch (ProxyState) {
        case 1: {
            const QString serv = ConnSettings.ProxyAddress + QLatin1Char(':') + QString::number(ConnSettings.ProxyPort);
            ShowConnectionLine(ReplaceFirst(LangText(QStringLiteral("MainWindow"), 86), QStringLiteral("%SERV%"), serv),
                               QStringLiteral("normal"));
            ProxyState = 2;
            SendProxyMessage(ConnSettings.ProxyAuthentication ? QByteArray("\x05\x02\x00\x02", 4)
                                                              : QByteArray("\x05\x01\x00", 3));
            return;
        }
        case 2: {
            if (r.size() < 2)
                return;
            const int version = quint8(r[0]);
            const int method = quint8(r[1]);
            ProxyReplyBuffer.remove(0, 2);
            if (version != 5) {
                ProxyFailure(87, false, 180, 240);
                return;
            }
            if ((ConnSettings.ProxyAuthentication && method != 0 && method != 2)
                || (!ConnSettings.ProxyAuthentication && method != 0)) {
                ProxyFailure(88, false, 180, 240);
                return;
            }
            if (method == 0) {
                ProxyState = 5;
                SendProxyMessage(ProxyConnectRequest());
            } else {
                ProxyState = 4;
                QByteArray login(1, char(1));
                login.append(PackStringA8(ProxyLoginBytes(ConnSettings.ProxyLogin)));
                login.append(PackStringA8(ProxyLoginBytes(ConnSettings.ProxyPassword)));
                SendProxyMessage(login);
            }
            break;
        }
        case 4: {
            if (r.size() < 2)
                return;
            const int status = quint8(r[1]);
            ProxyReplyBuffer.remove(0, 2);
            if (status != 0) {
                ProxyFailure(89, false, 180, 240);
                return;
            }
            ProxyState = 5;
            SendProxyMessage(ProxyConnectRequest());
            break;
        }
        case 5: {
            if (r.size() < 4)
                return;
            const int reply = quint8(r[1]);
            const int type = quint8(r[3]);
            int need;
            if (type == 1)
                need = 4 + 4 + 2;
            else if (type == 3)
                need = r.size() < 5 ? 5 : 4 + 1 + quint8(r[4]) + 2;
            else if (type == 4)
                need = 4 + 16 + 2;
            else
                need = 4;
            if (r.size() < need)
                return;
            ProxyReplyBuffer.clear();
            if (reply == 0 && (type == 1 || type == 3)) {
                ProxyState = 6;
                SendHello();
                return;
            }
            if (reply == 0)
                ProxyFailure(90, false, 60, 180);
            else
                ProxyConnectFailure(reply);
            return;
        }
        default:
            ProxyReplyBuffer.clear();
            return;
        }
    }
}
