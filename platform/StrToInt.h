#pragma once
#include <QStringView>

// Text to a 32-bit integer the way the VCL reads numbers: optional leading blanks and a sign,
// then decimal digits, or hexadecimal digits after "$", "x", "X" or "0x". Decimal must fit 32
// signed bits; hexadecimal may use all 32 bits (0xFFFFFFFF is -1). Nothing may follow the digits.
bool TryStrToInt(QStringView text, int& result);
int StrToIntDef(QStringView text, int defaultValue);
