#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

#include "platform/MachineFacts.h"

// Building the login packets 224 (log in) and 223 (switch account while online) and the
// machine identifier they carry. Pure functions: the main form gathers the inputs.

// Server packet codes of the login requests.
constexpr int PacketLogin = 224;
constexpr int PacketSwitchAccount = 223;

struct LoginRequest {
    QString Login;
    QByteArray Digest;          // 16 raw bytes, or empty
    bool SavedLogin = false;    // the credential came from the saved accounts
    QString ModeratorMessage;
    bool NewName = false;       // a name without password
    bool Female = false;
    bool AppActive = false;     // the program is the active application
};

// Everything else packet 224 carries.
struct LoginContext {
    quint16 ClientOptionFlags = 0;
    QByteArray MachineId;        // 16 bytes
    quint8 OwnUserFlags = 0;
    QString ProgramVersionText;
    QByteArray LocalUdpAddress;  // ip4port: 6 bytes
    QByteArray ProfileDigest;    // 16 bytes or empty
    QString TransferPeer;
    QString StateText;
};

quint8 BuildLoginFlags(const LoginRequest& request);
QByteArray BuildLoginPacket(const LoginRequest& request, const LoginContext& context);
QByteArray BuildSwitchAccountPacket(const LoginRequest& request, const QByteArray& profileDigest);

// The adapters' first six hardware-address bytes, once per IPv4 address (at least once), for
// at most 1000 adapters; overflow tells whether more were listed.
QByteArray BuildAdapterMacs(const QVector<MachineFacts::Adapter>& adapters, bool* overflow = nullptr);

// The 16-byte identifier of this computer: MD5 of the volume serial, the name-length limit and
// the 50-byte volume path; MD5 of the adapter list when the serial is 5.
QByteArray ComputeMachineIdentifier(const MachineFacts& facts, const QByteArray& adapterMacs);
// The 50-byte volume-path buffer, cut after the first "}\" (or the first "}").
QByteArray VolumePathBuffer(const QByteArray& path);
