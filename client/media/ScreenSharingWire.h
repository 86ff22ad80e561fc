#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>

// Desktop sharing on the wire: every message goes through the server as client packet 197 and
// arrives as server code 101, with one body in both directions: a sub-kind byte, the other
// user's name (W8) and the sub-kind's fields. The two clients never connect to each other.
namespace screenwire {

// Sub-kinds.
constexpr int SubRequest = 0;
constexpr int SubFrame = 1;
constexpr int SubAcknowledge = 2;
constexpr int SubMode = 3;
constexpr int SubState = 4;
constexpr int SubInput = 5;
constexpr int SubPassword = 6;
constexpr int SubClipboard = 7;
constexpr int LastSubKind = 7;

// State values of sub-kind 4.
constexpr int StateEnded = 0;
constexpr int StateAccepted = 1;
constexpr int StateControlGranted = 2;
constexpr int StateControlWithdrawn = 3;
constexpr int StatePasswordRequired = 4;
constexpr int StateWrongPassword = 5;
// Reasons a sharer gives before refusing (state 0 follows each, so a viewer that does not know
// them ignores them and still sees the refusal): this desktop has no screen to copy; it already
// serves as many viewers as it can (sent by earlier versions only, still understood).
constexpr int StateCaptureUnavailable = 6;
constexpr int StateTooManyViewers = 7;
// A note a sharer sends after accepting a viewer (state 1) when its desktop cannot be controlled
// from another computer (a Wayland desktop whose portal offers no keyboard and pointer input):
// the answer itself is the plain view-only one, and a viewer that does not know the note ignores it.
constexpr int StateControlUnavailable = 8;
constexpr int StateViewerClosed = 10;

// Frame record kinds.
constexpr int FrameCursor = 0;
constexpr int FramePreview = 1;
constexpr int FrameImage = 2;

// Input record kinds.
constexpr int InputMove = 0;
constexpr int InputButtonDown = 1;
constexpr int InputButtonUp = 2;
constexpr int InputWheel = 3;
constexpr int InputKeyDown = 10;
constexpr int InputKeyUp = 11;

// The most pixels a streamed screen image has: the sharer reduces larger screens below it, and a
// viewer refuses an image record that claims more.
constexpr qint64 MaxStreamPixels = 2304000;
// The JPEG of one record is re-encoded at lower qualities until it is no larger than this.
constexpr int MaxRecordJpegBytes = 799000;
// Clipboard texts of this many UTF-16 code units or more never travel.
constexpr int ClipboardTextLimit = 65000;

// The payload of packet 197: sub-kind, the addressee's name (cut to 255 code units) and fields.
QByteArray Message(int subKind, const QString& name, const QByteArray& fields = QByteArray());

// One frame record (sub-kind 1).
struct sFrameRecord {
    int Kind = FrameCursor;
    int Width = 0, Height = 0;   // the screen image at the stream's size
    int X = 0, Y = 0;            // the changed rectangle's place inside it
    QByteArray Jpeg;             // the rectangle; its size is the decoded picture's
    double CursorX = -1.0, CursorY = -1.0;
};
QByteArray BuildFrameRecord(const sFrameRecord& record);
// Short or malformed fields read as zero or empty, as the packet reader gives them.
sFrameRecord ParseFrameRecord(const QByteArray& bytes);

// One input record (sub-kind 5), read from its front; a short record gives zeros.
struct sInputRecord {
    int Kind = -1;
    double X = 0, Y = 0;
    int Button = 0;
    qint32 Delta = 0;
    int VirtualKey = 0, ScanCode = 0;
};
QByteArray BuildPointerRecord(int kind, double x, double y);
QByteArray BuildButtonRecord(int kind, double x, double y, int button);
QByteArray BuildWheelRecord(double x, double y, qint32 delta);
QByteArray BuildKeyRecord(int kind, int virtualKey, int scanCode);
sInputRecord ParseInputRecord(const QByteArray& bytes);
// A position fraction in the absolute units of the system's pointer: x * 65535, the fraction cut
// off, held to 0..65535 (a peer's wild value never leaves the screen).
int AbsoluteUnits(double fraction);

// Clipboard text (sub-kind 7): UTF-16LE compressed with zlib. Packing refuses (false) a text of
// ClipboardTextLimit code units or more; unpacking refuses a broken stream and a text at or over
// the limit, which no sharer or viewer sends.
bool PackClipboardText(const QString& text, QByteArray& packed);
bool UnpackClipboardText(const QByteArray& packed, QString& text);

// The stream mode a viewer asks for, by the time from a preview to the next image (ms).
int ModeForElapsed(uint32_t elapsedMs);
// The JPEG quality of a stream mode.
int QualityForMode(int mode);
// The size the sharer streams a w x h screen at in a mode (before keeping the aspect ratio).
QSize StreamSize(int width, int height, int mode);

}  // namespace screenwire
