#include "client/protocol/LoginPackets.h"

#include <QCryptographicHash>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

quint8 BuildLoginFlags(const LoginRequest& r) {
    quint8 flags = 0;
    if (r.NewName) flags |= 0x01;
    if (r.Female) flags |= 0x02;
    if (r.AppActive) flags |= 0x04;
    if (r.SavedLogin) flags |= 0x08;
    if (!r.ModeratorMessage.isEmpty()) flags |= 0x10;
    return flags;
}

namespace {
QByteArray passwordField(const LoginRequest& r) { return r.NewName ? QByteArray() : r.Digest; }
QByteArray messageField(const LoginRequest& r) {
    return r.ModeratorMessage.isEmpty() ? QByteArray() : PackStringW8(r.ModeratorMessage);
}
}  // namespace

QByteArray BuildLoginPacket(const LoginRequest& r, const LoginContext& c) {
    QByteArray p;
    AppendWord(p, c.ClientOptionFlags);
    AppendByte(p, BuildLoginFlags(r));
    p += PackStringA8(c.MachineId);
    p += PackStringW8(r.Login);
    p += passwordField(r);
    p += messageField(r);
    AppendByte(p, c.OwnUserFlags);
    p += PackStringW8(c.ProgramVersionText);
    QByteArray udp = c.LocalUdpAddress;
    PadToLength(udp, 6);
    p += udp;
    p += PackStringA8(c.ProfileDigest);
    p += PackStringW8(c.TransferPeer);
    p += PackStringW8(c.StateText);
    return p;
}

QByteArray BuildSwitchAccountPacket(const LoginRequest& r, const QByteArray& profileDigest) {
    QByteArray p;
    AppendByte(p, BuildLoginFlags(r));
    p += PackStringW8(r.Login);
    p += passwordField(r);
    p += messageField(r);
    p += PackStringA8(profileDigest);
    return p;
}

QByteArray BuildAdapterMacs(const QVector<MachineFacts::Adapter>& adapters, bool* overflow) {
    QByteArray out;
    if (overflow) *overflow = adapters.size() > 1000;
    const int n = qMin<int>(adapters.size(), 1000);
    for (int i = 0; i < n; ++i) {
        QByteArray six = adapters[i].hardwareAddress.left(6);
        PadToLength(six, 6);
        const int copies = qMax(1, adapters[i].addressCount);
        for (int k = 0; k < copies; ++k) out += six;
    }
    return out;
}

QByteArray VolumePathBuffer(const QByteArray& path) {
    QByteArray buf = path.left(49);  // the system writes at most 50 bytes with the terminator
    PadToLength(buf, 50);
    int p = buf.indexOf("}\\");
    p = p >= 0 ? p + 2 : buf.indexOf('}') + 1;  // 1-based cut point; 0 without any "}"
    if (p > 0 && p != 50) {
        buf.truncate(p);
        PadToLength(buf, 50);
    }
    return buf;
}

QByteArray ComputeMachineIdentifier(const MachineFacts& facts, const QByteArray& adapterMacs) {
    quint32 serial = 0, maxComponent = 0;
    if (!facts.VolumeInformation(serial, maxComponent)) serial = maxComponent = 0;
    if (serial == 5) return QCryptographicHash::hash(adapterMacs, QCryptographicHash::Md5);
    QByteArray input = IntToBin(static_cast<qint32>(serial)) + IntToBin(static_cast<qint32>(maxComponent));
    input += VolumePathBuffer(facts.VolumePathName());
    return QCryptographicHash::hash(input, QCryptographicHash::Md5);
}
