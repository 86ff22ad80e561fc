// Socket errors, the reconnect scheduler and its timer, and the keepalive and silence check.
#include "client/model/hvChatUsers.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/ConnectionPart.h"
#include "platform/AsyncSocket.h"
#include "platform/TickCount.h"
#include "client/parts/PluginEvents.h"

#include <QRandomGenerator>

QString ConnectionPart::ServerTextForErrors() const
{
    if (ProxyState >= 1 && ProxyState <= 5)
        return ConnSettings.ProxyAddress + QLatin1Char(':') + QString::number(ConnSettings.ProxyPort);
    return ConnSettings.Server_address;
}

void ConnectionPart::ReportConnectionLost()
{
    if (!ConnectionLostReported && pluginEvents().PluginsLoaded())
        pluginEvents().NotifyPlugins(PluginEvent::ConnectionState, QByteArray(4, '\0'));
    ConnectionLostReported = true;
}

void ConnectionPart::EndAndReconnect(int minSeconds, int maxSeconds)
{
    sessionPart().EndSession();
    if (ServerSocket)
        CloseServerSocket();
    ScheduleReconnect(minSeconds, maxSeconds, false, true);
    ReportConnectionLost();
}

void ConnectionPart::HandleSocketError(int code, int event)
{
    const QString mw = QStringLiteral("MainWindow");
    const QString codeText = QString::number(code) + QStringLiteral(" - ") + QString::number(event);
    auto line = [&](int index, const QString& style, bool withServer = false, bool withCode = false) {
        QString text = LangText(mw, index);
        if (withServer)
            text = ReplaceFirst(text, QStringLiteral("%SERV%"), ServerTextForErrors());
        if (withCode)
            text = ReplaceFirst(text, QStringLiteral("%CODE%"), codeText);
        ShowConnectionLine(text, style);
        return text;
    };

    // While the connection goes to the proxy, a failure is the proxy's, and the line says so.
    const bool toProxy = ProxyState >= 1 && ProxyState <= 5;
    auto proxyLine = [&](int index) {
        QString text = ReplaceFirst(LangText(QStringLiteral("Connection"), index), QStringLiteral("%SERV%"),
                                    ServerTextForErrors());
        text = ReplaceFirst(text, QStringLiteral("%CODE%"), codeText);
        ShowConnectionLine(text, QStringLiteral("error_nc"));
        return text;
    };

    switch (code) {
    case WSAENETDOWN:
        line(21, QStringLiteral("error"));
        EndAndReconnect(3, 60);
        return;
    case WSAEADDRINUSE:
        ++AddressInUseCount;
        if (AddressInUseCount <= 11) {
            line(45, QStringLiteral("system"));
            EndAndReconnect(20, 20);
        } else {
            QString text = LangText(mw, 22);
            const QString port = QString::number(ConnSettings.Client_UDP_port);
            text = ReplaceFirst(text, QStringLiteral("%PORT%"), port);
            text = ReplaceFirst(text, QStringLiteral("%PORT%"), port);
            ShowConnectionLine(text, QStringLiteral("error_nc"));
            // The new attempt goes through the reconnect timer at its shortest delay rather than
            // from inside this handler, so a connect that fails the same way at once cannot
            // recurse without end.
            CloseServerSocket();
            ConnectTick = 0;
            if (!ReconnectTimerActive() && ReconnectEnabled) {
                ReconnectArmTick = GetTickCount();
                ReconnectDelay = 0;
                Events().tmReconnect.start();
            }
        }
        return;
    case WSAEWOULDBLOCK:
        return;
    case WSAEADDRNOTAVAIL:
    case WSAETIMEDOUT:
        if (toProxy)
            proxyLine(2);
        else
            line(42, QStringLiteral("error_nc"), true);
        EndAndReconnect(30, 90);
        return;
    case WSAECONNREFUSED:
        if (toProxy)
            proxyLine(1);
        else
            line(40, QStringLiteral("error_nc"), true);
        EndAndReconnect(30, 90);
        return;
    case WSAENETUNREACH:
        line(80, QStringLiteral("error_nc"));
        EndAndReconnect(70, 90);
        return;
    case WSAEHOSTUNREACH:
        if (toProxy)
            proxyLine(3);
        else
            line(81, QStringLiteral("error_nc"));
        EndAndReconnect(70, 90);
        return;
    case 100: {
        const QString text = toProxy ? proxyLine(2) : line(82, QStringLiteral("error_nc"));
        ShowLineInEveryChatWindow(text, QStringLiteral("system"));
        EndAndReconnect(10, 80);
        return;
    }
    case WSAEFAULT:
        line(41, QStringLiteral("system"), false, true);
        return;
    default: {
        AddressInUseCount = 0;
        // A reset or any other fault on the way to the proxy is the proxy's.
        const QString text = toProxy ? proxyLine(16) : line(41, QStringLiteral("error_nc"), false, true);
        ShowLineInEveryChatWindow(text, QStringLiteral("system"));
        EndAndReconnect(10, 80);
        return;
    }
    }
}

void ConnectionPart::ScheduleReconnect(int minSeconds, int maxSeconds, bool announce, bool scaleByUsers)
{
    if (!ReconnectEnabled)
        return;
    const uint32_t now = GetTickCount();
    if (ConnectTick != 0) {
        if (now < ConnectTick || now - ConnectTick > 10000) {
            minSeconds = maxSeconds = 1;
            scaleByUsers = false;
        }
        ConnectTick = 0;
    }
    if (ReconnectTimerActive())
        return;
    if (announce)
        ShowConnectionLine(LangText(QStringLiteral("MainWindow"), 44), QStringLiteral("normal"));
    if (ServerSocket) {
        sessionPart().EndSession();
        if (ServerSocket)
            CloseServerSocket();
    }
    ReconnectArmTick = now;
    int delay = minSeconds;
    if (maxSeconds != minSeconds && maxSeconds > minSeconds)
        delay += int(QRandomGenerator::global()->bounded(quint32(maxSeconds - minSeconds)));
    if (scaleByUsers) {
        // The list was emptied when the session ended; the size it had last still counts.
        const int users = ChatUsers.LastKnownCount;
        float factor = 1.0f;
        if (users >= 1 && users <= 50)
            factor = 0.5f;
        else if (users >= 51 && users <= 120)
            factor = 0.75f;
        else if (users >= 601 && users <= 1100)
            factor = 1.2f;
        else if (users > 1100)
            factor = 1.4f;
        delay = int(float(delay) * factor);
    }
    if (delay < 1)
        delay = 1;
    if (delay > 300)
        delay = 300;
    ReconnectDelay = delay;
    Events().tmReconnect.start();
}

void ConnectionPart::tmReconnectTimer()
{
    if (!ReconnectEnabled) {
        Events().tmReconnect.stop();
        return;
    }
    const uint32_t now = GetTickCount();
    if (now < ReconnectArmTick) {
        ReconnectArmTick = now;
        return;
    }
    if (now - ReconnectArmTick > uint32_t(ReconnectDelay) * 1000u) {
        Events().tmReconnect.stop();
        if (!ServerSocket)
            Connect();
    }
}

void ConnectionPart::ArmLoginDeadline()
{
    LoginDeadlineArmed = true;
    LoginStartTick = GetTickCount();
}

void ConnectionPart::EndLoginDeadline() { LoginDeadlineArmed = false; }

void ConnectionPart::tmtstcnTimer()
{
    if (!Connected)
        return;
    const uint32_t now = GetTickCount();
    if (LoginDeadlineArmed) {
        if (LoginStartTick > now)
            LoginStartTick = now;
        if (now - LoginStartTick > LoginDeadlineMs) {
            LoginDeadlineArmed = false;
            // A proxy that has not finished its handshake by then is the one that does not answer.
            const bool toProxy = ProxyState >= 1 && ProxyState <= 5;
            ShowConnectionLine(ReplaceFirst(LangText(QStringLiteral("Connection"), toProxy ? 2 : 0),
                                            QStringLiteral("%SERV%"), ServerTextForErrors()),
                               QStringLiteral("error_nc"));
            // A connection that never logged in is no working one: the attempt's own delays
            // apply, not the quick return after a lasting connection.
            ConnectTick = 0;
            EndAndReconnect(30, 90);
            return;
        }
    }
    if (LastSendTick > now)
        LastSendTick = now;
    if (LastReceiveTick > now)
        LastReceiveTick = now;
    if (now - LastSendTick > 60000) {
        if (ServerVersion >= 581) {
            SendBuffer.append(QByteArray("\xD5\x00\x00\x00", 4));
            if (Connected)
                FlushSendBuffer();
        } else {
            SendPacket(200, QByteArray());
        }
        LastSendTick = now;
    }
    if (now - LastReceiveTick > 160000) {
        HandleSocketError(100, 0);
        LastReceiveTick = now;
    }
}
