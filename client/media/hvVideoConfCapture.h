#pragma once
#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <atomic>
#include <memory>

#include "platform/Camera.h"

class ScreenGrabber;
class WorkerThread;

// The conference's pictures to send: the small participant picture of everybody's tiles and the
// speaker picture (camera or desktop) of the tribune's holder. Each source frame (a camera frame,
// or a tick of the device controller or the desktop timer when there is no camera) wakes one
// worker; rate counters set from the server's settings decide which pictures the frame makes,
// the worker crops, scales and encodes them, and the user-interface thread sends them in packet
// 198 and shows them locally like received pictures. A frame that finds the worker busy is only
// counted, so a slow machine sends fewer pictures instead of falling behind.
class hvVideoConfCapture {
public:
    hvVideoConfCapture();
    ~hvVideoConfCapture();
    hvVideoConfCapture(const hvVideoConfCapture&) = delete;
    hvVideoConfCapture& operator=(const hvVideoConfCapture&) = delete;

    // Builds and runs the camera; 0 when it runs (or already did, or the settings need no video),
    // otherwise an error code (6: no camera, 11: the camera would not start), and the camera
    // counts as off.
    int Start();
    // Refills the device list (names, and the identifiers to open them with) from the system.
    void RefreshDeviceList();
    void Stop();
    void StartCaptureThread();
    void StopCaptureThread();
    bool HasThread() const { return thread_ != nullptr; }
    // One source tick without a camera frame.
    void PushEmptyFrame();
    // One camera frame (from the camera layer, on the user-interface thread).
    void OfferCameraFrame(const QImage& frame);

    // Of a camera's formats, the one to run it in for the wanted size: the first of exactly that
    // size, else the first of that width, else the one nearest in pixel count (only one nearer
    // than the wanted pixel count itself); -1 for none (the camera's own format).
    static int ChooseCameraFormat(const QList<CameraFormat>& formats, QSize wanted);
    // The rate to ask of a camera run in formats[chosen] (its own first format when chosen is -1):
    // the format's top rate, so that every frame the camera can make is offered and the rate
    // counters turn them into the server's send rates; 30 when the camera does not tell it.
    static int CameraRate(const QList<CameraFormat>& formats, int chosen);
    // The size to run the camera in: the speaker size when speaker pictures are on and it is at
    // least as wide as the tile size, else the tile size.
    static QSize WantedCameraSize(quint16 flags, int speakerWidth, int speakerHeight, int tileWidth, int tileHeight);
    // The size a desktop of that size is sent at: up to 1920 x 1080 with full-HD desktops (and
    // then only a desktop past 1920 x 1200 is scaled), else up to the speaker size, proportions
    // kept; the desktop's own size when it fits.
    static QSize DesktopPictureSize(QSize desktop, quint16 flags, int speakerWidth, int speakerHeight);

    // What one run makes of a frame: the pictures due, built on the worker.
    struct Run {
        quint16 flags = 0;
        int tileWidth = 0, tileHeight = 0, tileQuality = 0;
        int speakerWidth = 0, speakerHeight = 0, speakerQuality = 0;
        int desktopQuality = 0;
        // The conference full-screen view is the active window: the desktop goes out white, so
        // the speaker never sends his own picture back.
        bool fullScreenForeground = false;
        bool noCameraFrame = true;
        bool tileDue = false, speakerDue = false, desktopDue = false;
        QImage camera;
        QByteArray participantJpeg, speakerJpeg;
        bool haveDesktop = false;
        double cursorX = -1, cursorY = -1;
    };
    // The rate counters' step for one frame: which pictures are due (the counters advance by the
    // frames skipped since the last run, plus one).
    void ReadSettings(Run& run);
    // What the worker keeps between runs to copy the desktop.
    struct DesktopSource {
        DesktopSource();
        ~DesktopSource();
        std::unique_ptr<ScreenGrabber> grabber;
        QImage screen;
    };
    // The worker's part: crop, scale and encode what is due (the desktop copied through desktop).
    static void MakePictures(Run& run, DesktopSource& desktop);
    // Back on the user-interface thread: send what was made and show it as the own pictures.
    static void SendFrames(const Run& run);

    QStringList DeviceList;
    QList<QByteArray> DeviceIds;
    QString CameraName;
    bool Running = false;
    // The rate the running camera was asked for.
    int RequestedRate = 0;
    // The cameras used: the system's, or the test cameras chosen by the environment.
    CameraBackend Backend = DefaultCameraBackend();
    // Source frames that arrived while the worker was busy, since its last run (the camera's
    // thread counts too).
    std::atomic<int> Skipped{0};
    int TileCounter = 1000;
    int SpeakerCounter = 1000;
    int DesktopCounter = 1000;

private:
    void wake(const QImage& camera);
    void cameraFrame(const CameraFrame& frame, uint64_t generation);
    std::unique_ptr<WorkerThread> thread_;
    std::unique_ptr<DesktopSource> desktop_;
    // A camera frame is on its way to the user-interface thread: the camera's next frames are
    // only counted meanwhile.
    std::atomic<bool> framePending_{false};
    // Frames of a camera that was stopped since are dropped on arrival.
    std::atomic<uint64_t> cameraGeneration_{0};
    // Last, so that the camera (and its frame handler) stops before the worker goes.
    std::unique_ptr<CameraCapture> capture_;
};

extern hvVideoConfCapture VideoConfCapture;
