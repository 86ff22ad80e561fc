#pragma once
#include <QByteArray>
#include <QString>

// Account operation requests (packet 228) and the request to the moderator when the address's
// account limit is reached (packet 240). Digests are the 16 raw MD5 bytes.
constexpr int PacketAccountOperation = 228;
constexpr int PacketModeratorRequest = 240;

QByteArray BuildChangePasswordRequest(const QString& login, const QByteArray& oldDigest, const QByteArray& newDigest);
QByteArray BuildRememberPasswordRequest(const QString& login, const QByteArray& digest, bool remember);
QByteArray BuildDeleteAccountRequest(const QString& login, const QByteArray& digest);
QByteArray BuildConfirmDeletionRequest(const QString& login, const QByteArray& confirmation);
QByteArray BuildModeratorRequest(const QString& text, const QByteArray& machineId);
// The 16 digest bytes of a password typed by the user (MD5 of its ANSI form).
QByteArray PasswordDigestBytes(const QString& password);
