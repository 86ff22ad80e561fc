// Video frames of a call on the wire and through the frame threads: which datagrams and relay
// packets a frame of each size becomes, byte for byte; pieces put together again and shown; what
// a busy decoder or scaler does with the next frame; bounds on what a peer's frame may be; the
// scaling rule and the processor classes.
#include "tests/media/VideoFixture.h"

#include <QSet>
#include <QThread>

#include "client/foundation/wire/PacketWriters.h"
#include "platform/TickCount.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/SessionPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

QByteArray le32(int32_t v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return out;
}

// Bytes that are not all alike, so a piece cut in the wrong place shows.
QByteArray patternBytes(int n)
{
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char((i * 7 + i / 251) & 0xFF);
    return out;
}

// A real JPEG whose size lies in [low, high]: a test-camera frame with noise in its lower half,
// the noise's height chosen until the size fits.
QByteArray jpegBetween(int low, int high, QSize& size)
{
    uint32_t seed = 12345;
    for (int height = 120; height <= 960; height += 8) {
        QImage image = DrawTestCameraFrame(QSize(320, height), 77, 2);
        for (int y = height / 2; y < height; ++y)
            for (int x = 0; x < 320; ++x) {
                seed = seed * 1103515245u + 12345u;
                image.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        QByteArray jpeg;
        EncodeHBitmapToJpeg(image, jpeg, 90);
        if (jpeg.size() >= low && jpeg.size() <= high) {
            size = image.size();
            return jpeg;
        }
    }
    return QByteArray();
}

// The JPEG grown to exactly `total` bytes with comment segments after its start marker: still a
// complete, valid picture.
QByteArray padded(const QByteArray& jpeg, int total)
{
    QByteArray comments;
    int missing = total - int(jpeg.size());
    while (missing > 0) {
        // A segment is its marker, a two-byte length (counting itself) and the text; the last
        // one is kept long enough to be a segment at all.
        int segment = qMin(missing, 65535 + 2);
        if (missing - segment > 0 && missing - segment < 4)
            segment -= 4;
        const int length = segment - 2;
        comments += QByteArray("\xFF\xFE", 2);
        comments += char(length >> 8);
        comments += char(length & 0xFF);
        comments += QByteArray(length - 2, 'c');
        missing -= segment;
    }
    return jpeg.left(2) + comments + jpeg.mid(2);
}

bool SpinFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000; ++i) {
        if (condition())
            return true;
        QThread::msleep(1);
    }
    return condition();
}

class CallVideoTest : public VideoFixture {
protected:
    // The relay packets the client queued, read back: the peers listed and the datagram.
    struct Relayed {
        QStringList names;
        QList<QByteArray> keys;
        QByteArray datagram;
    };
    QList<Relayed> RelayedVideo() const
    {
        QList<Relayed> out;
        for (const QByteArray& payload : SentWith(214, 10)) {
            hvDataGet d;
            d.SetData(payload);
            d.ReadByte();
            const QByteArray listBytes = d.ReadStringA16();
            hvDataGet list;
            list.SetData(listBytes);
            Relayed r;
            const int n = list.ReadByte();
            for (int i = 0; i < n; ++i) {
                r.names << list.ReadStringW8();
                r.keys << list.ReadStringA8();
            }
            r.datagram = d.GetRest();
            out << r;
        }
        return out;
    }
    QList<QByteArray> WaitForDatagrams(QUdpSocket& socket, int n)
    {
        QList<QByteArray> got;
        testpeer::PumpUntil(
            [&] {
                while (socket.hasPendingDatagrams()) {
                    QByteArray d(int(socket.pendingDatagramSize()), '\0');
                    socket.readDatagram(d.data(), d.size());
                    got.append(d);
                }
                return got.size() >= n;
            },
            3000);
        return got;
    }
};

}  // namespace

TEST_F(CallVideoTest, TheVideoPiecesOfA70000ByteFrameToOneDirectPeerAreLaidOutByteForByte)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort(), "KBEN");
    ASSERT_EQ(ben, 0);
    const QByteArray frame = patternBytes(70000);
    video->SendVideoFrame(frame, 5, false);
    const QList<QByteArray> got = WaitForDatagrams(remote, 2);
    ASSERT_EQ(got.size(), 2);
    const QByteArray head = QByteArray("\x12", 1) + "KBEN" + QByteArray("\x0A", 1);
    EXPECT_EQ(got[0], head + QByteArray(1, '\x00') + le32(5) + le32(0) + frame.left(65000));
    EXPECT_EQ(got[1], head + QByteArray(1, '\x02') + le32(5) + QByteArray("\xE8\xFD\x00\x00", 4) + frame.mid(65000));
    EXPECT_EQ(got[1].size(), 15 + 5000);
    EXPECT_TRUE(SentWith(214, 10).empty()) << "a direct peer gets nothing through the server";
}

TEST_F(CallVideoTest, EachFrameSizeGoesStraightInOneOrTwoDatagramsOrThroughTheServer)
{
    QUdpSocket benSocket;
    ASSERT_TRUE(benSocket.bind(QHostAddress::LocalHost, 0));
    const struct {
        int size;
        bool catRelayed;
        std::vector<uint8_t> udpFlags;  // what ben gets straight, in order
        QStringList listed;            // who one relay packet lists; empty: no packet
        QByteArray keyInRelayed;       // the key field of the relayed datagram
    } cases[] = {
        {40000, true, {0x03}, {"cat"}, "KBEN"},
        {65000, false, {0x03}, {}, ""},
        {65001, false, {0x00, 0x02}, {}, ""},
        {70000, true, {0x00, 0x02}, {"cat"}, QByteArray(4, '\0')},
        {129000, false, {0x00, 0x02}, {}, ""},
        {129001, false, {}, {"ben"}, QByteArray(4, '\0')},
        {200000, true, {}, {"ben", "cat"}, QByteArray(4, '\0')},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.size << " bytes, cat relayed " << k.catRelayed);
        const int ben = Answered(QStringLiteral("ben"), benSocket.localPort(), "KBEN");
        const int cat = Answered(QStringLiteral("cat"), remote.localPort(), "KCAT");
        ASSERT_GE(ben, 0);
        ASSERT_GE(cat, 0);
        CallPeers[size_t(cat)].relay = k.catRelayed;
        if (!k.catRelayed) {
            // Without a relayed peer cat stands aside: his call is not answered yet.
            CallPeers[size_t(cat)].peerKey.clear();
        }
        sent.clear();
        const QByteArray frame = patternBytes(k.size);
        video->SendVideoFrame(frame, 9, false);
        const QList<QByteArray> got = WaitForDatagrams(benSocket, int(k.udpFlags.size()));
        testpeer::PumpFor(50);
        ASSERT_EQ(got.size(), qsizetype(k.udpFlags.size()));
        qsizetype offset = 0;
        for (size_t i = 0; i < k.udpFlags.size(); ++i) {
            EXPECT_EQ(uint8_t(got[qsizetype(i)][6]), k.udpFlags[i]);
            EXPECT_EQ(got[qsizetype(i)].mid(11, 4), le32(int32_t(offset)));
            EXPECT_EQ(got[qsizetype(i)].mid(15), frame.mid(offset, got[qsizetype(i)].size() - 15));
            offset += got[qsizetype(i)].size() - 15;
        }
        EXPECT_TRUE(remote.hasPendingDatagrams() == false) << "nothing goes straight to cat";
        const QList<Relayed> relayed = RelayedVideo();
        if (k.listed.isEmpty()) {
            EXPECT_TRUE(relayed.isEmpty());
        } else {
            ASSERT_EQ(relayed.size(), 1);
            EXPECT_EQ(relayed[0].names, k.listed);
            EXPECT_EQ(uint8_t(relayed[0].datagram[6]), 0x03) << "the server always carries the whole frame";
            EXPECT_EQ(relayed[0].datagram.mid(1, 4), k.keyInRelayed);
            EXPECT_EQ(relayed[0].datagram.mid(15), frame);
            for (int i = 0; i < relayed[0].names.size(); ++i)
                EXPECT_EQ(relayed[0].keys[i], relayed[0].names[i] == QLatin1String("ben") ? "KBEN" : "KCAT");
        }
        CallPeers[size_t(ben)].window->close();
        CallPeers[size_t(cat)].window->close();
        RemoteDatagrams();
    }
}

TEST_F(CallVideoTest, ADesktopPictureCarriesItsFlagInEveryDatagram)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort(), "KBEN");
    ASSERT_GE(ben, 0);
    video->SendVideoFrame(patternBytes(1000), 1, true);
    video->SendVideoFrame(patternBytes(70000), 2, true);
    const QList<QByteArray> got = WaitForDatagrams(remote, 3);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(uint8_t(got[0][6]), 0x07);
    EXPECT_EQ(uint8_t(got[1][6]), 0x04);
    EXPECT_EQ(uint8_t(got[2][6]), 0x06);
}

TEST_F(CallVideoTest, NoFrameGoesOutWithoutASessionOrBeforeTheAnswer)
{
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    video->SendVideoFrame(patternBytes(1000), 1, false);
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(remote.localPort()));
    c.sessionPart().OutOfSession = true;
    video->SendVideoFrame(patternBytes(1000), 2, false);
    testpeer::PumpFor(100);
    EXPECT_TRUE(RemoteDatagrams().isEmpty());
    c.sessionPart().OutOfSession = false;
    video->SendVideoFrame(patternBytes(1000), 3, false);
    const QList<QByteArray> got = WaitForDatagrams(remote, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].mid(7, 4), le32(3));
}

TEST_F(CallVideoTest, AFrameSentInTwoPiecesIsShownOnceTheSecondArrives)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    ASSERT_GE(ben, 0);
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    QSize size;
    const QByteArray jpeg = jpegBetween(65001, 129000, size);
    ASSERT_FALSE(jpeg.isEmpty());
    Feed(ben, callmedia::BuildVideo("MINE", 0x00, 4, 0, jpeg.left(65000)));
    EXPECT_EQ(peer.framesReceived, 0);
    EXPECT_EQ(peer.frameNumber, 4);
    Feed(ben, callmedia::BuildVideo("MINE", 0x02, 4, 65000, jpeg.mid(65000)));
    EXPECT_EQ(peer.framesReceived, 1);
    EXPECT_TRUE(peer.frameBuffer.isEmpty());
    EXPECT_EQ(peer.frameNumber, -1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn > 0; }, 5000)) << "decoded and shown";
    EXPECT_EQ(QSize(peer.frameWidth, peer.frameHeight), size);
    EXPECT_FALSE(peer.noSignalShown);
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 77);
    EXPECT_NE(peer.lastFrameTick, 0u);
}

TEST_F(CallVideoTest, APieceThatDoesNotContinueTheFrameLosesIt)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    QSize size;
    const QByteArray jpeg = jpegBetween(65001, 129000, size);
    ASSERT_FALSE(jpeg.isEmpty());
    // The second piece first: nothing to continue.
    Feed(ben, callmedia::BuildVideo("MINE", 0x02, 4, 65000, jpeg.mid(65000)));
    Feed(ben, callmedia::BuildVideo("MINE", 0x00, 4, 0, jpeg.left(65000)));
    EXPECT_EQ(peer.frameNumber, 4);
    // A last piece of another frame: the buffer is dropped.
    Feed(ben, callmedia::BuildVideo("MINE", 0x02, 5, 65000, jpeg.mid(65000)));
    EXPECT_TRUE(peer.frameBuffer.isEmpty());
    EXPECT_EQ(peer.frameNumber, -1);
    EXPECT_EQ(peer.framesReceived, 0);
    testpeer::PumpFor(200);
    EXPECT_EQ(peer.videoImage->FramesDrawn, 0);
    EXPECT_EQ(peer.frameWidth, 0);
}

TEST_F(CallVideoTest, AFrameThatFindsTheDecoderBusyIsDroppedNotQueued)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    // Two whole frames before the interface thread ran again: the first still occupies the
    // decoder (its picture is not shown yet).
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 1, 0, Jpeg({320, 240}, 1)));
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 2, 0, Jpeg({320, 240}, 2)));
    EXPECT_EQ(peer.framesReceived, 2) << "both are counted";
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn > 0; }, 5000));
    testpeer::PumpFor(200);
    EXPECT_EQ(peer.videoImage->FramesDrawn, 1);
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 1);
    // Once it is free the next frame is taken.
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 3, 0, Jpeg({320, 240}, 3)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn == 2; }, 5000));
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 3);
}

TEST_F(CallVideoTest, ThePeerScalerKeepsOnlyTheNewestFrameWaiting)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    cRemoteFrameScaleThread* scaler = video->RemoteFrameScaleThreads[size_t(ben)].get();
    ASSERT_NE(scaler, nullptr);
    const QSize target = peer.videoImage->size();
    // Frames twice the picture's size: each one is work for the scaler's thread.
    const QSize frame = target * 2;
    scaler->Queue(DrawTestCameraFrame(frame, 1, 0), target, false);
    // The first is scaled and waits to be shown; the next two arrive meanwhile.
    ASSERT_TRUE(SpinFor([&] { return scaler->JobsRun() == 1; }));
    scaler->Queue(DrawTestCameraFrame(frame, 2, 0), target, false);
    scaler->Queue(DrawTestCameraFrame(frame, 3, 0), target, false);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn >= 2; }, 5000));
    testpeer::PumpFor(200);
    EXPECT_EQ(peer.videoImage->FramesDrawn, 2) << "the second was replaced by the third";
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 3);
    EXPECT_EQ(scaler->JobsRun(), 2u);
}

// A frame of the picture's own size needs no scaling: it is drawn at once, without a round
// through the scaler's thread or the event queue, so frames keep their order.
TEST_F(CallVideoTest, AFrameOfThePicturesSizeGoesToItWithoutTheScalersThread)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(ben)];
    peer.window->show();
    cRemoteFrameScaleThread* scaler = video->RemoteFrameScaleThreads[size_t(ben)].get();
    ASSERT_NE(scaler, nullptr);
    const QSize target = peer.videoImage->size();
    ASSERT_FALSE(target.isEmpty());
    scaler->Queue(DrawTestCameraFrame(target, 1, 0), target, false);
    EXPECT_EQ(peer.videoImage->FramesDrawn, 1) << "drawn before the event loop ran again";
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 1);
    EXPECT_FALSE(scaler->Busy());
    // One that needs scaling goes through the thread and comes after the first.
    scaler->Queue(DrawTestCameraFrame(target * 2, 2, 0), target, false);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn >= 2; }, 5000));
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 2) << "the frames were shown in their order";
    EXPECT_EQ(scaler->JobsRun(), 1u) << "only the second one went through the thread";
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !scaler->Busy(); }, 5000));
    scaler->Queue(DrawTestCameraFrame(target, 3, 0), target, false);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.videoImage->FramesDrawn >= 3; }, 5000));
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 3);
    EXPECT_EQ(scaler->JobsRun(), 1u);
    // One of the picture's size that comes while an older one is still being scaled waits its
    // turn: drawn at once, it would be covered by the older one when that is done.
    scaler->Queue(DrawTestCameraFrame(target * 4, 4, 0), target, false);
    ASSERT_TRUE(scaler->Busy());
    scaler->Queue(DrawTestCameraFrame(target, 5, 0), target, false);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !scaler->Busy() && peer.videoImage->FramesDrawn >= 4; }, 5000));
    testpeer::PumpFor(100);
    EXPECT_EQ(CounterShown(peer.videoImage->Picture()), 5) << "an older frame covered the newest";
}

TEST_F(CallVideoTest, APeersFramesAreBoundedBeforeTheyAreDecoded)
{
    auto jpegOf = [](int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray jpeg;
        EncodeHBitmapToJpeg(image, jpeg, 10);
        return jpeg;
    };
    // A frame past the bounds of a decoded frame is decoded at the largest reduction within them
    // (a peer's wide desktop); only one that no reduction brings within them is refused.
    const int mostRows = int(kMaxCallFramePixels / kMaxCallFrameSide);
    const struct {
        const char* what;
        QByteArray jpeg;
        bool decoded;
        QSize size;   // the picture decoded
    } cases[] = {
        {"an ordinary frame", jpegOf(320, 240), true, {320, 240}},
        {"the widest frame", jpegOf(kMaxCallFrameSide, 16), true, {kMaxCallFrameSide, 16}},
        {"one column wider", jpegOf(kMaxCallFrameSide + 1, 16), true, {(kMaxCallFrameSide + 1) * 7 / 8 + 1, 14}},
        {"the tallest frame", jpegOf(16, kMaxCallFrameSide), true, {16, kMaxCallFrameSide}},
        {"one row taller", jpegOf(16, kMaxCallFrameSide + 1), true, {14, (kMaxCallFrameSide + 1) * 7 / 8 + 1}},
        {"the most pixels", jpegOf(kMaxCallFrameSide, mostRows), true, {kMaxCallFrameSide, mostRows}},
        {"one row more than that", jpegOf(kMaxCallFrameSide, mostRows + 1), true, {3584, 2017}},
        {"a desktop of three 4K screens", jpegOf(11520, 2160), true, {2880, 540}},
        {"beyond the smallest reduction", jpegOf(kMaxCallFrameSide * 8 + 8, 16), false, {}},
        {"no picture", QByteArray("not a jpeg at all"), false, {}},
        {"a cut-off picture", jpegOf(320, 240).left(300), false, {}},
        {"exactly the most bytes", padded(jpegOf(320, 240), kMaxCallFrameBytes), true, {320, 240}},
        {"one byte more", padded(jpegOf(320, 240), kMaxCallFrameBytes + 1), false, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QImage image;
        QSize size;
        EXPECT_EQ(DecodeCallFrame(k.jpeg, QSize(), image, size), k.decoded);
        EXPECT_EQ(!image.isNull(), k.decoded);
        if (k.decoded) {
            EXPECT_EQ(image.size(), k.size);
            EXPECT_LE(image.width(), kMaxCallFrameSide);
            EXPECT_LE(image.height(), kMaxCallFrameSide);
            EXPECT_LE(qint64(image.width()) * image.height(), kMaxCallFramePixels);
        }
    }
}

TEST_F(CallVideoTest, AFrameIsDecodedStraightToTheSizeItIsShownAt)
{
    const QByteArray jpeg = Jpeg({640, 480}, 9);
    const struct {
        QSize show;
        QSize decoded;
    } cases[] = {{{}, {640, 480}},       {{320, 240}, {320, 240}}, {{321, 240}, {400, 300}},
                 {{160, 100}, {160, 120}}, {{1280, 960}, {640, 480}}, {{50, 50}, {80, 60}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.show.width() << "x" << k.show.height());
        QImage image;
        QSize size;
        ASSERT_TRUE(DecodeCallFrame(jpeg, k.show, image, size));
        EXPECT_EQ(size, QSize(640, 480)) << "the frame's own size is reported";
        EXPECT_EQ(image.size(), k.decoded);
        EXPECT_EQ(CounterShown(image), 9);
    }
}

// A call's decoder keeps its pictures: a frame of the same size goes into the picture of an
// earlier one that nobody holds any more, and while the shown frames are held, a few pictures
// take turns. Only a frame of another size needs new memory.
TEST_F(CallVideoTest, TheDecoderDecodesFramesOfOneSizeIntoPicturesItKeeps)
{
    CallFrameDecoder decoder;
    QImage shown;
    QSize size;
    ASSERT_TRUE(decoder.Decode(Jpeg({640, 480}, 1), QSize(), shown, size));
    const uchar* first = shown.constBits();
    EXPECT_EQ(CounterShown(shown), 1);
    // Let go (the next frame replaced it on the screen): the next frame takes its memory.
    shown = QImage();
    ASSERT_TRUE(decoder.Decode(Jpeg({640, 480}, 2), QSize(), shown, size));
    EXPECT_EQ(shown.constBits(), first);
    EXPECT_EQ(CounterShown(shown), 2);

    // Held while later frames come (shown, waiting for the scaler): each frame a picture of its
    // own, and a picture let go is taken again; never more than the pool's pictures.
    QList<QImage> held{shown};
    QSet<const uchar*> used{first};
    for (uint32_t counter = 3; counter < 40; ++counter) {
        QImage next;
        ASSERT_TRUE(decoder.Decode(Jpeg({640, 480}, counter), QSize(), next, size));
        EXPECT_EQ(CounterShown(next), counter);
        for (const QImage& h : held)
            EXPECT_NE(next.constBits(), h.constBits()) << "a picture still held is never written";
        used.insert(next.constBits());
        held.append(next);
        if (held.size() > 2)
            held.removeFirst();
    }
    EXPECT_LE(used.size(), CallPicturePool::kPictures);
    EXPECT_LE(decoder.Pictures().Kept(), CallPicturePool::kPictures);

    // A held picture keeps its frame while the decoder goes on.
    const QImage kept = held.first();
    const int64_t keptCounter = CounterShown(kept);
    QImage other;
    ASSERT_TRUE(decoder.Decode(Jpeg({640, 480}, 50), QSize(), other, size));
    EXPECT_EQ(CounterShown(kept), keptCounter);

    // Another size: another picture; the frame is shown whole.
    QImage small;
    ASSERT_TRUE(decoder.Decode(Jpeg({320, 240}, 51), QSize(), small, size));
    EXPECT_EQ(small.size(), QSize(320, 240));
    EXPECT_EQ(CounterShown(small), 51);
}

// Every picture held somewhere (a slow screen): the frame still gets one of its own.
TEST_F(CallVideoTest, WithEveryKeptPictureHeldAFrameStillGetsAPicture)
{
    CallPicturePool pool;
    QList<QImage> held;
    for (int i = 0; i < CallPicturePool::kPictures + 2; ++i) {
        held.append(pool.Take(64, 48));
        ASSERT_EQ(held.last().size(), QSize(64, 48));
        for (int j = 0; j + 1 < held.size(); ++j)
            EXPECT_NE(held[j].constBits(), held.last().constBits());
    }
    EXPECT_EQ(pool.Kept(), CallPicturePool::kPictures);
    EXPECT_TRUE(pool.Take(0, 48).isNull());
    EXPECT_TRUE(pool.Take(64, 0).isNull());
    // One let go: taken again.
    const uchar* freed = held[1].constBits();
    held.removeAt(1);
    EXPECT_EQ(pool.Take(64, 48).constBits(), freed);
}

// The encoder keeps its compressor and output: a JPEG sent and let go leaves its bytes for the
// next frame's; one still held (the last one sent) is left alone. The JPEG is the frame's.
TEST_F(CallVideoTest, TheEncoderWritesIntoBytesNoLongerHeld)
{
    CallFrameEncoder encoder;
    QByteArray first;
    ASSERT_TRUE(encoder.Encode(DrawTestCameraFrame({320, 240}, 7, 0), 40, first));
    QImage back;
    ASSERT_TRUE(DecodeImageToBitmap(first, back, false));
    EXPECT_EQ(CounterShown(back), 7);
    const char* firstBytes = first.constData();
    QByteArray second;
    ASSERT_TRUE(encoder.Encode(DrawTestCameraFrame({320, 240}, 8, 0), 40, second));
    EXPECT_NE(second.constData(), firstBytes) << "the first is still held";
    ASSERT_TRUE(DecodeImageToBitmap(first, back, false));
    EXPECT_EQ(CounterShown(back), 7) << "and keeps its frame";
    first = QByteArray();
    QByteArray third;
    ASSERT_TRUE(encoder.Encode(DrawTestCameraFrame({320, 240}, 9, 0), 40, third));
    EXPECT_EQ(third.constData(), firstBytes);
    ASSERT_TRUE(DecodeImageToBitmap(third, back, false));
    EXPECT_EQ(CounterShown(back), 9);
    // The same JPEG as the picture layer's own encoder makes.
    QByteArray reference;
    ASSERT_TRUE(EncodeHBitmapToJpeg(DrawTestCameraFrame({320, 240}, 9, 0), reference, 40));
    EXPECT_EQ(third, reference);
    // A larger frame after smaller ones, and a frame in another pixel format.
    QByteArray large;
    ASSERT_TRUE(encoder.Encode(DrawTestCameraFrame({1280, 720}, 10, 0), 40, large));
    ASSERT_TRUE(DecodeImageToBitmap(large, back, false));
    EXPECT_EQ(back.size(), QSize(1280, 720));
    QByteArray converted;
    ASSERT_TRUE(encoder.Encode(DrawTestCameraFrame({320, 240}, 11, 0).convertToFormat(QImage::Format_RGB888), 40, converted));
    ASSERT_TRUE(DecodeImageToBitmap(converted, back, false));
    EXPECT_EQ(CounterShown(back), 11);
    QByteArray none = "untouched";
    EXPECT_FALSE(encoder.Encode(QImage(), 40, none));
    EXPECT_EQ(none, QByteArray("untouched"));
}

TEST_F(CallVideoTest, VideoAloneFromThePeerKeepsACallDirect)
{
    sServerOptions.VideoRelayMode = 1;
    for (bool videoArrives : {true, false}) {
        SCOPED_TRACE(videoArrives ? "video arrives" : "nothing arrives");
        const int ben = Answered(QStringLiteral("ben"), remote.localPort());
        ASSERT_GE(ben, 0);
        ASSERT_NE(CallPeers[size_t(ben)].acceptTick, 0u);
        rig.Advance(1000);
        if (videoArrives)
            Feed(ben, callmedia::BuildVideo("MINE", 0x03, 1, 0, Jpeg({160, 120}, 1)));
        rig.Advance(2501);
        video->tmTurnToTransmittionOverServerTimer();
        EXPECT_EQ(CallPeers[size_t(ben)].relay, !videoArrives);
        CallPeers[size_t(ben)].window->close();
        testpeer::PumpFor(50);
    }
}

TEST_F(CallVideoTest, ClosingACallWhileItsFrameIsDecodedNeitherWaitsNorShowsItLate)
{
    const int ben = Answered(QStringLiteral("ben"), remote.localPort());
    Feed(ben, callmedia::BuildVideo("MINE", 0x03, 1, 0, Jpeg({1280, 720}, 1)));
    CallPeers[size_t(ben)].window->close();
    EXPECT_FALSE(CallPeers[size_t(ben)].inUse);
    EXPECT_EQ(video->RemoteFrameProcessThreads[size_t(ben)], nullptr);
    // A new call takes the slot; the old frame never reaches it.
    const int cat = Answered(QStringLiteral("cat"), remote.localPort());
    ASSERT_EQ(cat, ben);
    testpeer::PumpFor(300);
    EXPECT_EQ(CallPeers[size_t(cat)].videoImage->FramesDrawn, 0);
    EXPECT_EQ(CallPeers[size_t(cat)].frameWidth, 0);
}

// ---- The scaling rule and the processor classes ---------------------------------------------------

// A desktop sent as video fits what a peer takes: a 5K screen goes out smaller in its own shape,
// a picture within the bounds goes out as it is, one pixel over a bound makes it smaller.
TEST(CallFrameScaling, ADesktopLargerThanAPeerTakesGoesOutSmallerInItsShape)
{
    const struct {
        QSize screen;
        bool kept;
    } cases[] = {
        {{1920, 1080}, true},
        {{kMaxCallFrameSide, 2304}, true},
        {{kMaxCallFrameSide + 1, 1000}, false},
        {{1000, kMaxCallFrameSide + 1}, false},
        {{4000, 2400}, false},  // within each side, over the pixel count
        {{5120, 2880}, false},
        {{5120, 1440}, false},
        {{7680, 4320}, false},
        {{20000, 3}, false},
        {{0, 0}, true},
        {{0, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        const QSize out = CallFrameSizeToSend(c.screen);
        if (c.kept) {
            EXPECT_EQ(out, c.screen);
            continue;
        }
        EXPECT_LE(out.width(), kMaxCallFrameSide);
        EXPECT_LE(out.height(), kMaxCallFrameSide);
        EXPECT_LE(qint64(out.width()) * out.height(), kMaxCallFramePixels);
        EXPECT_GE(out.width(), 1);
        EXPECT_GE(out.height(), 1);
        // Its own shape, within a pixel of rounding, and not needlessly small.
        EXPECT_NEAR(double(out.width()) / c.screen.width(), double(out.height()) / c.screen.height(),
                    1.0 / std::min(out.width(), out.height()) + 1e-9);
        EXPECT_GE(qint64(out.width() + 2) * (out.height() + 2), std::min(kMaxCallFramePixels, qint64(out.width()) * out.height()));
        EXPECT_TRUE(out.width() >= kMaxCallFrameSide - 2 || out.height() >= kMaxCallFrameSide - 2
                    || qint64(out.width() + 2) * (out.height() + 2) > kMaxCallFramePixels);
    }
}

// A screen of the bounds' own shape, twice as large or a 5K one, goes out exactly at the bounds.
TEST(CallFrameScaling, AScreenOfTheBoundsShapeGoesOutAtTheBounds)
{
    EXPECT_EQ(CallFrameSizeToSend({5120, 2880}), QSize(kMaxCallFrameSide, 2304));
    EXPECT_EQ(CallFrameSizeToSend({8192, 4608}), QSize(kMaxCallFrameSide, 2304));
}

TEST(CallFrameScaling, SourcesAreScaledOnlyWhenLargerOrSmallerInBothDirections)
{
    const struct {
        QSize source, target;
        bool scaled;
    } cases[] = {
        {{320, 240}, {320, 240}, false}, {{320, 240}, {321, 240}, false}, {{320, 240}, {320, 241}, false},
        {{320, 240}, {321, 241}, true},  {{321, 240}, {320, 240}, true},  {{320, 241}, {320, 240}, true},
        {{640, 480}, {320, 240}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.source.width() << "x" << k.source.height() << " -> " << k.target.width()
                                        << "x" << k.target.height());
        EXPECT_EQ(CallFrameNeedsScaling(k.source, k.target), k.scaled);
        EXPECT_EQ(CallFrameNeedsWork(k.source, k.target), k.scaled) << "a scaler works exactly when it scales";
        const QImage source = DrawTestCameraFrame(k.source, 1, 0);
        QImage result;
        ScaleCallFrame(source, result, k.target, false, 0);
        EXPECT_EQ(result.size(), k.scaled ? k.target : k.source) << "an unscaled source is copied as it is";
    }
    QImage none;
    ScaleCallFrame(DrawTestCameraFrame({320, 240}, 1, 0), none, QSize(0, 240), false, 0);
    EXPECT_TRUE(none.isNull()) << "nothing is shown";
    // Nowhere to show it: no work for a scaler, however much smaller the target is.
    for (const QSize target : {QSize(0, 240), QSize(320, 0), QSize(0, 0), QSize(-1, 120)}) {
        EXPECT_FALSE(CallFrameNeedsWork({320, 240}, target)) << target.width() << "x" << target.height();
    }
    EXPECT_TRUE(CallFrameNeedsWork({320, 240}, {1, 1})) << "the smallest target there is";
}

TEST(CallFrameScaling, TheProcessorClassDecidesWhenCameraFramesAreScaledFast)
{
    const int64_t i5 = ScaleThresholdsFor(QStringLiteral("Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz"), 4).call;
    ASSERT_EQ(i5, 4240);
    const struct {
        QSize source, target;
        bool desktop;
        int64_t threshold;
        int quality;
    } cases[] = {
        {{640, 480}, {320, 240}, false, i5, 1},    // 1680
        {{640, 480}, {1920, 1080}, false, i5, 1},  // 4120
        {{1280, 720}, {1920, 1080}, false, i5, 0}, // 5000
        {{1280, 720}, {1920, 1080}, true, i5, 1},
        {{1000, 1000}, {1000, 1240}, false, 4240, 1},  // exactly the threshold
        {{1000, 1000}, {1000, 1241}, false, 4240, 0},
        {{160, 120}, {320, 240}, false, 0, 0},     // an Atom: camera frames always fast
        {{160, 120}, {320, 240}, true, 0, 1},      // desktops always smooth
    };
    for (const auto& k : cases)
        EXPECT_EQ(CallFrameScaleQuality(k.source, k.target, k.desktop, k.threshold), k.quality)
            << k.source.width() << "x" << k.source.height() << " -> " << k.target.width() << "x" << k.target.height();
}

TEST(CallFrameScaling, ProcessorNamesGiveTheirThresholds)
{
    const struct {
        const char* name;
        int processors;
        int64_t call, conference;
    } cases[] = {
        {"", 8, 1680, 2240},
        {"Intel(R) Atom(TM) CPU N270", 2, 0, 0},
        {"Intel(R) Pentium(R) CPU G2020", 2, 0, 0},
        {"Intel(R) Celeron(R) CPU J1900", 4, 0, 0},
        {"Intel(R) Core(TM) i7-4770 CPU", 8, 4520, 5200},
        {"INTEL(R) CORE(TM) I5-3470 CPU", 4, 4240, 5200},
        {"Intel(R) Core(TM) i3-2100 CPU", 4, 3200, 4400},
        {"Intel(R) Core(TM)2 Quad CPU Q6600", 4, 2520, 4400},
        {"Intel(R) Core(TM)2 Duo CPU E8400", 2, 2240, 4280},
        {"Intel(R) Xeon(R) CPU E5-2670", 16, 1680, 5200},
        {"AMD FX(tm)-8350 Eight-Core Processor", 8, 2240, 4280},
        {"AMD A10-7850K Radeon R7", 4, 2240, 4280},
        {"AMD A8-6600K APU", 3, 0, 0},
        {"AMD EPYC 7B13", 8, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const sScaleThresholds t = ScaleThresholdsFor(QLatin1String(k.name), k.processors);
        EXPECT_EQ(t.call, k.call);
        EXPECT_EQ(t.conference, k.conference);
    }
}
