#pragma once
#include "platform/WorkerThread.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

// The image work of one-to-one calls, kept off the user-interface thread by four kinds of worker:
// the local encoder and local scaler (one each while the call window is shown) and, per call
// peer, a decoder and a scaler. Each does one job at a time; a frame that finds its worker busy
// is dropped, except that the peer scaler keeps the newest one waiting. Each hands its result
// back to the user-interface thread and stays busy until it has been taken there, so a slow
// machine drops frames instead of queueing them.

// How scaling trades quality for speed, set from the processor class when the call window is
// made: a frame whose source and target sides add up to more than the threshold is scaled in the
// fast mode. Start values for a processor that cannot be named.
extern int64_t CallScaleThreshold;
extern int64_t ConferenceScaleThreshold;
inline constexpr int64_t kDefaultCallScaleThreshold = 1680;
inline constexpr int64_t kDefaultConferenceScaleThreshold = 2240;

struct sScaleThresholds {
    int64_t call = kDefaultCallScaleThreshold;
    int64_t conference = kDefaultConferenceScaleThreshold;
};
// The thresholds for a processor of that name (any case) and number of logical processors; an
// empty name keeps the start values.
sScaleThresholds ScaleThresholdsFor(const QString& processorName, int processors);

// The scaling rule of both scalers. A source is scaled when it is smaller than the target in
// both directions or larger in either; otherwise it is copied as it is. Desktop pictures are
// scaled smoothly, so text stays readable; camera frames smoothly only while the four sides add
// up to no more than the threshold.
bool CallFrameNeedsScaling(QSize source, QSize target);
// Whether a scaler has work with the frame: a target to show it at, and scaling to do. A frame
// without either goes to its picture without a round through the scaler's thread.
bool CallFrameNeedsWork(QSize source, QSize target);
// 1 smooth, 0 fast.
int CallFrameScaleQuality(QSize source, QSize target, bool desktop, int64_t threshold);
// The rule applied: result is the copy or the scaled picture; left empty for an empty target.
void ScaleCallFrame(const QImage& source, QImage& result, QSize target, bool desktop, int64_t threshold);

// Frames from peers are bounded before they are decoded: their JPEG bytes, each side and the
// pixel count (far below the general picture decoder's limit).
inline constexpr int kMaxCallFrameBytes = 4 << 20;
inline constexpr int kMaxCallFrameSide = 4096;
inline constexpr qint64 kMaxCallFramePixels = qint64(4096) * 2304;
// The size a picture of this size goes out at: itself when the peers' bounds above take it,
// otherwise the largest size of the same shape they take (a desktop of a 5K screen is sent
// smaller, never refused).
QSize CallFrameSizeToSend(QSize picture);
// Decodes a peer's JPEG frame straight to the smallest of the decoder's reductions that still
// covers showSize (the whole frame when showSize is empty); frameSize gets the frame's own size.
// False for anything over the bounds or no complete JPEG.
bool DecodeCallFrame(const QByteArray& jpeg, QSize showSize, QImage& image, QSize& frameSize);

// A few pictures of one size that a worker decodes or scales into again and again. A picture it
// handed out is taken again once nobody else holds it any more (the peer's picture shows the last
// frame, the scaler may still hold the one before), so frames of one size take no new memory:
// fresh pages for every frame cost more than the decoding itself on a virtual machine.
class CallPicturePool {
public:
    static constexpr int kPictures = 4;
    // A 32-bit picture of that size that only the caller holds (its old pixels are left in it);
    // the pool keeps it for later frames once the caller lets it go.
    QImage Take(int width, int height);
    // Pictures the pool keeps now.
    int Kept() const;

private:
    std::array<QImage, kPictures> pictures_;
};

// The decoder of one peer's frames, kept for the call: one decompressor and the pictures it
// decodes into.
class CallFrameDecoder {
public:
    CallFrameDecoder() = default;
    ~CallFrameDecoder();
    CallFrameDecoder(const CallFrameDecoder&) = delete;
    CallFrameDecoder& operator=(const CallFrameDecoder&) = delete;
    // As DecodeCallFrame; the picture is the decoder's own until the caller lets it go.
    bool Decode(const QByteArray& jpeg, QSize showSize, QImage& image, QSize& frameSize);
    const CallPicturePool& Pictures() const { return pictures_; }

private:
    void dropHandle();
    void* handle_ = nullptr;
    CallPicturePool pictures_;
};

// The encoder of the local frames, kept while the call window is shown: one compressor, its
// output buffer and the byte arrays the JPEGs go out in, each used again once it was sent.
class CallFrameEncoder {
public:
    CallFrameEncoder() = default;
    ~CallFrameEncoder();
    CallFrameEncoder(const CallFrameEncoder&) = delete;
    CallFrameEncoder& operator=(const CallFrameEncoder&) = delete;
    // JPEG (4:2:0) of a 32-bit frame at a quality of 1 to 100; false (jpeg untouched) on failure.
    bool Encode(const QImage& frame, int quality, QByteArray& jpeg);

private:
    void* handle_ = nullptr;
    unsigned char* buffer_ = nullptr;
    unsigned long capacity_ = 0;
    std::array<QByteArray, 3> outputs_;
};

// Encodes each local frame (camera or desktop); its result sends the frame to the peers.
class cLocalFrameProcessThread {
public:
    explicit cLocalFrameProcessThread(int quality);
    ~cLocalFrameProcessThread();
    cLocalFrameProcessThread(const cLocalFrameProcessThread&) = delete;
    cLocalFrameProcessThread& operator=(const cLocalFrameProcessThread&) = delete;

    // True while a frame is being encoded or its result has not been sent yet. Any thread.
    bool Busy() const { return worker_.Busy(); }
    // Gives the encoder a frame; false when it was busy and the frame is dropped. Any thread.
    bool Encode(const QImage& frame, bool desktop);
    // The synchronised step, on the user-interface thread: counts the frame, sends it to the
    // peers and shows it in the preview.
    void SendFrame(const QByteArray& jpeg, QSize size, bool desktop);

    // JPEG quality of the next frame; 0 sends nothing and takes the setting.
    std::atomic<int> quality{0};
    // User-interface thread: the statistics period's frames and JPEG bytes, the last frame's
    // size, the frames sent so far.
    int32_t frames = 0;
    int32_t bytes = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t frameNumber = 0;
    // The last JPEG sent (the preview decodes it).
    QByteArray JPEG;

private:
    WorkerThread worker_;
    // The worker's own: the encoder kept while the window is shown, and the last JPEG made (a
    // frame that fails to encode sends it again).
    CallFrameEncoder encoder_;
    QByteArray lastJpeg_;
};

// Scales each local frame to the local picture, or to the full-screen view's inset.
class cLocalFrameScaleThread {
public:
    cLocalFrameScaleThread();
    ~cLocalFrameScaleThread();
    cLocalFrameScaleThread(const cLocalFrameScaleThread&) = delete;
    cLocalFrameScaleThread& operator=(const cLocalFrameScaleThread&) = delete;

    bool Busy() const { return worker_.Busy(); }
    // Scales the frame to the present target; false when busy. Any thread.
    bool Scale(const QImage& frame, bool desktop);
    // Where frames go now; 0 x 0 when nothing is shown. Set on the user-interface thread whenever
    // the local picture, the preview or the full-screen view changes.
    void SetTarget(QSize target);
    QSize Target() const;
    // The synchronised step: draws the result where it belongs when that still has the target's
    // size.
    void ShowScaled(const QImage& result, QSize target, QSize sourceSize, bool desktop);

    std::atomic<int64_t> threshold{kDefaultCallScaleThreshold};

private:
    WorkerThread worker_;
    std::atomic<uint64_t> target_{0};
};

// Decodes the frames of one call peer.
class cRemoteFrameProcessThread {
public:
    explicit cRemoteFrameProcessThread(int slot);
    ~cRemoteFrameProcessThread();
    cRemoteFrameProcessThread(const cRemoteFrameProcessThread&) = delete;
    cRemoteFrameProcessThread& operator=(const cRemoteFrameProcessThread&) = delete;

    bool Busy() const { return worker_.Busy(); }
    // User-interface thread: decodes a received frame for a picture of showSize; false when busy
    // (the frame is dropped).
    bool Decode(const QByteArray& jpeg, bool desktop, QSize showSize);
    // The synchronised step: the peer's frame size and picture follow the frame, and it goes on
    // to the peer's scaler.
    void ShowFrame(const QImage& decoded, QSize frameSize, bool desktop);

    const int slot;

private:
    WorkerThread worker_;
    // The worker's own, kept for the call.
    CallFrameDecoder decoder_;
};

// Scales the decoded frames of one call peer; keeps the newest frame waiting while it works.
class cRemoteFrameScaleThread {
public:
    explicit cRemoteFrameScaleThread(int slot);
    ~cRemoteFrameScaleThread();
    cRemoteFrameScaleThread(const cRemoteFrameScaleThread&) = delete;
    cRemoteFrameScaleThread& operator=(const cRemoteFrameScaleThread&) = delete;

    bool Busy() const { return worker_.Busy(); }
    // User-interface thread: scales the frame to target; a frame queued while one is in work
    // waits, and a newer one replaces it. A frame that needs no scaling, with nothing in work
    // before it, is shown before this returns.
    void Queue(const QImage& frame, QSize target, bool desktop);
    // The synchronised step.
    void ShowScaled(const QImage& result, QSize target);
    // Frames scaled so far.
    uint64_t JobsRun() const { return worker_.JobsRun(); }

    const int slot;
    std::atomic<int64_t> threshold{kDefaultCallScaleThreshold};

private:
    WorkerThread worker_;
};
