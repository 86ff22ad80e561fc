#pragma once
#include <QtGlobal>

// Single bits of a byte by number, 1 (value 1) to 8 (value 128), and the client flags byte that
// tells peers which versions of the file-transfer and video-call features a client speaks.

// Sets bit n (1..8) to the lowest bit of value and returns the new byte; another n changes nothing.
quint8 SetBitOfByte(quint8& byte, int n, int value);
// Bit n (1..8) of the byte, 0 or 1; 0 for any other n.
int GetBitOfByte(int n, quint8 byte);

// Bits 0-3: v with its bit order reversed; bits 4-5: video-call level a; bits 6-7: file-transfer
// level b. A value outside its range leaves its bits 0.
quint8 BuildClientFlags(int v, int a, int b);
// Same video-call level (bits 4 and 5).
bool EqualBits4To5(quint8 own, quint8 other);
// Same file-transfer level (bits 6 and 7).
bool EqualBits6To7(quint8 own, quint8 other);
