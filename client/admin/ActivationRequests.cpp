/*
 * Converts account-activation data between the server's bytes, records and list texts, without
 * keeping any state of its own. ReadActivationReply fills a reply record, whose requests the text
 * and compare functions then prepare for sorted lists. The packet builders go the other way: each
 * starts with a sub-code byte (0 accept, 1 reject, 2 set state, 10 settings), and the first three
 * end with the same counted name list. Exceptions stay binary in hvIPExceptions and become text
 * only through ToStrings and FromStrings.
 */
#include "client/admin/ActivationRequests.h"

#include "client/chat/files/VclTime.h"
#include "client/foundation/text/ServerAddress.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QLocale>

// Order counts: the same entries in another order are unequal, because items are compared index by
// index.
bool hvIPExceptions::Equals(const hvIPExceptions& other) const
{
    if (count() != other.count())
        return false;
    for (int i = 0; i < count(); ++i)
        if (Item(i) != other.Item(i))
            return false;
    return true;
}

void hvIPExceptions::ToStrings(QStringList& list) const
{
    list.clear();
    for (int i = 0; i < count(); ++i) {
        const QByteArray& entry = Item(i);
        // The length alone tells an address from a range. Skipped entries leave no gap, so an
        // index in the texts can be lower than the entry's own index.
        if (entry.size() == 4)
            list.append(BinToIPv4(entry));
        else if (entry.size() == 8)
            list.append(BinToIPv4Range(entry));
    }
}

void hvIPExceptions::FromStrings(const QStringList& list)
{
    Clear();
    for (const QString& text : list)
        Add(text.contains(QLatin1Char('-')) ? IPv4RangeToBin(text) : IPv4ToBin(text));
}

void ReadActivationReply(hvDataGet& reader, int serverVersion, sActivationReply& reply)
{
    // The exceptions are appended below, so a reply used twice would keep the earlier ones without
    // this reset. It also leaves hasExceptions false for servers that send none.
    reply = sActivationReply();
    reply.required = reader.ReadByte() != 0;
    reply.message = reader.ReadStringW8();
    // Older servers send no exception block at all; reading one anyway would take the request
    // count and everything after it from the wrong bytes.
    if (serverVersion >= ActivationExceptionsMinVersion) {
        reply.hasExceptions = true;
        const int count = reader.ReadByte();
        for (int i = 0; i < count; ++i)
            reply.exceptions.append(reader.ReadStringA8());
    }
    const int count = reader.ReadWord();
    reply.requests.resize(size_t(count));
    // Each read moves the reader on, so the order of these statements is the wire format and must
    // not change.
    for (sActivationListClient& request : reply.requests) {
        request.state = quint8(reader.ReadByte());
        request.time = reader.ReadDouble();
        request.name = reader.ReadStringW8();
        request.address = reader.ReadStringA8();
        request.hardwareId = QString::fromLatin1(BinToHex16(reader.ReadStringA8()));
        request.message = reader.ReadStringW8();
        request.restrictionMatches = reader.ReadStringW8();
        request.sameAddress = reader.ReadStringW8();
        request.sameHardwareId = reader.ReadStringW8();
        request.moderator = reader.ReadStringW8();
        request.reason = reader.ReadStringW8();
    }
}

QString ActivationTimeText(double time)
{
    return QLocale::system().toString(VclToDateTime(time), QLocale::ShortFormat);
}

QString ActivationStatusText(const sActivationListClient& request, const QString& acceptedText, const QString& rejectedText)
{
    // A rejected request with the reason "spam" shows the rejected text followed by " (spam)"; an
    // open request, state 0, gives an empty text.
    if (request.state == 1)
        return acceptedText;
    if (request.state == 2)
        return request.reason.isEmpty() ? rejectedText : rejectedText + QStringLiteral(" (") + request.reason + QLatin1Char(')');
    return {};
}

int CompareActivationItems(const sActivationListClient& first, const QStringList& firstTexts,
                           const sActivationListClient& second, const QStringList& secondTexts, int column)
{
    // Compares the stored numbers, not the shown text, whose locale format need not sort by time.
    if (column == 0) {
        // Equal times compare as equal, so that the sort is a strict order and keeps their order.
        if (first.time > second.time)
            return 1;
        return first.time < second.time ? -1 : 0;
    }
    // value() gives an empty string for a column the texts don't have, so a short list compares as
    // empty instead of failing.
    const QString a = firstTexts.value(column);
    const QString b = secondTexts.value(column);
    if (column == 2)
        return CompareIPv4Text(a, b);
    // Text columns in the user's locale's order, letter case aside.
    const int c = QString::localeAwareCompare(a.toLower(), b.toLower());
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

static void AppendNames(QByteArray& packet, const QStringList& names)
{
    AppendWord(packet, names.size());
    for (const QString& name : names)
        AppendStringW8(packet, name);
}

QByteArray ActivationAcceptPacket(const QStringList& names)
{
    QByteArray packet = ByteToBin(0);
    AppendNames(packet, names);
    return packet;
}

QByteArray ActivationRejectPacket(const QString& reason, double period, const QStringList& names)
{
    QByteArray packet = ByteToBin(1) + PackStringW8(reason) + DoubleToBin(period);
    AppendNames(packet, names);
    return packet;
}

QByteArray ActivationStatePacket(int state, const QString& reason, double period, const QStringList& names)
{
    QByteArray packet = ByteToBin(2) + ByteToBin(state);
    // Only a rejection carries reason and period. For the other states the name list follows the
    // state byte directly, so a deletion is 2, 3, count, names.
    if (state == 2)
        packet += PackStringW8(reason) + DoubleToBin(period);
    AppendNames(packet, names);
    return packet;
}

QByteArray ActivationSettingsPacket(bool required, const QString& message, int serverVersion, const hvIPExceptions& exceptions)
{
    QByteArray packet = ByteToBin(10) + ByteToBin(required ? 1 : 0) + PackStringW8(message);
    if (serverVersion >= ActivationExceptionsMinVersion) {
        // The count travels in one byte. With 300 entries, 255 is announced and the loop stops
        // there too, so count and entries agree.
        const int count = qMin(exceptions.count(), MaxActivationExceptions);
        AppendByte(packet, count);
        for (int i = 0; i < count; ++i)
            AppendStringA8(packet, exceptions.Item(i));
    }
    return packet;
}

bool RememberReason(QStringList& reasons, const QString& reason)
{
    // "Spam" after a stored "spam" changes nothing, not even the order; the result tells the
    // caller whether the list changed.
    if (reason.isEmpty() || reasons.contains(reason, Qt::CaseInsensitive))
        return false;
    reasons.prepend(reason);
    while (reasons.size() > MaxRememberedReasons)
        reasons.removeLast();
    return true;
}

bool IsValidActivationException(const QString& text)
{
    // The same "-" test as in FromStrings, so a text is checked as the kind of entry it would be
    // stored as.
    if (text.contains(QLatin1Char('-')))
        return IsIPv4RangeOrdered(IPv4RangeToBin(text));
    return IsValidIPv4(text);
}
