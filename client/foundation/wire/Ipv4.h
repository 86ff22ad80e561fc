#pragma once
#include <QByteArray>
#include <QString>

// IPv4 addresses: dotted text (192.168.0.1) and the binary fields ip4 (4 bytes, first number
// first), ip4port (ip4, then the port as u16 little-endian) and ip4range (first ip4, last ip4).
// Addresses compare as unsigned numbers with the first byte most significant.

// Longer than 6 characters and exactly four "."-separated decimal numbers 0..255.
bool IsValidIPv4(const QString& text);
// The ip4 bytes, or empty when the text is not a valid address.
QByteArray IPv4ToBin(const QString& text);
// Dotted text of 4 bytes; "N/A" for any other length or for 0.0.0.0.
QString BinToIPv4(const QByteArray& bytes);
// The ip4port bytes; empty when the address is invalid or the port lies outside 0..65535.
QByteArray IPv4PortToBin(const QString& text, qint64 port);
// Address text and port of a 6-byte ip4port; empty text and 0 for any other length.
QString IPv4OfBin6(const QByteArray& bytes);
int PortOfBin6(const QByteArray& bytes);
// "first-last" (split at the first "-") to the ip4range bytes; empty when either side is invalid.
QByteArray IPv4RangeToBin(const QString& text);
// The text form of an 8-byte ip4range; empty for any other length.
QString BinToIPv4Range(const QByteArray& bytes);
// An 8-byte range whose first address is not above its last.
bool IsIPv4RangeOrdered(const QByteArray& range);
// first <= address <= last, for a 4-byte address and an 8-byte range.
bool IsIPv4InRange(const QByteArray& address, const QByteArray& range);
