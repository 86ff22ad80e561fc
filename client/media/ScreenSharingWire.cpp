/*
 * Builds and reads the bodies of desktop-sharing messages and holds the arithmetic that ties a
 * stream mode to JPEG quality and picture size. Each builder appends its fields in the order the
 * matching parser takes them, without field tags, so a change on one side needs the same change on
 * the other. A finished record goes into Message as its fields, behind the sub-kind and the name.
 * The functions share no state.
 */
#include "client/media/ScreenSharingWire.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <cmath>

namespace screenwire {

QByteArray Message(int subKind, const QString& name, const QByteArray& fields)
{
    QByteArray out;
    AppendByte(out, subKind);
    AppendStringW8(out, name);
    out += fields;
    return out;
}

QByteArray BuildFrameRecord(const sFrameRecord& record)
{
    QByteArray out;
    AppendByte(out, record.Kind);
    if (record.Kind != FrameCursor) {
        AppendWord(out, record.Width);
        AppendWord(out, record.Height);
        AppendWord(out, record.X);
        AppendWord(out, record.Y);
        AppendStringA24(out, record.Jpeg);
    }
    AppendDouble(out, record.CursorX);
    AppendDouble(out, record.CursorY);
    return out;
}

// The kind decides the layout. Only kinds 1 and 2 are read with picture fields, so a new picture
// kind has to be added here, or its width would be taken for the start of the cursor.
sFrameRecord ParseFrameRecord(const QByteArray& bytes)
{
    hvDataGet data;
    data.SetData(bytes);
    sFrameRecord r;
    r.Kind = data.ReadByte();
    if (r.Kind == FramePreview || r.Kind == FrameImage) {
        r.Width = data.ReadWord();
        r.Height = data.ReadWord();
        r.X = data.ReadWord();
        r.Y = data.ReadWord();
        r.Jpeg = data.ReadStringA24();
    }
    r.CursorX = data.ReadDouble();
    r.CursorY = data.ReadDouble();
    return r;
}

// Also the front of the button and wheel records, which append one field to it; ParseInputRecord
// reads that front alike for all four pointer kinds.
QByteArray BuildPointerRecord(int kind, double x, double y)
{
    QByteArray out;
    AppendByte(out, kind);
    AppendDouble(out, x);
    AppendDouble(out, y);
    return out;
}

QByteArray BuildButtonRecord(int kind, double x, double y, int button)
{
    QByteArray out = BuildPointerRecord(kind, x, y);
    AppendByte(out, button);
    return out;
}

QByteArray BuildWheelRecord(double x, double y, qint32 delta)
{
    QByteArray out = BuildPointerRecord(InputWheel, x, y);
    AppendInt(out, delta);
    return out;
}

QByteArray BuildKeyRecord(int kind, int virtualKey, int scanCode)
{
    QByteArray out;
    AppendByte(out, kind);
    AppendWord(out, virtualKey);
    AppendWord(out, scanCode);
    return out;
}

sInputRecord ParseInputRecord(const QByteArray& bytes)
{
    QByteArray rest = bytes;
    sInputRecord r;
    r.Kind = CutByte(rest);
    switch (r.Kind) {
    case InputMove:
    case InputButtonDown:
    case InputButtonUp:
    case InputWheel:
        r.X = CutDouble(rest);
        r.Y = CutDouble(rest);
        if (r.Kind == InputButtonDown || r.Kind == InputButtonUp)
            r.Button = CutByte(rest);
        else if (r.Kind == InputWheel)
            r.Delta = CutInt(rest);
        break;
    case InputKeyDown:
    case InputKeyUp:
        r.VirtualKey = CutWord(rest);
        r.ScanCode = CutWord(rest);
        break;
    default:
        break;
    }
    return r;
}

// NaN and both infinities give 0. The bounds are tested before the cast because converting a
// double outside int's range is undefined. A fraction of 0.5 gives 32767.5, cut to 32767.
int AbsoluteUnits(double fraction)
{
    if (!std::isfinite(fraction) || fraction <= 0)
        return 0;
    if (fraction >= 1)
        return 65535;
    return int(fraction * 65535);
}

bool PackClipboardText(const QString& text, QByteArray& packed)
{
    if (text.size() >= ClipboardTextLimit)
        return false;
    packed = CompressString(StringWToBin(text));
    return true;
}

// On false, text keeps what it held.
bool UnpackClipboardText(const QByteArray& packed, QString& text)
{
    if (packed.isEmpty()) {
        text.clear();
        return true;
    }
    // Inflated no further than the longest text a peer may send: a small stream that would
    // inflate to megabytes stops there, costing neither the time nor the memory.
    const QByteArray bytes = DecompressString(packed, 2 * qint64(ClipboardTextLimit - 1));
    // UTF-16 text is an even number of bytes; the one-byte result stands for a broken stream.
    if (bytes.size() % 2 != 0 || bytes.size() >= 2 * qsizetype(ClipboardTextLimit))
        return false;
    text = BinToStringW(bytes);
    return true;
}

// The first row whose bound lies above the time wins, so the rows must stay in ascending order:
// 149 ms gives 10, 150 ms gives 9, and 6000 ms or more falls through to 1.
int ModeForElapsed(uint32_t elapsedMs)
{
    struct Step {
        uint32_t below;
        int mode;
    };
    static constexpr Step kSteps[] = {{150, 10}, {300, 9}, {500, 8}, {1500, 7}, {2000, 6},
                                      {2500, 5}, {4000, 4}, {5000, 3}, {6000, 2}};
    for (const Step& s : kSteps)
        if (elapsedMs < s.below)
            return s.mode;
    return 1;
}

// Quality climbs 20, 40, 60 within each group of three modes that StreamSize gives one size: 1 to
// 3, 4 to 6, 7 to 9. Mode 10 and unknown modes get 90.
int QualityForMode(int mode)
{
    switch (mode) {
    case 0:
    case 1:
    case 4:
    case 7: return 20;
    case 2:
    case 5:
    case 8: return 40;
    case 3:
    case 6:
    case 9: return 60;
    default: return 90;
    }
}

QSize StreamSize(int width, int height, int mode)
{
    qint64 w = width, h = height;
    const qint64 pixels = w * h;
    // A 2560 x 1600 screen has 4096000 pixels and becomes 1920 x 1200, exactly MaxStreamPixels.
    if (pixels == 3686400 || pixels == 4096000) {
        w -= w / 4;
        h -= h / 4;
    } else if (pixels == 8294400) {
        // 3840 x 2160 becomes 1920 x 1080 here; the loop below would take it down to 1620 x 912.
        w /= 2;
        h /= 2;
    } else {
        // 3440 x 1440 passes through 2580 x 1080 to 1935 x 810. A side under 4 no longer shrinks,
        // so the second condition guarantees an end.
        while (w * h > MaxStreamPixels && (w >= 4 || h >= 4)) {
            w -= w / 4;
            h -= h / 4;
        }
    }
    // A side shorter than the divisor becomes 0; CaptureScreenForMode tests for that before it
    // scales.
    if (mode >= 0 && mode <= 3) {
        w /= 4;
        h /= 4;
    } else if (mode >= 4 && mode <= 6) {
        w /= 2;
        h /= 2;
    }
    return QSize(int(w), int(h));
}

}  // namespace screenwire
