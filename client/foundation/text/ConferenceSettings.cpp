#include "client/foundation/text/ConferenceSettings.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

TVideoConfSettings sVideoConfSettings;

void ReadConferenceSettings(const QByteArray& bytes, TVideoConfSettings& s)
{
    QByteArray rest = bytes;
    s.flags = quint16(CutWord(rest));
    s.channels.clear();
    UnpackStringList16(s.channels, CutStringA24(rest));
    s.restrictedSpeaker = quint8(CutByte(rest));
    CutStringA24(rest);   // reserved
    s.speakerWidth = CutWord(rest);
    s.speakerHeight = CutWord(rest);
    s.speakerRateCode = quint8(CutByte(rest));
    s.speakerQuality = quint8(CutByte(rest));
    s.tileWidth = CutWord(rest);
    s.tileHeight = CutWord(rest);
    s.tileRateCode = quint8(CutByte(rest));
    s.tileQuality = quint8(CutByte(rest));
    s.desktopRateCode = quint8(CutByte(rest));
    s.desktopQuality = quint8(CutByte(rest));
    s.audioQuality = CutByte(rest);
    s.audioBufferMs = CutWord(rest);
    if (!rest.isEmpty())
        s.permissions = quint8(CutByte(rest));
    else
        s.permissions |= 0x3F;
    if (!rest.isEmpty())
        s.speakerMode = CutByte(rest);
    else
        s.speakerMode = s.restrictedSpeaker != 0 ? 2 : 0;
}

int MapRateCode(quint8 code, bool desktopKind)
{
    static const int desktop[11] = {1, 30, 90, 150, 300, 1, 1, 1, 1, 1, 1};
    static const int ordinary[11] = {1, 2, 3, 4, 6, 10, 15, 30, 60, 100, 150};
    if (code > 10)
        return 1;
    return desktopKind ? desktop[code] : ordinary[code];
}
