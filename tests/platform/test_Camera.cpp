// The camera layer: the identifiers of colour spaces as the settings store them, the test
// backend's cameras and formats, its frames (their code read back after JPEG and scaling), and
// starting and stopping a capture.
#include "platform/Camera.h"
#include "platform/TestCameraPattern.h"

#include "client/foundation/pictures/PictureCodec.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// Restores HALVENOR_CAMERA at the end of a scope.
struct CameraEnvironment {
    QByteArray saved = qgetenv("HALVENOR_CAMERA");
    // qgetenv gives an empty array for a variable that is set to nothing and for one that is not
    // set at all, so this flag decides at the end between writing the bytes back and removing the
    // variable.
    bool had = qEnvironmentVariableIsSet("HALVENOR_CAMERA");
    // Runs on every way out of the scope, the early return of a failed ASSERT included, so a value
    // set by one test does not reach the next in the same process.
    ~CameraEnvironment()
    {
        if (had)
            qputenv("HALVENOR_CAMERA", saved);
        else
            qunsetenv("HALVENOR_CAMERA");
    }
};

// Frames a capture delivered, gathered on its thread.
struct Collected {
    // Guards the three vectors and the two flags. The count is atomic, so it can be polled without
    // the lock.
    std::mutex lock;
    std::vector<uint32_t> counters;
    std::vector<int> cameras;
    std::vector<QSize> sizes;
    // Both flags start true and can only fall to false, so one bad frame is remembered whatever
    // follows it. With no frame delivered they stay true: a test has to wait for frames before it
    // reads them.
    bool offInterfaceThread = true;
    bool readable = true;
    std::atomic<int> count{0};

    // The handler keeps a bare pointer to this object, so the object has to outlive the capture it
    // is handed to. The tests declare it before the capture for that reason.
    CameraCapture::FrameHandler Handler()
    {
        return [this](const CameraFrame& frame) {
            QImage image;
            const bool converted = frame.ToImage(image);
            // A frame that cannot be converted leaves 0 and -1 here and is still added to each
            // vector, so index i means the same frame in all three. The failure itself shows in
            // the readable flag.
            uint32_t counter = 0;
            int camera = -1;
            const bool read = converted && ReadTestCameraFrame(image, counter, camera);
            // Taken only after the conversion and the reading are done, so a test that looks at
            // the results does not wait for a picture to be decoded.
            std::lock_guard g(lock);
            // The application object lives on the interface thread, so its thread is the one to
            // compare with. It has to exist as long as frames arrive.
            offInterfaceThread = offInterfaceThread && QThread::currentThread() != QCoreApplication::instance()->thread();
            readable = readable && read && image.size() == frame.Size();
            counters.push_back(counter);
            cameras.push_back(camera);
            sizes.push_back(image.size());
            // Raised last and under the lock: whoever sees n here and then takes the lock finds at
            // least n entries in each vector.
            ++count;
        };
    }
};

// Polls once a millisecond for up to 5000 turns, so it gives up after five seconds or a little
// more. It runs no event loop: a frame that had to come through the waiting thread's own events
// would not arrive here.
bool WaitForFrames(const Collected& c, int n)
{
    for (int i = 0; i < 5000 && c.count.load() < n; ++i)
        QThread::msleep(1);
    // Asked again after the loop, since the last frame may have come during the final sleep.
    return c.count.load() >= n;
}

}  // namespace

TEST(Camera, ColourSpacesAreStoredAsTheirMediaSubtypeIdentifiers)
{
    // The FourCC kinds begin with their four characters in reading order and end in the same
    // twelve bytes: MJPG gives 4D 4A 50 47, then 0000 1000 and the rest. The two RGB kinds differ
    // from each other in the first byte only.
    const struct {
        QByteArray subtype;
        const char* hex;
        const char* name;
    } cases[] = {
        {CameraSubtypeRgb24(), "7DEB36E44F52CE119F530020AF0BA770", "RGB24"},
        {CameraSubtypeRgb32(), "7EEB36E44F52CE119F530020AF0BA770", "RGB32"},
        {CameraSubtypeYuy2(), "5955593200001000800000AA00389B71", "YUY2"},
        {CameraSubtypeIyuv(), "4959555600001000800000AA00389B71", "IYUV"},
        {CameraSubtypeYvu9(), "5956553900001000800000AA00389B71", "YVU9"},
        {CameraSubtypeFourcc("MJPG"), "4D4A504700001000800000AA00389B71", "N/A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.subtype.toHex().toUpper(), QByteArray(c.hex));
        EXPECT_EQ(CameraSubtypeName(c.subtype), QLatin1String(c.name));
        // MJPG is a definite colour space although its name is N/A, so the name does not tell a
        // definite one from "any"; this check does.
        EXPECT_FALSE(IsAnyCameraSubtype(c.subtype));
    }
    EXPECT_TRUE(IsAnyCameraSubtype(QByteArray(16, '\0')));
    EXPECT_TRUE(IsAnyCameraSubtype(QByteArray()));
    EXPECT_EQ(CameraSubtypeName(QByteArray(16, '\0')), QStringLiteral("N/A"));
}

TEST(Camera, TheEnvironmentChoosesTheTestCameras)
{
    CameraEnvironment keep;
    // A count of -1 marks the rows of the system backend, whose cameras depend on the machine. The
    // value has to match as a whole: "tests" begins like "test" and still means the system
    // backend.
    const struct {
        const char* value;
        CameraBackend backend;
        int cameras;
    } cases[] = {
        {"test", CameraBackend::Test, 1},
        {"test-two", CameraBackend::TestTwoCameras, 2},
        {"test-nodevice", CameraBackend::TestNoDevice, 0},
        {"", CameraBackend::System, -1},
        {"tests", CameraBackend::System, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The variable changes several times within one process, so the backend has to be worked
        // out at each call and not kept from the first.
        qputenv("HALVENOR_CAMERA", c.value);
        EXPECT_EQ(DefaultCameraBackend(), c.backend);
        if (c.cameras >= 0) {
            EXPECT_EQ(CameraDevices().size(), c.cameras);
        }
    }
    // The backend is named here, so the value the loop left in the environment plays no part.
    const QList<CameraDevice> two = CameraDevices(CameraBackend::TestTwoCameras);
    ASSERT_EQ(two.size(), 2);
    EXPECT_NE(two[0].id, two[1].id);
    EXPECT_NE(two[0].name, two[1].name);
}

TEST(Camera, TheTestCameraOffersEachSizeInTwoColourSpaces)
{
    // value(0) gives an empty device when the list is empty, where indexing would read past its
    // end.
    const QByteArray id = CameraDevices(CameraBackend::Test).value(0).id;
    const QList<CameraFormat> formats = CameraFormats(id, CameraBackend::Test);
    int yuy2 = 0, rgb32 = 0;
    bool has320 = false;
    for (const CameraFormat& f : formats) {
        yuy2 += f.subtype == CameraSubtypeYuy2();
        rgb32 += f.subtype == CameraSubtypeRgb32();
        has320 = has320 || (f.width == 320 && f.height == 240);
        EXPECT_EQ(f.maxFps, 30);
    }
    // Needed beside the comparison below, which an empty list would pass with 0 against 0.
    EXPECT_GT(yuy2, 0);
    EXPECT_EQ(yuy2, rgb32);
    EXPECT_TRUE(has320);
    EXPECT_TRUE(CameraFormats("no-such-camera", CameraBackend::Test).isEmpty());
}

TEST(Camera, AFramesCodeSurvivesJpegAtTheLowestQualityAndScalingDown)
{
    // The counters reach the extremes of the 20 bits, 0 and 0xFFFFF. 0x5A5A5 and 0xA5A5A are each
    // other's complement, so between them each bit is read once as 1 and once as 0 in a mixed
    // pattern.
    const struct {
        QSize size;
        uint32_t counter;
        int camera;
    } frames[] = {
        {{160, 120}, 0, 0},
        {{320, 240}, 1, 1},
        {{640, 480}, 0xFFFFF, 15},
        {{1280, 720}, 0x5A5A5, 3},
        {{96, 72}, 0xA5A5A, 8},
    };
    for (const auto& f : frames) {
        for (int quality : {10, 40, 80}) {
            SCOPED_TRACE(testing::Message() << f.size.width() << "x" << f.size.height() << " q" << quality << " #" << f.counter);
            const QImage drawn = DrawTestCameraFrame(f.size, f.counter, f.camera);
            QByteArray jpeg;
            ASSERT_TRUE(EncodeHBitmapToJpeg(drawn, jpeg, quality));
            QImage decoded;
            ASSERT_TRUE(DecodeImageToBitmap(jpeg, decoded, false));
            uint32_t counter = 0;
            int camera = -1;
            ASSERT_TRUE(ReadTestCameraFrame(decoded, counter, camera));
            EXPECT_EQ(counter, f.counter);
            EXPECT_EQ(camera, f.camera);
            // Shown smaller than it was taken.
            const QImage small = decoded.scaled(96, 72, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // The counter still holds the number from the full-size read, so it is the true
            // returned here that shows the small picture was read as well.
            ASSERT_TRUE(ReadTestCameraFrame(small, counter, camera));
            EXPECT_EQ(counter, f.counter);
        }
    }
    uint32_t counter = 0;
    int camera = 0;
    // The counter runs in 20 bits.
    ASSERT_TRUE(ReadTestCameraFrame(DrawTestCameraFrame({320, 240}, 0x100003, 2), counter, camera));
    // 0x100003 has bit 20 set, one past the counter's range. Cut to 20 bits it leaves 3.
    EXPECT_EQ(counter, 3u);
}

TEST(Camera, APictureWithoutTheCodeIsNotReadAsAFrame)
{
    uint32_t counter = 0;
    int camera = 0;
    // 128 lies between the two limits, 96 for dark and 160 for light, so no cell of this picture
    // is either.
    QImage grey(320, 240, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    EXPECT_FALSE(ReadTestCameraFrame(grey, counter, camera));
    QImage white(320, 240, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_FALSE(ReadTestCameraFrame(white, counter, camera)) << "cell and inverse may not both be light";
    EXPECT_FALSE(ReadTestCameraFrame(QImage(), counter, camera));
    // The pixels of this picture are never filled in, so a dependable refusal has to come from its
    // size and not from what it shows.
    EXPECT_FALSE(ReadTestCameraFrame(QImage(12, 8, QImage::Format_RGB32), counter, camera));
    // One cell whose inverse no longer differs from it: the frame is not trusted.
    QImage broken = DrawTestCameraFrame({240, 160}, 0x12345, 1);
    const QColor cell = broken.pixelColor(10, 10);
    // The cells are 20 pixels wide and high at this size, so the inverse of the first cell, two
    // rows lower, covers x 0 to 19 and y 40 to 59. Painted in the cell's own colour, the pair no
    // longer differs.
    for (int y = 40; y < 60; ++y)
        for (int x = 0; x < 20; ++x)
            broken.setPixelColor(x, y, cell);
    EXPECT_FALSE(ReadTestCameraFrame(broken, counter, camera));
}

// A bit counts only where its cell and the inverse cell stand clearly apart: lighter than 160
// against darker than 96, either way round.
TEST(Camera, ABitIsReadOnlyWhereItsCellAndItsInverseStandClearlyApart)
{
    // 161 against 95 is the closest pair that still counts; one step less on either side is
    // refused. Turned round, the pair reads as 0, so bit 0 drops out and 0x12345 becomes 0x12344.
    const struct {
        int cell, inverse;
        bool read;
        uint32_t counter;
    } cases[] = {
        {161, 95, true, 0x12345}, {160, 95, false, 0}, {161, 96, false, 0},
        {95, 161, true, 0x12344}, {96, 161, false, 0}, {95, 160, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.cell << " against " << k.inverse);
        // Bit 0 is the first cell of the first row (20 x 20 pixels here), its inverse two rows lower.
        QImage frame = DrawTestCameraFrame({240, 160}, 0x12345, 0);
        // Only this one pair is painted over. The other bits stay as drawn, so the result hangs on
        // the pair alone.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                frame.setPixelColor(x, y, QColor(k.cell, k.cell, k.cell));
                frame.setPixelColor(x, y + 40, QColor(k.inverse, k.inverse, k.inverse));
            }
        uint32_t counter = 0;
        int camera = -1;
        EXPECT_EQ(ReadTestCameraFrame(frame, counter, camera), k.read);
        if (k.read) {
            EXPECT_EQ(counter, k.counter);
        }
    }
}

TEST(Camera, ATestCaptureDeliversNumberedFramesOfItsFormatOffTheInterfaceThreadUntilStopped)
{
    const QList<CameraDevice> cameras = CameraDevices(CameraBackend::TestTwoCameras);
    ASSERT_EQ(cameras.size(), 2);
    // Declared before the capture: locals go in reverse order, so the handler's target is still
    // there when the capture is destroyed, after a failed ASSERT too.
    Collected got;
    CameraCapture capture(CameraBackend::TestTwoCameras);
    ASSERT_TRUE(capture.Start(cameras[1].id, QSize(320, 240), QByteArray(16, '\0'), 30, got.Handler()));
    EXPECT_TRUE(capture.Running());
    EXPECT_EQ(capture.CurrentFormat().width, 320);
    EXPECT_EQ(capture.CurrentFormat().height, 240);
    EXPECT_EQ(capture.CurrentFormat().subtype, CameraSubtypeYuy2()) << "any colour space: the first of that size";
    ASSERT_TRUE(WaitForFrames(got, 5)) << "frames arrive";
    capture.Stop();
    EXPECT_FALSE(capture.Running());
    const int atStop = got.count.load();
    // At 30 frames a second this is about three frame times, enough for a generator still running
    // to raise the count.
    QThread::msleep(100);
    EXPECT_EQ(got.count.load(), atStop) << "nothing after Stop returned";
    std::lock_guard g(got.lock);
    EXPECT_TRUE(got.offInterfaceThread);
    EXPECT_TRUE(got.readable);
    // Frame i has to carry the number i, so a lost, repeated or reordered frame shows at its
    // place.
    for (size_t i = 0; i < got.counters.size(); ++i) {
        EXPECT_EQ(got.counters[i], uint32_t(i)) << "the camera counts every frame it makes";
        EXPECT_EQ(got.cameras[i], 1) << "the second camera draws its own number";
        EXPECT_EQ(got.sizes[i], QSize(320, 240));
    }
}

TEST(Camera, ACaptureTakesTheAskedColourSpaceOrTheCamerasOwnFormat)
{
    const QByteArray id = CameraDevices(CameraBackend::Test).value(0).id;
    // Size and colour space are matched as a pair. 320x240 is offered but not in IYUV, and the
    // result is the camera's own 640x480 in YUY2, not 320x240 in another colour space.
    const struct {
        QSize asked;
        QByteArray subtype;
        QSize got;
        QByteArray gotSubtype;
    } cases[] = {
        {{320, 240}, CameraSubtypeRgb32(), {320, 240}, CameraSubtypeRgb32()},
        {{160, 120}, CameraSubtypeYuy2(), {160, 120}, CameraSubtypeYuy2()},
        // No such size, or no such colour space at that size: the camera runs as it likes.
        {{333, 222}, QByteArray(), {640, 480}, CameraSubtypeYuy2()},
        {{320, 240}, CameraSubtypeIyuv(), {640, 480}, CameraSubtypeYuy2()},
        {{0, 0}, QByteArray(), {640, 480}, CameraSubtypeYuy2()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height() << " " << qPrintable(CameraSubtypeName(c.subtype)));
        Collected got;
        CameraCapture capture(CameraBackend::Test);
        ASSERT_TRUE(capture.Start(id, c.asked, c.subtype, 30, got.Handler()));
        EXPECT_EQ(QSize(capture.CurrentFormat().width, capture.CurrentFormat().height), c.got);
        EXPECT_EQ(capture.CurrentFormat().subtype, c.gotSubtype);
        ASSERT_TRUE(WaitForFrames(got, 1));
        capture.Stop();
        std::lock_guard g(got.lock);
        // front() needs an entry; the ASSERT on the wait above has made sure of one.
        EXPECT_EQ(got.sizes.front(), c.got);
    }
    CameraCapture none(CameraBackend::Test);
    EXPECT_FALSE(none.Start("no-such-camera", QSize(320, 240), QByteArray(), 30, [](const CameraFrame&) {}));
    EXPECT_FALSE(none.Running());
    // The identifier is a valid one of the test backend, but this backend has no cameras, so the
    // start is refused.
    CameraCapture nothing(CameraBackend::TestNoDevice);
    EXPECT_FALSE(nothing.Start(id, QSize(320, 240), QByteArray(), 30, [](const CameraFrame&) {}));
}

// A capture started again, running or stopped, draws with a generator of its own from frame 0,
// and one that runs at a single frame a second stops without waiting for its next frame.
TEST(Camera, ATestCaptureStartsAfreshEachTimeAndStopsBetweenItsFrames)
{
    const QByteArray id = CameraDevices(CameraBackend::Test).value(0).id;
    // Each round's frames, kept past the round: a capture started over a running one still
    // delivered to the one before until then.
    Collected rounds[3];
    Collected slow;
    CameraCapture capture(CameraBackend::Test);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Collected& got = rounds[round];
        // The second round starts over a running capture, the third over a stopped one.
        if (round == 2)
            capture.Stop();
        // Only the second round runs at one frame a second. It is still running when the third
        // begins, and is waited on for one frame only, as more would take seconds.
        ASSERT_TRUE(capture.Start(id, QSize(160, 120), QByteArray(), round == 1 ? 1 : 30, got.Handler()));
        ASSERT_TRUE(WaitForFrames(got, 1));
        if (round != 1)
            ASSERT_TRUE(WaitForFrames(got, 3));
        // The capture goes on running while the results are read, so its thread may be adding to
        // the vectors.
        std::lock_guard g(got.lock);
        // A generator carried over from the round before would begin at a higher number than 0.
        for (size_t i = 0; i < got.counters.size(); ++i)
            EXPECT_EQ(got.counters[i], uint32_t(i));
    }
    ASSERT_TRUE(capture.Start(id, QSize(160, 120), QByteArray(), 1, slow.Handler()));
    ASSERT_TRUE(WaitForFrames(slow, 1));
    const auto stopAsked = std::chrono::steady_clock::now();
    capture.Stop();
    // The limit lies below the second between two frames, so a Stop that sat out the generator's
    // sleep would normally overrun it.
    EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, std::chrono::milliseconds(900))
        << "the generator sleeps a second between frames; Stop wakes it";
    EXPECT_FALSE(capture.Running());
    // Being woken has to end the generator, not make it draw its next frame early.
    EXPECT_EQ(slow.count.load(), 1);
}
