#pragma once

#include <QByteArray>

#include "client/parts/ErrorModule.h"
#include "client/parts/ServerLink.h"
#include "client/protocol/Connection.h"
#include "client/protocol/UdpRetryQueue.h"
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include "client/parts/Links.h"

class hvDataGet;
class hvFileLock;
class hvServerBoxes;
class hvServerLookups;
struct sServerLookup;
class hvInstanceMutex;
class ConnectionEvents;
class TfChatClient;
struct TMessage;

// One cancellable frame waiting in the send buffer (media frames that newer data may replace).
struct sOutgoingFrame {
    quint8 code = 0;
    QByteArray key;
    qint32 offset = 0;
    qint32 length = 0;
};

// The main form's members for the server connection: frames, cipher, send queue, resolution,
// proxy, reconnect, hello and the UDP media socket. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class ConnectionPart : public hvLinks, public hvServerLink, public hvConnection {
public:
    static constexpr int MaxFrameBody = 3000000;
    // Bytes waiting in the send buffer beyond which the link counts as dead (the server stopped
    // reading): the connection is closed and made again, as after a send error.
    static constexpr qsizetype MaxSendBuffer = 32 * 1024 * 1024;
    static constexpr int MaxOutgoingFrames = 512;
    static constexpr quint32 WM_SERVER_SOCKET = 0x8001;
    static constexpr quint32 WM_MEDIA_SOCKET = 0x8002;

    // Frames and the receive parser. A long run of frames is parsed in slices of about
    // kParseSliceMs, the event loop getting a turn between them (the rest is parsed on a zero
    // timer): a burst of thousands of messages, each synced to the disk before its receipt,
    // otherwise kept the window from answering for seconds. `sliced` false parses all there is.
    static constexpr int kParseSliceMs = 25;
    void ParseIncomingFrames(bool sliced = true);
    // Complete frames wait in the buffer for the next slice.
    bool ParseContinues = false;
    // Bumped whenever the socket closes: a slice scheduled for another connection parses nothing.
    quint32 ParseGeneration = 0;
    QByteArray ReceiveBuffer;
    qint32 ExpectedBodyLength = 0;
    bool ParsingFrames = false;
    bool Connected = false;
    // Set while the socket is not read because more than one largest frame waits unparsed (a
    // handler's nested loop, such as a message box, holds the parser); reading resumes when the
    // parser has drained the buffer, and meanwhile the server waits, as TCP intends.
    bool ReceivePaused = false;

    // Send path and send queue.
    void SendPacket(int command, QByteArray payload) override;
    // The one place where tests without a server see what the client sends: every command and
    // payload handed to SendPacket or SendCancellablePacket, before it is framed. Tests with a
    // server read the test peer instead.
    std::function<void(int command, const QByteArray& payload)> PacketCapture;
    void SendCancellablePacket(int command, QByteArray& payload, const QByteArray& key) override;
    bool IsConnected() const override { return Connected; }
    quint32 LinkGeneration() const override { return ParseGeneration; }
    void FlushSendBuffer();
    void ClearOutgoingFrames();
    void RegisterOutgoingFrame(int code, int offset, const QByteArray& key, int length);
    void RemoveOutgoingFrame(int i);
    void AdvanceOutgoingFrames(int n);
    void ShiftOutgoingFrames(int from, int delta, int skip);
    void CancelOldestOutgoingFrame(int code, const QByteArray& key);
    void CancelQueuedCallFrames(int subKind) override;
    void CancelQueuedConferenceFrames(quint8 mode, const QByteArray& key) override;
    int CountQueuedFrames(quint8 code, const QByteArray& key) const override;
    QByteArray SendBuffer;
    uint32_t LastSendTick = 0;
    std::array<std::unique_ptr<sOutgoingFrame>, MaxOutgoingFrames> OutgoingFrames;
    int OutgoingFramesCount = 0;

    // Transport cipher: server command 8 and the error report.
    void HandleCipherMode(hvDataGet& data);
    void ReportCryptError(int code);

    // Server name resolution: 4 address bytes, 4 zero bytes when the name does not resolve.
    QByteArray ResolveServerAddress(const QString& address);

    // Connecting, proxy and socket events. Connect looks a host name up on a worker and connects
    // when the answer comes; a dotted address connects at once.
    void StartConnecting() override;
    void Connect();
    void ConnectToAddress(const sServerLookup& found);
    // The server's (or proxy's) name being looked up; made on first use.
    hvServerLookups& AddressLookups();
    void CloseServerSocket() override;
    void WMServerSocket(TMessage& message);
    void ProxyHandshake(const QByteArray& data);
    void ReadLocalAddress();
    bool CheckDataFolderLock();
    // Releases the data-folder lock at exit, so a new instance may take the folder at once.
    void CloseDataFolderLock();
    QString ServerAddressText() const override { return ConnSettings.Server_address; }
    ConnectSettings ConnSettings;
    const ConnectSettings& ConnectionSettings() const override { return ConnSettings; }
    void SetConnectionSettings(const ConnectSettings& settings) override { ConnSettings = settings; }
    quintptr ServerSocket = 0;
    int ProxyState = 0;
    int ServerPort = 9750;
    bool FirstConnect = true;
    uint32_t ConnectTick = 0;
    uint32_t StartConnectingTick = 0;
    uint32_t LastReceiveTick = 0;
    bool ConnectionLostReported = false;
    QByteArray LocalIpText;
    QByteArray LocalTcpAddress;
    QByteArray LocalTcpAddressBytes() const override { return LocalTcpAddress; }
    int ServerVersionNumber() const override { return ServerVersion; }
    // The version the server's greeting or login reply gave.
    void NoteServerVersion(int version) override { ServerVersion = version; }
    QByteArray LocalUdpAddress;
    QByteArray LocalUdpAddressBytes() const override { return LocalUdpAddress; }
    // Reply bytes of the proxy that have not yet made a whole reply.
    QByteArray ProxyReplyBuffer;

    // Connection errors, keepalive and reconnect.
    void HandleSocketError(int code, int event);
    void ScheduleReconnect(int minSeconds, int maxSeconds, bool announce, bool scaleByUsers) override;
    void tmReconnectTimer();
    void tmtstcnTimer();
    bool ReconnectEnabled = true;
    void SetReconnectEnabled(bool enabled) override { ReconnectEnabled = enabled; }
    uint32_t ReconnectArmTick = 0;
    int ReconnectDelay = 0;
    int AddressInUseCount = 0;
    bool ReconnectTimerActive() const;
    // The log-in's own deadline: from the connection made (and again from each login request)
    // until the session begins, a refusal comes or the client waits for the user, however many
    // bytes trickle in meanwhile. When it passes, the connection is given up and the reconnect
    // rules apply.
    static constexpr uint32_t LoginDeadlineMs = 45000;
    void ArmLoginDeadline() override;
    void EndLoginDeadline() override;
    bool LoginDeadlineArmed = false;
    uint32_t LoginStartTick = 0;
    // Server command 41: a restriction or ban of the own user.
    void HandleOwnRestriction(hvDataGet& data);
    QString RestrictionDurationText(double duration, const QString& reason) const;
    // A restriction of kind 1 (the user may not post) sets both flags, which the board's buttons
    // test; they hold until the restriction's end, a date-time as VclNow gives it.
    bool PostingRestricted = false;
    bool BoardRestricted = false;
    double RestrictionEnds = 0;
    bool UnderPostingAndBoardRestriction() const override;
    bool KeepaliveTimerActive() const;
    // The boxes every server command raises (restrictions, refusals, account results, conference
    // notices): shown once the handler returned, one at a time and one of a kind at a time, so
    // that the connection keeps being read while one is open. Made on first use.
    hvServerBoxes& ServerBoxes() override;

    // Hello.
    void SendHello();
    bool LoginAcceptedThisRun = false;
    void SetLoginAcceptedThisRun(bool accepted) override { LoginAcceptedThisRun = accepted; }

    // What the login learns or sends, kept with the connection because the send queue, the
    // socket events and the features below the accounts read it; the login part writes it.
    // The server's version number from the greeting: read through ServerVersionNumber(), written
    // through NoteServerVersion().
    // Set by a refusal of this client's version; the connection-closed event is then ignored.
    bool VersionRefused = false;
    void NoteVersionRefused() override { VersionRefused = true; }
    // One-bit options sent with the login (bit 9: no pictures in chat; bit 11: no previous
    // messages of public channels).
    quint16 ClientOptionFlags = 0;
    quint16 OptionFlags() const override { return ClientOptionFlags; }
    void SetOptionFlags(quint16 flags) override { ClientOptionFlags = flags; }

    // UDP media socket.
    bool OpenUdpSocket() override;
    void CloseUdpSocket() override;
    // True when the socket took the datagram.
    bool SendDatagram(const QByteArray& data, const QByteArray& address, bool retry) override;
    void WMUdpSocket(TMessage& message);
    quintptr UdpSocket = 0;
    QByteArray UdpReceiveBuffer;
    // Media datagrams the socket refused, sent again from its write event while fresh.
    hvcQueneData UdpRetryQueue;

    // The object that receives the socket messages and owns the timers.
    ConnectionEvents& Events();

public:
    ConnectionPart();
    ~ConnectionPart();

private:
    friend class ConnectionEvents;
    int ServerVersion = 100;
    // A line in the system window (or the named one) / an information box of one kind of the
    // server's boxes.
    void ShowConnectionLine(const QString& text, const QString& style,
                            const QString& window = QStringLiteral(";sys"));
    void ShowConnectionBox(const QString& kind, const QString& text);
    void ShowLineInEveryChatWindow(const QString& text, const QString& style);
    void ModuleError(ErrorModule module, int code);
    QString LangText(const QString& section, int index) const;
    QString ServerTextForErrors() const;
    void EndAndReconnect(int minSeconds, int maxSeconds);
    void ReportConnectionLost();
    void CutOutgoingFrame(int i);
    void SendProxyMessage(const QByteArray& message);
    QByteArray ProxyConnectRequest() const;
    void ProxyFailure(int index, bool useServerAddress, int minSeconds, int maxSeconds);
    // The proxy's reply to the connect request was a failure: the line names it.
    void ProxyConnectFailure(int reply);
    // The line, the session's end and the proxy's long reconnect delays.
    void ProxyGiveUp(const QString& text, int minSeconds, int maxSeconds);
    bool RefuseSecondInstance();
    void ConnectionTerminate();
    void CompactReceiveBuffer();
    void ResumeReading();
    void DropDeadLink();

    int receiveOffset = 0;
    std::unique_ptr<ConnectionEvents> events;
    std::unique_ptr<hvInstanceMutex> instanceMutex;
    std::unique_ptr<hvFileLock> DataFolderLock;
    std::unique_ptr<hvServerBoxes> serverBoxes;
    std::unique_ptr<hvServerLookups> addressLookups;
};

