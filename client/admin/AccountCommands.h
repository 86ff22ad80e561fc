#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Packets and texts of the accounts page's commands.

// Packet 217 sub 0: delete the account.
QByteArray AccountDeletePacket(const QString& name);
// Packet 217 sub 1: the account's new password, as the 16 bytes of the MD5 of the text in the
// system's ANSI code page (the same conversion as the login's digest).
QByteArray AccountPasswordPacket(const QString& name, const QString& password);
// Packet 212: user information of the account.
QByteArray UserInfoRequestPacket(const QString& name);
// The composer's recipient list: the count as three bytes, then each name as W8.
QByteArray AccountRecipientsList(const QStringList& names);
// Clipboard text of several rows: every entry followed by CR LF, the last one included.
QString ClipboardLines(const QStringList& entries);
// Personal messages to several recipients are allowed by the server's feature flags (bit 8) or
// by the own rights (bit 0x0004).
bool MessagesToSeveralAllowed(quint32 serverFeatureFlags, quint32 ownRights);
// At most this many accounts are deleted in one command.
constexpr int MaxAccountsDeletedAtOnce = 100;
