#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

struct TRect;

// The remembered placement of one window: its normal rectangle and whether it was maximized.
struct sWindowPlace {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool Maximized = false;
    bool Loaded = false;        // the file has been read
    bool NoSavedPlace = false;  // the file held no usable entry; the window picks its own place
    bool Placed = false;        // placed from this record during this run; moves are recorded
};

// The eight remembered windows, slot 1 to 8 in file order: main window, detached user list,
// message composer, personal messages, administration panel, video call, bulletin board, and
// the video call's separate remote picture. WindowPlaces[0] is unused.
constexpr int kWindowPlaceSlots = 8;
enum WindowPlaceSlot {
    wpMainWindow = 1,
    wpUsersStat = 2,
    wpSendMessages = 3,
    wpMessages = 4,
    wpAdminPanel = 5,
    wpVideo = 6,
    wpForum = 7,
    wpVideoRemote = 8,
};
extern sWindowPlace WindowPlaces[kWindowPlaceSlots + 1];

// Config/Windows.hvpos: eight entries, each a length byte and that many bytes; a full entry is
// 17 bytes (four little-endian 32-bit edges and a maximized byte), an empty one the byte 0.
void ParseWindowPositions(const QByteArray& bytes, sWindowPlace* places /* [1..8] */);
QByteArray BuildWindowPositions(const sWindowPlace* places /* [1..8] */);
// Resets the state flags of every slot, as at the start of the program.
void ResetWindowPlaceFlags(sWindowPlace* places /* [1..8] */);
// Takes a shown window's normal rectangle and maximized state into its record and marks the record
// as the window's own place. A maximized window whose normal rectangle is still empty keeps the
// rectangle already stored.
void TakeWindowPlace(sWindowPlace& place, const TRect& normal, bool maximized);
// Takes the place as TakeWindowPlace does when it differs from the record; true when it did (the
// record is then to be saved).
bool RecordWindowPlace(sWindowPlace& place, const TRect& normal, bool maximized);
