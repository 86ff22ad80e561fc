// Exact bytes of the login packets 224 and 223 and the machine identifier.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "client/protocol/LoginPackets.h"

namespace {

// Writes one 16-bit unit per QChar, low byte first, whatever the byte order of the host. A
// character outside the basic plane is a surrogate pair and so takes two units.
QByteArray utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}
// The length byte counts UTF-16 units, not bytes: "bob" is 03 followed by six bytes, and an empty
// string is a single zero byte. The count is one byte, so this helper holds for at most 255 units.
QByteArray w8(const QString& s) { return QByteArray(1, char(s.size())) + utf16(s); }

LoginContext sampleContext() {
    LoginContext c;
    c.ClientOptionFlags = 0x0A00;  // bits 9 and 11
    c.MachineId = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    c.OwnUserFlags = 0x05;
    c.ProgramVersionText = QStringLiteral("5.92a");
    c.LocalUdpAddress = QByteArray::fromHex("7f0000017c3c");
    c.ProfileDigest = QByteArray();
    c.TransferPeer = QString();
    c.StateText = QStringLiteral("away");
    return c;
}

// This tail is the same in both login tests. The version text, peer and state carry a unit count,
// the profile digest a byte count, while the address goes in raw, without a length. An empty
// digest still leaves its zero count byte.
QByteArray contextTail(const LoginContext& c) {
    return QByteArray(1, char(c.OwnUserFlags)) + w8(c.ProgramVersionText) + c.LocalUdpAddress +
           QByteArray(1, char(c.ProfileDigest.size())) + c.ProfileDigest + w8(c.TransferPeer) + w8(c.StateText);
}

TEST(LoginPackets, NewNameWithModeratorMessage) {
    LoginRequest r;
    r.Login = QStringLiteral("Иван");
    r.Digest = QByteArray(16, 'x');  // never sent with a new name
    r.NewName = true;
    r.ModeratorMessage = QStringLiteral("hi");
    r.Female = false;
    const LoginContext c = sampleContext();
    // The option word 0x0A00 goes low byte first, as 00 0a. The next byte, 0x11, is 0x01 for the
    // new name plus 0x10 for the moderator message, and 16 is the length byte of the machine
    // identifier.
    const QByteArray expected = QByteArray::fromHex("000a") + QByteArray(1, char(0x11)) + QByteArray(1, 16) +
                                c.MachineId + w8(r.Login) + w8(QStringLiteral("hi")) + contextTail(c);
    EXPECT_EQ(BuildLoginPacket(r, c).toHex(), expected.toHex());
}

TEST(LoginPackets, SavedAccountWithDigestAndProfile) {
    LoginRequest r;
    r.Login = QStringLiteral("bob");
    r.Digest = QByteArray::fromHex("0cc175b9c0f1b6a831c399e269772661");
    r.SavedLogin = true;
    r.Female = true;
    r.AppActive = true;
    LoginContext c = sampleContext();
    c.ProfileDigest = QByteArray(16, '\x07');
    c.TransferPeer = QStringLiteral("peer");
    // Here 0x0E is 0x02 female, 0x04 active application and 0x08 saved login. The 16 digest bytes
    // follow the name without a length byte, and no empty message stands in their place.
    const QByteArray expected = QByteArray::fromHex("000a") + QByteArray(1, char(0x0E)) + QByteArray(1, 16) +
                                c.MachineId + w8(r.Login) + r.Digest + contextTail(c);
    EXPECT_EQ(BuildLoginPacket(r, c).toHex(), expected.toHex());
}

TEST(LoginPackets, NewNameWithoutMessageGoesStraightToUserFlags) {
    LoginRequest r;
    r.Login = QStringLiteral("n");
    r.NewName = true;
    const LoginContext c = sampleContext();
    const QByteArray p = BuildLoginPacket(r, c);
    // Option word 2, flags 1, counted identifier 17 and the name "n" 3 (count byte plus one unit)
    // make offset 23. An absent message leaves no zero count, so the user flags must stand right
    // there.
    const int afterName = 2 + 1 + 17 + 3;
    EXPECT_EQ(quint8(p[2]), 0x01);
    EXPECT_EQ(p.mid(afterName, 1), QByteArray(1, char(c.OwnUserFlags)));
}

TEST(LoginPackets, LongModeratorMessageIsCutTo255Units) {
    LoginRequest r;
    r.Login = QStringLiteral("a");
    r.ModeratorMessage = QString(300, QLatin1Char('m'));
    const QByteArray p = BuildSwitchAccountPacket(r, QByteArray());
    // flags, W8 login (3), W8 message (1 + 510), A8 digest (1)
    ASSERT_EQ(p.size(), 1 + 3 + 1 + 510 + 1);
    // Index 0 is the flags byte and 1 to 3 the login, so index 4 is the message's unit count.
    EXPECT_EQ(quint8(p[4]), 255);
}

TEST(LoginPackets, SwitchAccountPacket223) {
    LoginRequest r;
    r.Login = QStringLiteral("alice");
    r.Digest = QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72");
    r.SavedLogin = true;
    r.ModeratorMessage = QStringLiteral("please");
    const QByteArray profile = QByteArray(16, '\x01');
    // Packet 223 has neither the option word nor the machine identifier nor the context tail. Its
    // flags 0x18 are 0x08 saved login plus 0x10 message, and the profile digest closes it behind a
    // length byte.
    const QByteArray expected = QByteArray(1, char(0x18)) + w8(r.Login) + r.Digest + w8(r.ModeratorMessage) +
                                QByteArray(1, 16) + profile;
    EXPECT_EQ(BuildSwitchAccountPacket(r, profile).toHex(), expected.toHex());
}

// Gives the identifier code fixed answers. Clearing ok fails the volume query alone; the path and
// the adapters are still returned.
class FakeFacts : public MachineFacts {
public:
    bool ok = true;
    quint32 serial = 0x1234ABCD, limit = 255;
    QByteArray path = "\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\";
    QVector<Adapter> adapters;
    bool VolumeInformation(quint32& s, quint32& l) const override {
        if (!ok) return false;
        s = serial;
        l = limit;
        return true;
    }
    QByteArray VolumePathName() const override { return path; }
    QVector<Adapter> Adapters() const override { return adapters; }
};

TEST(MachineIdentifier, VolumeDataDigest) {
    FakeFacts f;
    // 49 characters are the longest path that fits the 50-byte buffer with its closing zero.
    ASSERT_EQ(f.path.size(), 49);
    QByteArray buffer = f.path;
    buffer.append('\0');
    // Serial and limit are hashed low byte first, then the path buffer: 4 + 4 + 50 = 58 bytes.
    const QByteArray input = QByteArray::fromHex("cdab3412ff000000") + buffer;
    ASSERT_EQ(input.size(), 58);
    EXPECT_EQ(ComputeMachineIdentifier(f, QByteArray()), QCryptographicHash::hash(input, QCryptographicHash::Md5));
}

// The result is 50 bytes in each case. Text ends after the closing brace, keeping a backslash that
// directly follows it; without a brace it runs on to at most 49 bytes, and zeros fill the rest.
TEST(MachineIdentifier, VolumePathBufferCuts) {
    EXPECT_EQ(VolumePathBuffer("abc}\\def"), QByteArray("abc}\\") + QByteArray(45, '\0'));
    EXPECT_EQ(VolumePathBuffer("abc}def"), QByteArray("abc}") + QByteArray(46, '\0'));
    EXPECT_EQ(VolumePathBuffer("nobrace"), QByteArray("nobrace") + QByteArray(43, '\0'));
    EXPECT_EQ(VolumePathBuffer(QByteArray()), QByteArray(50, '\0'));
    EXPECT_EQ(VolumePathBuffer(QByteArray(80, 'z')), QByteArray(49, 'z') + QByteArray(1, '\0'));
}

TEST(MachineIdentifier, FailedQueriesStillGiveSixteenBytes) {
    FakeFacts f;
    f.ok = false;
    // The path does not depend on ok, so it is emptied separately to make all 58 hashed bytes
    // zero.
    f.path.clear();
    const QByteArray id = ComputeMachineIdentifier(f, QByteArray());
    EXPECT_EQ(id, QCryptographicHash::hash(QByteArray(58, '\0'), QCryptographicHash::Md5));
}

TEST(MachineIdentifier, SerialFiveUsesAdapterList) {
    FakeFacts f;
    f.serial = 5;
    // The number beside an address says how often it is repeated, with 0 still giving one copy.
    // The eight-byte address is cut to its first six.
    f.adapters = {{QByteArray::fromHex("001122334455"), 3}, {QByteArray::fromHex("aabbccddeeff0011"), 0}};
    const QByteArray macs = BuildAdapterMacs(f.adapters);
    EXPECT_EQ(macs.toHex(), QByteArray("001122334455001122334455001122334455aabbccddeeff"));
    EXPECT_EQ(ComputeMachineIdentifier(f, macs), QCryptographicHash::hash(macs, QCryptographicHash::Md5));
}

TEST(MachineIdentifier, AdapterListStopsAtThousand) {
    // One adapter more than the limit: 1000 entries of six bytes make 6000, and the last one only
    // raises the overflow flag. The two-byte address is padded with zeros to six.
    QVector<MachineFacts::Adapter> many(1001, {QByteArray::fromHex("0102"), 1});
    bool overflow = false;
    const QByteArray macs = BuildAdapterMacs(many, &overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(macs.size(), 6000);
    EXPECT_EQ(macs.left(6).toHex(), QByteArray("010200000000"));
}

// The digest depends on the machine running the test, so only its length and its repeatability can
// be checked.
TEST(MachineIdentifier, RealMachineIsStableAcrossCalls) {
    const QByteArray a = ComputeMachineIdentifier(machineFacts(), QByteArray());
    EXPECT_EQ(a.size(), 16);
    EXPECT_EQ(a, ComputeMachineIdentifier(machineFacts(), QByteArray()));
}

}  // namespace
