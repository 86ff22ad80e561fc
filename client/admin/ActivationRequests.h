#pragma once
#include "client/foundation/wire/hvStringList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class hvDataGet;

// Account activation: the requests and settings of reply 42 sub 2, the exception list and the
// packets 220 that act on requests or store the settings.

// The addresses and ranges whose registrations need no activation: 4-byte addresses and 8-byte
// ranges (first address, last address).
class hvIPExceptions : public hvStringList {
public:
    bool Equals(const hvIPExceptions& other) const;
    // One text per 4- or 8-byte entry; entries of any other length are skipped.
    void ToStrings(QStringList& list) const;
    // A text with "-" becomes a range, any other an address; an invalid text adds an empty entry.
    void FromStrings(const QStringList& list);
};

// Servers above this version carry the exception list in the activation packets.
constexpr int ActivationExceptionsMinVersion = 504;
constexpr int MaxActivationExceptions = 255;

struct sActivationListClient {
    quint8 state = 0;   // 0 open, 1 accepted, 2 rejected
    double time = 0;
    QString name;
    QByteArray address;   // 4 bytes
    QString hardwareId;   // 32 lower-case hex digits
    QString message;
    QString restrictionMatches;
    QString sameAddress;
    QString sameHardwareId;
    QString moderator;
    QString reason;
};

struct sActivationReply {
    bool required = false;
    QString message;
    bool hasExceptions = false;   // the server's version carries them
    QList<QByteArray> exceptions;
    std::vector<sActivationListClient> requests;
};

// Reads reply 42 sub 2 from the reader standing after the sub-code.
void ReadActivationReply(hvDataGet& reader, int serverVersion, sActivationReply& reply);

// Texts of a request's columns in the open list (time, name, address) or the processed list
// (time, name, address, hardware id, message, moderator and, for states 1 and 2, status).
QString ActivationTimeText(double time);
QString ActivationStatusText(const sActivationListClient& request, const QString& acceptedText, const QString& rejectedText);

// The list views' compare: column 0 by request time (rising; equal times keep their order),
// column 2 by address, any other column c by the case-insensitive text of column c.
int CompareActivationItems(const sActivationListClient& first, const QStringList& firstTexts,
                           const sActivationListClient& second, const QStringList& secondTexts, int column);

// Packets 220.
QByteArray ActivationAcceptPacket(const QStringList& names);
QByteArray ActivationRejectPacket(const QString& reason, double period, const QStringList& names);
// state 0 not processed, 1 accepted, 2 rejected (with reason and period), 3 delete.
QByteArray ActivationStatePacket(int state, const QString& reason, double period, const QStringList& names);
// The settings; the exception fields only for servers above version 503, at most 255 entries.
QByteArray ActivationSettingsPacket(bool required, const QString& message, int serverVersion, const hvIPExceptions& exceptions);

// The remembered rejection reasons: a reason not yet there (ignoring case) goes first, the list
// keeps at most 30.
constexpr int MaxRememberedReasons = 30;
bool RememberReason(QStringList& reasons, const QString& reason);

// Checks an exception text typed by the administrator: a valid address, or a range of two valid
// addresses whose first is not above the last.
bool IsValidActivationException(const QString& text);
