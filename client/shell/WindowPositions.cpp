#include "client/shell/WindowPositions.h"
#include "client/foundation/text/WindowPlacement.h"

#include <QtEndian>

sWindowPlace WindowPlaces[kWindowPlaceSlots + 1];

namespace {
constexpr int kEntryLength = 17;

int32_t ReadLe32(const char* p)
{
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(p));
}

void AppendLe32(QByteArray& out, int32_t value)
{
    uchar bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}
}  // namespace

void ResetWindowPlaceFlags(sWindowPlace* places)
{
    for (int i = 1; i <= kWindowPlaceSlots; ++i) {
        places[i].Maximized = false;
        places[i].Loaded = false;
        places[i].NoSavedPlace = false;
        places[i].Placed = false;
    }
}

void ParseWindowPositions(const QByteArray& bytes, sWindowPlace* places)
{
    qsizetype pos = 0;
    for (int i = 1; i <= kWindowPlaceSlots; ++i) {
        sWindowPlace& place = places[i];
        // An entry is its length byte and as many bytes as remain of what it announces.
        qsizetype length = 0;
        const char* entry = nullptr;
        if (pos < bytes.size()) {
            length = uchar(bytes.at(pos));
            ++pos;
            entry = bytes.constData() + pos;
            const qsizetype available = bytes.size() - pos;
            if (length > available)
                length = available;
            pos += length;
        }
        if (length == kEntryLength) {
            place.Left = ReadLe32(entry);
            place.Top = ReadLe32(entry + 4);
            place.Right = ReadLe32(entry + 8);
            place.Bottom = ReadLe32(entry + 12);
            place.Maximized = entry[16] != 0;
            place.NoSavedPlace = false;
        } else {
            place.NoSavedPlace = true;
            place.Maximized = false;
        }
        place.Loaded = true;
    }
    // The detached user list never starts maximized.
    places[wpUsersStat].Maximized = false;
}

QByteArray BuildWindowPositions(const sWindowPlace* places)
{
    QByteArray out;
    for (int i = 1; i <= kWindowPlaceSlots; ++i) {
        const sWindowPlace& place = places[i];
        if (place.Placed || !place.NoSavedPlace) {
            out.append(char(kEntryLength));
            AppendLe32(out, place.Left);
            AppendLe32(out, place.Top);
            AppendLe32(out, place.Right);
            AppendLe32(out, place.Bottom);
            out.append(char(place.Maximized ? 1 : 0));
        } else {
            out.append('\0');
        }
    }
    return out;
}

bool RecordWindowPlace(sWindowPlace& place, const TRect& normal, bool maximized)
{
    const bool sameRect = place.Left == normal.Left && place.Top == normal.Top && place.Right == normal.Right
                          && place.Bottom == normal.Bottom;
    if ((sameRect || maximized) && place.Maximized == maximized)
        return false;
    TakeWindowPlace(place, normal, maximized);
    return true;
}

void TakeWindowPlace(sWindowPlace& place, const TRect& normal, bool maximized)
{
    if (!maximized || normal.Right > normal.Left) {
        place.Left = normal.Left;
        place.Top = normal.Top;
        place.Right = normal.Right;
        place.Bottom = normal.Bottom;
    }
    place.Maximized = maximized;
    place.NoSavedPlace = false;
}
