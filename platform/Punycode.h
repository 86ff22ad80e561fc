#pragma once
#include <QByteArray>
#include <QString>

// Punycode (RFC 3492, standard parameters, no case flags) of a text whose every UTF-16 code unit
// counts as one code point (surrogate pairs are not combined). The output is limited to
// maxLength characters; ok is false (and the result empty) when it would be longer.
QByteArray PunycodeEncode(const QString& text, bool* ok = nullptr, int maxLength = 1024);
