#pragma once
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

// The server's rules for video conferences, sent inside command 99: where conferences may be
// held, the sizes, frame rates and qualities of the pictures, the sound and who manages the
// speaker's place.
struct TVideoConfSettings {
    quint16 flags = 0;
    quint8 permissions = 0;          // six permission bits, 0 to 5
    QStringList channels;            // channels in which conferences are allowed
    int tileWidth = 0;
    int tileHeight = 0;
    quint8 tileRateCode = 0;
    quint8 tileQuality = 0;
    int speakerWidth = 0;
    int speakerHeight = 0;
    quint8 speakerRateCode = 0;
    quint8 speakerQuality = 0;
    quint8 desktopRateCode = 0;
    quint8 desktopQuality = 0;
    int audioQuality = 0;            // 0 PCM, 1 to 3 speech coding levels
    int audioBufferMs = 0;
    int speakerMode = 0;             // 0 none, 1 managed, 2 managed with recording restricted
    quint8 restrictedSpeaker = 0;    // chooses speakerMode when the record carries none
};

// Bits of TVideoConfSettings::flags.
enum : quint16 {
    ConfFlagListedChannelsOnly = 0x0001,
    ConfFlagSpeakerPlace = 0x0004,
    ConfFlagSpeakerPicture = 0x0008,
    ConfFlagTilePictures = 0x0010,
    ConfFlagEveryoneSound = 0x0020,
    ConfFlagFullHdDesktop = 0x0040,
    ConfFlagRecording = 0x0080,
};

// The one record the conference code reads; all zero and no channels until the first command 99.
extern TVideoConfSettings sVideoConfSettings;

// Fills the record from its wire form. A record cut short reads its missing fields as 0 or
// empty; without the permissions byte all six permission bits are added, without the speaker
// mode byte the mode follows restrictedSpeaker (2 when set, else 0). Later bytes are ignored.
void ReadConferenceSettings(const QByteArray& bytes, TVideoConfSettings& settings);
// A rate code as a frame interval (capture cycles between two sent pictures), for a shared
// desktop or for an ordinary camera picture.
int MapRateCode(quint8 code, bool desktopKind);
