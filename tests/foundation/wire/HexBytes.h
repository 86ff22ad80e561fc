#pragma once

#include <QByteArray>

// Byte strings written as hexadecimal text in the wire tests' tables.
inline QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
