// Screen copies on Wayland: the desktop portal's screen-cast session against a stand-in portal on
// a private bus (the calls, their options, the user's cancel, the remembered choice, control), and
// the PipeWire frames' conversion into the encoder's pictures (layouts, strides, crops, short
// buffers). The real compositor, portal and PipeWire are met in the end-to-end test.
#include <gtest/gtest.h>

#include <set>

#include "platform/DesktopCastSession.h"
#include "platform/PipeWireStream.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"

#include <QSignalSpy>

#include <array>
#include <functional>

#include <sys/socket.h>
#include <unistd.h>

namespace {

class DesktopCast : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
    }

    // Starts a session and waits until it started, was refused or failed.
    void run(DesktopCastSession& cast, const DesktopCastSession::Options& options)
    {
        cast.SetBusAddress(desktop.Address());
        QSignalSpy started(&cast, &DesktopCastSession::Started), refused(&cast, &DesktopCastSession::Refused),
            failed(&cast, &DesktopCastSession::Failed);
        cast.Start(options);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return started.size() + refused.size() + failed.size() > 0; }, 5000))
            << "the session neither started nor ended";
        outcome = started.size() ? "started" : refused.size() ? "refused" : "failed";
    }

    QStringList methods() const
    {
        QStringList out;
        for (const auto& c : desktop.portal.castCalls)
            out << c.interface + QLatin1Char('.') + c.method;
        return out;
    }
    std::string calls() const { return methods().join(QLatin1Char(' ')).toStdString(); }

    const FakeDesktopPortal::CastCall* call(const QString& method) const
    {
        for (const auto& c : desktop.portal.castCalls)
            if (c.method == method)
                return &c;
        return nullptr;
    }

    FakeScreenSaver desktop;
    QString outcome;
};

}  // namespace

TEST_F(DesktopCast, AScreenCastAsksForOneMonitorAndTheChoiceIsRememberedForTheNextSession)
{
    DesktopCastSession cast;
    run(cast, {});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_EQ(calls(), "ScreenCast.CreateSession ScreenCast.SelectSources ScreenCast.Start ScreenCast.OpenPipeWireRemote");
    const QString session = desktop.portal.sessions.value(0);
    ASSERT_FALSE(session.isEmpty());
    const auto* select = call(QStringLiteral("SelectSources"));
    ASSERT_TRUE(select);
    EXPECT_EQ(select->session, session);
    EXPECT_EQ(select->options.value(QStringLiteral("types")).toUInt(), 1u);   // a monitor
    EXPECT_EQ(select->options.value(QStringLiteral("multiple")).toBool(), false);
    EXPECT_EQ(select->options.value(QStringLiteral("cursor_mode")).toUInt(), 2u);   // embedded: no metadata offered
    EXPECT_EQ(select->options.value(QStringLiteral("persist_mode")).toUInt(), 2u);
    EXPECT_FALSE(select->options.contains(QStringLiteral("restore_token")));
    EXPECT_EQ(call(QStringLiteral("Start"))->session, session);
    EXPECT_EQ(desktop.portal.pipeWireRemotesOpened, 1);

    EXPECT_TRUE(cast.IsStarted());
    EXPECT_EQ(cast.SessionHandle().path(), session);
    EXPECT_EQ(cast.Node(), 57u);
    EXPECT_EQ(cast.StreamSize(), QSize(1920, 1080));
    EXPECT_EQ(cast.RestoreToken(), QStringLiteral("token-1"));
    EXPECT_FALSE(cast.DevicesGranted());
    const int fd = cast.TakePipeWireFd();
    EXPECT_GE(fd, 0);
    EXPECT_EQ(cast.TakePipeWireFd(), -1) << "the connection was handed out twice";
    if (fd >= 0)
        ::close(fd);

    // The next session of the profile brings the token along, and keeps the new one.
    cast.Close();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.contains(session); }, 5000)) << "the session stayed open";
    desktop.portal.castCalls.clear();
    desktop.portal.nextRestoreToken = QStringLiteral("token-2");
    run(cast, {false, QStringLiteral("token-1")});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_EQ(call(QStringLiteral("SelectSources"))->options.value(QStringLiteral("restore_token")).toString(), QStringLiteral("token-1"));
    EXPECT_EQ(cast.RestoreToken(), QStringLiteral("token-2"));

    // A desktop that gives no new token leaves the old one standing.
    cast.Close();
    desktop.portal.nextRestoreToken.clear();
    run(cast, {false, QStringLiteral("token-2")});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_EQ(cast.RestoreToken(), QStringLiteral("token-2"));
}

TEST_F(DesktopCast, ThePointerComesAsMetadataWhereTheDesktopOffersIt)
{
    desktop.portal.cursorModes = 1 | 2 | 4;
    DesktopCastSession cast;
    run(cast, {});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_EQ(call(QStringLiteral("SelectSources"))->options.value(QStringLiteral("cursor_mode")).toUInt(), 4u);
    EXPECT_EQ(cast.Cursor(), uint(DesktopCastSession::CursorMetadata));
}

// The desktop's dialog is cancelled (code 1) at each of the steps where a desktop shows it, or the
// portal refuses otherwise (code 2): the session never starts, is closed, and only the user's
// cancel counts as refused.
TEST_F(DesktopCast, TheUsersCancelIsARefusalAndAnyOtherNoAFailure)
{
    struct Case {
        const char* method;
        uint code;
        const char* outcome;
    };
    for (const Case& c : {Case{"SelectSources", 1, "refused"}, Case{"Start", 1, "refused"}, Case{"Start", 2, "failed"},
                          Case{"CreateSession", 2, "failed"}}) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.code));
        desktop.portal.castCalls.clear();
        desktop.portal.closed.clear();
        desktop.portal.cancelAt = QString::fromLatin1(c.method);
        desktop.portal.castAnswer = c.code;
        const int remotes = desktop.portal.pipeWireRemotesOpened;
        DesktopCastSession cast;
        QSignalSpy started(&cast, &DesktopCastSession::Started);
        run(cast, {});
        EXPECT_EQ(outcome, QString::fromLatin1(c.outcome));
        EXPECT_FALSE(cast.IsStarted());
        EXPECT_EQ(cast.TakePipeWireFd(), -1);
        EXPECT_EQ(desktop.portal.pipeWireRemotesOpened, remotes);
        EXPECT_EQ(methods().last(), QStringLiteral("ScreenCast.") + QString::fromLatin1(c.method)) << "a call after the answer: " << calls();
        if (QString::fromLatin1(c.method) != QStringLiteral("CreateSession")) {
            EXPECT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.contains(desktop.portal.sessions.last()); }, 5000))
                << "the refused session stayed open";
        }
        EXPECT_FALSE(testpeer::PumpUntil([&] { return started.size() > 0; }, 100));
    }
}

// With control the session is the remote desktop's: keyboard and pointer are asked for and the
// choice remembered there, the screen is chosen on the same session, and the devices granted are
// told.
TEST_F(DesktopCast, ControlMakesTheSessionOnTheRemoteDesktopWithTheScreenOnTheSameSession)
{
    DesktopCastSession cast;
    // The watch-only cast's token means nothing to a remote desktop session: its own goes.
    run(cast, {true, QStringLiteral("watch-0"), QStringLiteral("token-0")});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_EQ(calls(), "RemoteDesktop.CreateSession RemoteDesktop.SelectDevices ScreenCast.SelectSources RemoteDesktop.Start "
                       "ScreenCast.OpenPipeWireRemote");
    const QString session = desktop.portal.sessions.value(0);
    for (const auto& c : desktop.portal.castCalls)
        if (c.method != QStringLiteral("CreateSession")) {
            EXPECT_EQ(c.session, session) << c.method.toStdString();
        }
    const auto* devices = call(QStringLiteral("SelectDevices"));
    EXPECT_EQ(devices->options.value(QStringLiteral("types")).toUInt(), 3u);   // keyboard and pointer
    EXPECT_EQ(devices->options.value(QStringLiteral("persist_mode")).toUInt(), 2u);
    EXPECT_EQ(devices->options.value(QStringLiteral("restore_token")).toString(), QStringLiteral("token-0"));
    EXPECT_FALSE(call(QStringLiteral("SelectSources"))->options.contains(QStringLiteral("persist_mode")));
    EXPECT_TRUE(cast.WithControl());
    EXPECT_TRUE(cast.DevicesGranted());
    EXPECT_EQ(cast.RestoreToken(), QStringLiteral("token-1"));
    EXPECT_EQ(cast.SessionHandle().path(), session);
    EXPECT_EQ(cast.Node(), 57u);

    // Only the pointer granted: no control.
    cast.Close();
    desktop.portal.grantedDevices = 2;
    run(cast, {true, {}});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_FALSE(cast.DevicesGranted());
}

// A desktop without the remote desktop portal (wlroots) still shares the screen, to watch only.
TEST_F(DesktopCast, ControlWhereTheDesktopHasNoRemoteDesktopIsAScreenCastWithoutDevices)
{
    desktop.portal.remoteDesktopOffered = false;
    DesktopCastSession cast;
    // A screen cast it is, with the screen cast's token.
    run(cast, {true, QStringLiteral("watch-0"), QStringLiteral("control-0")});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    EXPECT_EQ(calls(), "ScreenCast.CreateSession ScreenCast.SelectSources ScreenCast.Start ScreenCast.OpenPipeWireRemote");
    EXPECT_EQ(call(QStringLiteral("SelectSources"))->options.value(QStringLiteral("persist_mode")).toUInt(), 2u);
    EXPECT_EQ(call(QStringLiteral("SelectSources"))->options.value(QStringLiteral("restore_token")).toString(), QStringLiteral("watch-0"));
    EXPECT_FALSE(cast.WithControl());
    EXPECT_FALSE(cast.DevicesGranted());
}

TEST_F(DesktopCast, TheDesktopEndingTheSessionEndsTheCast)
{
    DesktopCastSession cast;
    QSignalSpy ended(&cast, &DesktopCastSession::Ended);
    run(cast, {});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    desktop.portal.CloseSession(desktop.portal.sessions.value(0) + QStringLiteral("x"));
    EXPECT_FALSE(testpeer::PumpUntil([&] { return ended.size() > 0; }, 200)) << "another session's end counted";
    desktop.portal.CloseSession(desktop.portal.sessions.value(0));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ended.size() > 0; }, 5000));
    EXPECT_FALSE(cast.IsStarted());
}

// The desktop closes the session while its dialog is open, before Start answered: nothing will
// answer any more, so the session failed (and is not ended: it never started).
TEST_F(DesktopCast, ASessionClosedByTheDesktopBeforeItStartedFails)
{
    desktop.portal.holdAt = QStringLiteral("Start");
    DesktopCastSession cast;
    cast.SetBusAddress(desktop.Address());
    QSignalSpy started(&cast, &DesktopCastSession::Started), failed(&cast, &DesktopCastSession::Failed),
        ended(&cast, &DesktopCastSession::Ended);
    cast.Start({});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    desktop.portal.CloseSession(desktop.portal.sessions.value(0));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return failed.size() > 0; }, 5000)) << "nothing told of the closed session";
    EXPECT_EQ(ended.size(), 0);
    EXPECT_EQ(started.size(), 0);
    EXPECT_FALSE(cast.IsStarted());
}

// Closing the session while the desktop's dialog is open closes the request too, which takes the
// dialog down; a session closed once its requests were answered closes no request.
TEST_F(DesktopCast, ClosingWhileTheDesktopAsksClosesTheRequestWithTheSession)
{
    desktop.portal.holdAt = QStringLiteral("Start");
    DesktopCastSession cast;
    cast.SetBusAddress(desktop.Address());
    cast.Start({});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.Holding(); }, 5000));
    const QString session = desktop.portal.sessions.value(0);
    cast.Close();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.contains(session); }, 5000));
    EXPECT_EQ(desktop.portal.requestsClosed.size(), 1);
    EXPECT_FALSE(desktop.portal.Holding());
    desktop.portal.holdAt.clear();
    run(cast, {});
    ASSERT_EQ(outcome, QStringLiteral("started"));
    cast.Close();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.portal.closed.size() == 2; }, 5000));
    EXPECT_EQ(desktop.portal.requestsClosed.size(), 1);
}

TEST(DesktopCastWithoutPortal, ABusWithoutThePortalFails)
{
    FakeScreenSaver bus;
    if (!bus.Start(false))
        GTEST_SKIP() << "no dbus-daemon";
    DesktopCastSession cast;
    cast.SetBusAddress(bus.Address());
    QSignalSpy failed(&cast, &DesktopCastSession::Failed), refused(&cast, &DesktopCastSession::Refused);
    cast.Start({});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return failed.size() > 0; }, 5000));
    EXPECT_EQ(refused.size(), 0);
    EXPECT_FALSE(cast.IsStarted());
}

// ---- frames ----

namespace {

// A frame of w x h pixels in the layout, each pixel's bytes given by (x, y), rows stride apart.
QByteArray castFrame(int w, int h, int stride, const std::function<std::array<uchar, 4>(int, int)>& bytes)
{
    QByteArray out(stride * h, char(0x5A));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto b = bytes(x, y);
            for (int i = 0; i < 4; ++i)
                out[y * stride + x * 4 + i] = char(b[size_t(i)]);
        }
    return out;
}

}  // namespace

TEST(PipeWireFrames, EachLayoutBecomesOpaqueRgbWithTheStreamsStrideAndCrop)
{
    using L = PipeWireStream::Layout;
    // Pixel (x, y) has red x*10, green y*20, blue 7, and a fourth byte that is never opaque.
    const auto red = [](int x, int) { return uchar(x * 10); };
    const auto green = [](int, int y) { return uchar(y * 20); };
    struct Case {
        L layout;
        bool rgbOrder;
        int stride;
        QRect crop;
        QSize out;
        QPoint origin;
    };
    for (const Case& c : {Case{L::BGRx, false, 24, {}, {6, 4}, {0, 0}}, Case{L::BGRA, false, 32, {}, {6, 4}, {0, 0}},
                          Case{L::RGBx, true, 24, {}, {6, 4}, {0, 0}}, Case{L::RGBA, true, 28, {}, {6, 4}, {0, 0}},
                          Case{L::BGRx, false, 24, QRect(2, 1, 3, 2), {3, 2}, {2, 1}},
                          Case{L::RGBx, true, 32, QRect(5, 3, 1, 1), {1, 1}, {5, 3}},
                          // A crop reaching past the frame is cut to it.
                          Case{L::BGRx, false, 24, QRect(4, 2, 10, 10), {2, 2}, {4, 2}}}) {
        SCOPED_TRACE(int(c.layout));
        const QByteArray data = castFrame(6, 4, c.stride, [&](int x, int y) {
            return c.rgbOrder ? std::array<uchar, 4>{red(x, y), green(x, y), 7, 0x11}
                              : std::array<uchar, 4>{7, green(x, y), red(x, y), 0x11};
        });
        QImage image;
        ASSERT_TRUE(PipeWireStream::Convert(reinterpret_cast<const uchar*>(data.constData()), data.size(), c.stride, QSize(6, 4),
                                            c.crop, c.layout, image));
        ASSERT_EQ(image.size(), c.out);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        for (int y = 0; y < c.out.height(); ++y)
            for (int x = 0; x < c.out.width(); ++x) {
                const int sx = x + c.origin.x(), sy = y + c.origin.y();
                ASSERT_EQ(image.pixel(x, y), qRgba(sx * 10, sy * 20, 7, 255)) << x << "," << y;
            }
    }
}

TEST(PipeWireFrames, ABufferTooShortOrAnEmptyFrameGivesNoPicture)
{
    const QByteArray data(6 * 4 * 4, char(0));
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    QImage image;
    // Exactly long enough, then one byte short; a stride shorter than a row; nothing to show.
    EXPECT_TRUE(PipeWireStream::Convert(p, data.size(), 24, QSize(6, 4), {}, PipeWireStream::Layout::BGRx, image));
    EXPECT_FALSE(PipeWireStream::Convert(p, data.size() - 1, 24, QSize(6, 4), {}, PipeWireStream::Layout::BGRx, image));
    EXPECT_FALSE(PipeWireStream::Convert(p, data.size(), 23, QSize(6, 4), {}, PipeWireStream::Layout::BGRx, image));
    EXPECT_FALSE(PipeWireStream::Convert(p, data.size(), 24, QSize(0, 4), {}, PipeWireStream::Layout::BGRx, image));
    EXPECT_FALSE(PipeWireStream::Convert(p, data.size(), 24, QSize(6, 4), QRect(6, 0, 2, 2), PipeWireStream::Layout::BGRx, image));
    EXPECT_FALSE(PipeWireStream::Convert(nullptr, data.size(), 24, QSize(6, 4), {}, PipeWireStream::Layout::BGRx, image));
    // The crop's last row may end where the buffer ends, short of a whole stride.
    EXPECT_TRUE(PipeWireStream::Convert(p, 3 * 24 + 2 * 4, 24, QSize(6, 4), QRect(0, 3, 2, 1), PipeWireStream::Layout::BGRx, image));
    EXPECT_FALSE(PipeWireStream::Convert(p, 3 * 24 + 2 * 4 - 1, 24, QSize(6, 4), QRect(0, 3, 2, 1), PipeWireStream::Layout::BGRx, image));
}

TEST(PipeWireFrames, AnUnsharedPictureOfTheSizeIsReusedAndASharedOneLeftAlone)
{
    const QByteArray data(4 * 2 * 4, char(0x40));
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    QImage image(4, 2, QImage::Format_RGB32);
    const uchar* memory = image.constBits();
    ASSERT_TRUE(PipeWireStream::Convert(p, data.size(), 16, QSize(4, 2), {}, PipeWireStream::Layout::BGRx, image));
    EXPECT_EQ(image.constBits(), memory);
    const QImage held = image;
    ASSERT_TRUE(PipeWireStream::Convert(p, data.size(), 16, QSize(4, 2), {}, PipeWireStream::Layout::RGBx, image));
    EXPECT_NE(image.constBits(), memory);
    EXPECT_EQ(held.pixel(0, 0), qRgb(0x40, 0x40, 0x40));
}

// Rows of every width from one pixel to past two steps of four: each pixel made opaque, nothing
// written past a row's last pixel (the picture's memory here has marked bytes after each row).
TEST(PipeWireFrames, EveryRowWidthIsCopiedWholeAndNothingPastIt)
{
    for (int w = 1; w <= 11; ++w) {
        SCOPED_TRACE(w);
        const int h = 2, stride = w * 4;
        const QByteArray data = castFrame(w, h, stride, [](int x, int y) { return std::array<uchar, 4>{uchar(x), uchar(y), 3, 0}; });
        const int rowBytes = w * 4 + 8;
        std::vector<uchar> memory(size_t(rowBytes * h), 0xA5);
        QImage image(memory.data(), w, h, rowBytes, QImage::Format_RGB32);
        ASSERT_TRUE(PipeWireStream::Convert(reinterpret_cast<const uchar*>(data.constData()), data.size(), stride, QSize(w, h), {},
                                            PipeWireStream::Layout::BGRx, image));
        ASSERT_EQ(image.constBits(), memory.data()) << "the picture's own memory was not used";
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image.pixel(x, y), qRgb(3, y, x)) << x << "," << y;
            for (int b = w * 4; b < rowBytes; ++b)
                ASSERT_EQ(memory[size_t(y * rowBytes + b)], 0xA5) << "written past row " << y;
        }
    }
}

// The frames' memory is used again once the sharing threads let go of it: a frame held by them
// keeps its memory, one let go gives it to the next frame; with the whole pool held the frame
// gets memory of its own, which the pool does not keep.
TEST(PipeWireFrames, FramesGoIntoPooledMemoryNobodyElseHolds)
{
    const QByteArray data = castFrame(6, 4, 24, [](int x, int y) { return std::array<uchar, 4>{uchar(x), uchar(y), 9, 0}; });
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    std::vector<QImage> pool;
    const auto frame = [&](QRect crop = {}) {
        QImage image;
        EXPECT_TRUE(PipeWireStream::ConvertPooled(pool, p, data.size(), 24, QSize(6, 4), crop, PipeWireStream::Layout::BGRx, image));
        return image;
    };
    std::vector<QImage> held;
    for (size_t i = 0; i < PipeWireStream::kPool; ++i)
        held.push_back(frame());
    ASSERT_EQ(pool.size(), PipeWireStream::kPool);
    std::set<const uchar*> memory;
    for (const QImage& image : held)
        memory.insert(image.constBits());
    EXPECT_EQ(memory.size(), PipeWireStream::kPool) << "a held frame's memory was written again";
    // One past the pool: memory of its own, not kept.
    const QImage extra = frame();
    EXPECT_EQ(memory.count(extra.constBits()), 0u);
    EXPECT_EQ(pool.size(), PipeWireStream::kPool);
    EXPECT_EQ(extra.pixel(5, 3), qRgb(9, 3, 5));
    // A frame let go: the next goes into its memory, with the new picture.
    const uchar* freed = held[1].constBits();
    held[1] = QImage();
    const QImage next = frame();
    EXPECT_EQ(next.constBits(), freed) << "the freed memory was not used again";
    EXPECT_EQ(next.pixel(5, 3), qRgb(9, 3, 5));
    EXPECT_EQ(held[0].pixel(5, 3), qRgb(9, 3, 5));
    // Nothing made (a buffer too short): nothing handed out, the pool's memory stays.
    QImage none;
    EXPECT_FALSE(PipeWireStream::ConvertPooled(pool, p, 8, 24, QSize(6, 4), {}, PipeWireStream::Layout::BGRx, none));
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(pool.size(), PipeWireStream::kPool);
}

// The pointer's place from the desktop's metadata, in the cropped picture: its first and last
// pixels count, one step past either edge is outside.
TEST(PipeWireFrames, ThePointerIsPlacedInTheCroppedPictureAndOutsideItIsUnknown)
{
    const QRect shown(100, 50, 200, 100);
    struct Case {
        QPoint position, expected;
    };
    for (const Case& c : {Case{{100, 50}, {0, 0}}, Case{{299, 149}, {199, 99}}, Case{{150, 60}, {50, 10}},
                          Case{{99, 60}, {-1, -1}}, Case{{150, 49}, {-1, -1}}, Case{{300, 60}, {-1, -1}},
                          Case{{150, 150}, {-1, -1}}}) {
        EXPECT_EQ(PipeWireStream::PointerInPicture(c.position, shown), c.expected) << c.position.x() << "," << c.position.y();
    }
    EXPECT_EQ(PipeWireStream::PointerInPicture({0, 0}, QRect(0, 0, 1, 1)), QPoint(0, 0));
}

TEST(PipeWireFrames, AStreamThatCannotConnectEndsAtOnce)
{
    if (!PipeWireStream::LibraryAvailable())
        GTEST_SKIP() << "no libpipewire";
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::close(pair[1]);   // nobody answers on the other end
    PipeWireStream stream;
    QString why;
    stream.Open(pair[0], 57, &why);
    EXPECT_FALSE(stream.WaitForFrame(0, 3000));
    EXPECT_TRUE(testpeer::PumpUntil([&] { return stream.CurrentState() == PipeWireStream::State::Ended; }, 5000));
    QImage image;
    quint64 frames = 1;
    QPoint pointer;
    EXPECT_FALSE(stream.Latest(image, frames, pointer));
    EXPECT_EQ(frames, 0u);
}
