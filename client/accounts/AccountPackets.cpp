#include "client/accounts/AccountPackets.h"

#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

QByteArray BuildChangePasswordRequest(const QString& login, const QByteArray& oldDigest, const QByteArray& newDigest) {
    return ByteToBin(0) + PackStringW8(login) + PackStringA8(oldDigest) + PackStringA8(newDigest);
}

QByteArray BuildRememberPasswordRequest(const QString& login, const QByteArray& digest, bool remember) {
    return ByteToBin(1) + PackStringW8(login) + PackStringA8(digest) + ByteToBin(remember ? 1 : 0);
}

QByteArray BuildDeleteAccountRequest(const QString& login, const QByteArray& digest) {
    return ByteToBin(2) + PackStringW8(login) + PackStringA8(digest);
}

QByteArray BuildConfirmDeletionRequest(const QString& login, const QByteArray& confirmation) {
    return ByteToBin(3) + PackStringW8(login) + PackStringA8(confirmation);
}

QByteArray BuildModeratorRequest(const QString& text, const QByteArray& machineId) {
    return ByteToBin(0) + PackStringW16(text.left(1000)) + PackStringA8(machineId);
}

QByteArray PasswordDigestBytes(const QString& password) { return HexToBin16(MD5Hex(password)); }
