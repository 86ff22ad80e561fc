// The media subtype identifiers of the camera formats (platform/Camera.h). Plain functions without
// state, built into the program and into the multimedia module alike.
#include "platform/Camera.h"

#include <cstdint>
#include <cstring>

// ---- Subtypes -----------------------------------------------------------------------------------

namespace {

QByteArray guid(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8])
{
    QByteArray g(16, '\0');
    for (int i = 0; i < 4; ++i)
        g[i] = char((d1 >> (8 * i)) & 0xFF);
    g[4] = char(d2 & 0xFF);
    g[5] = char(d2 >> 8);
    g[6] = char(d3 & 0xFF);
    g[7] = char(d3 >> 8);
    std::memcpy(g.data() + 8, d4, 8);
    return g;
}

// The classic RGB subtypes share one tail; every FOURCC subtype has its code in the first field
// and the same fixed rest.
constexpr uint8_t kRgbTail[8] = {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70};
constexpr uint8_t kFourccTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

QByteArray CameraSubtypeRgb24() { return guid(0xE436EB7D, 0x524F, 0x11CE, kRgbTail); }
QByteArray CameraSubtypeRgb32() { return guid(0xE436EB7E, 0x524F, 0x11CE, kRgbTail); }
QByteArray CameraSubtypeFourcc(const char code[4])
{
    const uint32_t d1 = uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                        uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
    return guid(d1, 0x0000, 0x0010, kFourccTail);
}
QByteArray CameraSubtypeYuy2() { return CameraSubtypeFourcc("YUY2"); }
QByteArray CameraSubtypeIyuv() { return CameraSubtypeFourcc("IYUV"); }
QByteArray CameraSubtypeYvu9() { return CameraSubtypeFourcc("YVU9"); }

bool IsAnyCameraSubtype(const QByteArray& subtype)
{
    return subtype.isEmpty() || subtype.count('\0') == subtype.size();
}

QString CameraSubtypeName(const QByteArray& subtype)
{
    if (subtype == CameraSubtypeRgb24())
        return QStringLiteral("RGB24");
    if (subtype == CameraSubtypeRgb32())
        return QStringLiteral("RGB32");
    if (subtype == CameraSubtypeYuy2())
        return QStringLiteral("YUY2");
    if (subtype == CameraSubtypeIyuv())
        return QStringLiteral("IYUV");
    if (subtype == CameraSubtypeYvu9())
        return QStringLiteral("YVU9");
    return QStringLiteral("N/A");
}
