#pragma once

// What the login, the settings and the media ask of the server connection beyond sending: its
// settings and option flags, connecting again, the login's deadline, the media socket and the
// queue of cancellable frames, and the boxes server commands raise. The connection part
// implements it; a file that needs no more includes this header and not the part's.

#include <QByteArray>
#include <QString>

class hvServerBoxes;

// The network settings the connection uses: the copy in effect of the server address and the
// proxy, and the client UDP port.
struct ConnectSettings {
    QString Server_address;
    int Client_UDP_port = 31700;
    bool ProxyEnabled = false;
    QString ProxyAddress;
    int ProxyPort = 1080;
    bool ProxyAuthentication = false;
    QString ProxyLogin;
    QString ProxyPassword;
};

class hvConnection {
public:
    // The settings in effect; new ones take effect at the next connect.
    virtual const ConnectSettings& ConnectionSettings() const = 0;
    virtual void SetConnectionSettings(const ConnectSettings& settings) = 0;
    // One-bit options sent with the login (bit 9: no pictures in chat; bit 11: no previous
    // messages of public channels).
    virtual quint16 OptionFlags() const = 0;
    virtual void SetOptionFlags(quint16 flags) = 0;

    // Connecting and connecting again.
    virtual void StartConnecting() = 0;
    virtual void ScheduleReconnect(int minSeconds, int maxSeconds, bool announce, bool scaleByUsers) = 0;
    virtual void SetReconnectEnabled(bool enabled) = 0;
    virtual void CloseServerSocket() = 0;

    // What the login learns or ends: its deadline, the server's version, a refusal of this
    // client's version (the connection-closed event is then ignored), whether a login was
    // accepted since the program started, and the local UDP address it sends.
    virtual void ArmLoginDeadline() = 0;
    virtual void EndLoginDeadline() = 0;
    virtual void NoteServerVersion(int version) = 0;
    virtual void NoteVersionRefused() = 0;
    virtual void SetLoginAcceptedThisRun(bool accepted) = 0;
    virtual QByteArray LocalUdpAddressBytes() const = 0;

    // Whether a restriction of the own user forbids posting and the board now.
    virtual bool UnderPostingAndBoardRestriction() const = 0;
    // The boxes every server command raises, shown one at a time once the handler returned.
    virtual hvServerBoxes& ServerBoxes() = 0;

    // The UDP media socket.
    virtual bool OpenUdpSocket() = 0;
    virtual void CloseUdpSocket() = 0;
    // True when the socket took the datagram.
    virtual bool SendDatagram(const QByteArray& data, const QByteArray& address, bool retry) = 0;

    // The cancellable media frames waiting in the send queue.
    virtual int CountQueuedFrames(quint8 code, const QByteArray& key) const = 0;
    virtual void CancelQueuedCallFrames(int subKind) = 0;
    virtual void CancelQueuedConferenceFrames(quint8 mode, const QByteArray& key) = 0;

protected:
    ~hvConnection() = default;
};

// What links.connection() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvConnection& ConnectionOf(const hvLinks& links);
