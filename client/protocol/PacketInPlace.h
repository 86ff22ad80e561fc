#pragma once
#include <QByteArray>

// A packet's payload written with room in front of it for the frame's header and command byte and
// behind it for the cipher's padding: the connection makes the frame where the payload lies
// instead of copying it, which matters for a picture of megabytes.
constexpr qsizetype kPacketHeadRoom = 5;
constexpr qsizetype kPacketCipherRoom = 32;

// An empty payload buffer with that room around capacity bytes. Append to it as to any other.
inline QByteArray NewPacketInPlace(qsizetype capacity)
{
    QByteArray p;
    p.reserve(kPacketHeadRoom + capacity + kPacketCipherRoom);
    // Taking bytes off the front of a buffer nobody shares moves its start rather than its bytes,
    // which leaves the room in front; one byte stays so that the start moves at all.
    p.resize(kPacketHeadRoom + 1);
    p.remove(0, kPacketHeadRoom);
    p.resize(0);
    return p;
}
