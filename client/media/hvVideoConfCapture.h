#pragma once
#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <memory>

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
    // otherwise an error code (6: no camera), and the camera counts as off.
    int Start();
    void Stop();
    void StartCaptureThread();
    void StopCaptureThread();
    bool HasThread() const { return thread_ != nullptr; }
    // One source tick without a camera frame.
    void PushEmptyFrame();
    // One camera frame (from the camera layer, on the user-interface thread).
    void OfferCameraFrame(const QImage& frame);

    // What one run makes of a frame: the pictures due, built on the worker.
    struct Run {
        quint16 flags = 0;
        int tileWidth = 0, tileHeight = 0, tileQuality = 0;
        int speakerWidth = 0, speakerHeight = 0, speakerQuality = 0;
        int desktopQuality = 0;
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
    // The worker's part: crop, scale and encode what is due.
    static void MakePictures(Run& run);
    // Back on the user-interface thread: send what was made and show it as the own pictures.
    static void SendFrames(const Run& run);

    QStringList DeviceList;
    QString CameraName;
    bool Running = false;
    // Source frames that arrived while the worker was busy, since its last run.
    int Skipped = 0;
    int TileCounter = 1000;
    int SpeakerCounter = 1000;
    int DesktopCounter = 1000;

private:
    void wake(const QImage& camera);
    std::unique_ptr<WorkerThread> thread_;
};

extern hvVideoConfCapture VideoConfCapture;
