#include "client/foundation/wire/BitHelpers.h"

quint8 SetBitOfByte(quint8& byte, int n, int value)
{
    if (n >= 1 && n <= 8) {
        const quint8 mask = quint8(1u << (n - 1));
        byte = (value & 1) ? quint8(byte | mask) : quint8(byte & ~mask);
    }
    return byte;
}

int GetBitOfByte(int n, quint8 byte)
{
    if (n < 1 || n > 8)
        return 0;
    return (byte >> (n - 1)) & 1;
}

quint8 BuildClientFlags(int v, int a, int b)
{
    quint8 flags = 0;
    if (v >= 0 && v <= 15) {
        // The 4-bit value's highest bit goes to bit 0, its lowest to bit 3.
        for (int i = 0; i < 4; ++i)
            if (v & (1 << i))
                flags |= quint8(1u << (3 - i));
    }
    if (a >= 0 && a <= 3)
        flags |= quint8(a << 4);
    if (b >= 0 && b <= 3)
        flags |= quint8(b << 6);
    return flags;
}

bool EqualBits4To5(quint8 own, quint8 other) { return (own & 0x30) == (other & 0x30); }

bool EqualBits6To7(quint8 own, quint8 other) { return (own & 0xC0) == (other & 0xC0); }
