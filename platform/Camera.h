#pragma once
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QImage;

// Cameras. The system backend is Qt Multimedia's (QCamera into a QVideoSink); the test backend
// has no hardware behind it: its cameras draw moving frames that carry a frame counter and the
// camera's number (TestCameraPattern.h), so machines without a camera run the whole path from
// capture to the peer's screen and can check what arrived.
enum class CameraBackend {
    System,
    Test,            // one generated camera
    TestTwoCameras,  // two generated cameras, told apart by the number in their frames
    TestNoDevice,    // no camera at all
};

// The backend chosen by the environment: HALVENOR_CAMERA=test, test-two or test-nodevice selects
// the test backend with one, two or no cameras; anything else the system's cameras.
CameraBackend DefaultCameraBackend();

struct CameraDevice {
    QByteArray id;  // stable identifier to open the camera with
    QString name;   // what the user sees
};
QList<CameraDevice> CameraDevices(CameraBackend backend = DefaultCameraBackend());

// Colour spaces are named by the 16-byte media subtype identifiers the settings store (the layout
// of a GUID in memory: a 32-bit, two 16-bit little-endian fields, then eight bytes). Formats
// without a classic identifier get the FOURCC form of their code; the all-zero identifier means
// "any".
QByteArray CameraSubtypeRgb24();
QByteArray CameraSubtypeRgb32();
QByteArray CameraSubtypeYuy2();
QByteArray CameraSubtypeIyuv();
QByteArray CameraSubtypeYvu9();
QByteArray CameraSubtypeFourcc(const char code[4]);
bool IsAnyCameraSubtype(const QByteArray& subtype);
// "RGB24", "RGB32", "YUY2", "IYUV", "YVU9", or "N/A" for any other.
QString CameraSubtypeName(const QByteArray& subtype);

// One capture format a camera offers.
struct CameraFormat {
    int width = 0;
    int height = 0;
    QByteArray subtype;
    double maxFps = 0;
};
// The camera's formats in the order the camera lists them; empty for an unknown camera.
QList<CameraFormat> CameraFormats(const QByteArray& deviceId, CameraBackend backend = DefaultCameraBackend());

// A captured frame, valid only during the frame handler's call. Turning it into pixels is left to
// the handler, which does it only for frames it takes.
class CameraFrame {
public:
    struct Data;
    explicit CameraFrame(const Data& data) : data_(data) {}
    QSize Size() const;
    // The frame as a 32-bit RGB bitmap into image (its memory reused when it has the size and no
    // other user); false when the frame cannot be read.
    bool ToImage(QImage& image) const;

private:
    const Data& data_;
};

// One running camera. Frames reach the handler on the capture's own thread, one at a time, as
// fast as the camera makes them; the handler drops what it cannot use. Start, Stop and the
// destructor belong to the user-interface thread.
class CameraCapture {
public:
    using FrameHandler = std::function<void(const CameraFrame&)>;

    explicit CameraCapture(CameraBackend backend = DefaultCameraBackend());
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Opens the camera and starts it in the first of its formats that has the size and (unless
    // subtype is "any" or empty) the subtype, at up to fps frames a second; with no such format,
    // or with an empty size, in the camera's own format. False when the camera is unknown or
    // cannot be started; the object then stays stopped.
    bool Start(const QByteArray& deviceId, QSize size, const QByteArray& subtype, int fps, FrameHandler handler);
    // Stops the camera. Once it returns, the handler is not called again.
    void Stop();
    bool Running() const;
    // The format the camera runs in (empty size while stopped).
    CameraFormat CurrentFormat() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
