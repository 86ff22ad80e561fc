#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Frames of a screen cast from PipeWire (the stream a desktop portal hands over, see
// DesktopCastSession), as 32-bit RGB images for the screen-sharing encoder.
//
// The stream is asked for one of the 32-bit formats the desktop's compositors use (BGRx, BGRA,
// RGBx, RGBA) and for buffers in memory (MemPtr, MemFd); the picture honours the stream's size and
// the crop each buffer names; the pointer's place comes with the buffers as metadata where the
// desktop sends it that way. The stream runs on a thread of PipeWire's own; the newest frame is
// kept for whoever asks next. libpipewire is loaded on first use: where it is missing nothing
// opens (LibraryAvailable says so) and the program starts as before.
class PipeWireStream {
public:
    // The pixel layouts taken, by their bytes in memory.
    enum class Layout { BGRx, BGRA, RGBx, RGBA };
    enum class State { Connecting, Paused, Streaming, Ended };

    PipeWireStream();
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Whether libpipewire can be loaded here.
    static bool LibraryAvailable();

    // Connects through fd (the portal's connection; taken over, closed here in any case) to the
    // stream of that node. False with why when it could not even start.
    bool Open(int fd, quint32 node, QString* why = nullptr);
    void Close();

    // Called on PipeWire's thread whenever the state changes; the callee hands it on.
    void SetStateHandler(std::function<void(State)> handler);
    State CurrentState() const;

    // The newest frame, sharing its pixels (no copy); the number of frames had so far; the
    // pointer in the frame's coordinates, or (-1, -1) when not known. False before the first.
    bool Latest(QImage& image, quint64& frames, QPoint& pointer) const;
    // Waits up to ms for a frame after the one numbered `after`; true when one came.
    bool WaitForFrame(quint64 after, int ms) const;

    // One frame's pixels into image (made 32-bit RGB, opaque, of the crop's size, reused when it
    // is not shared and has that size already): data is the buffer's first row, stride its row
    // length in bytes. A crop outside the frame is cut to it; an empty crop means the whole frame.
    // False when the frame has no pixels or the buffer is too short for them.
    static bool Convert(const uchar* data, qsizetype bytes, int stride, QSize size, QRect crop, Layout layout,
                        QImage& image);

    // Convert into memory of the pool: an image of the pool that nobody else holds any more, or a
    // new one while the pool has fewer than kPool; image then shares its memory with the pool.
    // With every pooled image held elsewhere the frame gets memory of its own. The frame before
    // the newest is usually still the encoder's reference and the newest the sharing thread's
    // copy, so memory is used again after two frames: a fresh 8 MB image for each 1080p frame
    // cost more in page faults than the copy into it (the copy loop's stores took half the cast
    // process's CPU in the cast benchmark; 5.8-9.2 ms a record before, 3.0-4.6 ms after,
    // pool and four-pixel copy together, in an optimised build at load 23-27).
    static constexpr size_t kPool = 4;
    static bool ConvertPooled(std::vector<QImage>& pool, const uchar* data, qsizetype bytes, int stride, QSize size, QRect crop,
                              Layout layout, QImage& image);

    // Where the pointer the desktop placed at position (in the stream's frame) is in the picture
    // cut out of the frame at shown; (-1, -1) when it lies outside the picture.
    static QPoint PointerInPicture(QPoint position, QRect shown);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
