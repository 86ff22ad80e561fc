#pragma once
#include <QString>

// The chat server as one text: a host, optionally followed by ":" and a port. Everything before
// the first colon is the host (IPv6 literals are not supported).

constexpr int DefaultServerPort = 9750;

QString GetHostOfAddress(const QString& address);
// The port after the first colon; 9750 when there is none or it is not a number from 0 to 65535.
int GetPortOfAddress(const QString& address);
// Orders dotted IPv4 texts numerically; a text of 3 characters ("N/A") stands for no address and
// sorts first. Negative, 0 or positive.
int CompareIPv4Text(const QString& first, const QString& second);
